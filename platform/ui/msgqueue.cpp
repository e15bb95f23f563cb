// Messages: synchronous sending, the posted-message queue, the default window procedure, the
// virtual clock with its timers and hover notices, key state, and the modal loop.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/debug.h"
#include "platform/ui/ui_internal.h"

using namespace zui;

namespace {

// Keyed by window and id. due is the virtual time of the next firing; zev_clock_advance moves it
// elapse ms later each time the timer fires.
struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD elapse;
    DWORD due;
    TIMERPROC proc;
};

// A pending WM_MOUSEHOVER. TrackMouseEvent removes a window's earlier entry before adding a new
// one, so each window has at most one.
struct Hover {
    HWND window;
    DWORD due;
};

// Holds all of the message system's state: posted messages in arrival order, timers and hovers
// measured against now (virtual ms), the single window tracked for WM_MOUSELEAVE, the Shift and
// Control state, the cursor in screen coordinates, the running modal dialogs innermost last, the
// pretranslate hook and the registered message names.
struct Queue {
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    std::vector<Hover> hovers;
    HWND leave_tracked = nullptr;
    DWORD now = 0;
    bool shift = false, control = false;
    POINT cursor{0, 0};
    std::vector<HWND> modal_stack;
    BOOL (*pretranslate)(MSG*) = nullptr;
    int send_depth = 0;
    std::map<std::string, UINT> registered;
};

Queue& queue()
{
    static Queue* q = new Queue;
    return *q;
}

// A null window accepts any message; otherwise the message must be for the window itself or a
// child of it. first and last both zero accept every message; any other pair is an inclusive
// range.
bool matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window && !IsChild(window, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// Scans from the oldest message, so the first match is taken even when older non-matching messages
// sit ahead of it. The erase happens just before return, so the iterator is not used afterwards.
bool take(LPMSG msg, HWND window, UINT first, UINT last, bool remove)
{
    auto& q = queue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(*it, window, first, last)) continue;
        if (msg) *msg = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    return false;
}

}  // namespace

// Removes only messages addressed to h itself; messages for its children stay queued.
void zev_ui_purge_messages(HWND h)
{
    auto& q = queue();
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == h; }), q.posted.end());
}

// Afterwards zev_clock_advance and zev_set_cursor_pos no longer send this window anything.
void zev_ui_kill_window_timers(HWND h)
{
    auto& q = queue();
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.window == h; }), q.timers.end());
    q.hovers.erase(std::remove_if(q.hovers.begin(), q.hovers.end(), [&](const Hover& t) { return t.window == h; }), q.hovers.end());
    if (q.leave_tracked == h) q.leave_tracked = nullptr;
}

// Calls the window's current procedure directly. Gives 0 for an unknown window or for one that has
// no procedure.
LRESULT SendMessageA(HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w || !w->proc) return 0;
    auto& q = queue();
    // A runaway chain of messages ends here rather than in a stack overflow.
    if (q.send_depth > 800) return 0;
    ++q.send_depth;
    LRESULT r = 0;
    // The depth is restored on both the normal path and the exception path, so a throwing handler
    // does not leave later sends counted as nested.
    try {
        r = w->proc(h, message, wp, lp);
    } catch (...) {
        --q.send_depth;
        throw;
    }
    --q.send_depth;
    return r;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    return proc ? proc(h, message, wp, lp) : 0;
}

// A null h queues a thread message. A handle that is not live is refused. Each message is stamped
// with the current virtual time and cursor.
BOOL PostMessageA(HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    if (h && !live(h)) return FALSE;
    auto& q = queue();
    if (q.posted.size() > 100000) return FALSE;  // a flooded queue refuses, as the system's does
    q.posted.push_back(MSG{h, message, wp, lp, q.now, q.cursor});
    return TRUE;
}

// Queued behind earlier messages, so those are taken first. It bypasses the flood limit that
// PostMessageA applies.
void PostQuitMessage(int code)
{
    auto& q = queue();
    q.posted.push_back(MSG{nullptr, WM_QUIT, WPARAM(code), 0, q.now, q.cursor});
}

// Without PM_REMOVE the message stays queued, and the next call returns it again.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove)
{
    if (take(msg, window, first, last, remove & PM_REMOVE)) return TRUE;
    // The user's next key press, when the driver holds one, arrives now.
    if (driver_step(window ? window : zev_active_modal(), true))
        return take(msg, window, first, last, remove & PM_REMOVE);
    return FALSE;
}

