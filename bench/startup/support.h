#pragma once

#include <string>

// What the runner's parts share: one clock, failures as exceptions, and
// private folders.
namespace startup {

// Milliseconds on the monotonic clock.
double nowMs();
[[noreturn]] void fail(const std::string &what);
// A folder only we may enter; one that is there already will do.
void makeDir(const std::string &path);

} // namespace startup
