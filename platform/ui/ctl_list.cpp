// The list box and combo box classes: items with data, sorted insertion, single and multiple
// selection, finding, the combo's edit field, and LBN_/CBN_ notifications as a user causes them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// One entry of the list: its shown text, the application's value from the item-data messages, and
// the selection flag that only the multiple-selection styles read.
struct Item {
    std::string text;
    LRESULT data = 0;
    bool selected = false;
};

// The per-control state behind both the list box and the combo box. cur is the current item index,
// or -1 for none. top is the first item painted. dropped only records what CB_SHOWDROPDOWN last
// set.
struct ListState : ControlState {
    std::vector<Item> items;
    int cur = -1;
    int top = 0;
    int item_height = 16;
    bool combo = false;
    bool dropped = false;
};

// Cap on the number of items; an add or insert at this count returns -2 and changes nothing.
constexpr size_t max_items = 1u << 20;

// Picks the sort style bit of the right class, since a combo and a list use different flags.
bool sorted(const Window& w, bool combo) { return combo ? (w.style & CBS_SORT) : (w.style & LBS_SORT); }

// Where a sorted list puts a text: after every item that is not greater (case-insensitive).
size_t sorted_pos(const ListState& s, const std::string& t)
{
    // A linear scan, so equal texts keep their insertion order: adding "b" to a, B, c lands at
    // index 2, after the existing B.
    size_t i = 0;
    while (i < s.items.size() && strcasecmp(s.items[i].text.c_str(), t.c_str()) <= 0) ++i;
    return i;
}

int find_text(const ListState& s, int start, const char* text, bool exact)
{
    if (!text) return -1;
    int n = int(s.items.size());
    if (n == 0) return -1;
    size_t len = strlen(text);
    // The search starts just after start and wraps round. A start of -1, or one outside the list,
    // begins at item 0. With 5 items and start 3, the order is 4, 0, 1, 2, 3.
    int first = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& t = s.items[size_t(i)].text;
        // A non-exact search is a case-insensitive prefix test on the length of text, so an empty
        // text matches the first item checked.
        if (exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, len) == 0) return i;
    }
    return -1;
}

void notify(HWND h, bool combo, int list_code, int combo_code)
{
    Window* w = find(h);
    if (!w) return;
    // Combos always notify; a list box notifies only when it has LBS_NOTIFY.
    if (combo || (w->style & LBS_NOTIFY)) notify_parent_command(h, UINT(combo ? combo_code : list_code));
}

void set_combo_edit(HWND h, ListState& s)
{
    Window* w = find(h);
    if (!w) return;
    // The combo's shown text follows the current item and is emptied when there is none.
    w->text = s.cur >= 0 && s.cur < int(s.items.size()) ? s.items[size_t(s.cur)].text : std::string();
}

