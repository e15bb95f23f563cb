// The tree view: items with text, images, data and state, insertion in order or sorted by
// text, navigation, selection with TVN_SELCHANGING and TVN_SELCHANGED, expansion, hit tests.
#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/imagelist.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// One item. Its id doubles as its HTREEITEM, parent points up, and kids owns the children.
// children holds the caller's cChildren count, which is used only while kids is empty.
struct Node {
    uintptr_t id = 0;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> kids;
    std::string text;
    bool callback_text = false;
    int image = 0, selected_image = 0, children = 0;
    UINT state = 0;
    LPARAM param = 0;
};

// root is a hidden parent of the top-level items and never appears in items. items maps each id to
// its node without owning it, so every removal must go through forget. caret is the selected item,
// or null.
struct TreeState : ControlState {
    Node root;
    std::map<uintptr_t, Node*> items;
    // Ids start here and only grow, so handles are never null and a deleted item's handle is never
    // reused.
    uintptr_t next = 0x1000;
    Node* caret = nullptr;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    // 0xFFFFFFFF stands for the system window colour in painting and in the colour messages.
    COLORREF background = 0xFFFFFFFF;
    // Every row is this many pixels high. Painting, item rectangles and hit tests all place rows
    // with it.
    int item_height = 18;
};

HTREEITEM handle(const Node* n) { return n ? reinterpret_cast<HTREEITEM>(n->id) : nullptr; }

// TVI_ROOT and null give null rather than &root, so callers that accept the root test for it
// themselves. Unknown handles also give null.
Node* node(TreeState& s, HTREEITEM h)
{
    if (h == TVI_ROOT || !h) return nullptr;
    auto it = s.items.find(reinterpret_cast<uintptr_t>(h));
    return it == s.items.end() ? nullptr : it->second;
}

// Drops a whole subtree from items and clears caret if the caret lies inside it. It frees nothing,
// so the caller erases the owning pointer afterwards; otherwise the map would keep pointers to
// freed nodes.
void forget(TreeState& s, Node* n)
{
    for (auto& k : n->kids) forget(s, k.get());
    if (s.caret == n) s.caret = nullptr;
    s.items.erase(n->id);
}

// Visible items in display order (children of expanded items only).
void visible(Node* n, std::vector<Node*>& out, bool all)
{
    for (auto& k : n->kids) {
        out.push_back(k.get());
        // Walks in pre-order, so each item comes before its children. With all set, collapsed
        // subtrees are included too.
        if (all || (k->state & TVIS_EXPANDED)) visible(k.get(), out, all);
    }
}

// Fills only the fields named in mask. Callback text is requested with TVN_GETDISPINFOA into a
// 260-byte buffer, and the parent may point pszText at its own string instead. The result is cut
// to cchTextMax-1 bytes.
void fill_tvitem(HWND h, const Node* n, TVITEMA* it)
{
    if (it->mask & TVIF_TEXT) {
        if (it->pszText && it->cchTextMax > 0) {
            std::string t = n->text;
            if (n->callback_text) {
                NMTVDISPINFOA di{};
                di.item.mask = TVIF_TEXT;
                di.item.hItem = handle(n);
                di.item.lParam = n->param;
                char buf[260] = "";
                di.item.pszText = buf;
                di.item.cchTextMax = sizeof buf;
                notify_parent(h, &di.hdr, TVN_GETDISPINFOA);
                buf[sizeof buf - 1] = 0;
                t = di.item.pszText ? di.item.pszText : "";
            }
            size_t k = std::min(t.size(), size_t(it->cchTextMax - 1));
            memcpy(it->pszText, t.data(), k);
            it->pszText[k] = 0;
        }
    }
    if (it->mask & TVIF_IMAGE) it->iImage = n->image;
    if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selected_image;
    if (it->mask & TVIF_PARAM) it->lParam = n->param;
    // A zero stateMask returns all state bits.
    if (it->mask & TVIF_STATE) it->state = n->state & (it->stateMask ? it->stateMask : ~0u);
    // Items with real children report 1; otherwise the caller's cChildren is returned.
    if (it->mask & TVIF_CHILDREN) it->cChildren = n->kids.empty() ? n->children : 1;
}

