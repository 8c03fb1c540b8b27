// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a file open for reading, as a reader of the log would, until told to
// let go:  HoldFileOpen FILE READY_EVENT RELEASE_EVENT
// Signals READY_EVENT once the file is open; exits 1 when it cannot open it.

#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    // Readers and writers may share it; nobody may delete it meanwhile.
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    const HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (ready == nullptr || release == nullptr)
        return 2;
    SetEvent(ready);
    WaitForSingleObject(release, INFINITE);
    CloseHandle(file);
    return 0;
}