void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    auto* s = state_of<ListState>(h);
    if (!w || !s) return;
    RECT r;
    GetClientRect(h, &r);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    bool disabled = w->style & WS_DISABLED;
    if (s->combo) {
        // The combo is painted as a field at most 21 pixels tall, with a 16-pixel drop button at
        // its right and the text between.
        RECT field = zev_paint_field(dc, RECT{r.left, r.top, r.right, std::min<LONG>(r.bottom, r.top + 21)}, !disabled);
        RECT btn{field.right - 16, field.top, field.right, field.bottom};
        DrawFrameControl(dc, &btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : 0));
        RECT t{field.left + 2, field.top, btn.left, field.bottom};
        zev_paint_text(dc, font, w->text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, disabled, false);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    int y = r.top;
    for (size_t i = size_t(std::max(0, s->top)); i < s->items.size() && y < r.bottom; ++i, y += s->item_height) {
        RECT ir{r.left, y, r.right, y + s->item_height};
        // Multiple-selection styles show each item's own flag; the other lists highlight only the
        // current item.
        bool sel = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? s->items[i].selected : int(i) == s->cur;
        if (sel) FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // Falls back to the default GUI font when the control has none set, and restores the
        // previous object after each row.
        HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        RECT tr = ir;
        tr.left += 2;
        DrawTextA(dc, s->items[i].text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

constexpr LRESULT ERR = -1;

// The cast through intptr_t makes a WPARAM of -1 fail the test instead of becoming a huge unsigned
// index.
bool valid(const ListState* s, WPARAM i) { return s && intptr_t(i) >= 0 && size_t(i) < s->items.size(); }

LRESULT list_proc(HWND h, UINT m, WPARAM wp, LPARAM lp, bool combo);

// Adding, inserting, deleting and counting items.
std::optional<LRESULT> list_item_edits(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, ListState* s, bool combo)
{
    switch (m) {
    case LB_ADDSTRING:
    case CB_ADDSTRING:
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        if (!s || !lp) return ERR;
        if (s->items.size() >= max_items) return -2;
        std::string t = reinterpret_cast<const char*>(lp);
        size_t pos;
        // ADDSTRING inserts at the sorted position when the sort style is set, else appends.
        // INSERTSTRING takes wp as the index: -1 or the item count means the end, and any larger
        // index is refused.
        if (m == LB_ADDSTRING || m == CB_ADDSTRING) pos = sorted(*w, combo) ? sorted_pos(*s, t) : s->items.size();
        else if (intptr_t(wp) == -1) pos = s->items.size();
        else if (size_t(wp) <= s->items.size()) pos = size_t(wp);
        else return ERR;
        s->items.insert(s->items.begin() + long(pos), Item{t, 0, false});
        // Keeps cur on the same item: with cur 2, an insert at 1 moves it to 3.
        if (s->cur >= int(pos)) ++s->cur;
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(pos);
    }
    case LB_DELETESTRING:
    case CB_DELETESTRING:
        if (!valid(s, wp)) return ERR;
        s->items.erase(s->items.begin() + long(wp));
        // Deleting the current item leaves no current item, and deleting one before it shifts cur
        // down by one. The return value is the count left.
        if (s->cur == int(wp)) s->cur = -1;
        else if (s->cur > int(wp)) --s->cur;
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(s->items.size());
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        if (s) {
            s->items.clear();
            s->cur = -1;
            s->top = 0;
            // The low two style bits hold the combo type. Only a drop-down list, whose text must
            // name an item, has its text emptied; an editable combo keeps what was typed.
            if (combo && (w->style & 3) == CBS_DROPDOWNLIST) w->text.clear();
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT: return s ? LRESULT(s->items.size()) : 0;
    }
    return std::nullopt;
}

// The current item and, in a multiple-selection list, the selected ones.
std::optional<LRESULT> list_selection(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, ListState* s, bool combo)
{
    switch (m) {
    case LB_GETCURSEL:
    case CB_GETCURSEL: return s ? s->cur : ERR;
    case LB_SETCURSEL:
    case CB_SETCURSEL:
        if (!s) return ERR;
        // Multiple-selection lists refuse this message; they use LB_SETSEL instead.
        if (!combo && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return ERR;
        if (!valid(s, wp)) {
            s->cur = -1;
            if (combo) set_combo_edit(h, *s);
            InvalidateRect(h, nullptr, TRUE);
            // Any out-of-range index clears the selection, but only -1 counts as success.
            return intptr_t(wp) == -1 ? 0 : ERR;
        }
        s->cur = int(wp);
        if (combo) set_combo_edit(h, *s);
        InvalidateRect(h, nullptr, TRUE);
        return s->cur;
    case LB_SETSEL:
        if (!s || !(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return ERR;
        // An lp of -1 sets or clears every item without moving cur; a single index also makes that
        // item current.
        if (int(lp) == -1) {
            for (auto& it : s->items) it.selected = wp != 0;
        } else if (valid(s, WPARAM(lp))) {
            s->items[size_t(lp)].selected = wp != 0;
            s->cur = int(lp);
        } else {
            return ERR;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETSEL:
        if (!valid(s, wp)) return ERR;
        // Without a multiple-selection style, an item counts as selected only when it is the
        // current one.
        return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? s->items[wp].selected : int(wp) == s->cur;
    case LB_GETSELCOUNT: {
        if (!s || !(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return ERR;
        return std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
        if (!s || !(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return ERR;
        int* out = reinterpret_cast<int*>(lp);
        int n = 0;
        // Writes the indices of selected items, in ascending order, into the buffer at lp, at most
        // wp of them; a null buffer gives 0.
        for (size_t i = 0; i < s->items.size() && n < int(wp) && out; ++i)
            if (s->items[i].selected) out[n++] = int(i);
        return n;
    }
    }
    return std::nullopt;
}

// Item texts and data, finding by text, the top item and the item height and rectangle.
std::optional<LRESULT> list_item_queries(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, ListState* s, bool combo)
{
    switch (m) {
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        if (!valid(s, wp) || !lp) return ERR;
        // Returns the length without the terminating zero.
        strcpy(reinterpret_cast<char*>(lp), s->items[wp].text.c_str());
        return LRESULT(s->items[wp].text.size());
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN: return valid(s, wp) ? LRESULT(s->items[wp].text.size()) : ERR;
    case LB_GETITEMDATA:
    case CB_GETITEMDATA: return valid(s, wp) ? s->items[wp].data : ERR;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (!valid(s, wp)) return ERR;
        s->items[wp].data = lp;
        return 0;
    case LB_FINDSTRING:
    // wp is the index to search after, as find_text reads it.
    case CB_FINDSTRING: return s ? find_text(*s, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), false) : ERR;
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT: return s ? find_text(*s, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), true) : ERR;
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        if (!s) return ERR;
        int i = find_text(*s, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), false);
        if (i < 0) return ERR;
        // Goes back through list_proc, so the multiple-selection refusal and the combo's text
        // update of SETCURSEL apply here as well.
        return list_proc(h, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(i), 0, combo);
    }
    case LB_GETTOPINDEX: return s ? s->top : 0;
    case LB_SETTOPINDEX:
        if (!valid(s, wp)) return ERR;
        // Only painting and GETITEMRECT read top; nothing here scrolls by itself.
        s->top = int(wp);
        return 0;
    case LB_SETITEMHEIGHT:
    case CB_SETITEMHEIGHT:
        // Accepts heights 1 to 255 and keeps the old height otherwise, returning 0 either way.
        if (s && LOWORD(lp) > 0 && LOWORD(lp) < 256) s->item_height = LOWORD(lp);
        return 0;
    case LB_GETITEMHEIGHT:
    case CB_GETITEMHEIGHT: return s ? s->item_height : 0;
    case LB_GETITEMRECT: {
        if (!valid(s, wp) || !lp) return ERR;
        RECT r;
        GetClientRect(h, &r);
        // Measured from the top item, so items above it get a negative y: with top 3 and height
        // 16, item 5 spans y 32 to 48.
        int y = (int(wp) - s->top) * s->item_height;
        *reinterpret_cast<RECT*>(lp) = RECT{0, y, r.right, y + s->item_height};
        return 0;
    }
    }
    return std::nullopt;
}

// The drop-down, the combo's text, the UI driver's messages, the keyboard and the focus.
std::optional<LRESULT> list_user_messages(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, ListState* s, bool combo)
{
    switch (m) {
    case CB_SHOWDROPDOWN:
        // Notifies only when the dropped state actually flips, with CBN_DROPDOWN on open and
        // CBN_CLOSEUP on close.
        if (s && s->dropped != (wp != 0)) {
            s->dropped = wp != 0;
            notify_parent_command(h, s->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return s && s->dropped;
    case CB_LIMITTEXT:
    case CB_SETEDITSEL: return TRUE;
    // Reports the whole text as selected: start 0 in the low word and the length, capped at
    // 0xFFFF, in the high word.
    case CB_GETEDITSEL: return MAKELONG(0, WORD(std::min<size_t>(w->text.size(), 0xFFFF)));
    case WM_SETTEXT:
        if (combo) {
            // A drop-down list shows only its items: the text must name one.
            if ((w->style & 3) == CBS_DROPDOWNLIST) {
                // The text must match an item exactly, ignoring case; on failure nothing changes.
                int i = s ? find_text(*s, -1, reinterpret_cast<const char*>(lp), true) : -1;
                if (i < 0) return ERR;
                s->cur = i;
                set_combo_edit(h, *s);
                return TRUE;
            }
            // Editable combos take any text, with a null lp giving an empty one, and cur is left
            // as it was.
            w->text = lp ? reinterpret_cast<const char*>(lp) : "";
            return TRUE;
        }
        return DefWindowProcA(h, m, wp, lp);
    case ZEV_UM_USER_TEXT:
        // Only editable combos take typed text. The current item becomes the exact match of the
        // text, or -1 when none matches.
        if (!combo || !s || (w->style & 3) == CBS_DROPDOWNLIST) return 0;
        w->text = lp ? reinterpret_cast<const char*>(lp) : "";
        s->cur = find_text(*s, -1, w->text.c_str(), true);
        notify_parent_command(h, CBN_EDITUPDATE);
        notify_parent_command(h, CBN_EDITCHANGE);
        return 1;
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        // A text in lp is matched exactly, ignoring case; otherwise wp is the index.
        int i = lp ? find_text(*s, -1, reinterpret_cast<const char*>(lp), true) : int(intptr_t(wp));
        if (i < 0 || size_t(i) >= s->items.size()) return 0;
        if (!combo && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
            // In multiple-selection lists a pick toggles the item, as a click does.
            s->items[size_t(i)].selected = !s->items[size_t(i)].selected;
            s->cur = i;
        } else {
            s->cur = i;
            if (combo) set_combo_edit(h, *s);
        }
        InvalidateRect(h, nullptr, TRUE);
        notify(h, combo, LBN_SELCHANGE, CBN_SELCHANGE);
        // live is checked because the SELCHANGE handler runs first and may have destroyed the
        // combo.
        if (combo && live(h)) notify_parent_command(h, CBN_SELENDOK);
        return 1;
    }
    case ZEV_UM_DESCRIBE: {
        auto* out = reinterpret_cast<std::string*>(lp);
        if (out && s) *out = describe_pick("sel", s->cur, s->items);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        if (!s || s->items.empty()) return 0;
        int i = s->cur;
        // Starting with no current item, Down and Up both land on item 0.
        if (wp == VK_DOWN) i = std::min(int(s->items.size()) - 1, i + 1);
        else if (wp == VK_UP) i = std::max(0, i - 1);
        else if (wp == VK_HOME) i = 0;
        else if (wp == VK_END) i = int(s->items.size()) - 1;
        else return 0;
        // Routed through the user-select path so that keyboard moves send the same notices as a
        // pick. Nothing is sent when the key hits an end of the list.
        if (i != s->cur) list_proc(h, ZEV_UM_USER_SELECT, WPARAM(i), 0, combo);
        return 0;
    }
    case WM_SETFOCUS: notify(h, combo, LBN_SETFOCUS, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify(h, combo, LBN_KILLFOCUS, CBN_KILLFOCUS); return 0;
    }
    return std::nullopt;
}

LRESULT list_proc(HWND h, UINT m, WPARAM wp, LPARAM lp, bool combo)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<ListState>(h);
    // The state must exist before any other message. s was read before this point and is null
    // here, so creation is handled first.
    if (m == WM_NCCREATE) {
        auto st = std::make_unique<ListState>();
        st->combo = combo;
        w->state = std::move(st);
        return TRUE;
    }
    // Each helper returns no value for messages it does not handle, letting the next one try.
    // Anything left reaches control_default with this file's painter.
    if (auto r = list_item_edits(h, m, wp, lp, w, s, combo)) return *r;
    if (auto r = list_selection(h, m, wp, lp, w, s, combo)) return *r;
    if (auto r = list_item_queries(h, m, wp, lp, w, s, combo)) return *r;
    if (auto r = list_user_messages(h, m, wp, lp, w, s, combo)) return *r;
    return control_default(h, m, wp, lp, paint);
}

LRESULT CALLBACK_listbox(HWND h, UINT m, WPARAM wp, LPARAM lp) { return list_proc(h, m, wp, lp, false); }
LRESULT CALLBACK_combo(HWND h, UINT m, WPARAM wp, LPARAM lp) { return list_proc(h, m, wp, lp, true); }

}  // namespace

namespace zui {
void register_list_classes()
{
    // Both classes share list_proc and differ only in the combo flag.
    register_control_class(WC_LISTBOXA, CALLBACK_listbox);
    register_control_class(WC_COMBOBOXA, CALLBACK_combo);
}
}  // namespace zui
