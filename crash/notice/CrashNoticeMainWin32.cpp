// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-crashnotice PROCESS_ID LOG_FILE MINIDUMP: the notice of a crashed
// Quorvel (crash/CrashNotice.h). Shown at once, titled WritingTitle, while
// the crashed process writes its report; once that process has ended,
// titled DoneTitle, with where the report and the minidump are. "Open
// folder" opens the log's folder in Explorer.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

// Shows a small topmost window about a crashed process and changes its text once that process has
// ended. wWinMain fills the one shared Notice from the command line, builds the window and its
// controls, then starts a thread that waits on the process handle. That thread touches no control;
// it posts ProcessEnded, and windowProcedure swaps title and text on the window's own thread.
// Closing the window ends the message loop, and with it the program, even while the wait still
// runs.
constexpr wchar_t WindowClass[] = L"QuorvelCrashNotice";
constexpr wchar_t WritingTitle[] = L"Quorvel stopped: writing the crash report";
constexpr wchar_t DoneTitle[] = L"Quorvel stopped: crash report written";
constexpr UINT ProcessEnded = WM_APP + 1;
// These values go to child() as control ids and come back in the low word of WM_COMMAND's wParam.
enum Control { TextControl = 1, OpenFolderButton = 2, CloseButton = 3 };
constexpr int Width = 560, Height = 260, Margin = 12, ButtonWidth = 120, ButtonHeight = 28;

struct Notice {
    HANDLE process = nullptr;
    std::wstring log;
    std::wstring dump;
    HWND window = nullptr;
    HWND text = nullptr;
};
// The handle, the strings and the window are set before awaitEnd starts, which only reads them, so
// no lock is needed.
Notice notice;

std::wstring writingText()
{
    return L"Quorvel has stopped after an error.\r\n\r\nThe crash report is being written into the log:\r\n"
           + notice.log;
}

std::wstring doneText()
{
    std::wstring text = L"Quorvel has stopped after an error.\r\n\r\nThe crash report is in the log:\r\n" + notice.log
                        + L"\r\n\r\n";
    // Looked up only when this text is built, since the file may appear while the crashed process
    // is still writing.
    if (!notice.dump.empty() && GetFileAttributesW(notice.dump.c_str()) != INVALID_FILE_ATTRIBUTES)
        text += L"The minidump, for a debugger:\r\n" + notice.dump;
    else
        text += L"No minidump was written.";
    return text;
}

DWORD WINAPI awaitEnd(void *)
{
    WaitForSingleObject(notice.process, INFINITE);
    PostMessageW(notice.window, ProcessEnded, 0, 0);
    return 0;
}

void openFolder()
{
    // Keeps the text up to and including the last separator of either kind: C:\logs\a.log has it
    // at index 7, so 8 characters remain, C:\logs\.
    const std::wstring folder = notice.log.substr(0, notice.log.find_last_of(L"\\/") + 1);
    ShellExecuteW(notice.window, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case ProcessEnded:
        SetWindowTextW(window, DoneTitle);
        SetWindowTextW(notice.text, doneText().c_str());
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == OpenFolderButton)
            openFolder();
        else if (LOWORD(wParam) == CloseButton)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND child(const wchar_t *type, const wchar_t *text, DWORD style, int x, int y, int width, int height, int id)
{
    // The parent is notice.window, so that must be set before the first call; for a child window
    // the menu parameter carries the id.
    HWND control = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, notice.window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return control;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // The program's own name counts too, so three arguments make 4.
    if (arguments == nullptr || count != 4)
        return 2;
    // SYNCHRONIZE is the only right that the wait needs.
    notice.process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(arguments[1], nullptr, 10)));
    notice.log = arguments[2];
    notice.dump = arguments[3];
    // The texts lie in this one block, so they are copied into notice before it is freed.
    LocalFree(arguments);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, IDI_ERROR);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    RegisterClassW(&windowClass);
    notice.window = CreateWindowExW(WS_EX_TOPMOST, WindowClass, WritingTitle, WS_CAPTION | WS_SYSMENU,
                                    CW_USEDEFAULT, CW_USEDEFAULT, Width, Height, nullptr, nullptr, instance, nullptr);
    if (notice.window == nullptr)
        return 1;
    RECT inside{};
    GetClientRect(notice.window, &inside);
    const int buttonsTop = inside.bottom - Margin - ButtonHeight;
    notice.text = child(L"STATIC", writingText().c_str(), SS_LEFT, Margin, Margin, inside.right - 2 * Margin,
                        buttonsTop - 2 * Margin, TextControl);
    // Places the buttons from the right edge: this one starts 2 * (12 + 120) = 264 before it,
    // Close 132 before it, which leaves a gap of 12.
    child(L"BUTTON", L"Open folder", BS_PUSHBUTTON, inside.right - 2 * (Margin + ButtonWidth), buttonsTop,
          ButtonWidth, ButtonHeight, OpenFolderButton);
    child(L"BUTTON", L"Close", BS_DEFPUSHBUTTON, inside.right - Margin - ButtonWidth, buttonsTop, ButtonWidth,
          ButtonHeight, CloseButton);
    ShowWindow(notice.window, SW_SHOWNORMAL);
    SetForegroundWindow(notice.window);

    // Without the process (it has ended already) the report is as complete
    // as it will be.
    if (notice.process == nullptr)
        PostMessageW(notice.window, ProcessEnded, 0, 0);
    else if (const HANDLE thread = CreateThread(nullptr, 0, awaitEnd, nullptr, 0, nullptr))
        CloseHandle(thread);

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message handled here has already been dispatched and must not be dispatched again.
        if (!IsDialogMessageW(notice.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}
