// The module's list control: framed owner-drawn items, files dropped on it handed to its
// parent, and empty answers to tool-tip text requests.
#include "zev_my_list_ctrl.h"

BEGIN_MESSAGE_MAP(CMyListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DROPFILES()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &CMyListCtrl::OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, &CMyListCtrl::OnToolTipText)
END_MESSAGE_MAP()

void CMyListCtrl::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CListCtrl::DrawItem(draw);
    if (!draw || !draw->hDC) return;
    RECT frame = draw->rcItem;
    InflateRect(&frame, -1, -1);
    FrameRect(draw->hDC, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CMyListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    EnableToolTips(TRUE);
}

int CMyListCtrl::OnCreate(LPCREATESTRUCT)
{
    int result = static_cast<int>(Default());
    if (result != -1) DragAcceptFiles(TRUE);
    return result;
}

void CMyListCtrl::OnDropFiles(HDROP drop)
{
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

BOOL CMyListCtrl::OnToolTipText(UINT, NMHDR*, LRESULT* result)
{
    if (result) *result = 0;
    return TRUE;
}
