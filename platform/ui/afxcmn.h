// The framework's control classes: thin CWnd wrappers that send the standard controls'
// messages (button, edit, static, list box, combo box, scroll bar, progress, slider, spin,
// tab, tree, list, date-time, rich edit, tool tip), with owner drawing through DrawItem.
#pragma once

#include "platform/ui/afxwin.h"

// Defines Create for controls that start with no window text. WS_CHILD is always added, so the
// control is a child of parent and id becomes its child id.
#define ZEV_CONTROL_CREATE(cls)                                                                   \
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)                             \
    {                                                                                             \
        return CWnd::CreateEx(0, cls, "", style | WS_CHILD, rect, parent, id);                    \
    }

// Push, check and radio buttons. The member functions send one button message each; owner drawing
// goes through DrawItem.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // Unlike the macro's Create, this one takes the button's caption; WS_CHILD is still added.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, WC_BUTTONA, text, style | WS_CHILD, rect, parent, id);
    }
    // GetCheck returns the raw BM_GETCHECK value and SetCheck sends its argument unchanged.
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, WPARAM(pushed)); }
    // The button style is taken as the low 16 bits of the window style.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    HBITMAP SetBitmap(HBITMAP b) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b))); }
    // Does nothing by default; owner-drawn subclasses such as CBitmapButton override it.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Forwards the reflected draw request to DrawItem and returns TRUE whatever DrawItem does.
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT d) override
    {
        DrawItem(d);
        return TRUE;
    }
};