// Returns -1 for a null msg. Otherwise it loops, asking the driver for actions, until a matching
// message appears. It returns FALSE on WM_QUIT, and also when the driver runs out of actions, in
// which case a WM_QUIT with code 0 is filled in.
BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last)
{
    if (!msg) return -1;
    for (;;) {
        if (take(msg, window, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!driver_step(window ? window : zev_active_modal(), false)) {
            OutputDebugStringA("UI DRIVER: no more actions - the message loop ends\n");
            *msg = MSG{nullptr, WM_QUIT, 0, 0, queue().now, queue().cursor};
            return FALSE;
        }
    }
}

// A WM_TIMER whose lParam holds a TIMERPROC calls that procedure with the virtual time instead of
// going to the window. Any other message without a window is dropped.
LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, queue().now);
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Produces no character messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

// Works directly on the window record. Unknown windows and unhandled messages give 0.
LRESULT DefWindowProcA(HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<const char*>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) return 0;
        // wp is the buffer size including the terminator: with wp 5 and the text "Hello world" it
        // copies "Hell" and returns 4.
        size_t n = std::min(w->text.size(), size_t(wp) - 1);
        memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wp);
        // A nonzero low word of lp requests a redraw.
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // Returns the icon that was in the slot before. A wp other than ICON_BIG or ICON_SMALL changes
    // nothing.
    case WM_SETICON: {
        if (wp != ICON_BIG && wp != ICON_SMALL) return 0;
        HICON& slot = wp == ICON_BIG ? w->icon_big : w->icon_small;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        if (wp == ICON_BIG) return reinterpret_cast<LRESULT>(w->icon_big);
        if (wp == ICON_SMALL) return reinterpret_cast<LRESULT>(w->icon_small);
        // The small icon, else the big one shrunk.
        return reinterpret_cast<LRESULT>(w->icon_small ? w->icon_small : w->icon_big);
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    // Returning 1 reports that the background was erased.
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    // Edit and list box controls get the window colour as background and brush; the other kinds
    // get the button face colour. All of them get the window text colour for text.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_HELP:
    case WM_CONTEXTMENU:
        // Unanswered, these go up to the parent.
        if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, message, wp, lp);
        return 0;
    }
    return 0;
}

// The same name returns the same id. New names get consecutive ids from 0xC000: the first gets
// 0xC000, the second 0xC001. Names are compared case-sensitively. A null or empty name gives 0.
UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) return 0;
    auto& q = queue();
    auto it = q.registered.find(name);
    if (it != q.registered.end()) return it->second;
    UINT id = 0xC000 + UINT(q.registered.size());
    q.registered[name] = id;
    return id;
}

BOOL ChangeWindowMessageFilter(UINT, DWORD) { return FALSE; }

// elapse is clamped to 10..0x7FFFFFFF ms, so 0 becomes 10. With a window, a known id restarts its
// timer and returns 1, while a new id returns that id (1 for id 0). Without a window every call
// adds a timer with a fresh id above 0x7000 and returns it; the id argument is ignored.
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    auto& q = queue();
    if (h && !live(h)) return 0;
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    if (!h) {
        // A timer without a window gets a fresh id.
        static UINT_PTR next = 0x7000;
        id = ++next;
    }
    for (Timer& t : q.timers) {
        if (t.window == h && t.id == id) {
            t.elapse = elapse;
            t.due = q.now + elapse;
            t.proc = proc;
            return h ? 1 : id;
        }
    }
    q.timers.push_back(Timer{h, id, elapse, q.now + elapse, proc});
    return h ? (id ? id : 1) : id;
}

// The match needs the same window and id, so a windowless timer is removed by passing null
// together with the id SetTimer returned.
BOOL KillTimer(HWND h, UINT_PTR id)
{
    auto& q = queue();
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.window == h && t.id == id; });
    if (it == q.timers.end()) return FALSE;
    q.timers.erase(it);
    return TRUE;
}

