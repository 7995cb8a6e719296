#pragma once

// Whether this Windows build runs under Wine: its ReplaceFileW is not one step,
// so the save replaces by rename there. The Windows tests ask it too (through
// tests/support/testplatform.h), so that they and the file layer never disagree.
namespace files::detail {

bool runningUnderWine();

} // namespace files::detail
