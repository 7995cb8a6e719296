/*
 * Provides the runner's shared helpers: a monotonic clock in milliseconds, failures raised as
 * std::runtime_error, and owner-only folders.
 */
#include "support.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <time.h>

namespace startup {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds both become milliseconds, e.g. 5 s and 250000000 ns give 5250.0.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

void makeDir(const std::string &path)
{
    // An existing folder counts as success; any other mkdir error becomes an exception that quotes
    // the path.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fail("mkdir " + path + ": " + std::strerror(errno));
}

} // namespace startup