// TME_CANCEL returns TRUE even when nothing was tracked, and it does not need a live window.
// Otherwise HOVER_DEFAULT means 400 ms, and leave tracking moves to this window, replacing any
// window tracked before.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    auto& q = queue();
    HWND h = track->hwndTrack;
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_HOVER)
            q.hovers.erase(std::remove_if(q.hovers.begin(), q.hovers.end(), [&](const Hover& x) { return x.window == h; }), q.hovers.end());
        if ((track->dwFlags & TME_LEAVE) && q.leave_tracked == h) q.leave_tracked = nullptr;
        return TRUE;
    }
    if (!live(h)) return FALSE;
    if (track->dwFlags & TME_HOVER) {
        DWORD t = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        q.hovers.erase(std::remove_if(q.hovers.begin(), q.hovers.end(), [&](const Hover& x) { return x.window == h; }), q.hovers.end());
        q.hovers.push_back(Hover{h, q.now + t});
    }
    if (track->dwFlags & TME_LEAVE) q.leave_tracked = h;
    return TRUE;
}

DWORD zev_clock_now() { return queue().now; }

void zev_clock_advance(DWORD ms)
{
    auto& q = queue();
    DWORD target = q.now + ms;
    // Each due timer or hover fires in time order; a long advance is bounded.
    for (int fired = 0; fired < 100000; ++fired) {
        // Picks the earliest event no later than target. Among timers the first one in the vector
        // wins a tie. A hover wins only when it is strictly earlier than the chosen timer, so a
        // timer and a hover due at the same time fire timer first.
        DWORD best = target;
        int kind = 0;
        size_t index = 0;
        for (size_t i = 0; i < q.timers.size(); ++i)
            if (q.timers[i].due <= best && (kind == 0 || q.timers[i].due < best)) {
                best = q.timers[i].due;
                kind = 1;
                index = i;
            }
        for (size_t i = 0; i < q.hovers.size(); ++i)
            if (q.hovers[i].due < best || (kind == 0 && q.hovers[i].due <= best)) {
                best = q.hovers[i].due;
                kind = 2;
                index = i;
            }
        if (kind == 0) break;
        // The clock moves to the event's time before it fires, so handlers that read the clock or
        // call SetTimer see that time.
        q.now = best;
        if (kind == 1) {
            // The timer is copied and rescheduled before dispatch because a handler may add or
            // kill timers, which moves the vector. For example, a 100 ms timer set at 0 and
            // advanced by 250 fires at 100 and 200, and the clock ends at 250.
            Timer t = q.timers[index];
            q.timers[index].due = best + t.elapse;
            MSG m{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), q.now, q.cursor};
            DispatchMessageA(&m);
        } else {
            // A hover fires once: it is removed before the send, and the cursor is given in client
            // coordinates packed as 16-bit words.
            Hover hv = q.hovers[index];
            q.hovers.erase(q.hovers.begin() + long(index));
            POINT p = q.cursor;
            ScreenToClient(hv.window, &p);
            SendMessageA(hv.window, WM_MOUSEHOVER, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
        }
    }
    // The clock ends at target, even when the loop bound stopped with events still due.
    q.now = target;
}

// Only Shift and Control are tracked; other keys are ignored.
void zev_set_key_state(int key, bool down)
{
    if (key == VK_SHIFT) queue().shift = down;
    if (key == VK_CONTROL) queue().control = down;
}

// The high bit marks a key as down. The low (toggle) bit is never set, and untracked keys always
// read as up.
SHORT GetKeyState(int key)
{
    bool down = (key == VK_SHIFT && queue().shift) || (key == VK_CONTROL && queue().control);
    return down ? SHORT(0x8000) : 0;
}

SHORT GetAsyncKeyState(int key) { return GetKeyState(key); }

BOOL GetCursorPos(LPPOINT p)
{
    if (!p) return FALSE;
    *p = queue().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    zev_set_cursor_pos(POINT{x, y});
    return TRUE;
}

// Moving off the leave-tracked window sends it one WM_MOUSELEAVE and cancels its pending hover.
// Tracking is cleared before the send, so a handler that tracks again is not overwritten.
void zev_set_cursor_pos(POINT point)
{
    auto& q = queue();
    q.cursor = point;
    HWND under = WindowFromPoint(point);
    if (q.leave_tracked && q.leave_tracked != under) {
        HWND left = q.leave_tracked;
        q.leave_tracked = nullptr;
        q.hovers.erase(std::remove_if(q.hovers.begin(), q.hovers.end(), [&](const Hover& x) { return x.window == left; }), q.hovers.end());
        SendMessageA(left, WM_MOUSELEAVE, 0, 0);
    }
    if (under) {
        POINT c = point;
        ScreenToClient(under, &c);
        // A queued input message: the framework's PreTranslateMessage sees it (tool tips relay it).
        MSG move{under, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(c.x), WORD(c.y)), q.now, point};
        zev_pump_one(move);
    }
}

