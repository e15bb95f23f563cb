// Inside the window system: the window record, the window table and the helpers the window
// core, the dialog manager and the controls share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/uidriver.h"
#include "platform/ui/winuser.h"

namespace zui {

// Per-class state of a standard control; each control family derives its own.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND handle = nullptr;
    std::string cls;          // class name as given
    WNDPROC proc = nullptr;   // current procedure (the class's, or a subclass)
    DWORD style = 0, ex_style = 0;
    int id = 0;
    RECT rect{};              // in the parent's client coordinates (screen for top-level windows)
    std::string text;
    HWND parent = nullptr;    // child windows
    HWND owner = nullptr;     // top-level windows
    std::vector<HWND> children;
    bool destroying = false;
    LONG_PTR user_data = 0;
    std::map<int, LONG_PTR> dlg_longs;  // DWLP_ values of dialogs
    HFONT font = nullptr;
    HICON icon_big = nullptr, icon_small = nullptr;  // WM_SETICON
    bool maximized = false, minimized = false;
    RECT invalid{};           // pending update rectangle, client coordinates
    bool erase = false;
    std::unique_ptr<ControlState> state;
    // Dialog manager data.
    bool is_dialog = false;
    int default_id = IDOK;
    SIZE base_units{6, 13};
    bool modal = false, ended = false;
    INT_PTR end_result = 0;
    HWND last_focus = nullptr;
    bool tooltips = false;  // the framework shows tips for its child controls
};

Window* find(HWND handle);
// The window of a handle that is alive (not being destroyed).
Window* live(HWND handle);
// The client rectangle size of a window (frame and caption taken off).
RECT client_rect(const Window& w);
// The offset of the client area inside the window rectangle.
POINT client_offset(const Window& w);
// The dialog that holds a control (the nearest ancestor that is a dialog), or null.
HWND dialog_of(HWND control);
// Sends WM_COMMAND with a notification code to the control's parent.
void notify_parent_command(HWND control, UINT code);
// Sends WM_NOTIFY with the header filled in to the control's parent.
LRESULT notify_parent(HWND control, NMHDR* header, UINT code);
// The same for a notification that carries nothing past the header.
LRESULT notify_parent(HWND control, UINT code);

// Registers the standard control classes (once).
void register_standard_classes();
// Each control family registers its classes.
void register_button_class();
void register_edit_classes();
void register_static_class();
void register_list_classes();
void register_range_classes();
void register_tab_classes();
void register_tree_class();
void register_listview_class();
void register_dialog_class();
void install_paint_hooks();
// Registers one control class under its window procedure.
void register_control_class(const char* name, WNDPROC proc);
// What a control leaves to its class: WM_PAINT runs its painter between BeginPaint and EndPaint,
// the background is never erased (the painter covers it), the rest goes to DefWindowProcA.
LRESULT control_default(HWND h, UINT m, WPARAM wp, LPARAM lp, void (*painter)(HWND, HDC));

template <class T>
T* state_of(HWND handle)
{
    Window* w = live(handle);
    return w ? dynamic_cast<T*>(w->state.get()) : nullptr;
}

// The dump of a control that picks one of its labelled items (list box, combo box, tab control):
// "<what> <current> of <count>", then the current item's label in quotes when there is one.
template <class Items>
std::string describe_pick(const char* what, int current, const Items& items)
{
    std::string out = std::string(what) + " " + std::to_string(current) + " of " + std::to_string(items.size());
    if (current >= 0 && size_t(current) < items.size()) out += " \"" + items[size_t(current)].text + "\"";
    return out;
}

// Case-insensitive equality of class names.
bool same_class(const std::string& a, const char* b);

// Trims "&" mnemonics out of a label.
std::string strip_mnemonic(const std::string& s);

}  // namespace zui

// Links between the window core and the other areas of the window system.
void zev_ui_window_created(HWND window);      // the class layer attaches a window being created
void zev_ui_forget_window(HWND window);       // the class layer drops its wrapper
void zev_ui_kill_window_timers(HWND window);  // the queue drops the window's timers and hover
void zev_ui_purge_messages(HWND window);      // the queue drops the window's posted messages
void zev_ui_paint_window(HWND window);        // WM_PAINT now, onto the current paint target

namespace zui {
// The driver's next action: feeds it to the window (and its dialog); false when the queue is
// empty. With keys_only, only a key press is taken (the pump of a modeless window).
bool driver_step(HWND target, bool keys_only);
}
