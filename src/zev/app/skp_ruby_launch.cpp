// execute_command: starting an outside program and telling the progress window it opens that
// it has been found.
#include "skp_ruby_launch.h"

#include <string>

#include "platform/process.h"
#include "zev/base/zev_trace.h"

namespace {

// execute_command sets this before the enumeration; the callback compares each window's title with
// it exactly.
CString g_progress_title;
// This is reset at each launch, so it only ever names a window from the latest launch.
HWND g_found_progress_window = nullptr;

}  // namespace

HWND zev_found_progress_window() { return g_found_progress_window; }

BOOL get_zev_progress_window(HWND window, LPARAM process_id)
{
    DWORD window_process = 0;
    GetWindowThreadProcessId(window, &window_process);
    // Windows of other processes are skipped, and the enumeration carries on.
    if (window_process != DWORD(process_id)) return TRUE;
    char title[513] = {};
    GetWindowTextA(window, title, 512);
    unsigned long h = (unsigned long)reinterpret_cast<uintptr_t>(window);
    ZTRACE("hwnd: %#x %d lParam: %#x %d processId: %#x %d: %s", unsigned(h), int(h), unsigned(process_id),
           int(process_id), unsigned(window_process), int(window_process), title);
    if (g_progress_title == title) {
        ZTRACE("POST MESSAGE: %#x %d: %s", unsigned(h), int(h), title);
        PostMessageA(window, ZEV_WM_PROGRESS_FIRST, 10, 99999);
        PostMessageA(window, ZEV_WM_PROGRESS_SECOND, 11, 99998);
        SetWindowTextA(window, "NEW TITLE");
        // This is overwritten on each match, so the last matching window in enumeration order is
        // the one kept.
        g_found_progress_window = window;
    }
    return TRUE;
}

HWND execute_command(CString text, CString program, int number1, int number2)
{
    ZNOTE("execute_command: %s %s %d %d", text.GetString(), program.GetString(), number1, number2);
    g_progress_title = zev_progress_window_title;
    g_found_progress_window = nullptr;
    ZTRACE("COMMAND: %s", program.GetString());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::string empty_line;
    // CreateProcessA may write into its command-line buffer, so a writable buffer holding only the
    // terminating character is passed instead of a literal.
    empty_line.push_back('\0');
    if (!CreateProcessA(program.GetString(), empty_line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &startup, &info)) {
        // A program that does not start has no window to wait for.
        ZNOTE("Cannot start program: %s", program.GetString());
        return nullptr;
    }
    // The wait lasts at most 1000 ms; a program still running after that is left running, and a
    // window it has not opened yet is not found.
    WaitForSingleObject(info.hProcess, 1000);
    EnumWindows(get_zev_progress_window, LPARAM(info.dwProcessId));
    // The program runs on; its handles are not needed again.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return g_found_progress_window;
}
