// Seams through which the base services reach the user interface: the window code sets them
// at start-up. While one is unset the base services go on without it (see each member).
#pragma once

#include "platform/cstring.h"

class CWnd;
struct cl_error_report;

struct zev_ui_hooks {
    // The one message box (text, title, type, owner or null): returns the button pressed.
    // Unset: the box's text goes to the debugger output and the answer is IDOK (1).
    int (*message_box)(const CString& text, const CString& title, unsigned type, CWnd* owner) = nullptr;

    // Shows the error report dialog modally: its result, negative when it cannot be made.
    // Unset: error traces write their error line only.
    int (*error_dialog)(const cl_error_report& report) = nullptr;
};
extern zev_ui_hooks g_zev_ui_hooks;

// Shows a message box through the hook (or the debugger output). Types are the framework's MB_ bits.
int zev_show_message_box(const CString& text, const CString& title, unsigned type, CWnd* owner);

constexpr unsigned ZEV_MB_OK = 0x0;
constexpr unsigned ZEV_MB_SYSTEMMODAL = 0x1000;
constexpr unsigned ZEV_MB_OKCANCEL = 0x1;
constexpr int ZEV_IDOK = 1;
constexpr int ZEV_IDCANCEL = 2;
