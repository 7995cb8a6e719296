#pragma once

#include <sys/stat.h>
#include <system_error>

// What makes a new inode stand in for an old one beyond its bytes, owner and mode.
namespace files::detail {

std::error_code copyInodeFlags(int from, int to);
// Every extended attribute of the old file, ACLs included, onto the new one,
// and none that the new one picked up from its folder (a default ACL) besides.
std::error_code copyXattrs(int from, int to);
// Only a file that a new inode can stand in for is replaced by rename.
bool replaceable(int old, const struct stat &st);

} // namespace files::detail
