// The window core: the window table, window classes, creation and destruction, text, styles,
// geometry, visibility, focus and activation, and the model screen's metrics.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "platform/ui/ui_internal.h"

namespace zui {

namespace {

// A copy of the registered WNDCLASSA whose name pointer is cleared; the name is kept in its own
// string so the caller's buffer may go away, and GetClassInfoA points the field back at that
// string.
struct ClassInfo {
    WNDCLASSA wc{};
    std::string name;
};

struct Table {
    // Owns every Window, keyed by the handle's value; a window's record is freed when destroy_tree
    // erases it.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    // EnumWindows, FindWindowA and zev_ui_find_window walk this front to back, while
    // WindowFromPoint walks it back to front, treating later windows as lying above.
    std::vector<HWND> top_level;  // in creation order
    std::map<std::string, ClassInfo> classes;  // by lower-case name
    // Handles are issued from here in steps of 16 and never reused, so a stale handle cannot name
    // a newer window.
    uintptr_t next = 0x10010;
    // These may still hold windows that are being destroyed; the getters filter them through live.
    HWND focus = nullptr, active = nullptr, capture = nullptr;
};

Table& table()
{
    static Table* t = new Table;  // outlives every static that may destroy windows
    return *t;
}

std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A window with both WS_CHILD and WS_POPUP is treated as a top-level window with an owner.
bool is_child_style(DWORD style) { return (style & WS_CHILD) && !(style & WS_POPUP); }

// Thick frame 4, dialog frame 3, border 1, then 2 more for a client edge and 1 more for a static
// edge: WS_DLGFRAME with WS_EX_CLIENTEDGE gives 5.
int frame_width(const Window& w)
{
    int f = 0;
    if (w.style & WS_THICKFRAME) f = 4;
    else if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME)) f = 3;
    else if (w.style & WS_BORDER) f = 1;
    if (w.ex_style & WS_EX_CLIENTEDGE) f += 2;
    if (w.ex_style & WS_EX_STATICEDGE) f += 1;
    return f;
}

// Needs both WS_CAPTION bits; 23 matches SM_CYCAPTION in GetSystemMetrics.
int caption_height(const Window& w) { return (w.style & WS_CAPTION) == WS_CAPTION ? 23 : 0; }

// The screen position of a window's top-left corner.
POINT screen_origin(HWND h)
{
    // A top-level window's rect is already in screen coordinates; a child's rect is in its
    // parent's client area, so each parent's position and client offset are added. For example, a
    // dialog at (100,50) with offset (3,26) and a child at (10,10) give (113,86).
    POINT p{0, 0};
    for (Window* w = find(h); w; w = is_child_style(w->style) ? find(w->parent) : nullptr) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        if (is_child_style(w->style) && w->parent) {
            Window* parent = find(w->parent);
            if (!parent) break;
            POINT c = client_offset(*parent);
            p.x += c.x;
            p.y += c.y;
        }
    }
    return p;
}

// WM_MOVE reports where the client area starts (rect plus client offset) and WM_SIZE reports the
// client size. The window is looked up again between the two because the WM_MOVE handler may
// destroy it.
void send_size_move(HWND h, bool moved, bool sized)
{
    Window* w = live(h);
    if (!w) return;
    if (moved) {
        POINT c = client_offset(*w);
        SendMessageA(h, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + c.x), WORD(w->rect.top + c.y)));
    }
    w = live(h);
    if (sized && w) {
        RECT r = client_rect(*w);
        SendMessageA(h, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(WORD(r.right), WORD(r.bottom)));
    }
}

void destroy_tree(HWND h);

}  // namespace

// Finds windows that are being destroyed as well.
Window* find(HWND handle)
{
    auto& t = table();
    auto it = t.windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.windows.end() ? nullptr : it->second.get();
}

// Excludes windows that are being destroyed; most calls that change state check with live, while
// most queries use find.
Window* live(HWND handle)
{
    Window* w = find(handle);
    return w && !w->destroying ? w : nullptr;
}

