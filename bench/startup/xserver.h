#pragma once

#include <string>

#include <sys/types.h>

namespace startup {

// A private X server: Xvfb with -noreset on a display number it picks itself
// (-displayfd), its output in a log file, ended with this object.
class XServer {
public:
    XServer(const std::string &xvfb, const std::string &logPath);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace startup
