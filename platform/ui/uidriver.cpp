// The UI driver: the action queue, the record of events, and each action carried out as the
// messages a user's action causes.
#include "platform/ui/uidriver.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>

#include "platform/debug.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"

using namespace zui;

namespace {

// Process-wide driver state: the pending actions in order, the record of events, and two optional
// lookups that the dialog runtime installs.
struct Driver {
    // The front is the next action; driver_step always pops it, while zev_ui_take pops it only
    // when its kind matches.
    std::deque<zev_ui_action> queue;
    // Each entry is "kind: text"; zev_ui_event drops entries from the front once there are more
    // than 10,000.
    std::deque<std::string> events;
    // Asked first by zev_ui_find_control; when it is null, only ids and labels are tried.
    HWND (*resolver)(HWND, const char*) = nullptr;
    // Asked first by zev_ui_find_window; when it is null, only captions are compared.
    HWND (*window_resolver)(const char*) = nullptr;
};

// Allocated once and never deleted, so calls made while statics are being destroyed still find the
// queue.
Driver& driver()
{
    static Driver* d = new Driver;
    return *d;
}

std::string lower(std::string s)
{
    // The char goes through unsigned char, so bytes above 127 never reach std::tolower as negative
    // values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every ignored or dropped action ends here, so a run keeps going instead of stopping on a bad
// action.
void trace(const std::string& s) { OutputDebugStringA(("UI DRIVER: " + s + "\n").c_str()); }

// Every direct child is tested before any grandchild, and only then does the search recurse into
// each child in order. For example, a button among the dialog's own children wins over an equally
// labelled control inside an earlier group. The children are copied so that a predicate which
// creates or destroys windows cannot disturb the loop.
HWND find_descendant(HWND parent, const std::function<bool(HWND)>& pred)
{
    Window* w = find(parent);
    if (!w) return nullptr;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (pred(k)) return k;
    for (HWND k : kids)
        if (HWND r = find_descendant(k, pred)) return r;
    return nullptr;
}

// The window a key goes to: the focus when it is inside the target, else the target.
HWND key_target(HWND target)
{
    HWND f = GetFocus();
    // IsChild follows only child-style links, so focus held by an owned popup does not count as
    // being inside the target.
    if (f && (f == target || IsChild(target, f))) return f;
    return target;
}

// Shift and Ctrl are set first so that handlers read them through the key state. In posted mode
// the down and up messages wait in the queue for the target's own loop. Otherwise each one is
// dispatched at once, and both modifiers are released afterwards.
void press_key(HWND target, int vk, bool shift, bool control, bool post)
{
    zev_set_key_state(VK_SHIFT, shift);
    zev_set_key_state(VK_CONTROL, control);
    HWND to = key_target(target);
    if (post) {
        // Shift and Ctrl stay held until the driver's next action.
        PostMessageA(to, WM_KEYDOWN, WPARAM(vk), 1);
        PostMessageA(to, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001));
        return;
    }
    MSG down{to, WM_KEYDOWN, WPARAM(vk), 1, zev_clock_now(), POINT{0, 0}};
    zev_pump_one(down);
    // The key-down may close the window (Escape, Enter); in that case no key-up is sent to a
    // handle that is being destroyed.
    if (live(to)) {
        MSG up{to, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001), zev_clock_now(), POINT{0, 0}};
        zev_pump_one(up);
    }
    zev_set_key_state(VK_SHIFT, false);
    zev_set_key_state(VK_CONTROL, false);
}

