// Pieces every standard control shares: the painting and default answer, bare notifications and class registration.
#include "platform/ui/ui_internal.h"

namespace zui {

LRESULT control_default(HWND h, UINT m, WPARAM wp, LPARAM lp, void (*painter)(HWND, HDC))
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) painter(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcA(h, m, wp, lp);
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
