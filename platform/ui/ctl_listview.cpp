// The list view: icon and report views, items with sub-item texts, images, data and state,
// columns, image lists, colours, selection with LVN_ITEMCHANGED, clicks and hit tests.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/imagelist.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// One row: texts[0] is the item label and later entries are sub-item texts. The vector starts with
// one empty string, so texts[0] exists for painting, sorting and lookups.
struct LvItem {
    std::vector<std::string> texts{std::string()};
    int image = 0;
    UINT state = 0;
    LPARAM param = 0;
};

// images is indexed by the LVSIL_ value, which the image-list messages keep to 0 to 2. spacing_x
// and spacing_y size the icon-view cells that item_rect lays out.
struct LvState : ControlState {
    std::vector<LvItem> items;
    std::vector<std::pair<std::string, int>> columns;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    COLORREF background = 0, text = 0, text_background = 0;
    DWORD ex_style = 0;
    int spacing_x = 75, spacing_y = 75;
    bool spacing_set = false;  // the application chose the icon spacing
};

// LVS_LIST is laid out as rows like the report view, so these two styles get the header and the
// 17-pixel rows.
bool report(const Window& w) { return (w.style & LVS_TYPEMASK) == LVS_REPORT || (w.style & LVS_TYPEMASK) == LVS_LIST; }

RECT item_rect(HWND h, const LvState& s, int i)
{
    Window* w = find(h);
    RECT c;
    GetClientRect(h, &c);
    if (w && report(*w)) {
        // Rows are 17 pixels tall below a 20-pixel band, the same height the header cells are
        // painted with.
        int top = 20 + i * 17;
        return RECT{0, top, c.right, top + 17};
    }
    // Icon cells fill the client width left to right and then wrap. With a width of 300 and
    // 75-pixel cells, 4 fit in a row, and item 5 sits at x 75, y 75.
    int per_row = std::max(1, int(c.right) / std::max(1, s.spacing_x));
    int x = (i % per_row) * s.spacing_x, y = (i / per_row) * s.spacing_y;
    return RECT{x, y, x + s.spacing_x, y + s.spacing_y};
}

void change_state(HWND h, int i, UINT state, UINT mask)
{
    auto* s = state_of<LvState>(h);
    if (!s || i < 0 || size_t(i) >= s->items.size()) return;
    UINT old = s->items[size_t(i)].state;
    // Only bits in mask change: old 0x3, state 0 and mask 0x2 give 0x1. An unchanged state sends
    // no LVN_ITEMCHANGED.
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return;
    s->items[size_t(i)].state = now;
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = s->items[size_t(i)].param;
    notify_parent(h, &nm.hdr, LVN_ITEMCHANGED);
}