// A control under the resting pointer: its parent, when it shows tips, is asked for the text.
void ask_tip(HWND control)
{
    Window* w = live(control);
    Window* parent = w ? live(w->parent) : nullptr;
    // Only a live parent that has tooltips enabled through zev_enable_tooltips is asked; otherwise
    // no event is recorded.
    if (!parent || !parent->tooltips) return;
    HWND parent_h = parent->handle;
    NMTTDISPINFOA a{};
    // idFrom carries the control's handle, to match TTF_IDISHWND, so the parent identifies the
    // tool by its window rather than by an id.
    a.hdr = NMHDR{nullptr, reinterpret_cast<UINT_PTR>(control), TTN_NEEDTEXTA};
    a.uFlags = TTF_IDISHWND;
    std::string text;
    SendMessageA(parent_h, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
    // A terminator is forced so that a parent which fills the whole buffer cannot make the copy
    // below run past it.
    a.szText[sizeof a.szText - 1] = 0;
    // A pointer answer wins unless it is the callback marker; otherwise the inline buffer is read.
    if (a.lpszText && a.lpszText != LPSTR_TEXTCALLBACKA) text = a.lpszText;
    else text = a.szText;
    if (text.empty() && live(parent_h)) {
        // No answer in 8-bit text: the wide form is asked.
        NMTTDISPINFOW wide{};
        wide.hdr = NMHDR{nullptr, reinterpret_cast<UINT_PTR>(control), TTN_NEEDTEXTW};
        wide.uFlags = TTF_IDISHWND;
        SendMessageA(parent_h, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
        wide.szText[79] = 0;
        const wchar_t* t = wide.lpszText ? wide.lpszText : wide.szText;
        for (size_t i = 0; t[i] && i < 4096; ++i) text += t[i] < 0x100 ? char(t[i]) : '?';
    }
    if (text.empty()) return;
    zev_ui_event("tip", text);
}

// Dispatches on the kind and returns true in every branch, dropped actions included, so a failure
// shows only as a trace line or an event. Kinds that need no control (advance, key, close,
// snapshot, dump) are handled before the control lookup; hover falls back to the dialog itself;
// every other kind needs a control that is both enabled and visible.
bool act(HWND target, const zev_ui_action& a)
{
    const std::string kind = a.kind;
    if (kind == "advance") {
        // Clamped to 0..0x7FFFFFFF so the value fits a DWORD. A missing value advances 0, -5
        // advances 0, and 5000000000 advances 2147483647.
        zev_clock_advance(DWORD(std::clamp<long long>(a.has_value ? a.value : 0, 0, 0x7FFFFFFF)));
        return true;
    }
    if (kind == "key") {
        bool shift = false, control = false;
        int vk = zev_ui_key_code(a.target, &shift, &control);
        if (!vk) {
            trace("unknown key \"" + a.target + "\" ignored");
            return true;
        }
        // The key is not posted: it is delivered before act returns, and the modifiers are
        // released afterwards.
        press_key(target, vk, shift, control, false);
        return true;
    }
    if (kind == "close") {
        // Sent rather than posted, so the window's WM_CLOSE handler has run before the next
        // action.
        SendMessageA(target, WM_CLOSE, 0, 0);
        return true;
    }
    if (kind == "snapshot") {
        // The event kind tells whether the PNG was written; the text is the file path taken from
        // the target.
        zev_ui_event(zev_ui_snapshot(target, a.target.c_str()) ? "snapshot" : "snapshot failed", a.target);
        return true;
    }
    if (kind == "dump") {
        zev_ui_event("dump", zev_ui_dump(target));
        return true;
    }
    // Looked up once for all the control kinds below; the result may be null.
    HWND c = zev_ui_find_control(target, a.target);
    if (kind == "hover") {
        if (!c) c = target;
        RECT r;
        GetWindowRect(c, &r);
        // The cursor rests at the centre of the rectangle: a screen rectangle of (100,50)-(180,74)
        // puts it at (140,62).
        zev_set_cursor_pos(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        ask_tip(c);
        return true;
    }
    if (!c) {
        trace("no control \"" + a.target + "\" in \"" + (find(target) ? find(target)->text : std::string()) + "\": " + kind + " ignored");
        return true;
    }
    // IsWindowVisible checks each child-style ancestor as well, so a control on a hidden page
    // counts as hidden.
    if (!IsWindowEnabled(c) || !IsWindowVisible(c)) {
        trace("control \"" + a.target + "\" is disabled or hidden: " + kind + " ignored");
        return true;
    }
    if (kind == "click") {
        std::string cls = zev_window_class(c);
        // A button takes focus as a real click gives it, except a group box, and BM_CLICK then
        // lets the button's own code change state and notify.
        if (same_class(cls, "Button")) {
            DWORD t = DWORD(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK;
            if (t != BS_GROUPBOX) SetFocus(c);
            // SetFocus runs WM_KILLFOCUS and WM_SETFOCUS handlers, which may have destroyed the
            // control.
            if (live(c)) SendMessageA(c, BM_CLICK, 0, 0);
        } else if (same_class(cls, "Static")) {
            // A static reports the click only when it has SS_NOTIFY, as STN_CLICKED through
            // WM_COMMAND, and it never takes the focus.
            if (GetWindowLongA(c, GWL_STYLE) & SS_NOTIFY) notify_parent_command(c, STN_CLICKED);
        } else {
            SetFocus(c);
            NMHDR h{};
            // Any other class gets a bare NM_CLICK notification; notify_parent fills in the
            // sender, the id and the code.
            notify_parent(c, &h, NM_CLICK);
        }
        return true;
    }
    if (kind == "set_text") {
        SetFocus(c);
        if (live(c)) SendMessageA(c, ZEV_UM_USER_TEXT, 0, reinterpret_cast<LPARAM>(a.text.c_str()));
        return true;
    }
    if (kind == "check") {
        SetFocus(c);
        // With no value the box is checked (1); with a value, its number is the wanted BM_GETCHECK
        // state.
        int want = a.has_value ? int(a.value) : 1;
        // Checking an automatic radio button is a click on it: its group follows.
        bool auto_radio = live(c) && (DWORD(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        if (auto_radio && want == 1) {
            // A radio button that is already checked gets nothing, so no second notification
            // reaches the parent.
            if (!SendMessageA(c, BM_GETCHECK, 0, 0)) SendMessageA(c, BM_CLICK, 0, 0);
            return true;
        }
        // For other buttons the state is set directly, and BN_CLICKED goes out only on a change:
        // asking for 0 on an unchecked box sends nothing.
        if (live(c) && int(SendMessageA(c, BM_GETCHECK, 0, 0)) != want) {
            SendMessageA(c, BM_SETCHECK, WPARAM(want), 0);
            notify_parent_command(c, BN_CLICKED);
        }
        return true;
    }
    if (kind == "double_click" || kind == "right_click") {
        // The item named (when one is) is picked first, then the button acts on the control;
        // with no item named, a tree or list acts on its selected item.
        SetFocus(c);
        // An index wins over text; wParam -1 together with a text pointer selects by text.
        if ((a.has_value || !a.text.empty()) && live(c))
            SendMessageA(c, ZEV_UM_USER_SELECT, a.has_value ? WPARAM(a.value) : WPARAM(-1),
                         a.has_value ? 0 : reinterpret_cast<LPARAM>(a.text.c_str()));
        if (kind == "double_click") {
            if (live(c)) SendMessageA(c, WM_LBUTTONDBLCLK, 0, 0);
        } else {
            if (live(c)) SendMessageA(c, WM_RBUTTONDOWN, 0x0002, 0);  // the right button held
            if (live(c)) SendMessageA(c, WM_RBUTTONUP, 0, 0);
        }
        return true;
    }
    if (kind == "ctrl_select") {
        // A click with Ctrl held: a list of several selections adds the item to them.
        SetFocus(c);
        zev_set_key_state(VK_CONTROL, true);
        // Ctrl is held only while the control handles the selection and is released whatever the
        // outcome.
        if (live(c) && !SendMessageA(c, ZEV_UM_USER_SELECT, a.has_value ? WPARAM(a.value) : WPARAM(-1),
                                     a.has_value ? 0 : reinterpret_cast<LPARAM>(a.text.c_str())))
            trace("\"" + a.target + "\" has no item " + (a.has_value ? std::to_string(a.value) : a.text));
        zev_set_key_state(VK_CONTROL, false);
        return true;
    }
    if (kind == "select") {
        SetFocus(c);
        if (live(c) && !SendMessageA(c, ZEV_UM_USER_SELECT, a.has_value ? WPARAM(a.value) : WPARAM(-1),
                                     a.has_value ? 0 : reinterpret_cast<LPARAM>(a.text.c_str())))
            trace("\"" + a.target + "\" has no item " + (a.has_value ? std::to_string(a.value) : a.text));
        return true;
    }
    // A kind that none of the branches above matches is consumed here and lost, leaving a trace
    // line.
    trace("action \"" + kind + "\" has no dialog to go to here: dropped");
    return true;
}

}  // namespace

namespace zui {

// Returns false only when nothing was taken: the queue is empty, or keys_only is set and the front
// is not a key or the target is dead. In that case the action stays queued for the next caller.
bool driver_step(HWND target, bool keys_only)
{
    auto& d = driver();
    if (d.queue.empty()) return false;
    zev_ui_action a = d.queue.front();
    if (keys_only) {
        // Stops at the first action that is not a key, so keys never overtake the other actions
        // queued before them.
        if (a.kind != "key" || !target || !live(target)) return false;
        d.queue.pop_front();
        bool shift = false, control = false;
        int vk = zev_ui_key_code(a.target, &shift, &control);
        // An unknown key name is consumed here without a trace line.
        if (vk) press_key(target, vk, shift, control, true);
        return true;
    }
    d.queue.pop_front();
    // Releases any Shift or Ctrl that a posted key left held.
    zev_set_key_state(VK_SHIFT, false);
    zev_set_key_state(VK_CONTROL, false);
    if (!target || !live(target)) {
        // An advance needs no window, so it is still carried out with a null target.
        if (a.kind == "advance") return act(nullptr, a);
        trace("action \"" + a.kind + "\" has no window: dropped");
        return true;
    }
    return act(target, a);
}

}  // namespace zui

size_t zev_ui_drive(HWND window)
{
    // What waits is delivered before the first action, and what each action posts before the
    // next, as far as a modal loop would take them in a row.
    auto deliver = [] {
        // ZEV_POSTED_IN_A_ROW caps each round, so a handler that keeps posting to itself cannot
        // stall the drive.
        for (int n = 0; n < ZEV_POSTED_IN_A_ROW && zev_pump_posted_one(nullptr); ++n) {
        }
    };
    size_t taken = 0;
    deliver();
    // When the window dies, the actions still queued behind it stay there for whatever takes input
    // next.
    while (live(window) && zui::driver_step(window, false)) {
        ++taken;
        deliver();
    }
    return taken;
}

void zev_ui_queue(const zev_ui_action& action)
{
    auto& d = driver();
    // At most 100,000 actions wait; any further ones are dropped without a trace.
    if (d.queue.size() < 100000) d.queue.push_back(action);
}

void zev_ui_queue(const std::string& kind, const std::string& target, const std::string& text)
{
    zev_ui_action a;
    a.kind = kind;
    a.target = target;
    a.text = text;
    zev_ui_queue(a);
}

void zev_ui_queue_value(const std::string& kind, const std::string& target, long long value)
{
    zev_ui_action a;
    a.kind = kind;
    a.target = target;
    a.value = value;
    // act reads the value only when has_value is set, so a value of 0 without the flag means that
    // no value was given.
    a.has_value = true;
    zev_ui_queue(a);
}

void zev_ui_clear()
{
    driver().queue.clear();
    driver().events.clear();
    zev_set_key_state(VK_SHIFT, false);
    zev_set_key_state(VK_CONTROL, false);
}

size_t zev_ui_pending() { return driver().queue.size(); }

// The pointer refers to the front element and becomes invalid once that element is taken or the
// queue is cleared.
const zev_ui_action* zev_ui_peek() { return driver().queue.empty() ? nullptr : &driver().queue.front(); }

bool zev_ui_take(const char* kind, zev_ui_action* out)
{
    auto& q = driver().queue;
    if (q.empty() || q.front().kind != kind) return false;
    // out may be null, in which case the action is simply discarded.
    if (out) *out = q.front();
    q.pop_front();
    return true;
}

void zev_ui_event(const char* kind, const std::string& text)
{
    auto& e = driver().events;
    e.push_back(std::string(kind) + ": " + text);
    while (e.size() > 10000) e.pop_front();
}

// Returns a copy, so events recorded later do not change what the caller holds.
std::vector<std::string> zev_ui_events() { return {driver().events.begin(), driver().events.end()}; }

void zev_ui_set_name_resolver(HWND (*resolver)(HWND, const char*)) { driver().resolver = resolver; }

HWND zev_ui_find_control(HWND dialog, const std::string& target)
{
    // A dead dialog or an empty target yields null before any lookup.
    if (!live(dialog) || target.empty()) return nullptr;
    if (driver().resolver)
        if (HWND h = driver().resolver(dialog, target.c_str()); h && live(h)) return h;
    // A target made only of digits and '-' is tried as a control id first: "1001" looks for id
    // 1001 among all descendants, not only the direct children that GetDlgItem searches.
    bool numeric = std::all_of(target.begin(), target.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; });
    if (numeric) {
        int id = atoi(target.c_str());
        if (HWND h = find_descendant(dialog, [&](HWND k) { return GetDlgCtrlID(k) == id; })) return h;
    }
    // When no id matched, a numeric target still falls through to label matching, so "2" can find
    // a control captioned "2".
    std::string want = lower(target);
    auto label = [&](HWND k) {
        Window* w = find(k);
        // Case is ignored and mnemonic marks are stripped, so "&Open" matches "open" and "OPEN".
        return w && lower(strip_mnemonic(w->text)) == want;
    };
    // Buttons first: a label in front of a control has the same text as a button rarely.
    if (HWND h = find_descendant(dialog, [&](HWND k) { return label(k) && same_class(zev_window_class(k), "Button"); })) return h;
    // The second pass accepts a control of any class.
    return find_descendant(dialog, label);
}

int zev_ui_key_code(const std::string& name_in, bool* shift, bool* control)
{
    std::string name = name_in;
    *shift = *control = false;
    // Prefixes are stripped repeatedly, in any order and any case: "ctrl-Shift-a" sets both flags
    // and leaves "a".
    for (;;) {
        std::string l = lower(name);
        if (l.rfind("shift-", 0) == 0) {
            *shift = true;
            name = name.substr(6);
        } else if (l.rfind("ctrl-", 0) == 0) {
            *control = true;
            name = name.substr(5);
        } else {
            break;
        }
    }
    static const std::pair<const char*, int> keys[] = {
        {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"enter", VK_RETURN}, {"return", VK_RETURN}, {"tab", VK_TAB},
        {"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP}, {"down", VK_DOWN}, {"space", VK_SPACE},
        {"delete", VK_DELETE}, {"backspace", VK_BACK}, {"home", VK_HOME}, {"end", VK_END}, {"pageup", VK_PRIOR},
        {"pagedown", VK_NEXT}, {"f1", VK_F1}};
    std::string l = lower(name);
    for (auto& k : keys)
        if (l == k.first) return k.second;
    // A single letter or digit maps to its upper-case character code, which is the virtual-key
    // code for A-Z and 0-9: "a" gives 'A'. Any other single character gives 0.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return std::toupper(static_cast<unsigned char>(name[0]));
    return 0;
}

void zev_ui_set_window_resolver(HWND (*resolver)(const char*)) { driver().window_resolver = resolver; }

HWND zev_ui_find_window(const std::string& caption)
{
    if (driver().window_resolver)
        if (HWND h = driver().window_resolver(caption.c_str()); h && live(h)) return h;
    HWND found = nullptr;
    struct Ctx {
        const std::string* want;
        HWND* found;
    } ctx{&caption, &found};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(p);
            Window* w = find(h);
            // The callback never stops the walk, and EnumWindows goes in creation order, so the
            // last window created with a matching caption wins. Windows that are being destroyed
            // are skipped.
            if (w && !w->destroying && (w->text == *c->want || lower(w->text) == lower(*c->want))) *c->found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return found;
}