// A button drawn from up to four bitmaps (up, down, focused, disabled).
class CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    // m_bitmap is the up picture, required for loading and drawing. The other three replace it
    // only when loaded and their state is set.
    CBitmap m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled;
    BOOL LoadBitmaps(LPCSTR up, LPCSTR down = nullptr, LPCSTR focus = nullptr, LPCSTR disabled = nullptr);
    BOOL LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
    void SizeToContent();
    void DrawItem(LPDRAWITEMSTRUCT d) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // The edit control's caption starts empty through the shared Create.
    ZEV_CONTROL_CREATE(WC_EDITA)
    void SetSel(int start, int end, BOOL no_scroll = FALSE)
    {
        SendMessage(EM_SETSEL, WPARAM(start), end);
        if (!no_scroll) SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& start, int& end) const
    {
        // EM_GETSEL writes the start and end through the two pointers; both start at 0 in case
        // nothing is written.
        DWORD a = 0, b = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        start = int(a);
        end = int(b);
    }
    // Returns the raw EM_GETSEL result with start and end packed into one value.
    DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
    // The second argument is accepted and not sent.
    void ReplaceSel(LPCSTR text, BOOL = FALSE) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
    void SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
    // Sends the same message as SetLimitText, taking an int with a default of 0.
    void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, WPARAM(n)); }
    BOOL SetReadOnly(BOOL ro = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(ro))); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL m = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(m)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
    // The char goes through unsigned char, so a character above 127 is not sign-extended into the
    // wide parameter.
    void SetPasswordChar(char c) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(c))); }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // Static controls have a caption, so they keep their own Create. The id defaults to 0xFFFF
    // when none is given.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::CreateEx(0, WC_STATICA, text, style | WS_CHILD, rect, parent, id);
    }
    // Sends the bitmap as an IMAGE_BITMAP image and returns the handle the control gives back.
    HBITMAP SetBitmap(HBITMAP b) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Like CButton: the reflected draw goes to DrawItem and always reports TRUE.
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT d) override
    {
        DrawItem(d);
        return TRUE;
    }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    // The list box starts without a caption; its items are added afterwards through AddString or
    // InsertString.
    ZEV_CONTROL_CREATE(WC_LISTBOXA)
    int AddString(LPCSTR s) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int InsertString(int i, LPCSTR s) { return int(SendMessage(LB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s))); }
    int DeleteString(UINT i) { return int(SendMessage(LB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int i) { return int(SendMessage(LB_SETCURSEL, WPARAM(i))); }
    int GetSel(int i) const { return int(SendMessage(LB_GETSEL, WPARAM(i))); }
    // LB_SETSEL takes the select flag in wParam and the index in lParam, the reverse of the other
    // members here.
    int SetSel(int i, BOOL select = TRUE) { return int(SendMessage(LB_SETSEL, WPARAM(select), i)); }
    int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
    int GetSelItems(int max, LPINT items) const { return int(SendMessage(LB_GETSELITEMS, WPARAM(max), reinterpret_cast<LPARAM>(items))); }
    // The buffer must hold GetTextLen(i) + 1 bytes; the CString overload sizes it this way.
    int GetText(int i, LPSTR buf) const { return int(SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf))); }
    void GetText(int i, CString& s) const;
    int GetTextLen(int i) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(i))); }
    DWORD_PTR GetItemData(int i) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(i))); }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(LB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
    // The item's data is read back as a pointer. It only means a pointer if SetItemDataPtr or
    // equal data stored one.
    void* GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
    int SetItemDataPtr(int i, void* p) { return SetItemData(i, reinterpret_cast<DWORD_PTR>(p)); }
    // Both searches begin after start and take the string in lParam; FindStringExact sends the
    // exact-match message.
    int FindString(int start, LPCSTR s) const { return int(SendMessage(LB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s))); }
    int FindStringExact(int start, LPCSTR s) const
    {
        return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int SelectString(int start, LPCSTR s) { return int(SendMessage(LB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s))); }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int i) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(i))); }
    int GetItemRect(int i, LPRECT r) const { return int(SendMessage(LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(r))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Does nothing by default. A variable-height owner-drawn subclass sets the item height here.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT d) override
    {
        DrawItem(d);
        return TRUE;
    }
    // Routes the reflected measure request to MeasureItem and reports TRUE, like the draw path.
    BOOL zev_reflect_measure_item(LPMEASUREITEMSTRUCT m) override
    {
        MeasureItem(m);
        return TRUE;
    }
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // The combo box starts without text.
    ZEV_CONTROL_CREATE(WC_COMBOBOXA)
    int AddString(LPCSTR s) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int InsertString(int i, LPCSTR s) { return int(SendMessage(CB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s))); }
    int DeleteString(UINT i) { return int(SendMessage(CB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int i) { return int(SendMessage(CB_SETCURSEL, WPARAM(i))); }
    // The buffer needs GetLBTextLen(i) + 1 bytes. The CString overload sizes it this way.
    int GetLBText(int i, LPSTR buf) const { return int(SendMessage(CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf))); }
    void GetLBText(int i, CString& s) const;
    int GetLBTextLen(int i) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(i))); }
    DWORD_PTR GetItemData(int i) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(i))); }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(CB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
    int FindString(int start, LPCSTR s) const { return int(SendMessage(CB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s))); }
    int FindStringExact(int start, LPCSTR s) const
    {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int SelectString(int start, LPCSTR s) { return int(SendMessage(CB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s))); }
    // show decides whether the list drops down or closes.
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
    BOOL LimitText(int n) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(n))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Only drawing is reflected for combo boxes; unlike CListBox, there is no measuring hook.
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT d) override
    {
        DrawItem(d);
        return TRUE;
    }
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    // A stand-alone scroll bar; every member speaks to the control itself with the SBM_ messages.
    ZEV_CONTROL_CREATE(WC_SCROLLBARA)
    int GetScrollPos() const { return int(SendMessage(SBM_GETPOS)); }
    // The redraw flag goes in lParam, so the control repaints only when asked.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return int(SendMessage(SBM_SETPOS, WPARAM(pos), redraw)); }
    // The third argument is accepted and not sent.
    void SetScrollRange(int min, int max, BOOL = TRUE) { SendMessage(SBM_SETRANGE, WPARAM(min), max); }
    // SBM_GETRANGE writes both ends through the given pointers, so neither may be null.
    void GetScrollRange(LPINT min, LPINT max) const { SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max)); }
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    ZEV_CONTROL_CREATE(PROGRESS_CLASSA)
    void SetRange(short low, short high) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, WPARAM(low), high); }
    void GetRange(int& low, int& high) const
    {
        // PBM_GETRANGE fills both ends into the record; the zeroed record gives 0 to 0 if nothing
        // is written.
        PBRANGE r{};
        SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&r));
        low = r.iLow;
        high = r.iHigh;
    }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
    // Moves the position by d relative to where it is.
    int OffsetPos(int d) { return int(SendMessage(PBM_DELTAPOS, WPARAM(d))); }
    int SetStep(int s) { return int(SendMessage(PBM_SETSTEP, WPARAM(s))); }
    // Advances the position by the step last given to SetStep.
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    // A slider; its position and range are plain ints passed in lParam.
    ZEV_CONTROL_CREATE(TRACKBAR_CLASSA)
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    // TRUE in wParam makes the slider redraw at the new position.
    void SetPos(int p) { SendMessage(TBM_SETPOS, TRUE, p); }
    void SetRange(int min, int max, BOOL redraw = FALSE)
    {
        // The minimum is set without a redraw and the maximum with the caller's flag, so a range
        // change repaints at most once.
        SendMessage(TBM_SETRANGEMIN, FALSE, min);
        SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), max);
    }
    void GetRange(int& min, int& max) const
    {
        // Reads each end with its own message.
        min = int(SendMessage(TBM_GETRANGEMIN));
        max = int(SendMessage(TBM_GETRANGEMAX));
    }
    int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
    void SetTicFreq(int f) { SendMessage(TBM_SETTICFREQ, WPARAM(f)); }
    // Page size and line size go in lParam and the control's return is passed back.
    int SetPageSize(int s) { return int(SendMessage(TBM_SETPAGESIZE, 0, s)); }
    int SetLineSize(int s) { return int(SendMessage(TBM_SETLINESIZE, 0, s)); }
    UINT GetNumTics() const { return UINT(SendMessage(TBM_GETNUMTICS)); }
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    // A spin button (up-down control); the 32-bit and 16-bit members use different messages.
    ZEV_CONTROL_CREATE(UPDOWN_CLASSA)
    void SetRange32(int low, int high) { SendMessage(UDM_SETRANGE32, WPARAM(low), high); }
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so the
    // arguments are packed swapped.
    void SetRange(short low, short high) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(high, low)); }
    // Both ends are written through the references, which are passed as pointers.
    void GetRange32(int& low, int& high) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high)); }
    int SetPos32(int p) { return int(SendMessage(UDM_SETPOS32, 0, p)); }
    // The optional error flag is passed in lParam and may be null.
    int GetPos32(BOOL* error = nullptr) const { return int(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    // The position is packed into the low word, so values beyond 16 bits are cut.
    int SetPos(int p) { return int(SendMessage(UDM_SETPOS, 0, MAKELPARAM(p, 0))); }
    int GetPos() const { return int(SendMessage(UDM_GETPOS)); }
    // A null buddy sends a null handle. The returned wrapper is the one FromHandle gives for the
    // handle the control hands back.
    CWnd* SetBuddy(CWnd* b) { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(b ? b->m_hWnd : nullptr)))); }
    CWnd* GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    // The tab control starts without text.
    ZEV_CONTROL_CREATE(WC_TABCONTROLA)
    LONG InsertItem(int i, LPCSTR text)
    {
        TCITEMA t{};
        t.mask = TCIF_TEXT;
        t.pszText = const_cast<LPSTR>(text);
        return LONG(SendMessage(TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&t)));
    }
    LONG InsertItem(int i, TCITEMA* item) { return LONG(SendMessage(TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(item))); }
    // Adds an image index from the control's image list, so the mask names both text and image.
    LONG InsertItem(int i, LPCSTR text, int image)
    {
        TCITEMA t{};
        t.mask = TCIF_TEXT | TCIF_IMAGE;
        t.pszText = const_cast<LPSTR>(text);
        t.iImage = image;
        return InsertItem(i, &t);
    }
    BOOL GetItem(int i, TCITEMA* item) const { return BOOL(SendMessage(TCM_GETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int i, TCITEMA* item) { return BOOL(SendMessage(TCM_SETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteItem(int i) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(i))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int i) { return int(SendMessage(TCM_SETCURSEL, WPARAM(i))); }
    BOOL GetItemRect(int i, LPRECT r) const { return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(r))); }
    // Passes larger in wParam and lets the control adjust r in place.
    void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, WPARAM(larger), reinterpret_cast<LPARAM>(r)); }
    // Returns the previous list through the shared wrapper kept in afxcmn.cpp.
    CImageList* SetImageList(CImageList* list);
    int GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    // The tree control starts without text.
    ZEV_CONTROL_CREATE(WC_TREEVIEWA)
    HTREEITEM InsertItem(LPTVINSERTSTRUCTA ins) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(ins))); }
    // By default an item is inserted at the root, after the last sibling.
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selected_image, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selected_image, UINT state, UINT state_mask, LPARAM param,
                         HTREEITEM parent, HTREEITEM after);
    // Removes the item; the control removes its children with it.
    BOOL DeleteItem(HTREEITEM item) { return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // Deleting TVI_ROOT empties the whole tree in one message.
    BOOL DeleteAllItems() { return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT))); }
    // Every navigation member below is this one message with a different code.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    // GetRootItem and GetSelectedItem need no item, so they pass null.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    // Asks for a first child, so only children already inserted count.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    BOOL SelectItem(HTREEITEM item) { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    BOOL Select(HTREEITEM item, UINT code) { return BOOL(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item))); }
    BOOL Expand(HTREEITEM item, UINT code) { return BOOL(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    BOOL EnsureVisible(HTREEITEM item) { return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    // GetItem and SetItem read and write only the fields the record's mask names.
    BOOL GetItem(TVITEMA* item) const { return BOOL(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(TVITEMA* item) { return BOOL(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selected) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selected);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // text_only picks between the text's rectangle and the whole row's.
    BOOL GetItemRect(HTREEITEM item, LPRECT r, BOOL text_only) const;
    UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // which selects the image list to replace, passed to the control as wParam.
    CImageList* SetImageList(CImageList* list, int which);
    // Sorts the children of the given item.
    BOOL SortChildren(HTREEITEM item) { return BOOL(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(TVM_SETBKCOLOR, 0, LPARAM(c))); }
    COLORREF GetBkColor() const { return COLORREF(SendMessage(TVM_GETBKCOLOR)); }
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    // The list control starts without text.
    ZEV_CONTROL_CREATE(WC_LISTVIEWA)
    int InsertItem(const LVITEMA* item) { return int(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int i, LPCSTR text);
    int InsertItem(int i, LPCSTR text, int image);
    BOOL SetItem(const LVITEMA* item) { return BOOL(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItem(LVITEMA* item) const { return BOOL(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItemText(int i, int sub, LPCSTR text);
    CString GetItemText(int i, int sub) const;
    DWORD_PTR GetItemData(int i) const;
    BOOL SetItemData(int i, DWORD_PTR data);
    BOOL SetItemState(int i, UINT state, UINT mask);
    UINT GetItemState(int i, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(i), LPARAM(mask))); }
    BOOL DeleteItem(int i) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(i))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    // Searches from item i with the given flags; the control returns the index found.
    int GetNextItem(int i, int flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(i), flags)); }
    UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Width and subitem default to -1, which leaves them out of the column mask.
    int InsertColumn(int i, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int sub = -1);
    BOOL DeleteColumn(int i) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(i))); }
    // The width is packed into the low word of lParam.
    BOOL SetColumnWidth(int i, int cx) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(i), MAKELPARAM(cx, 0))); }
    CImageList* SetImageList(CImageList* list, int which);
    COLORREF GetBkColor() const { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
    BOOL SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
    BOOL SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    BOOL GetItemRect(int i, LPRECT r, UINT code) const;
    BOOL EnsureVisible(int i, BOOL partial) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(i), partial)); }
    BOOL Arrange(UINT code) { return BOOL(SendMessage(LVM_ARRANGE, code)); }
    // Unpacks the control's packed result into a size, low word to cx and high word to cy.
    CSize SetIconSpacing(int cx, int cy) { LRESULT r = SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)); return CSize(LOWORD(r), HIWORD(r)); }
    DWORD SetExtendedStyle(DWORD s) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(s))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Reflected draw requests go to DrawItem, always reporting TRUE.
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT d) override
    {
        DrawItem(d);
        return TRUE;
    }
};

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    // The date-time picker starts without text.
    ZEV_CONTROL_CREATE(DATETIMEPICK_CLASSA)
    BOOL SetTime(const SYSTEMTIME* t) { return BOOL(SendMessage(DTM_SETSYSTEMTIME, t ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(t))); }
    // Returns the control's status code; the time is written only through t.
    DWORD GetTime(SYSTEMTIME* t) const { return DWORD(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(t))); }
    BOOL SetFormat(LPCSTR f) { return BOOL(SendMessage(DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(f))); }
};

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    // The rich edit control starts without text.
    ZEV_CONTROL_CREATE(RICHEDIT_CLASSA)
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, WPARAM(start), end); }
    void ReplaceSel(LPCSTR text, BOOL = FALSE) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
    // EM_EXLIMITTEXT takes the limit as a long in lParam, so it is not restricted to a word.
    void LimitText(long n = 0) { SendMessage(EM_EXLIMITTEXT, 0, n); }
    BOOL SetReadOnly(BOOL ro = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(ro))); }
    DWORD SetEventMask(DWORD m) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(m))); }
    // sys is sent in wParam and the color in lParam.
    COLORREF SetBackgroundColor(BOOL sys, COLORREF c) { return COLORREF(SendMessage(EM_SETBKGNDCOLOR, WPARAM(sys), LPARAM(c))); }
    void Copy() { SendMessage(WM_COPY); }
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    // Declared here and defined in afxcmn.cpp: Create makes a zero-sized popup owned by parent.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Without text the tool gets LPSTR_TEXTCALLBACKA. Without a rectangle, an empty one. With id
    // 0, the window itself is the tool.
    BOOL AddTool(CWnd* window, LPCSTR text = LPSTR_TEXTCALLBACKA, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, WPARAM(activate)); }
    // Passes a message on to the tool tip control.
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    // Sets one delay chosen by which; the milliseconds go in the low word, so they must fit 16
    // bits.
    void SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(ms, 0)); }
    // Sends the time with TTDT_AUTOMATIC, passing the full value in lParam.
    void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(ms)); }
    // Passes the width in lParam and returns the control's result.
    int SetMaxTipWidth(int w) { return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, w)); }
    int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
};
