// Saves schemes over one file in a loop until killed, for the Windows file
// layer's killed-save test.
//
//   win_saver <file> <state-file> <A|B>
//       Saves B, A, B, ... (or A, B, ...) over <file>. The state file (at
//       least sizeof(SaverState) bytes) is mapped shared, so the test can read
//       after TerminateProcess whether the kill landed inside a save.
// Exit 2: bad arguments or no state file; 3: a save failed (reason on stdout).

#include "saverstate.h"
#include "schemes.h"

#include <files/schemefile.h>

#include <QString>

#include <cstdio>

#include <windows.h>
#include <shellapi.h>

int main()
{
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc != 4)
        return 2;
    const QString file = QString::fromWCharArray(argv[1]);
    HANDLE stateFile = ::CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stateFile == INVALID_HANDLE_VALUE)
        return 2;
    HANDLE mapping = ::CreateFileMappingW(stateFile, nullptr, PAGE_READWRITE, 0, sizeof(SaverState), nullptr);
    void *view = mapping ? ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(SaverState)) : nullptr;
    if (!view)
        return 2;
    auto *state = static_cast<volatile SaverState *>(view);

    const scheme::Scheme a = testfiles::variedScheme(testfiles::kSaltA);
    const scheme::Scheme b = testfiles::variedScheme(testfiles::kSaltB);
    bool nextA = argv[3][0] == L'A';
    state->started = 1;
    for (;;) {
        state->inSave = 1;
        const files::SaveResult r = files::save(file, nextA ? a : b);
        state->inSave = 0;
        if (!r.ok) {
            std::printf("save failed: %s\n", r.failure.reason.toLocal8Bit().constData());
            std::fflush(stdout);
            return 3;
        }
        state->saves = state->saves + 1;
        nextA = !nextA;
    }
}
