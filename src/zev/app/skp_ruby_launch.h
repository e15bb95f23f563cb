// Starting an outside program for Ruby and finding the progress window it opens.
#pragma once

#include "platform/cstring.h"
#include "platform/ui/winuser.h"

// The progress window's title that execute_command looks for, and the messages it posts to
// every such window of the started program (wParam, lParam: 10, 99999 and 11, 99998).
constexpr const char* zev_progress_window_title = "ZEV_Progress";
constexpr UINT ZEV_WM_PROGRESS_FIRST = 45001;
constexpr UINT ZEV_WM_PROGRESS_SECOND = 45002;

// Starts the program (no command line), waits for it at most one second and returns the last
// top-level window of its process titled "ZEV_Progress" (each such window gets the two
// messages and the title "NEW TITLE"), or null. The text and the numbers are only traced.
HWND execute_command(CString text, CString program, int number1, int number2);

// The window-enumeration callback of execute_command: `process_id` is the started process.
// Always true (the enumeration goes on).
BOOL get_zev_progress_window(HWND window, LPARAM process_id);

// The window get_zev_progress_window found last (null before any launch).
HWND zev_found_progress_window();
