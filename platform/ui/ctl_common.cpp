// Pieces every standard control shares: the WM_PAINT answer and class registration.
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

void register_control_class(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace zui
