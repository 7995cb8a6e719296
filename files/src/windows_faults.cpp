/*
 * Keeps one process-wide fault table for the tests. fails counts every call and returns the first
 * row for that call with times left, spending one of a positive count. A count of -1 never runs
 * out, and a row at 0 is skipped.
 */
#include "windows_faults.h"

#include <array>

namespace files::detail::faults {
namespace {

struct Table {
    std::vector<Fault> rows;
    bool replaceFileUnderWine = false;
    std::array<int, std::size_t(Call::DeleteFileW) + 1> calls{};
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

void set(std::vector<Fault> rows, bool replaceFileUnderWine)
{
    // Assigning a fresh Table also zeroes every count.
    table() = Table{std::move(rows), replaceFileUnderWine, {}};
}

void clear()
{
    set({});
}

const Fault *fails(Call call)
{
    Table &t = table();
    ++t.calls[std::size_t(call)];
    for (Fault &row : t.rows) {
        if (row.call != call || row.times == 0)
            continue;
        if (row.times > 0)
            --row.times;
        return &row;
    }
    return nullptr;
}

bool replaceFileUnderWine()
{
    return table().replaceFileUnderWine;
}

int calls(Call call)
{
    return table().calls[std::size_t(call)];
}

} // namespace files::detail::faults
