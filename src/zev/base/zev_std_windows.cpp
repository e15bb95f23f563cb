// Window helpers of the module: message box, modal and file dialogs with exceptions caught,
// the owner window, size grips, screen and aspect fitting, the folder callback, the clipboard
// and the Escape check.
#include "zev_std_windows.h"

#include <cmath>
#include <cstring>

#include "platform/clipboard.h"
#include "zev/app/skp_dll_app.h"
#include "zev_error_dialog.h"
#include "zev_math.h"
#include "zev_resources.h"
#include "zev_std_folders.h"
#include "zev_ui_hooks.h"
#include "zev_trace.h"

// With an owner that has a window, the box is modal to that owner. Otherwise it has no owner and
// is made system-modal so it stays above other windows. The result is the button pressed.
int do_message_box(CString text, CString title, UINT type, CWnd* owner)
{
    if (owner && owner->m_hWnd) return owner->MessageBox(text, title, type);
    return MessageBoxA(nullptr, text, title, type | MB_SYSTEMMODAL);
}

// Runs the dialog and deletes any framework exception, since those are thrown as pointers and are
// freed with Delete; any other exception is swallowed. After a failure it notes "what" in the
// trace and returns 0.
int do_modal_dialog(CDialog* dialog, CString what)
{
    try {
        return int(dialog->DoModal());
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    ZNOTE("Error while running modal dialog: %s", what.GetString());
    return 0;
}

// Follows the pattern of do_modal_dialog: 0 means the user cancelled, the dialog failed, or an
// exception was caught here.
int do_getopenfilename(OPENFILENAMEA* ofn)
{
    try {
        return GetOpenFileNameA(ofn);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    ZNOTE("Error while running GetOpenFileName");
    return 0;
}

int do_getsavefilename(OPENFILENAMEA* ofn)
{
    try {
        return GetSaveFileNameA(ofn);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    ZNOTE("Error while running GetSaveFileName");
    return 0;
}

// Tries, in order, the host window from the application object, the framework's main window, the
// active window, the safe owner and the foreground window. The last of these may still be null.
CWnd* get_parent_window()
{
    CWnd* w = nullptr;
    if (cl_skp_dll_app* app = get_skp_dll_app()) w = app->get_sketchup_window();
    if (w) return w;
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd) return AfxGetApp()->m_pMainWnd;
    if ((w = CWnd::GetActiveWindow())) return w;
    if ((w = CWnd::GetSafeOwner(nullptr))) return w;
    return CWnd::GetForegroundWindow();
}

void set_focus_to_parent_window()
{
    if (CWnd* w = get_parent_window()) w->SetFocus();
}

// The grip size is 11 plus the frame width, which is the outer width minus the client width.
// Example: a window 300 wide with a client 284 wide gives 11 + 16 = 27.
int get_size_grip_size(CWnd* window)
{
    RECT wr, cr;
    window->GetWindowRect(&wr);
    window->GetClientRect(&cr);
    return 11 + (wr.right - wr.left) - (cr.right - cr.left);
}

namespace {

// The window rectangle is mapped into client coordinates, so its right and bottom lie on the outer
// edge, frame included. Each line runs diagonally from the bottom edge to the right edge, k pixels
// into the corner square of side "size". White lines at 0, 4 and 8, each followed by two shadow
// lines, give three raised ridges.
void draw_grip(CWnd* window, CDC* dc, int size)
{
    RECT r;
    window->GetWindowRect(&r);
    window->ScreenToClient(&r);
    int x0 = r.right - size, y0 = r.bottom - size;
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc->SelectObject(&white);
    for (int k : {0, 4, 8}) {
        dc->MoveTo(x0 + k, r.bottom - 2);
        dc->LineTo(r.right - 2, y0 + k);
    }
    dc->SelectObject(&shadow);
    for (int k : {1, 2, 5, 6, 9, 10}) {
        dc->MoveTo(x0 + k, r.bottom - 2);
        dc->LineTo(r.right - 2, y0 + k);
    }
    dc->SelectObject(old);
}

}  // namespace

void draw_size_grip(CWnd* window, CDC* dc) { draw_grip(window, dc, get_size_grip_size(window)); }

void draw_size_grip_fixed(CWnd* window, CDC* dc) { draw_grip(window, dc, 19); }

namespace {

// Covers the corner square and two full-length strips, each g pixels deep, along the bottom and
// the right. They use the same frame-inclusive client coordinates as draw_grip.
void invalidate_grip(CWnd* window, int g)
{
    RECT r;
    window->GetWindowRect(&r);
    window->ScreenToClient(&r);
    RECT corner{r.right - g, r.bottom - g, r.right, r.bottom};
    RECT bottom{r.left, r.bottom - g, r.right, r.bottom};
    RECT right{r.right - g, r.top, r.right, r.bottom};
    window->InvalidateRect(&corner, TRUE);
    window->InvalidateRect(&bottom, TRUE);
    window->InvalidateRect(&right, TRUE);
}

}  // namespace

void invalidate_size_grip(CWnd* window) { invalidate_grip(window, get_size_grip_size(window)); }

void invalidate_size_grip_fixed(CWnd* window) { invalidate_grip(window, 19); }

// Shifts rect, in screen coordinates, to lie one pixel inside the screen, then moves the window
// there; rect keeps the shifted values. With several monitors the screen is the virtual screen
// spanning them all.
void fit_window_to_screen(CWnd* window, RECT& rect)
{
    int x = 0, y = 0, w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (GetSystemMetrics(SM_CMONITORS) > 1) {
        x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        // A virtual width below 1 keeps the primary-screen size, but x and y still come from the
        // virtual screen.
        if (vw >= 1) {
            w = vw;
            h = vh;
        }
    }
    // The right and bottom edges are fixed before the left and top, so a rectangle larger than the
    // screen ends with its left and top one pixel inside. Example: on a screen 0..1920, a rect
    // 1800..2000 moves by 1919 - 2000 = -81 to 1719..1919.
    if (rect.right >= x + w) OffsetRect(&rect, (x + w - 1) - rect.right, 0);
    if (rect.left <= x) OffsetRect(&rect, (x + 1) - rect.left, 0);
    if (rect.bottom >= y + h) OffsetRect(&rect, 0, (y + h - 1) - rect.bottom);
    if (rect.top <= y) OffsetRect(&rect, 0, (y + 1) - rect.top);
    window->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Returns false and leaves target unchanged when the source is empty, the target has zero height,
// or both ratios are equal.
bool fit_rect_to_aspect(RECT& target, RECT source, CString align)
{
    int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw == 0 || sh == 0) return false;
    int tw = target.right - target.left, th = target.bottom - target.top;
    if (th == 0) return false;  // a flat target has no ratio to compare
    double a = double(sw) / sh, t = double(tw) / th;
    // When the target is relatively wider, its width shrinks, centred unless align is "left".
    // Example: source 400x300 (1.33) and target 800x300 (2.67) give nw = 400, and left moves by
    // 200.
    if (t > a) {
        int nw = round_nearest_int(th * a);
        if (align != "left") target.left += (tw - nw) / 2;
        target.right = target.left + nw;
        return true;
    }
    // When the target is relatively taller, its height shrinks and is always centred, whatever
    // align says.
    if (a > t) {
        int nh = round_nearest_int(tw / a);
        target.top += (th - nh) / 2;
        target.bottom = target.top + nh;
        return true;
    }
    return false;
}

int browse_folder_callback(HWND window, UINT message, LPARAM lp, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        const char* initial = reinterpret_cast<const char*>(data);
        CString folder;
        // A null or empty initial folder falls back to the product's documents folder, and if that
        // is empty, to the root of the current drive.
        if (initial && *initial) folder = initial;
        else folder = get_documents_product_folder();
        if (folder.IsEmpty()) folder = "\\";
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.GetString()));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        // A selection with no file-system path disables OK and leaves the status text empty.
        if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), path)) EnableWindow(GetDlgItem(window, IDOK), FALSE);
        SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

