// Popup menus and TrackPopupMenu through the UI driver.
#include "platform/ui/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/debug.h"
#include "platform/gdi_mfc.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uidriver.h"

namespace {

// For an MF_POPUP item, id holds the sub-menu's handle.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    HBITMAP unchecked = nullptr, checked = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct Menus {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    uintptr_t next = 0x20000;
};

Menus& menus()
{
    static auto* m = new Menus;
    return *m;
}

// Null for any handle not in the map, including destroyed ones.
Menu* menu_of(HMENU h)
{
    auto it = menus().menus.find(reinterpret_cast<uintptr_t>(h));
    return it == menus().menus.end() ? nullptr : it->second.get();
}

// The index of an item by command id or position; -1 when none.
int index_of(Menu* m, UINT item, UINT flags)
{
    if (!m) return -1;
    // By position, the item must be in range. By command, the first item with that id wins, and
    // separators and sub-menus are skipped.
    if (flags & MF_BYPOSITION) return item < m->items.size() ? int(item) : -1;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & (MF_SEPARATOR | MF_POPUP)) && m->items[i].id == item) return int(i);
    return -1;
}

// Handles start at 0x20000, step by 16 and are never reused.
HMENU make()
{
    auto& m = menus();
    HMENU h = reinterpret_cast<HMENU>(m.next);
    m.next += 16;
    m.menus[reinterpret_cast<uintptr_t>(h)] = std::make_unique<Menu>();
    return h;
}

}  // namespace

HMENU CreatePopupMenu() { return make(); }
// A menu bar is the same kind of object as a popup menu.
HMENU CreateMenu() { return make(); }

BOOL DestroyMenu(HMENU h)
{
    Menu* m = menu_of(h);
    if (!m) return FALSE;
    // Sub-menus are collected before the erase frees the item list. A menu reached a second time
    // is skipped because its handle is already gone.
    std::vector<HMENU> subs;
    for (auto& i : m->items)
        if (i.flags & MF_POPUP) subs.push_back(reinterpret_cast<HMENU>(i.id));
    menus().menus.erase(reinterpret_cast<uintptr_t>(h));
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

BOOL IsMenu(HMENU h) { return menu_of(h) != nullptr; }

BOOL InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    Menu* m = menu_of(h);
    // A menu holds at most 10000 items.
    if (!m || m->items.size() >= 10000) return FALSE;
    // A sub-menu must be an existing menu other than this one.
    if ((flags & MF_POPUP) && (!menu_of(reinterpret_cast<HMENU>(id)) || reinterpret_cast<HMENU>(id) == h)) return FALSE;
    // MF_BYPOSITION only steers the lookup and is not stored. Separators, bitmaps, owner-drawn
    // items and a null text all store an empty text.
    MenuItem item{flags & ~UINT(MF_BYPOSITION), id, (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) || !text ? "" : text};
    size_t at = m->items.size();
    // UINT(-1), or a position that is not found, appends the item; otherwise it goes before the
    // item found.
    if (position != UINT(-1)) {
        int i = index_of(m, position, flags);
        if (i >= 0) at = size_t(i);
    }
    m->items.insert(m->items.begin() + long(at), item);
    return TRUE;
}

BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) { return InsertMenuA(h, UINT(-1), flags & ~UINT(MF_BYPOSITION), id, text); }

BOOL RemoveMenu(HMENU h, UINT position, UINT flags)
{
    Menu* m = menu_of(h);
    int i = index_of(m, position, flags);
    if (i < 0) return FALSE;
    // The sub-menu of a removed popup item stays alive, unlike with DeleteMenu.
    m->items.erase(m->items.begin() + i);
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags)
{
    Menu* m = menu_of(h);
    int i = index_of(m, position, flags);
    if (i < 0) return FALSE;
    if (m->items[size_t(i)].flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(m->items[size_t(i)].id));
    // Looked up again because destroying the sub-menu erases map entries. If those entries
    // included this menu, nothing is left to erase.
    m = menu_of(h);
    if (m) m->items.erase(m->items.begin() + i);
    return TRUE;
}

int GetMenuItemCount(HMENU h)
{
    Menu* m = menu_of(h);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position)
{
    Menu* m = menu_of(h);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return UINT(-1);
    const MenuItem& i = m->items[size_t(position)];
    if (i.flags & MF_POPUP) return UINT(-1);
    // A separator reports 0 and a sub-menu reports UINT(-1).
    return i.flags & MF_SEPARATOR ? 0 : UINT(i.id);
}

