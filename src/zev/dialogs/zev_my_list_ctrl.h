// The module's list control: a list view whose owner-drawn items get a thin black frame, which
// takes files dropped on it for its parent, and whose tool-tip requests are answered empty.
#pragma once

#include "platform/ui/afxcmn.h"

class CMyListCtrl : public CListCtrl {
public:
    // The base drawing, then a one-pixel black frame on the item rectangle inset by one pixel.
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT create);
    // Files dropped on the list are the parent's to handle.
    void OnDropFiles(HDROP drop);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

    CString text;

protected:
    DECLARE_MESSAGE_MAP()
};