int copy_to_clipboard(CString text)
{
    // Empty text leaves the clipboard untouched and returns 0. The block holds the text with its
    // terminating zero and is movable, as the clipboard takes only movable blocks.
    if (text.IsEmpty()) return 0;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(text.GetLength()) + 1);
    if (!mem) {
        ZERROR("Cannot copy text to clipboard - Cannot allocate memory.");
        return 0;
    }
    memcpy(GlobalLock(mem), text.GetString(), size_t(text.GetLength()) + 1);
    GlobalUnlock(mem);
    CWnd* owner = get_parent_window();
    // The block stays ours until the clipboard takes it, so it is freed here on failure.
    if (!OpenClipboard(owner ? owner->m_hWnd : nullptr)) {
        GlobalFree(mem);
        ZERROR("Cannot copy text to clipboard - Cannot open Windows clipboard - perhaps another application is using the clipboard.");
        return 0;
    }
    // Emptying clears earlier formats and makes the opening window the clipboard owner.
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, mem)) {
        // The clipboard did not take the block: it is still ours to free.
        GlobalFree(mem);
        ZERROR("Cannot copy text to clipboard - Cannot put text on clipboard");
    }
    CloseClipboard();
    return 1;
}

namespace {
// Set when a WM_QUIT is seen. check_messages clears it when it returns -1 for that quit.
bool g_quit_seen = false;
}

