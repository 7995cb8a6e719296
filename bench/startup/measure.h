#pragma once

#include <memory>
#include <string>

namespace startup {

// One run of one program, as measured.
struct Sample {
    double mapMs = 0;
    double frameMs = 0; // 0 with --until map
    long hwmKb = 0;    // VmHWM just before SIGTERM
    long maxrssKb = 0; // ru_maxrss from wait4
    double cpuMs = 0;  // user + system time from wait4
    int width = 0;
    int height = 0;
};

// Runs programs one at a time on an X display, each with a private HOME and
// XDG folders under `home`, and measures each run: the window's map and first
// full frame as the X server reports them, then its memory and CPU time.
class Runner {
public:
    Runner(const std::string &display, const std::string &home);
    ~Runner();
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    Sample run(const std::string &program, bool untilFrame, int extraWaitMs);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace startup