// Selects one item as a click does: the other selections go, except in a view of several
// selections while Ctrl is held, where the click turns the item's selection over.
void user_select(HWND h, int i)
{
    auto* s = state_of<LvState>(h);
    if (!s) return;
    Window* w = find(h);
    // The Ctrl test reads the high bit of GetKeyState, which is set while the key is down. The
    // caller must pass a valid index, as the user-select message checks before calling.
    if (w && !(w->style & LVS_SINGLESEL) && (GetKeyState(VK_CONTROL) & 0x8000)) {
        const bool selected = s->items[size_t(i)].state & LVIS_SELECTED;
        change_state(h, i, selected ? 0 : LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    for (int k = 0; k < int(s->items.size()); ++k) {
        if (k == i) continue;
        // Re-read after each notice, since the parent's handler runs inside change_state and can
        // destroy the control. The loop then stops instead of using the old pointer.
        if (!(s = state_of<LvState>(h))) return;
        if (s->items[size_t(k)].state & (LVIS_SELECTED | LVIS_FOCUSED)) change_state(h, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The clicked item gets selection and focus last, after the others have lost theirs, so the
    // parent sees the deselections before the new selection.
    change_state(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    auto* s = state_of<LvState>(h);
    if (!w || !s) return;
    RECT r;
    GetClientRect(h, &r);
    // The background brush is made from the stored colour on each paint and deleted straight after
    // use.
    HBRUSH bg = CreateSolidBrush(s->background);
    FillRect(dc, &r, bg);
    DeleteObject(bg);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    bool rows = report(*w);
    bool owner_draw = rows && (w->style & LVS_OWNERDRAWFIXED);
    if (rows && !s->columns.empty()) {
        // The header: one raised cell per column.
        int x = 0;
        for (auto& c : s->columns) {
            RECT cell{x, 0, x + c.second, 20};
            FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT);
            RECT t = cell;
            t.left += 4;
            zev_paint_text(dc, font, c.first, t, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, false, false);
            x += c.second;
        }
    }
    // Rows use the small image list and the icon views the normal one; with no list, the icon size
    // stays zero.
    HIMAGELIST icons = s->images[rows ? LVSIL_SMALL : LVSIL_NORMAL];
    int icon_w = 0, icon_h = 0;
    if (icons) ImageList_GetIconSize(icons, &icon_w, &icon_h);
    for (int i = 0; i < int(s->items.size()); ++i) {
        RECT ir = item_rect(h, *s, i);
        // Items are laid out with non-decreasing tops, so the first one below the client area ends
        // the loop.
        if (ir.top > r.bottom) break;
        const LvItem& item = s->items[size_t(i)];
        bool selected = (item.state & LVIS_SELECTED) != 0;
        if (owner_draw) {
            // The parent draws the row.
            DRAWITEMSTRUCT di{ODT_LISTVIEW, UINT(w->id), UINT(i), ODA_DRAWENTIRE, selected ? UINT(ODS_SELECTED) : 0u, h, dc, ir,
                              ULONG_PTR(item.param)};
            if (w->parent) SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&di));
            // The parent's WM_DRAWITEM handler may destroy the control, so the state is fetched
            // again before the next row.
            if (!(s = state_of<LvState>(h))) return;
            continue;
        }
        if (rows) {
            int x = ir.left + 2;
            if (icons) {
                ImageList_Draw(icons, item.image, dc, x, ir.top + (ir.bottom - ir.top - icon_h) / 2, ILD_TRANSPARENT);
                x += icon_w + 2;
            }
            RECT label{x, ir.top, ir.right, ir.bottom};
            if (selected) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
            // Each text in its column (one column spans the row).
            int left = x;
            for (size_t c = 0; c < item.texts.size(); ++c) {
                // The first column's width loses the room taken by the icon and margins: a
                // 100-pixel column with a 16-pixel icon leaves 100 - 20 = 80. With no columns, the
                // first text spans the rest of the row.
                int width = c < s->columns.size() ? s->columns[c].second - (c == 0 ? x - ir.left : 0) : ir.right - left;
                RECT cell{left + 2, ir.top, left + std::max(0, width), ir.bottom};
                zev_paint_text(dc, font, item.texts[c], cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, false, false);
                left += std::max(0, width);
                // Sub-item texts beyond the last column are not painted; with no columns, only
                // texts[0] is painted.
                if (c + 1 >= s->columns.size()) break;
            }
        } else {
            if (icons) {
                // The icon is centred in its cell. The label takes the bottom 16 pixels, the same
                // strip that GETITEMRECT and HITTEST treat as the label.
                int x = ir.left + (ir.right - ir.left - icon_w) / 2;
                if (selected) {
                    RECT frame{x - 2, ir.top, x + icon_w + 2, ir.top + icon_h + 4};
                    FillRect(dc, &frame, GetSysColorBrush(COLOR_HIGHLIGHT));
                }
                ImageList_Draw(icons, item.image, dc, x, ir.top + 2, ILD_TRANSPARENT);
            }
            RECT label{ir.left, ir.bottom - 16, ir.right, ir.bottom};
            if (selected) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
            zev_paint_text(dc, font, item.texts[0], label, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, false, false);
        }
    }
}

bool valid(const LvState* s, int i) { return s && i >= 0 && size_t(i) < s->items.size(); }

// Inserting, setting, reading, deleting and counting items.
std::optional<LRESULT> listview_item_edits(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, LvState* s)
{
    switch (m) {
    case LVM_INSERTITEMA: {
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        // Only whole items can be inserted (iSubItem 0), up to 2^20 of them; a full list or a null
        // pointer gives -1.
        if (!s || !it || it->iSubItem != 0 || s->items.size() >= (1u << 20)) return -1;
        // An out-of-range iItem is clamped: a negative one inserts at 0, and one past the end
        // appends.
        size_t at = std::clamp<int>(it->iItem, 0, int(s->items.size()));
        LvItem item;
        // A callback text pointer is stored as an empty label.
        if ((it->mask & LVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACKA) item.texts[0] = it->pszText;
        if (it->mask & LVIF_IMAGE) item.image = it->iImage;
        if (it->mask & LVIF_PARAM) item.param = it->lParam;
        // Inserted state is taken through its mask and sends no LVN_ITEMCHANGED.
        if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
        // After the rows of the same text; rows given in order go to the end at once.
        if (w->style & LVS_SORTASCENDING)
            at = size_t(std::upper_bound(s->items.begin(), s->items.end(), item,
                                         [](const LvItem& a, const LvItem& b) { return a.texts[0] < b.texts[0]; }) -
                        s->items.begin());
        // With the sort style, at is the sorted position. upper_bound compares labels byte-wise,
        // so the order is case-sensitive, with "Zed" before "apple".
        s->items.insert(s->items.begin() + long(at), item);
        InvalidateRect(h, nullptr, TRUE);
        // Returns the index where the item landed, which for a sorted view can differ from iItem.
        return LRESULT(at);
    }
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA: {
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        // SETITEMTEXT takes the item index from wp and sets only the text. SETITEM takes the index
        // from iItem and honours the mask.
        int i = m == LVM_SETITEMTEXTA ? int(wp) : (it ? it->iItem : -1);
        if (!it || !valid(s, i) || it->iSubItem < 0 || it->iSubItem > 255) return FALSE;
        LvItem& item = s->items[size_t(i)];
        if (m == LVM_SETITEMTEXTA || (it->mask & LVIF_TEXT)) {
            // Setting a sub-item past the end grows texts and fills the gap with empty strings;
            // sub-items are limited to 0 to 255.
            if (size_t(it->iSubItem) >= item.texts.size()) item.texts.resize(size_t(it->iSubItem) + 1);
            item.texts[size_t(it->iSubItem)] = it->pszText && it->pszText != LPSTR_TEXTCALLBACKA ? it->pszText : "";
        }
        if (m == LVM_SETITEMA) {
            if (it->mask & LVIF_IMAGE) item.image = it->iImage;
            if (it->mask & LVIF_PARAM) item.param = it->lParam;
            // State goes through change_state, so only masked bits change and the parent gets
            // LVN_ITEMCHANGED.
            if (it->mask & LVIF_STATE) change_state(h, i, it->state, it->stateMask);
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA: {
        auto* it = reinterpret_cast<LVITEMA*>(lp);
        int i = m == LVM_GETITEMTEXTA ? int(wp) : (it ? it->iItem : -1);
        if (!it || !valid(s, i) || it->iSubItem < 0) return m == LVM_GETITEMA ? FALSE : 0;
        const LvItem& item = s->items[size_t(i)];
        // A sub-item index past the stored texts reads as an empty text.
        std::string t = size_t(it->iSubItem) < item.texts.size() ? item.texts[size_t(it->iSubItem)] : std::string();
        size_t n = 0;
        if ((m == LVM_GETITEMTEXTA || (it->mask & LVIF_TEXT)) && it->pszText && it->cchTextMax > 0) {
            // Copies at most cchTextMax - 1 bytes and always terminates: "Report" into a 4-byte
            // buffer gives "Rep" and a length of 3.
            n = std::min(t.size(), size_t(it->cchTextMax - 1));
            memcpy(it->pszText, t.data(), n);
            it->pszText[n] = 0;
        }
        // GETITEMTEXT returns the copied length. GETITEM returns TRUE and fills the other masked
        // fields.
        if (m == LVM_GETITEMTEXTA) return LRESULT(n);
        if (it->mask & LVIF_IMAGE) it->iImage = item.image;
        if (it->mask & LVIF_PARAM) it->lParam = item.param;
        if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
        return TRUE;
    }
    case LVM_DELETEITEM:
        if (!valid(s, int(wp))) return FALSE;
        // Deletion sends no notice and returns TRUE.
        s->items.erase(s->items.begin() + long(wp));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        if (s) s->items.clear();
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMCOUNT: return s ? LRESULT(s->items.size()) : 0;
    }
    return std::nullopt;
}

// Walking and selecting items, item rectangles and hit tests.
std::optional<LRESULT> listview_item_states(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, LvState* s)
{
    switch (m) {
    case LVM_GETNEXTITEM: {
        if (!s) return -1;
        // Only the selected and focused flags of lp are looked at. With neither flag, the next
        // item after wp is returned whatever its state.
        UINT want = UINT(LOWORD(lp)) & (LVNI_SELECTED | LVNI_FOCUSED);
        // The search starts after wp, so wp -1 starts at item 0; starting points below that are
        // skipped by the check that follows.
        for (int i = int(intptr_t(wp)) + 1; i < int(s->items.size()); ++i) {
            if (i < 0) continue;
            UINT st = s->items[size_t(i)].state;
            if ((want & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
            if ((want & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return s ? std::count_if(s->items.begin(), s->items.end(), [](const LvItem& i) { return i.state & LVIS_SELECTED; }) : 0;
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        if (!s || !it) return FALSE;
        if (intptr_t(wp) == -1) {
            // With wp -1 every item is changed, each one notifying the parent. The state is
            // re-read after each, so the loop stops if a handler destroyed the control.
            for (int i = 0; s && i < int(s->items.size()); ++i, s = state_of<LvState>(h)) change_state(h, i, it->state, it->stateMask);
            return TRUE;
        }
        if (!valid(s, int(wp))) return FALSE;
        change_state(h, int(wp), it->state, it->stateMask);
        return TRUE;
    }
    // lp is the mask of state bits to return.
    case LVM_GETITEMSTATE: return valid(s, int(wp)) ? LRESULT(s->items[wp].state & UINT(lp)) : 0;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!valid(s, int(wp)) || !r) return FALSE;
        RECT ir = item_rect(h, *s, int(wp));
        // The caller passes the LVIR_ code in left. In the icon view, the label part is the bottom
        // 16 pixels and the icon part is what lies above; other codes and the row views get the
        // whole cell.
        if (r->left == LVIR_LABEL) ir.top = report(*w) ? ir.top : ir.bottom - 16;
        else if (r->left == LVIR_ICON && !report(*w)) ir.bottom -= 16;
        *r = ir;
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* hit = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!s || !hit) return -1;
        hit->flags = LVHT_NOWHERE;
        hit->iItem = -1;
        for (int i = 0; i < int(s->items.size()); ++i) {
            RECT ir = item_rect(h, *s, i);
            if (!PtInRect(&ir, hit->pt)) continue;
            hit->iItem = i;
            // In the icon view, a point in the bottom 16 pixels of a cell is on the label and a
            // point above that is on the icon; rows count entirely as label.
            hit->flags = report(*w) || hit->pt.y >= ir.bottom - 16 ? LVHT_ONITEMLABEL : LVHT_ONITEMICON;
            return i;
        }
        return -1;
    }
    case LVM_ENSUREVISIBLE:
    case LVM_ARRANGE: return TRUE;
    }
    return std::nullopt;
}

// Columns, image lists, colours, icon spacing and extended styles.
std::optional<LRESULT> listview_looks(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, LvState* s)
{
    switch (m) {
    case LVM_INSERTCOLUMNA: {
        auto* c = reinterpret_cast<const LVCOLUMNA*>(lp);
        // At most 256 columns are allowed; the position from wp is clamped to 0 through the
        // current count.
        if (!s || !c || s->columns.size() >= 256) return -1;
        size_t at = std::min<size_t>(size_t(std::max<intptr_t>(0, intptr_t(wp))), s->columns.size());
        // A column without LVCF_WIDTH gets 50 pixels, and one without text gets an empty caption.
        s->columns.insert(s->columns.begin() + long(at), {(c->mask & LVCF_TEXT) && c->pszText ? c->pszText : "", (c->mask & LVCF_WIDTH) ? c->cx : 50});
        return LRESULT(at);
    }
    case LVM_DELETECOLUMN:
        if (!s || wp >= s->columns.size()) return FALSE;
        s->columns.erase(s->columns.begin() + long(wp));
        return TRUE;
    case LVM_SETCOLUMNWIDTH:
        if (!s || wp >= s->columns.size()) return FALSE;
        // The low word is read as signed, so a width can be negative; painting treats a negative
        // width as 0.
        s->columns[wp].second = short(LOWORD(lp));
        return TRUE;
    case LVM_SETIMAGELIST: {
        // wp is the LVSIL_ index; anything above 2 returns 0 without storing.
        if (!s || wp > 2) return 0;
        HIMAGELIST old = s->images[wp];
        s->images[wp] = reinterpret_cast<HIMAGELIST>(lp);
        // Icons set the cells of the icon view: the picture with room for its label.
        int cx = 0, cy = 0;
        if (wp == LVSIL_NORMAL && s->images[wp] && ImageList_GetIconSize(s->images[wp], &cx, &cy) && !s->spacing_set) {
            // A 32x32 icon gives cells 44 wide and 56 tall, while small icons hit the 43-pixel
            // floor. Once the application sets the spacing, image lists no longer change it.
            s->spacing_x = std::max(43, cx + 12);
            s->spacing_y = std::max(43, cy + 24);
        }
        // Returns the previous list for that slot.
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return s && wp <= 2 ? reinterpret_cast<LRESULT>(s->images[wp]) : 0;
    case LVM_GETBKCOLOR: return s ? LRESULT(s->background) : 0;
    case LVM_SETBKCOLOR:
        if (s) s->background = COLORREF(lp);
        return TRUE;
    case LVM_SETTEXTCOLOR:
        if (s) s->text = COLORREF(lp);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        if (s) s->text_background = COLORREF(lp);
        return TRUE;
    case LVM_SETICONSPACING: {
        if (!s) return 0;
        // Returns the previous spacing, packed as the width in the low word and the height in the
        // high word.
        LRESULT old = MAKELONG(WORD(s->spacing_x), WORD(s->spacing_y));
        // A half read as zero or negative keeps that dimension. spacing_set is still set, so later
        // image lists leave the spacing alone.
        if (short(LOWORD(lp)) > 0) s->spacing_x = LOWORD(lp);
        if (short(HIWORD(lp)) > 0) s->spacing_y = HIWORD(lp);
        s->spacing_set = true;
        return old;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        if (!s) return 0;
        DWORD old = s->ex_style;
        // A wp mask of 0 means every bit. With old 0x5, wp 0x4 and lp 0, the result is 0x1; with
        // wp 0 and lp 0x2, it is 0x2.
        DWORD mask = wp ? DWORD(wp) : ~0u;
        s->ex_style = (s->ex_style & ~mask) | (DWORD(lp) & mask);
        return old;
    }
    }
    return std::nullopt;
}

// The mouse and the UI driver's messages.
std::optional<LRESULT> listview_user_messages(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, LvState* s)
{
    switch (m) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP: {
        // On the item in focus (the one a click just picked), else on none.
        NMITEMACTIVATE nm{};
        // Reports the focused item, which a preceding click has just set, or -1 when no item has
        // focus.
        nm.iItem = int(SendMessageA(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        notify_parent(h, &nm.hdr, m == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RCLICK);
        return 0;
    }
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        int i = int(intptr_t(wp));
        if (lp) {
            i = -1;
            for (size_t k = 0; k < s->items.size(); ++k)
                if (s->items[k].texts[0] == reinterpret_cast<const char*>(lp)) {
                    i = int(k);
                    break;
                }
        }
        if (!valid(s, i)) return 0;
        user_select(h, i);
        // The NM_CLICK goes out only if the selection notices left the control alive.
        if (live(h)) {
            NMITEMACTIVATE nm{};
            nm.iItem = i;
            notify_parent(h, &nm.hdr, NM_CLICK);
        }
        return 1;
    }
    case ZEV_UM_DESCRIBE:
        if (auto* out = reinterpret_cast<std::string*>(lp); out && s) {
            // Reports the item count and the first selected index, -1 if none, followed by that
            // item's label in quotes.
            int sel = int(SendMessageA(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            *out = std::to_string(s->items.size()) + " items, selected " + std::to_string(sel);
            if (sel >= 0 && size_t(sel) < s->items.size()) *out += " \"" + s->items[size_t(sel)].texts[0] + "\"";
        }
        return 0;
    }
    return std::nullopt;
}

LRESULT CALLBACK_listview(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<LvState>(h);
    // s is still null for this message, so the new state is installed before any other handler
    // reads it. Its colours start from the system window colours.
    if (m == WM_NCCREATE) {
        auto st = std::make_unique<LvState>();
        st->background = GetSysColor(COLOR_WINDOW);
        st->text = GetSysColor(COLOR_WINDOWTEXT);
        st->text_background = GetSysColor(COLOR_WINDOW);
        w->state = std::move(st);
        return TRUE;
    }
    // Each helper declines messages it does not own by returning no value; the rest goes to
    // control_default with this file's painter.
    if (auto r = listview_item_edits(h, m, wp, lp, w, s)) return *r;
    if (auto r = listview_item_states(h, m, wp, lp, w, s)) return *r;
    if (auto r = listview_looks(h, m, wp, lp, w, s)) return *r;
    if (auto r = listview_user_messages(h, m, wp, lp, w, s)) return *r;
    return control_default(h, m, wp, lp, paint);
}

}  // namespace

namespace zui {
void register_listview_class()
{
    register_control_class(WC_LISTVIEWA, CALLBACK_listview);
}
}  // namespace zui
