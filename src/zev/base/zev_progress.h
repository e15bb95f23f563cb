// The progress window: at most one modeless window with a title, a message and a bar, which
// long operations update and in which the user stops them with Escape.
#pragma once

#include "platform/ui/afxwin.h"

// How the progress window is made and reached. The dialog runtime sets these at its start-up
// to load the application's dialog "zev_progress" and find its items "smess" and "progress".
// Before that, and whenever the load gives nothing (the application has no such dialog, or it
// does not compile), the module's own progress template serves, with the same two items.
struct zev_progress_loader {
    CDialog* (*load)(CWnd* parent) = nullptr;            // a modeless dialog that deletes itself, or null
    CWnd* (*item)(CDialog* dialog, const char* sid) = nullptr;
    CWnd* (*parent_of)(CDialog* dialog) = nullptr;       // the window it was loaded with
};
extern zev_progress_loader g_zev_progress_loader;

void zev_open_progress(CWnd* parent);
// Updates the progress window (percent -1: the bar stays); true asks the caller to stop.
bool zev_show_progress(int percent, CString title, CString message);
void zev_close_progress();
// The progress window while it is alive, else null (for tests and the automation class).
CDialog* zev_progress_dialog();
