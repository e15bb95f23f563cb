// The hover button: the strip of three pictures, hover tracking with a near-immediate hover
// time, and its own tool tip.
#include "zev_hover_button.h"

BEGIN_MESSAGE_MAP(CHoverButton, CBitmapButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

BOOL CHoverButton::take_strip(HBITMAP bitmap)
{
    // A null bitmap fails and leaves the current strip in place. Otherwise the old GDI object is
    // released before the new one is attached, so the button holds one strip at a time.
    if (!bitmap) return FALSE;
    strip.DeleteObject();
    strip.Attach(bitmap);
    BITMAP info{};
    strip.GetObject(sizeof info, &info);
    // Each picture is a third of the strip's width: a 90×30 strip gives 30×30 pictures. A strip
    // narrower than three pixels gives width 0 and a FALSE result, though it stays attached.
    button_width = info.bmWidth / HOVER_STRIP_PICTURES;
    // A top-down bitmap reports a negative height, so the absolute value is used.
    button_height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    return button_width > 0 && button_height > 0;
}

BOOL CHoverButton::LoadStrip(UINT bitmap_id) { return take_strip(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(bitmap_id))); }

BOOL CHoverButton::LoadStrip(LPCSTR bitmap_name) { return take_strip(::LoadBitmapA(nullptr, bitmap_name)); }

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT draw)
{
    if (!draw || !draw->hDC || !strip.GetSafeHandle()) return;
    // Pressed wins over hovered, and hovered wins over normal.
    int picture = HOVER_STRIP_NORMAL;
    if (draw->itemState & ODS_SELECTED)
        picture = HOVER_STRIP_PRESSED;
    else if (hover)
        picture = HOVER_STRIP_HOVERED;
    HDC memory = CreateCompatibleDC(draw->hDC);
    HGDIOBJ old = SelectObject(memory, strip.GetSafeHandle());
    // The picture's index times its width gives the source column: pressed (1) in a 30-wide strip
    // starts at x 30. Only the top-left button_width × button_height of the item is painted.
    BitBlt(draw->hDC, 0, 0, button_width, button_height, memory, picture * button_width, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CHoverButton::create_tool_tip()
{
    // The tip is made once, after the window exists. It starts inactive, so nothing shows until
    // SetToolTipText activates it.
    if (tool_tip.GetSafeHwnd() || !m_hWnd) return;
    tool_tip.Create(this);
    tool_tip.Activate(FALSE);
}

void CHoverButton::SetToolTipText(const CString* text, BOOL activate)
{
    if (!text || !m_hWnd) return;
    create_tool_tip();
    // The tool (id 1, covering the client area) is added only on the first call; later calls only
    // replace its text.
    if (tool_tip.GetToolCount() == 0) {
        RECT client;
        GetClientRect(&client);
        tool_tip.AddTool(this, text->GetString(), &client, 1);
    }
    tool_tip.UpdateTipText(text->GetString(), this, 1);
    tool_tip.Activate(activate);
}

BOOL CHoverButton::PreTranslateMessage(MSG* msg)
{
    // Every message passes through here before dispatch, so the tip is made on the first one and
    // sees the mouse messages it needs to decide when to show.
    create_tool_tip();
    if (tool_tip.GetSafeHwnd()) tool_tip.RelayEvent(msg);
    return CBitmapButton::PreTranslateMessage(msg);
}

BOOL CHoverButton::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // Returning FALSE leaves WM_DRAWITEM to the owner when no strip is loaded.
    if (message == WM_DRAWITEM && !strip.GetSafeHandle()) return FALSE;
    return CBitmapButton::OnChildNotify(message, wp, lp, result);
}

void CHoverButton::OnMouseMove(UINT, CPoint)
{
    if (!tracking) {
        // Tracking is armed once per entry into the button and is cleared only by OnMouseLeave.
        // Each entry therefore gets one hover report and one leave report.
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, HOVER_BUTTON_DELAY};
        tracking = TrackMouseEvent(&t) != FALSE;
        if (tool_tip.GetSafeHwnd()) tool_tip.SetDelayTime(TTDT_INITIAL, HOVER_BUTTON_DELAY);
    }
    Default();
}

void CHoverButton::OnMouseHover(UINT, CPoint)
{
    hover = true;
    Invalidate();
}

void CHoverButton::OnMouseLeave()
{
    // Clearing the flag lets the next mouse move arm tracking again.
    tracking = false;
    hover = false;
    Invalidate();
}
