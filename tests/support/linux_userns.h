#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// The save tests need other users' files: chown, a saver that becomes another
// user, folders that only root could lock. An ordinary user gets the same as
// root of a user namespace that maps the user to 0 and its subordinate ids
// (/etc/subuid, /etc/subgid, through uidmap's newuidmap and newgidmap) to
// 1 and up, so that uid 1234 inside is a real other user to the kernel. What
// needs a capability of the initial namespace (the immutable flag) still
// fails there, with EPERM.
namespace testfiles {

namespace userns_detail {

struct Range {
    unsigned long start = 0, count = 0;
};

// The first line of /etc/subuid or /etc/subgid for this user, by name or number.
inline Range subordinateRange(const char *file, const std::string &name, uid_t uid)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        const std::string who = line.substr(0, a);
        if (who != name && who != std::to_string(uid))
            continue;
        const Range r{std::strtoul(line.c_str() + a + 1, nullptr, 10), std::strtoul(line.c_str() + b + 1, nullptr, 10)};
        if (r.count > 0)
            return r;
    }
    return {};
}

// newuidmap only helps when it runs setuid root.
inline std::string setuidTool(const char *name)
{
    for (const char *dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
        const std::string path = std::string(dir) + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return st.st_uid == 0 && (st.st_mode & S_ISUID) ? path : std::string();
    }
    return {};
}

inline int run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string &whyNotRoot()
{
    static std::string why;
    return why;
}

} // namespace userns_detail

// Call before anything starts a thread (a test's initMain): a process with
// threads cannot enter a user namespace. Root stays as it is. When the
// namespace cannot be had, the process stays as it was and
// rootOnlyReason() says why.
inline void becomeRootOfMappedNamespace()
{
    using namespace userns_detail;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::geteuid() == 0)
        return;
    const passwd *pw = ::getpwuid(uid);
    const std::string name = pw ? pw->pw_name : std::string();
    const Range uids = subordinateRange("/etc/subuid", name, uid);
    const Range gids = subordinateRange("/etc/subgid", name, uid);
    const std::string newuidmap = setuidTool("newuidmap"), newgidmap = setuidTool("newgidmap");
    if (uids.count == 0 || gids.count == 0) {
        whyNotRoot() = "no subordinate ids for " + name + " in /etc/subuid and /etc/subgid";
        return;
    }
    if (newuidmap.empty() || newgidmap.empty()) {
        whyNotRoot() = "no setuid newuidmap and newgidmap (package uidmap)";
        return;
    }

    // The maps are written from outside the namespace, by a child that waits
    // until this process has entered it.
    int go[2];
    if (::pipe(go) != 0) {
        whyNotRoot() = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const pid_t self = ::getpid();
    const pid_t mapper = ::fork();
    if (mapper < 0) {
        whyNotRoot() = std::string("fork: ") + std::strerror(errno);
        return;
    }
    if (mapper == 0) {
        ::close(go[1]);
        char entered = 0;
        if (::read(go[0], &entered, 1) != 1)
            ::_exit(0);
        const std::string pid = std::to_string(self);
        const bool mapped =
            run({newuidmap, pid, "0", std::to_string(uid), "1", "1", std::to_string(uids.start), std::to_string(uids.count)}) == 0
            && run({newgidmap, pid, "0", std::to_string(gid), "1", "1", std::to_string(gids.start), std::to_string(gids.count)}) == 0;
        ::_exit(mapped ? 0 : 1);
    }
    ::close(go[0]);
    const bool entered = ::unshare(CLONE_NEWUSER) == 0;
    const int unshareErrno = errno;
    const bool told = entered && ::write(go[1], "x", 1) == 1;
    ::close(go[1]);
    int status = 0;
    while (::waitpid(mapper, &status, 0) < 0 && errno == EINTR) {
    }
    if (!entered) {
        whyNotRoot() = std::string("unshare(CLONE_NEWUSER): ") + std::strerror(unshareErrno);
        return;
    }
    // Inside a namespace without maps this process is nobody to every file:
    // nothing after this could mean anything.
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || ::geteuid() != 0) {
        std::fprintf(stderr, "entered a user namespace, but newuidmap or newgidmap could not map it\n");
        std::fflush(stderr);
        ::_exit(1);
    }
}

// Empty where this process may do to other users' files what root does (root,
// or root of the mapped namespace); otherwise why it may not.
inline std::string rootOnlyReason()
{
    if (::geteuid() == 0)
        return {};
    return "needs root, or a user namespace with subordinate ids: " + userns_detail::whyNotRoot();
}

} // namespace testfiles