void zev_set_pretranslate_hook(BOOL (*hook)(MSG*)) { queue().pretranslate = hook; }

// The hook runs first, then the dialog handling of the window's dialog, then dispatch. A true
// result from either of the first two consumes the message.
void zev_pump_one(MSG& msg)
{
    auto& q = queue();
    if (q.pretranslate && q.pretranslate(&msg)) return;
    HWND dlg = msg.hwnd ? dialog_of(msg.hwnd) : nullptr;
    if (dlg && IsDialogMessageA(dlg, &msg)) return;
    DispatchMessageA(&msg);
}

// Takes the oldest message that is not WM_QUIT, which stays queued for the loops that end on it.
// Returns false when no other message is queued.
bool zev_pump_posted_one(MSG* taken)
{
    auto& q = queue();
    auto it = std::find_if(q.posted.begin(), q.posted.end(), [](const MSG& m) { return m.message != WM_QUIT; });
    if (it == q.posted.end()) return false;
    MSG m = *it;
    q.posted.erase(it);
    if (taken) *taken = m;
    zev_pump_one(m);
    return true;
}

// True at any nesting depth, not only for the innermost dialog.
bool zev_in_modal_loop(HWND dialog)
{
    auto& s = queue().modal_stack;
    return std::find(s.begin(), s.end(), dialog) != s.end();
}

// Searches from the innermost dialog outward, skipping dialogs that are being destroyed.
HWND zev_active_modal()
{
    auto& s = queue().modal_stack;
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (live(*it)) return *it;
    return nullptr;
}

// Returns end_result when EndDialog ends the dialog. Returns -1 when the dialog is destroyed or
// being destroyed, and also for a dialog that is not live. The driver is asked only once the
// posted queue is empty or flooded.
INT_PTR zev_run_modal_loop(HWND dialog, INT_PTR dry_result)
{
    Window* w = live(dialog);
    if (!w) return -1;
    w->modal = true;
    w->ended = false;
    auto& q = queue();
    q.modal_stack.push_back(dialog);
    // The loop leaves the stack however it ends, an exception from a handler included.
    struct Pop {
        HWND dialog;
        ~Pop()
        {
            auto& s = queue().modal_stack;
            auto it = std::find(s.begin(), s.end(), dialog);
            if (it != s.end()) s.erase(it);
            if (Window* x = find(dialog)) x->modal = false;
        }
    } pop{dialog};
    INT_PTR result = -1;
    // Messages that keep posting more would never let the loop ask the driver: after this
    // many in a row the loop counts as dry.
    int posted_in_a_row = 0;
    for (;;) {
        // The window is looked up again on each turn, because a handler may have destroyed it.
        w = find(dialog);
        if (!w || w->destroying) break;
        if (w->ended) {
            result = w->end_result;
            break;
        }
        MSG m;
        // Takes any posted message, not only the dialog's, so other windows keep working while the
        // dialog runs.
        if (posted_in_a_row < ZEV_POSTED_IN_A_ROW && take(&m, nullptr, 0, 0, true)) {
            ++posted_in_a_row;
            if (m.message == WM_QUIT) {
                // The quit stays for the outer loops; this dialog ends as cancelled.
                PostQuitMessage(int(m.wParam));
                EndDialog(dialog, dry_result);
                continue;
            }
            zev_pump_one(m);
            continue;
        }
        bool flooded = posted_in_a_row >= ZEV_POSTED_IN_A_ROW;
        // The count restarts each time the driver is asked.
        posted_in_a_row = 0;
        if (flooded || !driver_step(dialog, false)) {
            char line[160];
            snprintf(line, sizeof line, "UI DRIVER: no more actions - \"%s\" ends with %d\n", w->text.c_str(), int(dry_result));
            OutputDebugStringA(line);
            // Cancel as the user would, so the dialog's own cancel handling runs; a dialog
            // that refuses still ends.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            // Only when the cancel handler has not already ended the dialog; then the result is
            // dry_result.
            if (Window* x = live(dialog); x && !x->ended) EndDialog(dialog, dry_result);
        }
    }
    return result;
}
