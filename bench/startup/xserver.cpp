/*
 * Starts Xvfb in a child process and learns which display number it chose. The child gets a pipe's
 * write end and passes its number through -displayfd. Xvfb writes the display number there, ended
 * by a newline, and the parent reads it one byte at a time within 20 seconds. The destructor sends
 * SIGTERM to the child and waits for it.
 */
#include "xserver.h"
#include "support.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startup {

XServer::XServer(const std::string &xvfb, const std::string &logPath)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe failed");
    m_pid = fork();
    if (m_pid < 0)
        fail("fork failed");
    if (m_pid == 0) {
        // The write end must survive exec; the read end must not.
        const int writeFd = fcntl(fds[1], F_DUPFD, 3);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const std::string fd = std::to_string(writeFd);
        execlp(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten",
               "tcp", "-screen", "0", "1280x1024x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const double deadline = nowMs() + 20000;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The time left is worked out again on every pass, so the 20 seconds bound the whole read
        // rather than each byte.
        const int left = static_cast<int>(deadline - nowMs());
        if (left <= 0 || poll(&p, 1, left) <= 0)
            fail("Xvfb did not report its display (see " + logPath + ")");
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0)
            fail("Xvfb ended before reporting its display (see " + logPath + ")");
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // The digits read, e.g. "99", become the display name ":99".
    m_display = ":" + number;
}

XServer::~XServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace startup
