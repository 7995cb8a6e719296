#pragma once

#include <sys/types.h>
#include <system_error>

namespace files::detail {

// Copies [start, size) of one file to the same place in another, leaving the
// old file's holes as holes, and gives the new one that size.
std::error_code copyTail(int from, int to, off_t start, off_t size);

} // namespace files::detail
