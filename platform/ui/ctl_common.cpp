// Pieces every standard control shares: the WM_PAINT answer, bare notifications and class registration.
#include "platform/ui/ui_internal.h"

namespace zui {

LRESULT paint_control(HWND h, void (*painter)(HWND, HDC))
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (dc) painter(h, dc);
    EndPaint(h, &ps);
    return 0;
}

LRESULT notify_parent(HWND control, UINT code)
{
    NMHDR header{};
    return notify_parent(control, &header, code);
}

void register_control_class(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace zui
