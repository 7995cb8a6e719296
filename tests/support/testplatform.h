#pragma once

#ifdef _WIN32
#include "../../files/src/wine.h"
#endif

// Where a test runs, for the cases that depend on it.
namespace testplatform {

// True when a Windows build runs under Wine rather than on Windows: the file
// layer's own answer, so a test expects what the code under it decided.
inline bool underWine()
{
#ifdef _WIN32
    return files::detail::runningUnderWine();
#else
    return false;
#endif
}

} // namespace testplatform
