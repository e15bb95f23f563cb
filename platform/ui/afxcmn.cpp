// The framework's control classes: the members that do more than send one message.
#include "platform/ui/afxcmn.h"

#include <cstring>

// Registers each control class with its base for the runtime class checks; CBitmapButton derives
// from CButton, every other class here from CWnd.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// Turns the previous image list a control hands back into a CImageList pointer for the
// SetImageList members of the tab, tree and list controls.
CImageList* image_list_result(LRESULT old)
{
    // The list a control held before is handed back as a temporary wrapper of the handle.
    static CImageList* temp = nullptr;
    // A control that held no list gives null, not a wrapper of a null handle.
    if (!old) return nullptr;
    // One wrapper is made on first need and lives for the rest of the process. Each later call
    // reuses it.
    if (!temp) temp = new CImageList;
    // Because the wrapper is shared, a pointer kept from an earlier call now shows the handle of
    // the latest one.
    temp->m_hImageList = reinterpret_cast<HIMAGELIST>(old);
    return temp;
}

}  // namespace

void CListBox::GetText(int i, CString& s) const
{
    // A negative length, as for an index with no item, leaves s empty instead of sizing a buffer
    // from it.
    int n = GetTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    // One byte more than the length holds the terminator the list box writes after the text.
    std::string buf(size_t(n) + 1, '\0');
    GetText(i, buf.data());
    // Copies up to the first NUL, so s gets exactly the text the list box wrote.
    s = buf.c_str();
}

