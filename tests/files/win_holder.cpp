// Holds a file open for a while and lets go, as a virus scanner or a search
// indexer does with a file that was just written.
//
//   win_holder <file> <milliseconds> <event>
//       Opens <file> for reading, sharing reading only, sets the named event
//       <event> once it holds the file, keeps it open for <milliseconds>,
//       closes it and exits 0.
// Exit 2: bad arguments; 3: the file could not be opened.

#include <cwchar>

#include <windows.h>
#include <shellapi.h>

int main()
{
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc != 4)
        return 2;
    const DWORD holdMs = DWORD(std::wcstoul(argv[2], nullptr, 10));
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!held)
        return 2;
    ::SetEvent(held);
    ::CloseHandle(held);
    ::Sleep(holdMs);
    ::CloseHandle(file);
    return 0;
}
