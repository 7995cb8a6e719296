// The Windows file tests' class, its slots defined in tst_windows_files.cpp
// (loads, saves, refusals, what a save keeps, links),
// tst_windows_files_others.cpp (big files, and files other programs hold)
// and tst_windows_files_interrupted.cpp (saves killed or failing at a step),
// and the helpers they share.

#pragma once

#include "filebytes.h"
#include "saverstate.h"
#include "schemes.h"

#include "../../files/src/windows_faults.h"

#include <files/schemefile.h>

#include <startupfile.h>
#include <testplatform.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

using testfiles::Bytes;
using testfiles::firstDifference;
using testfiles::othersIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace winfiletests {

inline std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// A byte of the big file's tail that depends on its offset, so that a tail
// moved, cut or zeroed anywhere shows.
inline std::uint8_t tailByte(std::uint64_t offset)
{
    return std::uint8_t((offset * 2654435761u) >> 13);
}

inline constexpr std::uint64_t kBigSize = 64ull << 20;
inline constexpr std::size_t kChunk = 1 << 20;

// Writes the 64 MB file in chunks: its head, then the offset pattern.
inline bool writeBigFile(const QString &path, const Bytes &head)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(int(kChunk), 0);
    for (std::uint64_t offset = 0; offset < kBigSize; offset += kChunk) {
        for (std::size_t i = 0; i < kChunk; ++i)
            chunk[int(i)] = char(offset + i < head.size() ? head[offset + i] : tailByte(offset + i));
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// What a save must have left: the scheme laid over these old bytes.
inline Bytes savedOver(const scheme::Scheme &s, const Bytes &old)
{
    return testfiles::laidOver(s, old);
}

// Starts the command line as it stands, in `folder` when given; `program`
// names the file to run where the line's first word would be searched for
// or given an .exe.
inline bool startProcess(PROCESS_INFORMATION &process, std::wstring commandLine, const QString &folder = {},
                  const std::wstring &program = {})
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    process = PROCESS_INFORMATION{};
    const std::wstring dir = native(folder);
    return ::CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr,
                            FALSE, 0, nullptr, folder.isEmpty() ? nullptr : dir.c_str(), &startup, &process);
}

inline DWORD waitForExit(PROCESS_INFORMATION &process)
{
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = PROCESS_INFORMATION{};
    return code;
}

} // namespace winfiletests

enum class Before { Nothing, File, SecondLink };
Q_DECLARE_METATYPE(Before)

class tst_WindowsFiles : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void save_data();
    void save();
    void saveRefused_data();
    void saveRefused();
    void save_keepsAttributesAndCreationTime();
    void bigFile_tailCarriedOverInChunks_data();
    void bigFile_tailCarriedOverInChunks();
    void heldOpenByAnother_data();
    void heldOpenByAnother();
    void killedSave_leavesWholeOldOrWholeNew_data();
    void killedSave_leavesWholeOldOrWholeNew();
    void faultyStep_leavesOldOrNewOrSaysWhere_data();
    void faultyStep_leavesOldOrNewOrSaysWhere();
    void heldForAMoment_saveWaitsItOut();
    void symlink_keptAndItsTargetSaved_data();
    void symlink_keptAndItsTargetSaved();
    void cleanup();
};