// A 200x100 window with a caption and a dialog frame has a 194x71 client area; a frame wider than
// the window gives 0 rather than a negative size.
RECT client_rect(const Window& w)
{
    int f = frame_width(w), c = caption_height(w);
    int width = std::max<LONG>(0, w.rect.right - w.rect.left - 2 * f);
    int height = std::max<LONG>(0, w.rect.bottom - w.rect.top - 2 * f - c);
    return RECT{0, 0, width, height};
}

POINT client_offset(const Window& w)
{
    int f = frame_width(w);
    return POINT{f, f + caption_height(w)};
}

// Returns the first dialog met while walking up, skipping a DS_CONTROL dialog placed inside
// another dialog: a page inside a dialog yields the outer dialog. The walk stops at the first
// top-level window and gives null when no dialog is found.
HWND dialog_of(HWND control)
{
    for (Window* w = find(control); w; w = find(w->parent)) {
        if (w->is_dialog && !(w->style & DS_CONTROL && w->parent && find(w->parent) && find(w->parent)->is_dialog))
            return w->handle;
        if (!is_child_style(w->style)) break;
    }
    return nullptr;
}

void notify_parent_command(HWND control, UINT code)
{
    Window* w = live(control);
    if (!w || !w->parent) return;
    // The id goes in the low word, the code in the high word and the control in lParam; a
    // top-level or dead control sends nothing.
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), WORD(code)), reinterpret_cast<LPARAM>(control));
}

LRESULT notify_parent(HWND control, NMHDR* header, UINT code)
{
    Window* w = live(control);
    if (!w || !w->parent) return 0;
    header->hwndFrom = control;
    header->idFrom = UINT_PTR(w->id);
    header->code = code;
    // Returns the parent's answer, or 0 when there is no live control or no parent.
    return SendMessageA(w->parent, WM_NOTIFY, WPARAM(w->id), reinterpret_cast<LPARAM>(header));
}

// Case is ignored; a null b compares as the empty string.
bool same_class(const std::string& a, const char* b) { return lower(a) == lower(b ? b : ""); }

// "&&" becomes "&" and a lone '&' is dropped, a trailing one too: "Save && &Exit" gives "Save &
// Exit".
std::string strip_mnemonic(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += s[++i];
            continue;
        }
        out += s[i];
    }
    return out;
}

// Runs once, from GetClassInfoA and CreateWindowExA, so the first use of either sets up the
// standard classes and the paint hooks.
void register_standard_classes()
{
    static bool done = false;
    if (done) return;
    done = true;
    install_paint_hooks();
    register_dialog_class();
    register_button_class();
    register_edit_classes();
    register_static_class();
    register_list_classes();
    register_range_classes();
    register_tab_classes();
    register_tree_class();
    register_listview_class();
}

namespace {

// The window is looked up again after each send, since handlers may destroy it first; its children
// are taken in reverse order.
void destroy_tree(HWND h)
{
    Window* w = find(h);
    if (!w) return;
    // Children go first with their WM_NCDESTROY; the window's own comes last.
    std::vector<HWND> kids = w->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) destroy_tree(*it);
    w = find(h);
    if (!w) return;
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    zev_ui_forget_window(h);
    auto& t = table();
    w = find(h);
    if (!w) return;
    // A parent that goes as well drops its whole list of children with itself.
    if (w->parent) {
        Window* p = find(w->parent);
        if (p && !p->destroying) p->children.erase(std::remove(p->children.begin(), p->children.end(), h), p->children.end());
    }
    t.top_level.erase(std::remove(t.top_level.begin(), t.top_level.end(), h), t.top_level.end());
    // Only top-level windows have owners.
    for (HWND top : t.top_level)
        if (Window* o = find(top); o && o->owner == h) o->owner = nullptr;
    if (t.focus == h) t.focus = nullptr;
    if (t.active == h) t.active = nullptr;
    if (t.capture == h) t.capture = nullptr;
    // Erasing frees the Window, so pointers obtained from find for this handle are invalid from
    // here on.
    t.windows.erase(reinterpret_cast<uintptr_t>(h));
}

