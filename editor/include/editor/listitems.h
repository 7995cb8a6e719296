#pragma once

#include <QStringList>

#include <string>
#include <vector>

// The items of a value list as Qt strings. Lists with the same items share one
// string list, whichever part builds them and whenever.
const QStringList &sharedListItems(const std::vector<std::string> &items);
