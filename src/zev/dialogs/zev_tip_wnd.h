// The tool-tip window: the small pop-up that shows a control's tip next to the mouse in a
// dynamic dialog, hidden again by its timer.
#pragma once

#include "platform/ui/afxwin.h"

class CTipWnd : public CWnd {
public:
    CTipWnd() = default;
    ~CTipWnd() override;

    // A hidden pop-up owned by the dialog; with a timer id the tip hides itself after two ticks.
    BOOL create(CWnd* dialog, UINT timer);
    // Shows the text with its top-left near the point (the dialog's client coordinates).
    void show(const CString& tip, POINT point);
    void hide();
    void close();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnClose();

    UINT timer_id = 0;
    CWnd* owner = nullptr;
    CString text;
    POINT last_point = {0, 0};
    DWORD style_word = 0;
    UINT ticks_left = 0;
    UINT tick_count = 0;
    CFont font;
    CBrush brush;
    int flag = 0;
    bool timer_running = false;

protected:
    DECLARE_MESSAGE_MAP()
};