// WM_DESTROY goes top-down, the parent before its children, the reverse of WM_NCDESTROY's order.
// Each child is marked destroying before its message, so live rejects it during the handlers.
void send_destroy(HWND h)
{
    SendMessageA(h, WM_DESTROY, 0, 0);
    Window* w = find(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        if (Window* kw = find(k)) {
            kw->destroying = true;
            send_destroy(k);
        }
    }
}

}  // namespace

}  // namespace zui

using namespace zui;

// Rejects a missing or empty name, a missing procedure, and a name already taken in any case,
// returning 0. On success it returns the number of classes registered, which is never 0.
WORD RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpszClassName[0] || !wc->lpfnWndProc) return 0;
    auto& t = table();
    std::string key = lower(wc->lpszClassName);
    if (t.classes.count(key)) return 0;
    ClassInfo ci;
    ci.wc = *wc;
    ci.name = wc->lpszClassName;
    ci.wc.lpszClassName = nullptr;
    t.classes[key] = ci;
    return WORD(t.classes.size());
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA* wc)
{
    register_standard_classes();
    if (!name || !wc) return FALSE;
    auto& t = table();
    auto it = t.classes.find(lower(name));
    if (it == t.classes.end()) return FALSE;
    *wc = it->second.wc;
    // The returned name points into the table's copy, not into the caller's storage.
    wc->lpszClassName = it->second.name.c_str();
    return TRUE;
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param)
{
    register_standard_classes();
    auto& t = table();
    if (!class_name) return nullptr;
    auto it = t.classes.find(lower(class_name));
    if (it == t.classes.end()) return nullptr;
    bool child = is_child_style(style);
    // A child needs a live parent; a top-level window given a parent keeps it as its owner, which
    // also has to be live.
    if (child && !live(parent)) return nullptr;
    if (parent && !child && !live(parent)) return nullptr;
    // Sizes beyond the model's coordinate range are clamped, not trusted.
    auto clamp = [](int v) { return std::clamp(v, -32768, 32767); };
    // Negative sizes become 0.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    auto w = std::make_unique<Window>();
    HWND h = reinterpret_cast<HWND>(t.next);
    t.next += 16;
    w->handle = h;
    w->cls = it->second.name;
    w->proc = it->second.wc.lpfnWndProc;
    w->style = style;
    w->ex_style = ex_style;
    // Only child windows store the HMENU value, as their id; a top-level window gets 0.
    w->id = child ? int(reinterpret_cast<intptr_t>(menu_or_id)) : 0;
    // The position is clamped to the 16-bit range and the size capped at 32767, so the right edge
    // can pass 32767: an x of 30000 with a width of 10000 gives 40000.
    w->rect = RECT{clamp(x), clamp(y), clamp(x) + std::min(width, 32767), clamp(y) + std::min(height, 32767)};
    w->text = text ? text : "";
    if (child) w->parent = parent;
    else w->owner = parent;
    t.windows[reinterpret_cast<uintptr_t>(h)] = std::move(w);
    if (child) find(parent)->children.push_back(h);
    else t.top_level.push_back(h);

    zev_ui_window_created(h);
    // Fields follow CREATESTRUCTA's declared order, from lpCreateParams to dwExStyle; the caller's
    // own text and class pointers are passed.
    CREATESTRUCTA cs{param, instance, menu_or_id, parent, height, width, y, x, LONG(style), text, class_name, ex_style};
    // NCCREATE answering 0, WM_CREATE answering -1, or a window destroyed by its own handler all
    // end in DestroyWindow and a null result.
    if (!SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !live(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !live(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    send_size_move(h, true, true);
    if (live(h) && (style & WS_VISIBLE)) SendMessageA(h, WM_SHOWWINDOW, TRUE, 0);
    // A WM_SIZE or WM_SHOWWINDOW handler may have destroyed the window.
    return live(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h)
{
    Window* w = live(h);
    if (!w) return FALSE;
    // Marked first, so a nested DestroyWindow on the same handle returns FALSE.
    w->destroying = true;
    zev_ui_kill_window_timers(h);
    // Focus inside the window is cleared before WM_KILLFOCUS, so the handler already sees no
    // focus.
    if (table().focus && (table().focus == h || IsChild(h, table().focus))) {
        HWND old = table().focus;
        table().focus = nullptr;
        if (live(old)) SendMessageA(old, WM_KILLFOCUS, 0, 0);
    }
    // Owned top-level windows go with their owner.
    std::vector<HWND> owned;
    // Owned windows are collected first because destroying them erases entries from the map being
    // walked.
    for (auto& kv : table().windows)
        if (kv.second->owner == h && !kv.second->destroying) owned.push_back(kv.second->handle);
    for (HWND o : owned) DestroyWindow(o);
    // Messages still posted to the window are purged before WM_DESTROY, then records are freed
    // child by child in destroy_tree.
    zev_ui_purge_messages(h);
    send_destroy(h);
    destroy_tree(h);
    return TRUE;
}

// Also true for a window that is being destroyed but still has a record.
BOOL IsWindow(HWND h) { return find(h) != nullptr; }

bool zev_window_alive(HWND h)
{
    // True only when the window and each child-style ancestor up to a top-level window are live; a
    // child whose parent is being destroyed is not alive.
    for (Window* w = live(h); w; w = is_child_style(w->style) ? live(w->parent) : nullptr)
        if (!is_child_style(w->style) || !w->parent) return true;
    return false;
}

BOOL IsChild(HWND parent, HWND h)
{
    // Any depth, but only along child-style links, so an owned popup is never a child.
    for (Window* w = find(h); w && is_child_style(w->style); w = find(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

HWND GetParent(HWND h)
{
    Window* w = find(h);
    if (!w) return nullptr;
    return is_child_style(w->style) ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND parent)
{
    Window* w = live(h);
    if (!w) return nullptr;
    HWND old = GetParent(h);
    // A child refuses a dead parent, itself or one of its own descendants, which would close a
    // loop, and moves to the end of its new parent's list. A top-level window only changes owner,
    // without checks.
    if (is_child_style(w->style)) {
        Window* np = live(parent);
        if (!np || np == w || IsChild(h, parent)) return nullptr;
        if (Window* op = find(w->parent)) op->children.erase(std::remove(op->children.begin(), op->children.end(), h), op->children.end());
        w->parent = parent;
        np->children.push_back(h);
    } else {
        w->owner = parent;
    }
    return old;
}

HWND GetWindow(HWND h, UINT relation)
{
    Window* w = find(h);
    auto& t = table();
    const std::vector<HWND>* siblings = nullptr;
    // Siblings are the parent's children for a child window, and the top-level list otherwise,
    // both in creation order.
    if (w && is_child_style(w->style)) {
        if (Window* p = find(w->parent)) siblings = &p->children;
    } else {
        siblings = &t.top_level;
    }
    switch (relation) {
    case GW_CHILD:
        // The desktop (the null handle here) has the top-level windows as its children.
        if (!h) return t.top_level.empty() ? nullptr : t.top_level.front();
        return w && !w->children.empty() ? w->children.front() : nullptr;
    case GW_OWNER:
        return w && !is_child_style(w->style) ? w->owner : nullptr;
    case GW_HWNDFIRST:
        return siblings && !siblings->empty() ? siblings->front() : nullptr;
    case GW_HWNDLAST:
        return siblings && !siblings->empty() ? siblings->back() : nullptr;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        if (!w || !siblings) return nullptr;
        auto pos = std::find(siblings->begin(), siblings->end(), h);
        if (pos == siblings->end()) return nullptr;
        if (relation == GW_HWNDNEXT) return pos + 1 == siblings->end() ? nullptr : *(pos + 1);
        return pos == siblings->begin() ? nullptr : *(pos - 1);
    }
    }
    return nullptr;
}

// The null handle stands for the desktop in GetWindow and GetTopWindow.
HWND GetDesktopWindow() { return nullptr; }

HWND GetTopWindow(HWND h)
{
    if (!h) return table().top_level.empty() ? nullptr : table().top_level.front();
    return GetWindow(h, GW_CHILD);
}

HWND GetAncestor(HWND h, UINT flags)
{
    Window* w = find(h);
    if (!w) return nullptr;
    // GA_PARENT gives null for a top-level window; every other flag climbs child-style parents,
    // and GA_ROOTOWNER then follows owners as well.
    if (flags == GA_PARENT) return is_child_style(w->style) ? w->parent : nullptr;
    while (is_child_style(w->style) && find(w->parent)) w = find(w->parent);
    if (flags == GA_ROOTOWNER)
        while (w->owner && find(w->owner)) w = find(w->owner);
    return w->handle;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data)
{
    if (!proc) return FALSE;
    // A copy, so callbacks that create or destroy windows do not disturb the walk; windows
    // destroyed along the way are skipped.
    std::vector<HWND> list = table().top_level;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, data)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data)
{
    Window* w = find(parent);
    if (!proc || !w) return FALSE;
    // Visits all descendants depth-first, each parent before its own children.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        if (!IsWindow(k)) continue;
        if (!proc(k, data)) return FALSE;
        // A FALSE from the nested walk stops everything only while the child still exists with
        // children; a child that the callback destroyed makes the nested call fail without
        // stopping the walk.
        if (!EnumChildWindows(k, proc, data) && find(k) && !find(k)->children.empty()) return FALSE;
    }
    return TRUE;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR text)
{
    // The first top-level window in creation order wins; the class name ignores case, the text
    // must match exactly, and a null argument matches anything.
    for (HWND h : table().top_level) {
        Window* w = find(h);
        if (!w) continue;
        if (class_name && !same_class(w->cls, class_name)) continue;
        if (text && w->text != text) continue;
        return h;
    }
    return nullptr;
}

int GetClassNameA(HWND h, LPSTR buffer, int size)
{
    Window* w = find(h);
    if (!w || !buffer || size <= 0) return 0;
    // Copies at most size-1 chars, always terminates, and returns the count copied.
    int n = std::min<int>(int(w->cls.size()), size - 1);
    memcpy(buffer, w->cls.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

DWORD GetWindowThreadProcessId(HWND h, LPDWORD process)
{
    if (!find(h)) return 0;
    // The thread id is always 1 and the process id is the current one.
    if (process) *process = DWORD(getpid());
    return 1;
}

LONG_PTR GetWindowLongPtrA(HWND h, int index)
{
    Window* w = find(h);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->ex_style);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->user_data;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    default:
        // A dialog keeps its nonnegative slots in dlg_longs, and an unset slot reads 0; other
        // windows read 0 for any other index.
        if (w->is_dialog && index >= 0) {
            auto it = w->dlg_longs.find(index);
            return it == w->dlg_longs.end() ? 0 : it->second;
        }
    }
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value)
{
    Window* w = find(h);
    if (!w) return 0;
    // Returns the previous value. A null window procedure leaves the procedure unchanged, an
    // unknown index on a window that is not a dialog changes nothing and returns 0, and style
    // changes send no messages.
    LONG_PTR old = GetWindowLongPtrA(h, index);
    switch (index) {
    case GWL_STYLE: w->style = DWORD(value); break;
    case GWL_EXSTYLE: w->ex_style = DWORD(value); break;
    case GWLP_ID: w->id = int(value); break;
    case GWLP_USERDATA: w->user_data = value; break;
    case GWLP_WNDPROC:
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        if (w->is_dialog && index >= 0) w->dlg_longs[index] = value;
        else return 0;
    }
    return old;
}

LONG GetWindowLongA(HWND h, int index) { return LONG(GetWindowLongPtrA(h, index)); }
LONG SetWindowLongA(HWND h, int index, LONG value) { return LONG(SetWindowLongPtrA(h, index, value)); }

int GetDlgCtrlID(HWND h)
{
    Window* w = find(h);
    return w ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = find(dialog);
    if (!w) return nullptr;
    // Searches direct children only; the first one with the id in creation order wins.
    for (HWND k : w->children)
        if (Window* kw = find(k); kw && kw->id == id) return k;
    return nullptr;
}

int GetWindowTextA(HWND h, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // The buffer is emptied first, so a dead handle, or a procedure that does not fill it, leaves
    // "".
    buffer[0] = 0;
    if (!find(h)) return 0;
    return int(SendMessageA(h, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND h) { return find(h) ? int(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

BOOL SetWindowTextA(HWND h, LPCSTR text)
{
    if (!live(h)) return FALSE;
    return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextA(h, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    char buf[32];
    // Signed formatting reinterprets the bits: 4294967295 prints as "-1".
    if (is_signed) snprintf(buf, sizeof buf, "%d", int(value));
    else snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    char buf[64];
    if (translated) *translated = FALSE;
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    char* end = nullptr;
    const char* s = buf;
    while (*s == ' ') ++s;
    // Trailing characters are ignored, so "12abc" gives 12 with translated TRUE. Unsigned accepts
    // 0..4294967295; signed accepts down to -2147483648, and "-5" gives 4294967291 as a UINT. Text
    // longer than 63 chars is cut off first.
    long long v = strtoll(s, &end, 10);
    if (end == s || (!is_signed && v < 0) || v > 0xFFFFFFFFLL || v < -2147483648LL) return 0;
    if (translated) *translated = TRUE;
    return UINT(v);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wp, LPARAM lp)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessageA(h, message, wp, lp) : 0;
}

BOOL ShowWindow(HWND h, int command)
{
    Window* w = live(h);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    bool sized = false;
    // Only a top-level window maximizes: its rect becomes the whole screen and WM_MOVE and WM_SIZE
    // follow. Minimizing only sets the flag, and restoring clears both flags without changing the
    // rect.
    if (command == SW_SHOWMAXIMIZED || command == SW_MAXIMIZE) {
        if (!w->maximized && !is_child_style(w->style)) {
            w->maximized = true;
            w->minimized = false;
            w->rect = RECT{0, 0, zev_screen_width(), zev_screen_height()};
            sized = true;
        }
    } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
        w->minimized = true;
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
        w->minimized = false;
        w->maximized = false;
    }
    if (show) w->style |= WS_VISIBLE;
    else w->style &= ~DWORD(WS_VISIBLE);
    // WM_SHOWWINDOW is sent only when the visibility actually changes.
    if (bool(was) != show) SendMessageA(h, WM_SHOWWINDOW, show, 0);
    if (sized) send_size_move(h, true, true);
    // A top-level window shown by a command that activates becomes active, without any WM_ACTIVATE
    // being sent.
    if (live(h) && show && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINNOACTIVE &&
        !is_child_style(find(h)->style))
        table().active = h;
    if (!show && table().focus && (table().focus == h || IsChild(h, table().focus))) {
        // Hiding the window that holds the focus leaves no focus.
        HWND old = table().focus;
        table().focus = nullptr;
        SendMessageA(old, WM_KILLFOCUS, 0, 0);
    }
    return was;
}

BOOL IsWindowVisible(HWND h)
{
    // Every child-style ancestor must have WS_VISIBLE; an owner's visibility does not count.
    for (Window* w = find(h); w; w = is_child_style(w->style) ? find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return find(h) ? TRUE : FALSE;
}

BOOL IsIconic(HWND h)
{
    Window* w = find(h);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND h)
{
    Window* w = find(h);
    return w && w->maximized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable)
{
    Window* w = live(h);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) w->style &= ~DWORD(WS_DISABLED);
    else w->style |= WS_DISABLED;
    // Equal values mean a real change (disabled and now enabled, or the reverse), and only then is
    // WM_ENABLE sent. Disabling the focused window itself first clears the focus.
    if (bool(was_disabled) == bool(enable)) {
        if (!enable && (table().focus == h)) SetFocus(nullptr);
        if (live(h)) SendMessageA(h, WM_ENABLE, enable, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND h)
{
    Window* w = find(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = live(h);
    if (!w) return FALSE;
    // Z-order is ignored except for the topmost flag.
    if (after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST) w->ex_style &= ~DWORD(WS_EX_TOPMOST);
    RECT old = w->rect;
    auto clamp = [](int v) { return std::clamp(v, -32768, 32767); };
    // A move keeps the size; the position is clamped to the 16-bit range and the size to 0..32767.
    if (!(flags & SWP_NOMOVE)) {
        int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect.left = clamp(x);
        w->rect.top = clamp(y);
        w->rect.right = w->rect.left + width;
        w->rect.bottom = w->rect.top + height;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::clamp(cx, 0, 32767);
        w->rect.bottom = w->rect.top + std::clamp(cy, 0, 32767);
    }
    if (!(flags & SWP_NOREDRAW)) InvalidateRect(h, nullptr, TRUE);
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != (w->rect.right - w->rect.left) || (old.bottom - old.top) != (w->rect.bottom - w->rect.top);
    // WM_MOVE and WM_SIZE go out only for the parts that really changed.
    send_size_move(h, moved, sized);
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND h, LPRECT rect)
{
    Window* w = find(h);
    if (!w || !rect) return FALSE;
    // Screen coordinates, taken from screen_origin and the stored size.
    POINT o = screen_origin(h);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT rect)
{
    Window* w = find(h);
    if (!w || !rect) return FALSE;
    *rect = client_rect(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND h, LPPOINT point)
{
    Window* w = find(h);
    if (!w || !point) return FALSE;
    POINT o = screen_origin(h), c = client_offset(*w);
    point->x += o.x + c.x;
    point->y += o.y + c.y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT point)
{
    Window* w = find(h);
    if (!w || !point) return FALSE;
    POINT o = screen_origin(h), c = client_offset(*w);
    point->x -= o.x + c.x;
    point->y -= o.y + c.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    // A null window stands for the screen; the result packs the 16-bit dx and dy. Mapping from a
    // client area that starts at screen (113,86) to null adds (113,86) to each point.
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(WORD(dx), WORD(dy));
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* p)
{
    Window* w = find(h);
    if (!w || !p) return FALSE;
    p->flags = 0;
    p->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // For a maximized window this is the screen rectangle, since ShowWindow overwrote the rect.
    p->rcNormalPosition = w->rect;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase)
{
    Window* w = live(h);
    // A null handle gives TRUE without doing anything.
    if (!w) return h == nullptr;
    RECT c = client_rect(*w);
    RECT r = rect ? *rect : c;
    // The area is clipped to the client area and joined with what is already invalid; the erase
    // request stays set until a paint or ValidateRect clears it.
    IntersectRect(&r, &r, &c);
    if (IsRectEmpty(&w->invalid)) w->invalid = r;
    else UnionRect(&w->invalid, &w->invalid, &r);
    if (erase) w->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT*)
{
    Window* w = find(h);
    if (!w) return FALSE;
    // The rectangle argument is ignored: everything is validated.
    w->invalid = RECT{0, 0, 0, 0};
    w->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT rect, BOOL)
{
    Window* w = find(h);
    if (!w) return FALSE;
    if (rect) *rect = w->invalid;
    return IsRectEmpty(&w->invalid) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND h)
{
    Window* w = live(h);
    if (!w) return FALSE;
    // Paints only when something is invalid, by sending WM_PAINT through zev_ui_paint_window.
    if (!IsRectEmpty(&w->invalid)) zev_ui_paint_window(h);
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags)
{
    if (!live(h)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(h, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_UPDATENOW) UpdateWindow(h);
    return TRUE;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Window* w = find(parent);
    if (!w) return nullptr;
    RECT c = client_rect(*w);
    // The point is in the parent's client coordinates, and a point outside the client area gives
    // null.
    if (!PtInRect(&c, point)) return nullptr;
    // Children are tested last to first against their rects, which use the same coordinates;
    // hidden or disabled children are not skipped, and the parent is returned when none contains
    // the point.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* k = find(*it);
        if (k && PtInRect(&k->rect, point)) return *it;
    }
    return parent;
}

HWND WindowFromPoint(POINT point)
{
    auto& t = table();
    // Only visible top-level windows are tested, newest first; from the one hit, the search keeps
    // descending into the child under the point until no visible child is found.
    for (auto it = t.top_level.rbegin(); it != t.top_level.rend(); ++it) {
        RECT r;
        if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r) || !PtInRect(&r, point)) continue;
        HWND h = *it;
        for (;;) {
            POINT p = point;
            ScreenToClient(h, &p);
            HWND k = ChildWindowFromPoint(h, p);
            if (!k || k == h || !IsWindowVisible(k)) return h;
            h = k;
        }
    }
    return nullptr;
}

HWND SetFocus(HWND h)
{
    auto& t = table();
    HWND old = t.focus;
    // Null clears the focus; a dead handle is refused with null.
    if (h && !live(h)) return nullptr;
    if (h == old) return old;
    // The focus is updated before WM_KILLFOCUS, and WM_SETFOCUS is sent only if the kill-focus
    // handler did not move the focus elsewhere. The window's root becomes active without
    // WM_ACTIVATE.
    t.focus = h;
    if (old && live(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (h && live(h) && t.focus == h) {
        HWND root = GetAncestor(h, GA_ROOT);
        if (root) t.active = root;
        SendMessageA(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return live(table().focus) ? table().focus : nullptr; }

HWND GetActiveWindow() { return live(table().active) ? table().active : nullptr; }

HWND SetActiveWindow(HWND h)
{
    HWND old = GetActiveWindow();
    if (live(h)) {
        // Activation always goes to the root; WM_ACTIVATE goes first to the old window as
        // inactive, then to the new one.
        h = GetAncestor(h, GA_ROOT);
        if (h != old) {
            table().active = h;
            if (old) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
            if (live(h)) SendMessageA(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        }
    }
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
// The comma runs the activation first; the result reflects only whether the window is live.
BOOL SetForegroundWindow(HWND h) { return SetActiveWindow(h), live(h) ? TRUE : FALSE; }
BOOL BringWindowToTop(HWND h) { return SetForegroundWindow(h); }
HWND GetCapture() { return live(table().capture) ? table().capture : nullptr; }
HWND SetCapture(HWND h)
{
    HWND old = GetCapture();
    table().capture = live(h) ? h : nullptr;
    return old;
}
BOOL ReleaseCapture()
{
    table().capture = nullptr;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    // Fixed model values that agree with frame_width and caption_height; unknown indexes give 0.
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return zev_screen_width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return zev_screen_height();
    case SM_CYFULLSCREEN: return zev_screen_height() - 23;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CMONITORS: return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    }
    return 0;
}

BOOL MessageBeep(UINT) { return TRUE; }
// SetCursor echoes its argument, and LoadCursorA returns the name pointer itself as the handle,
// loading nothing.
HCURSOR SetCursor(HCURSOR c) { return c; }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

int zev_window_count() { return int(table().windows.size()); }

void zev_destroy_all_windows()
{
    for (;;) {
        auto& t = table();
        if (t.top_level.empty()) break;
        HWND h = t.top_level.back();
        // Destroys the newest window first, and DestroyWindow takes it off the list. When
        // DestroyWindow refuses because the window is already being destroyed, the entry is popped
        // here so the loop still ends.
        if (!DestroyWindow(h)) t.top_level.pop_back();
    }
}

const char* zev_window_class(HWND h)
{
    Window* w = find(h);
    // An unknown handle gives "".
    return w ? w->cls.c_str() : "";
}

bool zev_is_dialog(HWND h)
{
    Window* w = find(h);
    return w && w->is_dialog;
}

void zev_enable_tooltips(HWND h, bool enable)
{
    // Read by the driver's hover action to decide whether the parent is asked for tip text.
    if (Window* w = live(h)) w->tooltips = enable;
}
