#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// posix_spawn rather than fork: the test process has Qt threads and may run
// under a sanitizer, and the saver must start from a clean exec.
namespace testfiles {

inline pid_t spawnSaver(const QStringList &args, int stdoutFd = -1)
{
    std::vector<QByteArray> owned;
    owned.push_back(QByteArrayLiteral(LINUX_SAVER_PATH));
    for (const QString &a : args)
        owned.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

inline int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs the saver to its end; its stdout comes back in `output`.
inline int runSaver(const QStringList &args, QByteArray &output)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = spawnSaver(args, pipeFds[1]);
    ::close(pipeFds[1]);
    output.clear();
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buffer, n);
    ::close(pipeFds[0]);
    return pid < 0 ? -1 : waitFor(pid);
}

} // namespace testfiles
