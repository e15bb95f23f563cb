// The tab control and the tool-tip control: tab items with text, image and data, the current
// tab with TCN_SELCHANGING and TCN_SELCHANGE; tools with their texts, activation and delays.
#include <algorithm>
#include <cstring>

#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uidriver.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// One tab: its label, an image index that stays -1 until set, and the caller's data.
struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
};

// The tab list plus the index of the current tab, which is -1 when there is none. Insertions and
// deletions below either keep cur on the same tab or reset it to -1.
struct TabState : ControlState {
    std::vector<Tab> tabs;
    int cur = -1;
    HIMAGELIST images = nullptr;
};

// Height of the strip of tabs above the body. Painting, item rectangles and TCM_ADJUSTRECT all use
// it.
constexpr int tab_height = 21;

// Adds up the text widths of tabs 0 to i in the default GUI font, so each call measures i+1
// strings. Example: a first tab whose text is 30 pixels wide gives {2,2,44,21}, and the next tab
// starts at x 44. An i past the end yields the last tab's rectangle, and a negative i yields an
// empty one.
RECT item_rect(HWND h, const TabState& s, int i)
{
    // Tabs are laid out left to right, each as wide as its text plus a margin.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = 2;
    RECT r{};
    for (int k = 0; k <= i && k < int(s.tabs.size()); ++k) {
        SIZE sz{};
        GetTextExtentPoint32A(dc, s.tabs[size_t(k)].text.c_str(), int(s.tabs[size_t(k)].text.size()), &sz);
        r = RECT{x, 2, x + sz.cx + 12, 2 + tab_height - 2};
        x = r.right;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    (void)h;
    return r;
}

// Changes the current tab the way a user would. TCN_SELCHANGING goes out first, and the parent can
// veto by returning nonzero; TCN_SELCHANGE follows the change. A true result means the request was
// handled, including a veto or no change.
bool select_as_user(HWND h, int i)
{
    auto* s = state_of<TabState>(h);
    if (!s || i < 0 || i >= int(s->tabs.size())) return false;
    if (i == s->cur) return true;
    if (notify_parent(h, TCN_SELCHANGING)) return true;  // the parent keeps the tab
    // The parent's handler may have destroyed the control or deleted tabs, so the state and the
    // index are checked again before use.
    s = state_of<TabState>(h);
    if (!s || i >= int(s->tabs.size())) return false;
    s->cur = i;
    InvalidateRect(h, nullptr, TRUE);
    notify_parent(h, TCN_SELCHANGE);
    return true;
}

// Copies only the fields named in mask. A TCIF_TEXT with a null pszText keeps the old text.
void fill_item(TabState& s, int i, const TCITEMA* item)
{
    Tab& t = s.tabs[size_t(i)];
    if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
    if (item->mask & TCIF_IMAGE) t.image = item->iImage;
    if (item->mask & TCIF_PARAM) t.param = item->lParam;
}

void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    auto* s = state_of<TabState>(h);
    if (!w || !s) return;
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The body starts below the tab strip, and the tabs are drawn over its top edge.
    RECT body{r.left, r.top + tab_height, r.right, r.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    for (int i = 0; i < int(s->tabs.size()); ++i) {
        RECT t = item_rect(h, *s, i);
        // The current tab is drawn 2 pixels larger on every side so it stands out from the others.
        if (i == s->cur) InflateRect(&t, 2, 2);
        DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_MIDDLE);
        zev_paint_text(dc, font, s->tabs[size_t(i)].text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false);
    }
}