void set_from_tvitem(Node* n, const TVITEMA* it)
{
    if (it->mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker, not a string, so it is only compared and never copied.
        n->callback_text = it->pszText == LPSTR_TEXTCALLBACKA;
        n->text = (!it->pszText || n->callback_text) ? std::string() : std::string(it->pszText);
    }
    if (it->mask & TVIF_IMAGE) n->image = it->iImage;
    if (it->mask & TVIF_SELECTEDIMAGE) n->selected_image = it->iSelectedImage;
    if (it->mask & TVIF_PARAM) n->param = it->lParam;
    // Only bits in stateMask change. Example: state 0x22 with mask 0x20 and new state 0 becomes
    // 0x02.
    if (it->mask & TVIF_STATE) n->state = (n->state & ~it->stateMask) | (it->state & it->stateMask);
    if (it->mask & TVIF_CHILDREN) n->children = it->cChildren;
}

// Changes the caret item with the notices; false when the parent refused it.
bool select(HWND h, Node* n, UINT action)
{
    auto* s = state_of<TreeState>(h);
    // Selecting the current item again sends no notices and counts as success.
    if (!s || s->caret == n) return true;
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemOld.hItem = handle(s->caret);
    nm.itemOld.lParam = s->caret ? s->caret->param : 0;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemNew.hItem = handle(n);
    nm.itemNew.lParam = n ? n->param : 0;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    // A nonzero answer to TVN_SELCHANGING vetoes the change. Both notices carry the old and new
    // handles and their lParams.
    if (notify_parent(h, &nm.hdr, TVN_SELCHANGINGA)) return false;
    s = state_of<TreeState>(h);
    if (!s) return false;
    // The item may have gone while the parent was asked.
    if (n && !node(*s, handle(n))) return false;
    if (s->caret) s->caret->state &= ~UINT(TVIS_SELECTED);
    s->caret = n;
    if (n) {
        n->state |= TVIS_SELECTED;
        // Every ancestor is expanded so that the new caret lies among the visible rows.
        for (Node* p = n->parent; p && p != &s->root; p = p->parent) p->state |= TVIS_EXPANDED;
    }
    InvalidateRect(h, nullptr, TRUE);
    NMTREEVIEWA done = nm;
    notify_parent(h, &done.hdr, TVN_SELCHANGEDA);
    return true;
}

