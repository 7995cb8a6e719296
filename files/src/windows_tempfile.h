#pragma once

#include "savesteps.h"
#include "windows_system.h"

#include <QString>

#include <string>

namespace files::detail {

// The new file, beside the target. It is marked for deletion until it is
// complete, so a killed save, or any way out but success, leaves nothing.
class Temporary {
public:
    explicit Temporary(const QString &target);
    ~Temporary();
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    HANDLE handle() const { return m_file.get(); }
    const std::wstring &name() const { return m_name; }
    const StepError &openError() const { return m_openError; }

    // Unmarked and closed, so that it can be moved by name.
    StepError finish();
    // It has taken the target's name.
    void placed() { m_name.clear(); }
    // Left on disk under its own name, for when it is the one copy of the scheme.
    QString keep();

    // Moved over the target through its own handle, the one step after it is
    // unmarked: what a write-through move does in the same folder, without
    // closing and reopening it in between, where a kill would leave it behind.
    StepError renameOver(const std::wstring &target);

private:
    bool setDoomed(bool doomed);

    std::wstring m_name;
    Handle m_file;
    StepError m_openError;
};

} // namespace files::detail
