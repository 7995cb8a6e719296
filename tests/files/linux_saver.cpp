// Saves schemes for the save tests in a process of its own, so that a
// test can kill it part way or shut it into a namespace without touching the
// test process.
//
//   linux_saver loop <file> <state-file> <A|B>
//       Saves B, A, B, ... (or A, B, ...) over <file> until killed. The state
//       file (at least sizeof(SaverState) bytes) is mapped shared, so the test
//       can read after the kill whether it landed inside a save.
//   linux_saver denied <userns|robind> <file>
//       Takes away write access to the folder of <file>, then saves B over it.
//       Exit 0: the save reported failure (reason on stdout). Exit 1: it
//       claimed success. Exit 77: the mechanism is not available here.
//   linux_saver as <uid> <gid> <file>
//       Becomes that user, with that group as its only group, then saves B
//       over <file>. Exit 0 with "replaced" or "in place" on stdout, or 3
//       with the reason.

#include "saverstate.h"
#include "schemes.h"

#include <files/schemefile.h>

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// _exit: a sanitizer's exit-time leak scan cannot run inside a user namespace,
// and nothing here needs cleaning up.
[[noreturn]] void finish(int code, const char *format, const char *text)
{
    std::printf(format, text);
    std::printf("\n");
    std::fflush(stdout);
    ::_exit(code);
}

int loop(const QString &file, const char *statePath, bool startWithA)
{
    const int fd = ::open(statePath, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        finish(2, "cannot open state file: %s", std::strerror(errno));
    void *mapped = ::mmap(nullptr, sizeof(SaverState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        finish(2, "cannot map state file: %s", std::strerror(errno));
    auto *state = static_cast<volatile SaverState *>(mapped);

    const scheme::Scheme a = testfiles::variedScheme(testfiles::kSaltA);
    const scheme::Scheme b = testfiles::variedScheme(testfiles::kSaltB);
    bool nextA = startWithA;
    state->started = 1;
    for (;;) {
        state->inSave = 1;
        const files::SaveResult r = files::save(file, nextA ? a : b);
        state->inSave = 0;
        if (!r.ok)
            finish(3, "save failed: %s", r.failure.reason.toLocal8Bit().constData());
        state->saves = state->saves + 1;
        nextA = !nextA;
    }
}

void takeAwayWriteAccess(const char *mechanism, const QString &folder)
{
    if (std::strcmp(mechanism, "userns") == 0) {
        // No uid map: we become the overflow user, a stranger to root's files.
        if (::unshare(CLONE_NEWUSER) != 0)
            finish(77, "unshare(CLONE_NEWUSER) failed: %s", std::strerror(errno));
        return;
    }
    if (std::strcmp(mechanism, "robind") == 0) {
        const QByteArray dir = QFile::encodeName(folder);
        if (::unshare(CLONE_NEWNS) != 0)
            finish(77, "unshare(CLONE_NEWNS) failed: %s", std::strerror(errno));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            finish(77, "making mounts private failed: %s", std::strerror(errno));
        if (::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0)
            finish(77, "bind mount failed: %s", std::strerror(errno));
        if (::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            finish(77, "read-only remount failed: %s", std::strerror(errno));
        return;
    }
    finish(2, "unknown mechanism %s", mechanism);
}

int denied(const char *mechanism, const QString &file)
{
    takeAwayWriteAccess(mechanism, QFileInfo(file).absolutePath());
    const scheme::Scheme b = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(file, b);
    if (r.ok)
        finish(1, "%s", "the save claimed success");
    finish(0, "%s", r.failure.reason.toLocal8Bit().constData());
}

int saveAs(const char *uid, const char *gid, const QString &file)
{
    const gid_t group = gid_t(std::strtoul(gid, nullptr, 10));
    const uid_t user = uid_t(std::strtoul(uid, nullptr, 10));
    // Groups first: once the uid is gone, so is the right to change them.
    if (::setgroups(1, &group) != 0 || ::setresgid(group, group, group) != 0
        || ::setresuid(user, user, user) != 0)
        finish(2, "cannot become the other user: %s", std::strerror(errno));
    const files::SaveResult r = files::save(file, testfiles::variedScheme(testfiles::kSaltB));
    if (!r.ok)
        finish(3, "%s", r.failure.reason.toLocal8Bit().constData());
    finish(0, "%s", r.method == files::SaveMethod::InPlace ? "in place" : "replaced");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "loop") == 0)
        return loop(QString::fromLocal8Bit(argv[2]), argv[3], std::strcmp(argv[4], "A") == 0);
    if (argc == 4 && std::strcmp(argv[1], "denied") == 0)
        return denied(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "as") == 0)
        return saveAs(argv[2], argv[3], QString::fromLocal8Bit(argv[4]));
    std::fprintf(stderr, "usage: linux_saver loop <file> <state> <A|B> | denied <userns|robind> <file>"
                         " | as <uid> <gid> <file>\n");
    return 2;
}
