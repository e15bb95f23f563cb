// Window helpers of the module: the one message box, modal dialogs and file dialogs with
// exceptions caught, the owner of every window, size grips, fitting to the screen and to an
// aspect ratio, the folder-browse callback, the clipboard, and the Escape check of long work.
#pragma once

#include "platform/cstring.h"
#include "platform/ui/commdlg.h"

int do_message_box(CString text, CString title, UINT type, CWnd* owner);
int do_modal_dialog(CDialog* dialog, CString what);
int do_getopenfilename(OPENFILENAMEA* ofn);
int do_getsavefilename(OPENFILENAMEA* ofn);
CWnd* get_parent_window();
void set_focus_to_parent_window();
int get_size_grip_size(CWnd* window);
void draw_size_grip(CWnd* window, CDC* dc);
void draw_size_grip_fixed(CWnd* window, CDC* dc);
// Invalidates (with erasing) the strips along the right and bottom edges where the grip of
// draw_size_grip (or draw_size_grip_fixed, 19 pixels) is drawn, so that it is redrawn.
void invalidate_size_grip(CWnd* window);
void invalidate_size_grip_fixed(CWnd* window);
void fit_window_to_screen(CWnd* window, RECT& rect);
bool fit_rect_to_aspect(RECT& target, RECT source, CString align);
int browse_folder_callback(HWND window, UINT message, LPARAM lp, LPARAM data);
int copy_to_clipboard(CString text);

// Processes the window's pending messages: the number processed, or -1 when the user stops
// (Escape, then Yes) or the application quits.
int check_messages(CWnd* window);
// The quit-seen flag of check_messages, for tests.
void zev_reset_check_messages();

// Connects the base services to the window system: the message box and the error report of
// the trace, and the module's dialog resources. Called at start-up; later calls do nothing.
void zev_start_window_system();