void paint(HWND h, HDC dc)
{
    auto* s = state_of<TreeState>(h);
    if (!s) return;
    RECT r;
    GetClientRect(h, &r);
    // A custom colour needs a brush made for this paint and deleted right after it. The system
    // brush is not deleted.
    HBRUSH bg = s->background == 0xFFFFFFFF ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(s->background);
    FillRect(dc, &r, bg);
    if (s->background != 0xFFFFFFFF) DeleteObject(bg);
    std::vector<Node*> v;
    visible(&s->root, v, false);
    int y = 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    for (Node* n : v) {
        int depth = 0;
        // Depth counts ancestors below the root, so a top-level item has depth 0 and an indent of
        // 4 pixels. Each further level adds 16.
        for (Node* p = n->parent; p && p != &s->root; p = p->parent) ++depth;
        // State picture, then the item's picture (its selected one on the caret), then the label:
        // the places the hit test reports.
        int x = r.left + 4 + depth * 16;
        if (s->images[TVSIL_STATE]) {
            // Bits 12 to 15 of state hold a one-based state-image number. Example: 0x2000 gives
            // index 1, and 0 draws nothing while still taking the 16-pixel slot.
            int state_image = int((n->state & TVIS_STATEIMAGEMASK) >> 12) - 1;
            if (state_image >= 0) ImageList_Draw(s->images[TVSIL_STATE], state_image, dc, x, y + (s->item_height - 16) / 2, ILD_TRANSPARENT);
            x += 16;
        }
        if (s->images[TVSIL_NORMAL]) {
            // Pictures are centred in the row; with an 18-pixel row they start 1 pixel down.
            int image = n == s->caret ? n->selected_image : n->image;
            ImageList_Draw(s->images[TVSIL_NORMAL], image, dc, x + 1, y + (s->item_height - 16) / 2, ILD_TRANSPARENT);
            x += 18;
        }
        RECT ir{x, y, r.right, y + s->item_height};
        if (n == s->caret) {
            RECT label = ir;
            // The highlight width is estimated at 6 pixels per byte of text plus 4, the same
            // estimate the hit test and TVM_GETITEMRECT use. It never passes the client's right
            // edge.
            label.right = std::min<LONG>(r.right, x + int(n->text.size()) * 6 + 4);
            FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        zev_paint_text(dc, font, n->text, ir, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, false);
        y += s->item_height;
        // Rows below the client area are not drawn. Drawing always starts at the first visible
        // item.
        if (y > r.bottom) break;
    }
}

// Example: "a/b/c" takes the first top-level child named "a", then that item's first child named
// "b", then searches that subtree anywhere for "c". A later "a" is never tried if the first one
// fails.
Node* find_by_text(Node* n, const std::string& path)
{
    // "a/b/c" walks down by texts; a bare text is found anywhere, depth first.
    size_t slash = path.find('/');
    if (slash != std::string::npos) {
        std::string head = path.substr(0, slash);
        for (auto& k : n->kids)
            if (k->text == head) return find_by_text(k.get(), path.substr(slash + 1));
        return nullptr;
    }
    for (auto& k : n->kids) {
        if (k->text == path) return k.get();
        if (Node* f = find_by_text(k.get(), path)) return f;
    }
    return nullptr;
}

// Inserting, deleting, counting and walking items.
std::optional<LRESULT> tree_item_edits(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, TreeState* s)
{
    // Each handler returns nullopt for messages it does not own, so CALLBACK_tree can try the next
    // one.
    switch (m) {
    case TVM_INSERTITEMA: {
        auto* ins = reinterpret_cast<const TVINSERTSTRUCTA*>(lp);
        // Returns 0 for a null struct, an unknown parent, or once 1<<20 items exist.
        if (!s || !ins || s->items.size() >= (1u << 20)) return 0;
        Node* parent = ins->hParent == TVI_ROOT || !ins->hParent ? &s->root : node(*s, ins->hParent);
        if (!parent) return 0;
        auto n = std::make_unique<Node>();
        n->id = s->next++;
        n->parent = parent;
        set_from_tvitem(n.get(), &ins->item);
        // The caller's selected bit is dropped so that only select sets it, and the caret stays
        // the one selected item.
        n->state &= ~UINT(TVIS_SELECTED);
        auto& kids = parent->kids;
        size_t at = kids.size();
        // TVI_FIRST inserts at the front. TVI_SORT uses upper_bound case-insensitively, so it
        // assumes the siblings are already sorted and puts the new item after others with equal
        // text. An hInsertAfter not found among the siblings leaves the item last.
        if (ins->hInsertAfter == TVI_FIRST) at = 0;
        else if (ins->hInsertAfter == TVI_SORT)
            at = size_t(std::upper_bound(kids.begin(), kids.end(), n, [](const auto& a, const auto& b) {
                            return strcasecmp(a->text.c_str(), b->text.c_str()) < 0;
                        }) - kids.begin()); else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
            for (size_t i = 0; i < kids.size(); ++i)
                if (handle(kids[i].get()) == ins->hInsertAfter) at = i + 1;
        }
        Node* raw = n.get();
        kids.insert(kids.begin() + long(at), std::move(n));
        s->items[raw->id] = raw;
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(handle(raw));
    }
    case TVM_DELETEITEM: {
        if (!s) return FALSE;
        // A null handle or TVI_ROOT clears the whole tree while keeping the root itself.
        Node* n = lp && reinterpret_cast<HTREEITEM>(lp) != TVI_ROOT ? node(*s, reinterpret_cast<HTREEITEM>(lp)) : &s->root;
        if (!n) return FALSE;
        if (n == &s->root) {
            for (auto& k : s->root.kids) forget(*s, k.get());
            s->root.kids.clear();
        } else {
            // forget runs before the erase, while the subtree still exists, so items and caret
            // never point at freed nodes.
            forget(*s, n);
            auto& kids = n->parent->kids;
            kids.erase(std::find_if(kids.begin(), kids.end(), [&](auto& p) { return p.get() == n; }));
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    // Counts every item, collapsed ones included, since items holds them all.
    case TVM_GETCOUNT: return s ? LRESULT(s->items.size()) : 0;
    case TVM_GETNEXTITEM: {
        if (!s) return 0;
        // Null for TVI_ROOT or an unknown handle; the sibling and parent queries then return null.
        Node* n = node(*s, reinterpret_cast<HTREEITEM>(lp));
        auto sibling = [&](Node* x, int d) -> Node* {
            if (!x || !x->parent) return nullptr;
            auto& kids = x->parent->kids;
            for (size_t i = 0; i < kids.size(); ++i)
                if (kids[i].get() == x) {
                    long j = long(i) + d;
                    return j >= 0 && size_t(j) < kids.size() ? kids[size_t(j)].get() : nullptr;
                }
            return nullptr;
        };
        switch (wp) {
        case TVGN_ROOT: return reinterpret_cast<LRESULT>(s->root.kids.empty() ? nullptr : handle(s->root.kids.front().get()));
        case TVGN_CARET: return reinterpret_cast<LRESULT>(handle(s->caret));
        case TVGN_CHILD: {
            Node* p = lp && reinterpret_cast<HTREEITEM>(lp) != TVI_ROOT ? n : &s->root;
            return reinterpret_cast<LRESULT>(p && !p->kids.empty() ? handle(p->kids.front().get()) : nullptr);
        }
        case TVGN_NEXT: return reinterpret_cast<LRESULT>(handle(sibling(n, 1)));
        case TVGN_PREVIOUS: return reinterpret_cast<LRESULT>(handle(sibling(n, -1)));
        // A top-level item's parent is the root, which has no handle, so it reports null.
        case TVGN_PARENT: return reinterpret_cast<LRESULT>(n && n->parent != &s->root ? handle(n->parent) : nullptr);
        // The first visible item is always the first top-level item.
        case TVGN_FIRSTVISIBLE: return reinterpret_cast<LRESULT>(s->root.kids.empty() ? nullptr : handle(s->root.kids.front().get()));
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            std::vector<Node*> v;
            visible(&s->root, v, false);
            auto it = std::find(v.begin(), v.end(), n);
            // Items inside a collapsed subtree are not in the list, so they give 0.
            if (it == v.end()) return 0;
            if (wp == TVGN_NEXTVISIBLE) return reinterpret_cast<LRESULT>(it + 1 == v.end() ? nullptr : handle(*(it + 1)));
            return reinterpret_cast<LRESULT>(it == v.begin() ? nullptr : handle(*(it - 1)));
        }
        // Drop highlighting is not kept, so this query always returns null.
        case TVGN_DROPHILITE: return 0;
        }
        return 0;
    }
    }
    return std::nullopt;
}

// Selection, item fields, expanding, scrolling into view, item rectangles and hit tests.
std::optional<LRESULT> tree_item_states(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, TreeState* s)
{
    switch (m) {
    case TVM_SELECTITEM:
        if (!s) return FALSE;
        // TVGN_FIRSTVISIBLE and TVGN_DROPHILITE are accepted and do nothing. Only TVGN_CARET moves
        // the selection, and a zero lp clears it.
        if (wp == TVGN_CARET || wp == TVGN_FIRSTVISIBLE || wp == TVGN_DROPHILITE) {
            if (wp != TVGN_CARET) return TRUE;
            Node* n = lp ? node(*s, reinterpret_cast<HTREEITEM>(lp)) : nullptr;
            // An unknown handle fails without touching the caret.
            if (lp && !n) return FALSE;
            // The result says whether the parent allowed the change.
            return select(h, n, TVC_UNKNOWN);
        }
        return FALSE;
    case TVM_GETITEMA: {
        auto* it = reinterpret_cast<TVITEMA*>(lp);
        Node* n = s && it ? node(*s, it->hItem) : nullptr;
        if (!n) return FALSE;
        fill_tvitem(h, n, it);
        return TRUE;
    }
    case TVM_SETITEMA: {
        auto* it = reinterpret_cast<const TVITEMA*>(lp);
        Node* n = s && it ? node(*s, it->hItem) : nullptr;
        if (!n) return FALSE;
        set_from_tvitem(n, it);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TVM_EXPAND: {
        Node* n = s ? node(*s, reinterpret_cast<HTREEITEM>(lp)) : nullptr;
        if (!n) return FALSE;
        // Only the low two bits choose the action: TVE_EXPAND opens, TVE_TOGGLE flips, and every
        // other code, zero included, collapses.
        UINT code = UINT(wp) & 3;
        bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !(n->state & TVIS_EXPANDED));
        if (open) n->state |= TVIS_EXPANDED;
        else n->state &= ~UINT(TVIS_EXPANDED);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
        Node* n = s ? node(*s, reinterpret_cast<HTREEITEM>(lp)) : nullptr;
        if (!n) return FALSE;
        // Only the ancestors are expanded; nothing scrolls and nothing is repainted.
        for (Node* p = n->parent; p && p != &s->root; p = p->parent) p->state |= TVIS_EXPANDED;
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!s || !r) return FALSE;
        HTREEITEM item;
        // The item handle arrives in the first bytes of the RECT, and the rectangle is written
        // over it.
        memcpy(&item, r, sizeof item);
        Node* n = node(*s, item);
        std::vector<Node*> v;
        visible(&s->root, v, false);
        auto it = std::find(v.begin(), v.end(), n);
        if (!n || it == v.end()) return FALSE;
        int y = int(it - v.begin()) * s->item_height, depth = 0;
        for (Node* p = n->parent; p && p != &s->root; p = p->parent) ++depth;
        RECT c;
        GetClientRect(h, &c);
        // The label follows the state and item pictures, as the hit test and the painting have it.
        int label = 4 + depth * 16 + (s->images[TVSIL_STATE] ? 16 : 0) + (s->images[TVSIL_NORMAL] ? 18 : 0);
        *r = wp ? RECT{label, y, label + int(n->text.size()) * 6 + 4, y + s->item_height} : RECT{0, y, c.right, y + s->item_height};
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* hit = reinterpret_cast<TVHITTESTINFO*>(lp);
        if (!s || !hit) return 0;
        std::vector<Node*> v;
        visible(&s->root, v, false);
        hit->flags = TVHT_NOWHERE;
        hit->hItem = nullptr;
        // Negative y is rejected before dividing, since -5/18 rounds to 0 and would report the
        // first row.
        if (hit->pt.y < 0) return 0;
        // Example: y 40 with 18-pixel rows gives row 2.
        size_t row = size_t(hit->pt.y / s->item_height);
        if (row >= v.size()) return 0;
        Node* n = v[row];
        int depth = 0;
        for (Node* p = n->parent; p && p != &s->root; p = p->parent) ++depth;
        int x0 = 4 + depth * 16;
        bool has_state = s->images[TVSIL_STATE] != nullptr, has_icon = s->images[TVSIL_NORMAL] != nullptr;
        int state_end = x0 + (has_state ? 16 : 0), icon_end = state_end + (has_icon ? 18 : 0);
        int label_end = icon_end + int(n->text.size()) * 6 + 4;
        hit->hItem = handle(n);
        // The zones follow the painted layout from left to right: indent, state picture, item
        // picture, label, then the rest of the row.
        if (hit->pt.x < x0) hit->flags = TVHT_ONITEMINDENT;
        else if (hit->pt.x < state_end) hit->flags = TVHT_ONITEMSTATEICON;
        else if (hit->pt.x < icon_end) hit->flags = TVHT_ONITEMICON;
        else if (hit->pt.x < label_end) hit->flags = TVHT_ONITEMLABEL;
        else hit->flags = TVHT_ONITEMRIGHT;
        return reinterpret_cast<LRESULT>(hit->hItem);
    }
    }
    return std::nullopt;
}

