// Popup menus: items with ids, texts, states and check bitmaps; TrackPopupMenu answers with
// the driver's "menu" action or as dismissed; CMenu wraps a menu handle.
#pragma once

#include "platform/cstring.h"
#include "platform/ui/winuser.h"

class CBitmap;
class CWnd;

// The MF_ values are bits combined with |. MF_STRING, MF_ENABLED, MF_UNCHECKED and MF_BYCOMMAND
// are all zero, so each one means only that the bit for the other choice is clear, and none of
// them can be tested with &.
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_BITMAP 0x0004
#define MF_CHECKED 0x0008
#define MF_UNCHECKED 0x0000
#define MF_POPUP 0x0010
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_OWNERDRAW 0x0100
// TPM_LEFTALIGN, TPM_TOPALIGN and TPM_LEFTBUTTON are zero, so they are what a call gets when it
// sets no other alignment or button bit.
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
HMENU GetSubMenu(HMENU menu, int position);
// Shows the menu: with TPM_RETURNCMD the chosen item's id (0 when dismissed); without it the
// choice is posted to the owner as WM_COMMAND and the result is TRUE for a choice.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// These macros are defined before CMenu, so they also rename its AppendMenu, InsertMenu and
// GetMenuString members to the A names. Callers of those members are renamed the same way, so the
// calls still match. The bodies call the free functions with an explicit ::AppendMenuA and
// ::InsertMenuA.
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define GetMenuString GetMenuStringA

// Owns at most one menu handle, which the destructor destroys. Copying is deleted so that two
// objects cannot destroy the same handle. Detach gives ownership back to the caller.
class CMenu {
public:
    // Null while no menu is held. The one-line wrappers below pass it to the free functions as it
    // is, null included.
    HMENU m_hMenu = nullptr;
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    // Refuses a null handle, and refuses while a handle is already held, so the current menu is
    // not overwritten. Because of this, CreatePopupMenu or CreateMenu on an object that already
    // holds a menu returns FALSE and keeps the old handle.
    BOOL Attach(HMENU m)
    {
        if (!m || m_hMenu) return FALSE;
        m_hMenu = m;
        return TRUE;
    }
    // After this the destructor no longer destroys the handle; the caller owns the returned value.
    HMENU Detach()
    {
        HMENU m = m_hMenu;
        m_hMenu = nullptr;
        return m;
    }
    // The member is cleared even when ::DestroyMenu fails, so the object is empty afterwards
    // either way. Returns FALSE when nothing was held.
    BOOL DestroyMenu()
    {
        if (!m_hMenu) return FALSE;
        BOOL ok = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return ok;
    }
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenuA(m_hMenu, flags, id, text); }
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::InsertMenuA(m_hMenu, pos, flags, id, text); }
    BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
    UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    UINT EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
    UINT CheckMenuItem(UINT item, UINT check) { return UINT(::CheckMenuItem(m_hMenu, item, check)); }
    BOOL SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* unchecked, const CBitmap* checked);
    BOOL TrackPopupMenu(UINT flags, int x, int y, class CWnd* owner, LPCRECT rect = nullptr);
};