void zev_reset_check_messages() { g_quit_seen = false; }

// Peeks the window's queue without removing anything, so each message can be inspected before it
// is dispatched. Escape key-downs are taken off the queue and asked about; any other message is
// pumped one at a time through the application, or through zev_pump_one when there is no
// application.
int check_messages(CWnd* window)
{
    if (!window) return 0;
    int count = 0;
    // A bound on one call: a window flooded with messages cannot keep the caller here.
    for (int guard = 0; guard < 100000; ++guard) {
        MSG msg;
        // Ends with the count when the window is gone or its queue holds nothing more.
        if (!IsWindow(window->m_hWnd) || !PeekMessageA(&msg, window->m_hWnd, 0, 0, PM_NOREMOVE)) return count;
        ++count;
        if (msg.message == WM_QUIT) g_quit_seen = true;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            // The key is taken off the queue before the question is asked.
            PeekMessageA(&msg, msg.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
            if (do_message_box("Escape Entered - Do you want to stop processing?", "Escape Message", MB_YESNO, nullptr) == IDYES)
                return -1;
            continue;
        }
        CWinApp* app = AfxGetApp();
        BOOL pumped = FALSE;
        // PumpMessage and GetMessage both return false on WM_QUIT, which they take off the queue.
        // The quit is therefore posted again so outer loops still end, and -1 is returned.
        if (app) pumped = app->PumpMessage();
        else {
            MSG m;
            pumped = GetMessageA(&m, nullptr, 0, 0);
            if (pumped) zev_pump_one(m);
        }
        if (!pumped) {
            PostQuitMessage(0);
            g_quit_seen = true;
            return -1;
        }
        // A WM_QUIT peeked earlier in this pass ends the call with -1 once one message has been
        // pumped.
        if (g_quit_seen) {
            g_quit_seen = false;
            return -1;
        }
    }
    return count;
}

namespace {
// Adapts do_message_box, which takes its texts by value, to the hook's signature.
int message_box_hook(const CString& text, const CString& title, unsigned type, CWnd* owner)
{
    return do_message_box(text, title, type, owner);
}
}  // namespace

// Registers the shared resources and installs both hooks, so zev_show_message_box and error traces
// reach real windows instead of the debugger output.
void zev_start_window_system()
{
    zev_register_common_resources();
    g_zev_ui_hooks.message_box = message_box_hook;
    g_zev_ui_hooks.error_dialog = zev_run_error_dialog;
}