// Image lists, the background colour and sorting.
std::optional<LRESULT> tree_looks(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, TreeState* s)
{
    switch (m) {
    case TVM_SETIMAGELIST: {
        // wp picks one of three slots. The old list is returned, and nothing here frees it.
        if (!s || wp > 2) return 0;
        HIMAGELIST old = s->images[wp];
        s->images[wp] = reinterpret_cast<HIMAGELIST>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return s && wp <= 2 ? reinterpret_cast<LRESULT>(s->images[wp]) : 0;
    case TVM_SETBKCOLOR: {
        if (!s) return -1;
        COLORREF old = s->background;
        // -1 resets to the system colour. The previous colour is returned, or -1 if it was the
        // system colour.
        s->background = COLORREF(lp) == COLORREF(-1) ? 0xFFFFFFFF : COLORREF(lp);
        return old == 0xFFFFFFFF ? -1 : LRESULT(old);
    }
    case TVM_GETBKCOLOR: return s && s->background != 0xFFFFFFFF ? LRESULT(s->background) : -1;
    case TVM_SORTCHILDREN: {
        Node* p = s ? (lp ? node(*s, reinterpret_cast<HTREEITEM>(lp)) : &s->root) : nullptr;
        if (!p) return FALSE;
        // Only direct children are sorted, case-insensitively and stably, so equal texts keep
        // their order. The tree is not repainted.
        std::stable_sort(p->kids.begin(), p->kids.end(), [](auto& a, auto& b) { return strcasecmp(a->text.c_str(), b->text.c_str()) < 0; });
        return TRUE;
    }
    }
    return std::nullopt;
}

// The keyboard, the mouse and the UI driver's messages.
std::optional<LRESULT> tree_user_messages(HWND h, UINT m, WPARAM wp, LPARAM lp, Window* w, TreeState* s)
{
    switch (m) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        if (!s) return 0;
        NMTVKEYDOWN kd{};
        kd.wVKey = WORD(wp);
        // The parent hears of every key first. Its handler may destroy the control, so the state
        // is fetched again.
        notify_parent(h, &kd.hdr, TVN_KEYDOWN);
        s = state_of<TreeState>(h);
        if (!s) return 0;
        std::vector<Node*> v;
        visible(&s->root, v, false);
        auto it = std::find(v.begin(), v.end(), s->caret);
        // Down with no caret picks the first visible item, and at the last item the caret stays
        // put. Up does nothing at the top or without a caret.
        if (wp == VK_DOWN && !v.empty()) select(h, it == v.end() ? v.front() : (it + 1 == v.end() ? *it : *(it + 1)), TVC_BYKEYBOARD);
        else if (wp == VK_UP && it != v.end() && it != v.begin()) select(h, *(it - 1), TVC_BYKEYBOARD);
        return 0;
    }
    case WM_RBUTTONUP: notify_parent(h, NM_RCLICK); return 0;
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        Node* n = nullptr;
        // lp names an item by a text path as find_by_text reads it. Otherwise wp indexes all items
        // in pre-order, collapsed ones included.
        if (lp) n = find_by_text(&s->root, reinterpret_cast<const char*>(lp));
        else {
            std::vector<Node*> v;
            visible(&s->root, v, true);
            if (intptr_t(wp) >= 0 && size_t(wp) < v.size()) n = v[wp];
        }
        if (!n) return 0;
        // NM_CLICK goes out before the selection changes, as it would for a mouse click. The
        // result is 1 once an item has been found.
        notify_parent(h, NM_CLICK);
        if (!state_of<TreeState>(h)) return 1;
        return select(h, n, TVC_BYMOUSE) ? 1 : 1;
    }
    case ZEV_UM_DESCRIBE:
        if (auto* out = reinterpret_cast<std::string*>(lp); out && s)
            *out = std::to_string(s->items.size()) + " items" + (s->caret ? ", selected \"" + s->caret->text + "\"" : std::string());
        return 0;
    }
    return std::nullopt;
}

LRESULT CALLBACK_tree(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<TreeState>(h);
    if (m == WM_NCCREATE) {
        w->state = std::make_unique<TreeState>();
        return TRUE;
    }
    // After WM_NCCREATE each message passes through the four handlers in turn, each owning its own
    // messages. Anything unclaimed goes to the shared control handler together with paint.
    if (auto r = tree_item_edits(h, m, wp, lp, w, s)) return *r;
    if (auto r = tree_item_states(h, m, wp, lp, w, s)) return *r;
    if (auto r = tree_looks(h, m, wp, lp, w, s)) return *r;
    if (auto r = tree_user_messages(h, m, wp, lp, w, s)) return *r;
    return control_default(h, m, wp, lp, paint);
}

}  // namespace

namespace zui {
// Registers the tree view class under WC_TREEVIEWA.
void register_tree_class()
{
    register_control_class(WC_TREEVIEWA, CALLBACK_tree);
}
}  // namespace zui
