#pragma once

#include <scheme/model.h>

#include <string>

namespace cli {

// Applies one NAME=VALUE argument, names and values as the editor's lists
// offer them. Returns an empty string when applied; otherwise the scheme is
// untouched and the sentence says what was wrong.
std::string assign(scheme::Scheme &scheme, const std::string &argument);

} // namespace cli
