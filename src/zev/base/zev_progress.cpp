// The progress window: opening, updating with the Escape check, and closing.
#include "zev_progress.h"

#include <memory>

#include "zev_globals.h"
#include "zev_resources.h"
#include "zev_std_windows.h"
#include "zev_trace.h"

// The loader's function pointers start null. Until the dialog runtime sets them, zev_open_progress
// builds the window from the module's own template through load_own.
zev_progress_loader g_zev_progress_loader;

namespace {

// The module's own progress window: modeless, deleting itself when its window goes.
class cl_progress_window : public CDialog {
public:
    // The window passed to load_own. own_parent reads it back so zev_show_progress can pump that
    // window's messages too.
    CWnd* m_parent = nullptr;
    // This runs after the window is gone, so any DestroyWindow also frees the object. The weak
    // g_dialog_alive flag is how the rest of the file learns that the object is gone.
    void PostNcDestroy() override { delete this; }
    // Enter does nothing, so the default button does not close the window.
    void OnOK() override {}
    // Escape destroys the window and, through PostNcDestroy, the object. A later zev_show_progress
    // finds no live window and opens a new one.
    void OnCancel() override { DestroyWindow(); }
};

CDialog* load_own(CWnd* parent)
{
    zev_ensure_common_resources();
    auto* d = new cl_progress_window;
    d->m_parent = parent;
    // When creation fails the object has no window, so PostNcDestroy never runs and the object
    // must be deleted here.
    if (!d->CreateIndirect(zev_find_dialog_template(IDD_ZEV_PROGRESS), parent)) {
        delete d;
        return nullptr;
    }
    d->ShowWindow(SW_SHOW);
    return d;
}

// Maps the loader's item names onto the own template's control ids. Any other name gives null, and
// callers skip a null item.
CWnd* own_item(CDialog* d, const char* sid)
{
    CString name(sid);
    if (name == "smess") return d->GetDlgItem(IDC_ZEV_PROGRESS_MESSAGE);
    if (name == "progress") return d->GetDlgItem(IDC_ZEV_PROGRESS_BAR);
    return nullptr;
}

CWnd* own_parent(CDialog* d) { return static_cast<cl_progress_window*>(d)->m_parent; }

// The dialog is held with its object's life flag: a window the user closed has deleted its
// object, which is then never touched again.
CDialog* g_dialog = nullptr;
std::weak_ptr<bool> g_dialog_alive;
bool g_own = true;

// The flag is read only after checking that it has not expired, and lock keeps it alive for that
// read.
bool object_alive() { return g_dialog && !g_dialog_alive.expired() && *g_dialog_alive.lock(); }

bool window_alive() { return object_alive() && g_dialog->m_hWnd && IsWindow(g_dialog->m_hWnd); }

CWnd* item(const char* sid)
{
    if (!window_alive()) return nullptr;
    // Items are looked up through whichever source made the dialog, as g_own records.
    return g_own ? own_item(g_dialog, sid) : g_zev_progress_loader.item(g_dialog, sid);
}

}  // namespace

CDialog* zev_progress_dialog() { return window_alive() ? g_dialog : nullptr; }

void zev_open_progress(CWnd* parent)
{
    // A live window is reused by returning early. Each stale case clears the pointer before a new
    // window is made.
    if (g_dialog) {
        if (!object_alive()) {
            g_dialog = nullptr;  // its window was destroyed and it deleted itself
        } else if (!g_dialog->m_hWnd) {
            // An object that still lives but never got a window is not freed by PostNcDestroy, so
            // it is deleted here.
            delete g_dialog;
            g_dialog = nullptr;
        } else if (!IsWindow(g_dialog->m_hWnd)) {
            g_dialog = nullptr;
        } else {
            return;
        }
    }
    g_dialog = nullptr;
    // The application's loader is tried only when both load and item are set, because items of a
    // loaded dialog can only be found through item.
    if (g_zev_progress_loader.load && g_zev_progress_loader.item) g_dialog = g_zev_progress_loader.load(parent);
    // g_own is also true when the loader gave nothing, so item and parent lookups use the own
    // template's functions.
    g_own = g_dialog == nullptr;
    if (g_own) g_dialog = load_own(parent);
    // A weak pointer never extends the object's life. An empty one makes object_alive false.
    g_dialog_alive = g_dialog ? std::weak_ptr<bool>(g_dialog->zev_alive) : std::weak_ptr<bool>();
}

bool zev_show_progress(int percent, CString title, CString message)
{
    // The window opens lazily, with no parent. If it still cannot be made, returning true asks the
    // caller to stop.
    if (!window_alive()) zev_open_progress(nullptr);
    if (!window_alive()) return true;
    g_dialog->SetWindowText(title);
    get_global_variable_array().set_global_String("scomm_progress_message", message, 0);
    if (CWnd* text = item("smess")) text->SetWindowText(message);
    // With -1 the bar keeps its position. Otherwise the range is set to 0..100 again on every
    // update.
    if (percent != -1) {
        if (CWnd* bar = item("progress")) {
            bar->SendMessage(PBM_SETRANGE32, 0, 100);
            bar->SendMessage(PBM_SETPOS, WPARAM(percent));
        }
    }
    try {
        CWnd* parent = g_own ? own_parent(g_dialog) : (g_zev_progress_loader.parent_of ? g_zev_progress_loader.parent_of(g_dialog) : nullptr);
        // Parent messages are pumped first, then the dialog's. window_alive is checked again
        // because pumping may have destroyed the dialog; a negative result from either becomes a
        // request to stop.
        if (parent && IsWindow(parent->m_hWnd) && check_messages(parent) < 0) return true;
        if (window_alive() && check_messages(g_dialog) < 0) return true;
    } catch (CException* e) {
        e->Delete();
        ZTRACE("Error zev_show_progress, during check_messages");
    }
    return false;
}

void zev_close_progress()
{
    if (window_alive()) g_dialog->DestroyWindow();
    // The pointer and the flag are cleared in every case, so the next open starts fresh.
    g_dialog = nullptr;
    g_dialog_alive.reset();
}