LRESULT CALLBACK_tab(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<TabState>(h);
    // True when wp indexes an existing tab. The signed check rejects values such as -1 that wrap
    // to huge WPARAMs.
    auto valid = [&](WPARAM i) { return s && intptr_t(i) >= 0 && size_t(i) < s->tabs.size(); };
    switch (m) {
    case WM_NCCREATE:
        w->state = std::make_unique<TabState>();
        return TRUE;
    case TCM_INSERTITEMA: {
        auto* item = reinterpret_cast<const TCITEMA*>(lp);
        // Returns -1 for a null item, a negative position, or once 10000 tabs exist. Positions
        // past the end append.
        if (!s || !item || intptr_t(wp) < 0 || s->tabs.size() >= 10000) return -1;
        size_t at = std::min<size_t>(size_t(wp), s->tabs.size());
        s->tabs.insert(s->tabs.begin() + long(at), Tab{});
        fill_item(*s, int(at), item);
        // Keeps cur on the same tab. Example: with 3 tabs and cur 1, inserting at 0 moves cur to
        // 2, while appending leaves it alone.
        if (s->cur >= int(at)) ++s->cur;
        // In an empty control, cur is -1, is not moved by the line above, and so becomes 0.
        if (s->cur < 0) s->cur = 0;  // the first tab becomes current
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(at);
    }
    case TCM_SETITEMA:
        if (!valid(wp) || !lp) return FALSE;
        fill_item(*s, int(wp), reinterpret_cast<const TCITEMA*>(lp));
        return TRUE;
    case TCM_GETITEMA: {
        auto* item = reinterpret_cast<TCITEMA*>(lp);
        if (!valid(wp) || !item) return FALSE;
        const Tab& t = s->tabs[wp];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // Copies at most cchTextMax-1 bytes and always adds a terminator. Example: with
            // cchTextMax 4, "Hello" comes back as "Hel".
            size_t n = std::min(t.text.size(), size_t(item->cchTextMax - 1));
            memcpy(item->pszText, t.text.data(), n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_IMAGE) item->iImage = t.image;
        if (item->mask & TCIF_PARAM) item->lParam = t.param;
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (!valid(wp)) return FALSE;
        s->tabs.erase(s->tabs.begin() + long(wp));
        // Deleting the current tab leaves no current tab instead of picking a neighbour. Deleting
        // an earlier tab shifts cur down by one.
        if (s->cur == int(wp)) s->cur = -1;
        else if (s->cur > int(wp)) --s->cur;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        if (s) s->tabs.clear(), s->cur = -1;
        return TRUE;
    case TCM_GETITEMCOUNT: return s ? LRESULT(s->tabs.size()) : 0;
    case TCM_GETCURSEL:
    // Focus and selection share the same index.
    case TCM_GETCURFOCUS: return s ? s->cur : -1;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        if (!s) return -1;
        int old = s->cur;
        if (!valid(wp)) return -1;
        // Returns the old index. An out-of-range wp returns -1 and leaves cur unchanged.
        s->cur = int(wp);  // no notifications when the program sets it
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT:
        if (!valid(wp) || !lp) return FALSE;
        *reinterpret_cast<RECT*>(lp) = item_rect(h, *s, int(wp));
        return TRUE;
    case TCM_GETROWCOUNT: return 1;
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return 0;
        // A nonzero wp turns a display rectangle into the window rectangle that holds it; zero
        // goes the other way. Example: wp 0 on {10,10,100,100} moves the top to 33, then shrinks
        // the rectangle by 2 to {12,35,98,98}.
        if (wp) {
            r->top -= tab_height + 2;
            InflateRect(r, 2, 2);
        } else {
            r->top += tab_height + 2;
            InflateRect(r, -2, -2);
        }
        return 0;
    }
    // Stores the handle and returns the old one. Nothing here draws with the list or frees it.
    case TCM_SETIMAGELIST: {
        if (!s) return 0;
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return s ? reinterpret_cast<LRESULT>(s->images) : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        // Left from the first tab asks for index -1, which select_as_user rejects. With no current
        // tab, Right picks tab 0.
        if (s && (wp == VK_LEFT || wp == VK_RIGHT)) select_as_user(h, s->cur + (wp == VK_LEFT ? -1 : 1));
        return 0;
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        int i = int(intptr_t(wp));
        // With lp set, the tab is named by its text with mnemonics removed. The loop keeps the
        // last match, and no match gives -1, so nothing changes.
        if (lp) {
            i = -1;
            for (size_t k = 0; k < s->tabs.size(); ++k)
                if (strip_mnemonic(s->tabs[k].text) == reinterpret_cast<const char*>(lp)) i = int(k);
        }
        return select_as_user(h, i);
    }
    case ZEV_UM_DESCRIBE:
        if (auto* out = reinterpret_cast<std::string*>(lp); out && s) *out = describe_pick("tab", s->cur, s->tabs);
        return 0;
    }
    return control_default(h, m, wp, lp, paint);
}

// A registered tool, identified by its window and id pair. callback marks a tool whose text is
// fetched through TTN_NEEDTEXTA when the mouse reaches it, rather than stored.
struct Tool {
    HWND window;
    UINT_PTR id;
    UINT flags;
    RECT rect;
    std::string text;
    bool callback;
};

// The tool list, the activation flag, the maximum tip width (-1 by default) and four delay times
// indexed by the TTDT_ constants. The delays are stored and set but not read in this file.
struct TipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    int delays[4] = {500, 100, 5000, 500};
    int max_width = -1;
};

// Linear search on the window and id pair; returns null when no tool matches.
Tool* find_tool(TipState& s, HWND window, UINT_PTR id)
{
    for (Tool& t : s.tools)
        if (t.window == window && t.id == id) return &t;
    return nullptr;
}