int GetMenuStringA(HMENU h, UINT item, LPSTR text, int size, UINT flags)
{
    Menu* m = menu_of(h);
    int i = index_of(m, item, flags);
    if (i < 0) return 0;
    const std::string& t = m->items[size_t(i)].text;
    // Without a buffer, the full length comes back.
    if (!text || size <= 0) return int(t.size());
    // Truncates to size - 1: "Open" with size 4 copies "Ope" and returns 3.
    size_t n = std::min(t.size(), size_t(size - 1));
    memcpy(text, t.data(), n);
    text[n] = 0;
    return int(n);
}

UINT GetMenuState(HMENU h, UINT item, UINT flags)
{
    Menu* m = menu_of(h);
    int i = index_of(m, item, flags);
    return i < 0 ? UINT(-1) : (m->items[size_t(i)].flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR));
}

UINT EnableMenuItem(HMENU h, UINT item, UINT enable)
{
    Menu* m = menu_of(h);
    int i = index_of(m, item, enable);
    if (i < 0) return UINT(-1);
    UINT& f = m->items[size_t(i)].flags;
    UINT old = f & (MF_GRAYED | MF_DISABLED);
    // Only the grayed and disabled bits change. The old bits come back, or UINT(-1) when no item
    // matches.
    f = (f & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT check)
{
    Menu* m = menu_of(h);
    int i = index_of(m, item, check);
    if (i < 0) return DWORD(-1);
    UINT& f = m->items[size_t(i)].flags;
    DWORD old = f & MF_CHECKED;
    // Only MF_CHECKED changes; the previous check bit comes back.
    f = (f & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL SetMenuItemBitmaps(HMENU h, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    Menu* m = menu_of(h);
    int i = index_of(m, position, flags);
    if (i < 0) return FALSE;
    m->items[size_t(i)].unchecked = unchecked;
    m->items[size_t(i)].checked = checked;
    return TRUE;
}

HMENU GetSubMenu(HMENU h, int position)
{
    Menu* m = menu_of(h);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
    const MenuItem& i = m->items[size_t(position)];
    return (i.flags & MF_POPUP) ? reinterpret_cast<HMENU>(i.id) : nullptr;
}

// The position, reserved and rectangle arguments are ignored; the choice comes from the UI driver.
BOOL TrackPopupMenu(HMENU h, UINT flags, int, int, int, HWND owner, const RECT*)
{
    Menu* m = menu_of(h);
    if (!m) return FALSE;
    std::string shown;
    for (auto& i : m->items) {
        if (!shown.empty()) shown += "|";
        // The event lists items such as "Open|-|Save", with "-" for a separator.
        shown += (i.flags & MF_SEPARATOR) ? "-" : i.text;
    }
    zev_ui_event("menu", shown);
    zev_ui_action a;
    UINT_PTR chosen = 0;
    if (zev_ui_take("menu", &a)) {
        // The item by its text (without "&" marks) or, for a number, its id; sub-menus are
        // searched too.
        std::vector<Menu*> todo{m};
        // Searches breadth first from this menu through the sub-menus it reaches, stopping at the
        // first match.
        for (size_t k = 0; k < todo.size() && !chosen; ++k) {
            for (auto& i : todo[k]->items) {
                if (i.flags & MF_POPUP) {
                    if (Menu* sub = menu_of(reinterpret_cast<HMENU>(i.id))) todo.push_back(sub);
                    continue;
                }
                // Separators and grayed or disabled items cannot be chosen.
                if (i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) continue;
                if (zui::strip_mnemonic(i.text) == a.target || (!a.target.empty() && std::to_string(i.id) == a.target)) {
                    chosen = i.id;
                    break;
                }
            }
        }
        if (!chosen) OutputDebugStringA(("UI DRIVER: the menu has no item \"" + a.target + "\": dismissed\n").c_str());
    } else {
        OutputDebugStringA("UI DRIVER: no choice for the menu: dismissed\n");
    }
    zev_ui_event("menu choice", std::to_string(chosen));
    // With TPM_RETURNCMD the id itself comes back, or 0 when the menu is dismissed.
    if (flags & TPM_RETURNCMD) return BOOL(chosen);
    // Otherwise a choice is posted to the owner as WM_COMMAND with notification code 0.
    if (chosen && owner) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    char buf[512];
    // Texts longer than 511 characters are cut at that length.
    int n = ::GetMenuStringA(m_hMenu, item, buf, sizeof buf, flags);
    text = n > 0 ? CString(buf) : CString();
    return n;
}

BOOL CMenu::SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* unchecked, const CBitmap* checked)
{
    return ::SetMenuItemBitmaps(m_hMenu, pos, flags, unchecked ? static_cast<HBITMAP>(unchecked->m_hObject) : nullptr,
                                checked ? static_cast<HBITMAP>(checked->m_hObject) : nullptr);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    // The reserved argument is passed as 0.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
