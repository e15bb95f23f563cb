// The tool-tip window: creation with its font and brush, showing at a point, the hiding timer,
// painting and closing.
#include "zev_tip_wnd.h"

#include "platform/ui/afxcmn.h"

BEGIN_MESSAGE_MAP(CTipWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CTipWnd::~CTipWnd() { close(); }

BOOL CTipWnd::create(CWnd* dialog, UINT timer)
{
    owner = dialog;
    timer_id = timer;
    // With a timer, each show lasts two ticks; without one the tip stays until it is hidden.
    tick_count = timer ? 2 : 0;
    // The font (9 point, the size given in tenths) and the brush are made once and kept until
    // close; a second create on a live window only updates the owner and timer.
    if (!font.GetSafeHandle()) font.CreatePointFont(90, "Arial");
    if (!brush.GetSafeHandle()) brush.CreateSolidBrush(0xC8FFFF);
    if (m_hWnd) return TRUE;
    return CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, dialog ? dialog->GetSafeHwnd() : nullptr, nullptr);
}

void CTipWnd::show(const CString& tip, POINT point)
{
    if (!m_hWnd) return;
    // A repeated show at the same point of a visible timed tip does nothing, so it does not
    // restart the countdown.
    if (timer_id && point.x == last_point.x && point.y == last_point.y && IsWindowVisible()) return;
    last_point = point;
    if (timer_id) {
        if (!timer_running) timer_running = SetTimer(timer_id, 3000) != 0;
        // The timer keeps running across shows and each show resets the count, so the tip hides on
        // the second 3-second tick after it, 3 to 6 seconds later.
        ticks_left = tick_count;
    }
    text = tip;
    POINT screen = point;
    if (owner && owner->GetSafeHwnd()) owner->ClientToScreen(&screen);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&font);
    RECT r{0, 0, 0, 0};
    dc.DrawText(text, &r, DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    // The text's size plus a 3-pixel margin on each side, which OnPaint leaves around the text.
    int w = r.right - r.left + 6, h = r.bottom - r.top + 6;
    // Below the point by the cursor's height less 12 pixels; bit 1 of style_word places it above
    // the point instead.
    int top = screen.y + GetSystemMetrics(SM_CYCURSOR) - 12;
    if (style_word & 1) top = screen.y - h;
    SetWindowPos(nullptr, screen.x, top, w, h, SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Invalidate();
    UpdateWindow();
}

void CTipWnd::hide()
{
    if (timer_running && m_hWnd) KillTimer(timer_id);
    timer_running = false;
    if (m_hWnd) ShowWindow(SW_HIDE);
    ticks_left = 0;
}

void CTipWnd::OnTimer(UINT_PTR)
{
    if (ticks_left > 0) --ticks_left;
    // A tick with none left also hides.
    if (ticks_left == 0) hide();
}

void CTipWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old_pen = dc.SelectObject(&pen);
    CBrush* old_brush = dc.SelectObject(&brush);
    CFont* old_font = dc.SelectObject(&font);
    // Bit 2 of style_word rounds the corners.
    if (style_word & 2)
        dc.RoundRect(&r, CPoint(18, 18));
    else
        dc.Rectangle(&r);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    RECT inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    dc.DrawText(text, &inner, DT_NOPREFIX);
    dc.SelectObject(old_font);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

void CTipWnd::OnClose() { close(); }

void CTipWnd::close()
{
    if (timer_running && m_hWnd) KillTimer(timer_id);
    timer_running = false;
    // Deleted handles let a later create make the font and brush again.
    font.DeleteObject();
    brush.DeleteObject();
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}