LRESULT CALLBACK_tooltip(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<TipState>(h);
    switch (m) {
    case WM_NCCREATE:
        w->state = std::make_unique<TipState>();
        return TRUE;
    case TTM_ADDTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!s || !ti || s->tools.size() >= 100000) return FALSE;
        bool cb = ti->lpszText == LPSTR_TEXTCALLBACKA;
        Tool t{ti->hwnd, ti->uId, ti->uFlags, ti->rect, cb || !ti->lpszText ? std::string() : std::string(ti->lpszText), cb};
        // Adding a tool that already exists replaces it, so a pair is never listed twice.
        if (Tool* old = find_tool(*s, ti->hwnd, ti->uId)) *old = t;
        else s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!s || !ti) return 0;
        // Removes every tool with that window and id. An unknown pair is ignored.
        s->tools.erase(std::remove_if(s->tools.begin(), s->tools.end(), [&](const Tool& t) { return t.window == ti->hwnd && t.id == ti->uId; }),
                       s->tools.end());
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!s || !ti) return 0;
        if (Tool* t = find_tool(*s, ti->hwnd, ti->uId)) {
            t->callback = ti->lpszText == LPSTR_TEXTCALLBACKA;
            // Updating the text can also switch a tool to or from callback text. An unknown tool
            // is ignored.
            t->text = t->callback || !ti->lpszText ? std::string() : std::string(ti->lpszText);
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT: return s ? LRESULT(s->tools.size()) : 0;
    case TTM_ACTIVATE:
        if (s) s->active = wp != 0;
        return 0;
    case TTM_SETDELAYTIME:
        if (s && wp <= 3) {
            // The low word is read as signed, so 0xFFFF becomes -1.
            int v = short(LOWORD(lp));
            // TTDT_AUTOMATIC derives three delays from one value. Example: 400 gives initial 400,
            // autopop 4000 and reshow 80. A negative value resets them to 500, 5000 and 100.
            if (wp == TTDT_AUTOMATIC) {
                s->delays[TTDT_INITIAL] = v < 0 ? 500 : v;
                s->delays[TTDT_AUTOPOP] = v < 0 ? 5000 : v * 10;
                s->delays[TTDT_RESHOW] = v < 0 ? 100 : v / 5;
            } else {
                s->delays[wp] = v;
            }
        }
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = s ? s->max_width : -1;
        if (s) s->max_width = int(lp);
        return old;
    }
    case TTM_RELAYEVENT: {
        // The mouse over a tool of a dialog control: the tip asks for its text when it has none.
        auto* msg = reinterpret_cast<const MSG*>(lp);
        // Only mouse moves count, and nothing happens while TTM_ACTIVATE has deactivated the tip.
        if (!s || !msg || !s->active || msg->message != WM_MOUSEMOVE) return 0;
        for (Tool& t : s->tools) {
            // TTF_IDISHWND tools are matched by the window handle held in id; other tools are
            // matched by their window. The first matching tool wins.
            bool hit = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == msg->hwnd : t.window == msg->hwnd;
            if (!hit) continue;
            std::string text = t.text;
            if (t.callback) {
                NMTTDISPINFOA di{};
                di.hdr.hwndFrom = h;
                di.hdr.idFrom = t.id;
                di.hdr.code = TTN_NEEDTEXTA;
                di.uFlags = t.flags;
                // The request goes to the tool's window or, if it has none, to the tip's parent.
                // The reply may point lpszText at its own string or fill szText, whose last byte
                // is zeroed afterwards.
                HWND to = t.window ? t.window : GetParent(h);
                SendMessageA(to, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
                di.szText[sizeof di.szText - 1] = 0;
                text = di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA ? di.lpszText : di.szText;
            }
            // The handler may have destroyed the tip, so the window is looked up again before its
            // text is set and the event is reported.
            if (Window* self = live(h)) {
                self->text = text;
                zev_ui_event("tip", text);
            }
            break;
        }
        return 0;
    }
    }
    return DefWindowProcA(h, m, wp, lp);
}

}  // namespace

namespace zui {
void register_tab_classes()
{
    register_control_class(WC_TABCONTROLA, CALLBACK_tab);
    register_control_class(TOOLTIPS_CLASSA, CALLBACK_tooltip);
}
}  // namespace zui

// Both entry points register the standard classes. The Ex form ignores its argument and always
// returns TRUE.
void InitCommonControls() { register_standard_classes(); }
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    register_standard_classes();
    return TRUE;
}
