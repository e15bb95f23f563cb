// The static class: text with its alignment, frames and rectangles, bitmaps, owner drawing
// and STN_CLICKED for SS_NOTIFY statics.
#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// Per-window state of a static control. The image handle is only stored here: STM_SETIMAGE sets
// it, STM_GETIMAGE reads it, and SS_BITMAP painting draws it.
struct StaticState : ControlState {
    HANDLE image = nullptr;
};

// Chooses the drawing by the SS_ type bits. Owner-drawn statics hand the whole client area to the
// parent through WM_DRAWITEM. Rectangles and frames are drawn with system colours or an etched
// edge. Bitmaps are copied to the top-left corner, and every other type is painted as text.
void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    if (!w) return;
    RECT r;
    GetClientRect(h, &r);
    DWORD type = w->style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT di{ODT_STATIC, UINT(w->id), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
        SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&di));
        return;
    }
    // The parent is asked for a brush before any type is drawn, so it can set colours on dc. A
    // null answer falls back to the button-face colour for bitmaps and text.
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    switch (type) {
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_BITMAP: {
        auto* s = state_of<StaticState>(h);
        FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        if (s && s->image) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->image);
            BITMAP bm{};
            GetObjectA(s->image, sizeof bm, &bm);
            // The bitmap is copied at its own size, unscaled, starting at the client's top-left
            // corner.
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    }
    FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    UINT fmt = DT_WORDBREAK | DT_EXPANDTABS | ((w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    if (type == SS_CENTER) fmt |= DT_CENTER;
    else if (type == SS_RIGHT) fmt |= DT_RIGHT;
    // SS_CENTERIMAGE turns the text into one vertically centred line. Word breaking is dropped
    // because DT_VCENTER only works together with DT_SINGLELINE.
    if (w->style & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    zev_paint_text(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)), w->text, r, fmt, w->style & WS_DISABLED, false);
}

LRESULT CALLBACK_static(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    switch (m) {
    case WM_NCCREATE:
        // State is created at WM_NCCREATE so that later handlers can find it through state_of.
        // Those handlers still check it for null.
        w->state = std::make_unique<StaticState>();
        return TRUE;
    // Swaps in the new handle and returns the previous one. Nothing here deletes either handle.
    case STM_SETIMAGE: {
        auto* s = state_of<StaticState>(h);
        if (!s) return 0;
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: {
        auto* s = state_of<StaticState>(h);
        return s ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY) notify_parent_command(h, STN_CLICKED);
        return 0;
    }
    // Everything else, painting included, goes to the shared control handler, which is given paint
    // above.
    return control_default(h, m, wp, lp, paint);
}

}  // namespace

namespace zui {
// Registers the static class under WC_STATICA with CALLBACK_static as its procedure.
void register_static_class()
{
    register_control_class(WC_STATICA, CALLBACK_static);
}
}  // namespace zui