void CComboBox::GetLBText(int i, CString& s) const
{
    // Mirrors CListBox::GetText: a negative length empties s, otherwise the buffer has length + 1
    // bytes for the terminator.
    int n = GetLBTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetLBText(i, buf.data());
    s = buf.c_str();
}

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down, LPCSTR focus, LPCSTR disabled)
{
    // All four bitmaps are released first, so one left unnamed in this call never keeps a picture
    // from an earlier call.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    // Only the up bitmap is required: a null name, or one that fails to load, makes the call fail
    // with every bitmap empty.
    if (!up || !m_bitmap.Attach(::LoadBitmapA(nullptr, up))) return FALSE;
    // The other three are optional. A load failure here is not reported, and DrawItem then falls
    // back to the up bitmap.
    if (down) m_bitmapSel.Attach(::LoadBitmapA(nullptr, down));
    if (focus) m_bitmapFocus.Attach(::LoadBitmapA(nullptr, focus));
    if (disabled) m_bitmapDisabled.Attach(::LoadBitmapA(nullptr, disabled));
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled)
{
    // A resource id of 0 stands for no bitmap and becomes null. The up id is always converted, so
    // 0 there fails to load.
    return LoadBitmaps(MAKEINTRESOURCEA(up), down ? MAKEINTRESOURCEA(down) : nullptr, focus ? MAKEINTRESOURCEA(focus) : nullptr,
                       disabled ? MAKEINTRESOURCEA(disabled) : nullptr);
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm{};
    // Does nothing without a loaded up bitmap or when its size cannot be read.
    if (!m_bitmap.m_hObject || !::GetObjectA(m_bitmap.m_hObject, sizeof bm, &bm)) return;
    // Sizes the window to the up bitmap while keeping its position, z-order and activation
    // unchanged.
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT d)
{
    // Picks by priority: selected, then focused, then disabled, each only if loaded. Otherwise the
    // up bitmap is used.
    CBitmap* b = &m_bitmap;
    if ((d->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject) b = &m_bitmapSel;
    else if ((d->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject) b = &m_bitmapFocus;
    else if ((d->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject) b = &m_bitmapDisabled;
    // With no up bitmap and no matching state bitmap, nothing is drawn.
    if (!b->m_hObject) return;
    // The bitmap must be selected into a memory context compatible with the target before BitBlt
    // can copy from it.
    HDC mem = CreateCompatibleDC(d->hDC);
    HGDIOBJ old = SelectObject(mem, b->m_hObject);
    // Copies from the bitmap's top-left corner at the item's size, so a larger bitmap is clipped
    // and a smaller one leaves the rest undrawn.
    BitBlt(d->hDC, d->rcItem.left, d->rcItem.top, d->rcItem.right - d->rcItem.left, d->rcItem.bottom - d->rcItem.top, mem, 0, 0, SRCCOPY);
    // The context's first object is selected back before DeleteDC, so the bitmap is not deleted
    // with the context.
    SelectObject(mem, old);
    DeleteDC(mem);
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    // A null list sends a null handle, which removes the control's list. The old list comes back
    // through image_list_result.
    return image_list_result(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}

// Fills one insert record from separate values. The mask decides which of the values the control
// reads.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selected_image, UINT state, UINT state_mask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    // The control only reads the text when inserting, so the const cast does not lead to writes.
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selected_image;
    ins.item.state = state;
    ins.item.stateMask = state_mask;
    ins.item.lParam = param;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    // Text-only insert: the zero image and state values are ignored because the mask names only
    // TVIF_TEXT.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selected_image, HTREEITEM parent, HTREEITEM after)
{
    // Adds the two image indexes to the mask, so both normal and selected images are set.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selected_image, 0, 0, 0, parent, after);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Text is read into a 1024-byte buffer; cchTextMax tells the control to cut longer text to
    // fit.
    char buf[1024] = "";
    TVITEMA it{};
    // TVIF_HANDLE makes the control take the item from hItem.
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    // A failed query returns an empty string, the same as an item whose text is empty.
    if (!GetItem(&it)) return CString();
    return CString(buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = const_cast<LPSTR>(text);
    return SetItem(&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMA it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    // A failed query gives 0, which cannot be told apart from stored data of 0.
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEMA it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    it.lParam = LPARAM(data);
    return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selected) const
{
    TVITEMA it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    it.hItem = item;
    // On failure the out-parameters are left untouched.
    if (!GetItem(&it)) return FALSE;
    image = it.iImage;
    selected = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selected)
{
    TVITEMA it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selected;
    return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = item;
    it.stateMask = mask;
    // The result is masked again, so only the bits asked for come back even if the control returns
    // more.
    return GetItem(&it) ? (it.state & mask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = item;
    it.state = state;
    it.stateMask = mask;
    return SetItem(&it);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT r, BOOL text_only) const
{
    if (!r) return FALSE;
    // TVM_GETITEMRECT reads the item handle from the start of the rectangle, so the handle is
    // copied there. The control then overwrites it with the rectangle.
    memcpy(r, &item, sizeof item);
    // text_only selects whether the rectangle covers only the text or the whole row.
    return BOOL(SendMessage(TVM_GETITEMRECT, WPARAM(text_only), reinterpret_cast<LPARAM>(r)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    // The hit-test flags are copied out only when the caller asked for them.
    if (flags) *flags = info.flags;
    return h;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    return image_list_result(SendMessage(TVM_SETIMAGELIST, WPARAM(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}

int CListCtrl::InsertItem(int i, LPCSTR text)
{
    LVITEMA it{};
    // Inserts as subitem 0 with text only. The control's return is the new item's index.
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPSTR>(text);
    return InsertItem(&it);
}

int CListCtrl::InsertItem(int i, LPCSTR text, int image)
{
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = i;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int i, int sub, LPCSTR text)
{
    // LVM_SETITEMTEXTA takes the item index in wParam, so the record carries only the subitem and
    // the text.
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&it)));
}

CString CListCtrl::GetItemText(int i, int sub) const
{
    // The buffer starts empty, so a failed message leaves the result as an empty string. Text
    // longer than 1024 bytes comes back cut.
    char buf[1024] = "";
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    // The message's return is not checked; the buffer alone decides the result.
    SendMessage(LVM_GETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return CString(buf);
}

DWORD_PTR CListCtrl::GetItemData(int i) const
{
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    // As in the tree control, failure and stored data of 0 both give 0.
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int i, DWORD_PTR data)
{
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    it.lParam = LPARAM(data);
    return SetItem(&it);
}

BOOL CListCtrl::SetItemState(int i, UINT state, UINT mask)
{
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    // LVM_SETITEMSTATE takes the index in wParam and reads only state and stateMask from the
    // record.
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&it)));
}

int CListCtrl::InsertColumn(int i, LPCSTR heading, int format, int width, int sub)
{
    LVCOLUMNA c{};
    // A negative width or subitem leaves its mask bit off, so the control ignores that field:
    // InsertColumn(0, "Name") sends only LVCF_TEXT | LVCF_FMT.
    c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0) | (sub >= 0 ? LVCF_SUBITEM : 0);
    c.fmt = format;
    c.cx = width;
    c.pszText = const_cast<LPSTR>(heading);
    c.iSubItem = sub;
    // The control's return is the new column's index.
    return int(SendMessage(LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&c)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    return image_list_result(SendMessage(LVM_SETIMAGELIST, WPARAM(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int i = HitTest(&info);
    if (flags) *flags = info.flags;
    return i;
}

BOOL CListCtrl::GetItemRect(int i, LPRECT r, UINT code) const
{
    if (!r) return FALSE;
    // LVM_GETITEMRECT reads which part of the item to measure from left before filling in the
    // rectangle, so the code is written there first.
    r->left = LONG(code);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(r)));
}

namespace {

// A tool is a window of its parent (by handle) or an id of a window.
void tool_of(CWnd* window, UINT_PTR id, TOOLINFOA* ti)
{
    // A nonzero id names a tool by the window's handle and that id.
    if (id) {
        ti->hwnd = window->m_hWnd;
        ti->uId = id;
        return;
    }
    // With id 0 the window itself is the tool. It is filed under its parent, or under itself when
    // it has none, and identified by its own handle.
    HWND parent = ::GetParent(window->m_hWnd);
    ti->hwnd = parent ? parent : window->m_hWnd;
    ti->uId = reinterpret_cast<UINT_PTR>(window->m_hWnd);
    // TTF_IDISHWND marks uId as a window handle rather than a number.
    ti->uFlags = TTF_IDISHWND;
}

}  // namespace

// Makes a zero-sized popup owned by the parent; WS_POPUP is added to whatever style is given.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CWnd::CreateEx(0, TOOLTIPS_CLASSA, "", WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCSTR text, LPCRECT rect, UINT_PTR id)
{
    // A null window fails before anything is sent.
    if (!window) return FALSE;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // AddTool, UpdateTipText and DelTool all identify a tool through tool_of, so the same window
    // and id must be passed to each to reach the same tool.
    tool_of(window, id, &ti);
    // Without a rectangle the zeroed record passes an empty rectangle.
    if (rect) ti.rect = *rect;
    ti.lpszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id)
{
    if (!window) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Only the text changes; the rectangle stays as registered.
    tool_of(window, id, &ti);
    ti.lpszText = const_cast<LPSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id)
{
    if (!window) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Removes the tool identified the same way it was added.
    tool_of(window, id, &ti);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}
