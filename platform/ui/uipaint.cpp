// Painting windows: the window surfaces behind GetDC and BeginPaint, painting a window with its
// children into a bitmap (frames and captions drawn plainly), PNG snapshots and control dumps.
#include "platform/ui/uipaint.h"

#include <algorithm>
#include <cstdio>

#include "platform/gdi_png.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uidriver.h"

using namespace zui;

namespace {

// While a bitmap paint runs, root is the window being painted and bitmap receives the drawing; a
// null bitmap means that nothing is redirected.
struct PaintTarget {
    HWND root = nullptr;
    HBITMAP bitmap = nullptr;
};
// A single global; zev_ui_paint_to_bitmap saves it and restores it, so a snapshot taken inside
// another one does not lose the outer target.
PaintTarget g_target;

// Describes the surface that GDI draws a window on: whole selects the window DC (frame included)
// and otherwise the client area. Inside the painted tree, origin places the window in the root's
// bitmap. For example, a root at screen (100,100) and a child at (130,160) with client offset
// (2,2) give an origin of (32,62) for client drawing.
bool surface(HWND h, bool whole, ZevWindowSurface* out)
{
    Window* w = find(h);
    if (!w || !out) return false;
    RECT wr;
    GetWindowRect(h, &wr);
    RECT visible = whole ? RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top} : client_rect(*w);
    out->visible = visible;
    out->origin = POINT{0, 0};
    out->target = nullptr;
    // A window outside the painted tree keeps a null target.
    if (g_target.bitmap && (h == g_target.root || IsChild(g_target.root, h))) {
        RECT rr;
        GetWindowRect(g_target.root, &rr);
        POINT o{wr.left - rr.left, wr.top - rr.top};
        if (!whole) {
            POINT c = client_offset(*w);
            o.x += c.x;
            o.y += c.y;
        }
        out->origin = o;
        out->target = g_target.bitmap;
    }
    return true;
}

// The update area is the invalid area, or the whole client area when nothing was invalidated, as
// happens with a directly sent WM_PAINT. The flags are cleared before WM_ERASEBKGND, so an
// invalidation made by a handler is kept for the next paint.
void begin_paint(HWND h, HDC dc, RECT* update, BOOL* erase)
{
    Window* w = find(h);
    if (!w) return;
    RECT all = client_rect(*w);
    *update = IsRectEmpty(&w->invalid) ? all : w->invalid;
    bool need_erase = w->erase;
    w->invalid = RECT{0, 0, 0, 0};
    w->erase = false;
    *erase = need_erase ? TRUE : FALSE;
    // A nonzero answer means the background was erased, so the caller is told that no erase is
    // needed.
    if (need_erase && SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) *erase = FALSE;
}

const ZevGdiWindowHooks g_hooks{surface, begin_paint, nullptr};

void install_hooks()
{
    static bool done = false;
    // Installed at most once; later calls do nothing.
    if (done) return;
    done = true;
    zev_gdi_set_window_hooks(&g_hooks);
}

// The frame and caption of a window, on its whole-window surface.
void paint_frame(HWND h)
{
    Window* w = find(h);
    if (!w) return;
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    RECT r;
    GetWindowRect(h, &r);
    OffsetRect(&r, -r.left, -r.top);
    POINT c = client_offset(*w);
    // A caption needs both WS_CAPTION bits; a thick or dialog frame alone is also filled and given
    // a raised edge.
    if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & (WS_THICKFRAME | WS_DLGFRAME))) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    } else if (w->style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{c.x, c.x, r.right - c.x, c.y - 1};
        FillRect(dc, &cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
        // The caption font is created and deleted on each call.
        HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT t = cap;
        t.left += 4;
        DrawTextA(dc, w->text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (w->ex_style & WS_EX_CLIENTEDGE) {
        RECT e{c.x - 2, c.y - 2, r.right - (c.x - 2), r.bottom - (c.x - 2)};
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    } else if (w->ex_style & WS_EX_STATICEDGE) {
        RECT e{c.x - 1, c.y - 1, r.right - (c.x - 1), r.bottom - (c.x - 1)};
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    ReleaseDC(h, dc);
}

// Skips a window that lacks WS_VISIBLE, together with its whole subtree. The frame is drawn first,
// then the whole client area is invalidated so that the WM_PAINT handler repaints all of it, then
// each child in order, so later children draw over earlier ones. The children are copied before
// the loop.
void paint_tree(HWND h)
{
    if (!IsWindow(h) || !(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE)) return;
    paint_frame(h);
    InvalidateRect(h, nullptr, TRUE);
    SendMessageA(h, WM_PAINT, 0, 0);
    Window* w = find(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) paint_tree(k);
}

// Depth-first: each control's line comes before its own children's lines. Coordinates are taken in
// the dialog's client area, so a control at the client origin reads (0,0,...). The value comes
// from ZEV_UM_DESCRIBE and is left out when the control gives none.
void dump_tree(HWND dialog, HWND h, std::string& out)
{
    Window* w = find(h);
    if (!w) return;
    for (HWND k : std::vector<HWND>(w->children)) {
        Window* kw = find(k);
        if (!kw) continue;
        RECT r;
        GetWindowRect(k, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(dialog, &tl);
        ScreenToClient(dialog, &br);
        std::string value;
        SendMessageA(k, ZEV_UM_DESCRIBE, 0, reinterpret_cast<LPARAM>(&value));
        char line[200];
        // A line longer than 200 bytes is cut off by snprintf; the text is appended afterwards so
        // it is never cut.
        snprintf(line, sizeof line, "%d %s (%d,%d,%d,%d)%s%s", kw->id, kw->cls.c_str(), int(tl.x), int(tl.y), int(br.x), int(br.y),
                 (kw->style & WS_VISIBLE) ? "" : " hidden", (kw->style & WS_DISABLED) ? " disabled" : "");
        out += line;
        out += " \"" + kw->text + "\"";
        if (!value.empty()) out += " = " + value;
        out += "\n";
        dump_tree(dialog, k, out);
    }
}

}  // namespace

void zui::install_paint_hooks() { install_hooks(); }

void zev_ui_paint_window(HWND h)
{
    install_hooks();
    SendMessageA(h, WM_PAINT, 0, 0);
}

void zev_paint_text(HDC dc, HFONT font, const std::string& text, RECT rect, UINT format, bool disabled, bool opaque)
{
    // A null font uses the default GUI font; the previous object is selected back at the end.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (opaque) {
        // Only the text's own width is painted behind it.
        RECT calc = rect;
        // Only the measured width plus 2 pixels on each side is filled: a rectangle from 10 to 200
        // holding text 50 pixels wide fills from 8 to 62.
        DrawTextA(dc, text.c_str(), int(text.size()), &calc, format | DT_CALCRECT);
        rect.right = std::min(rect.right, calc.right + 2);
        rect.left -= 2;
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        rect.left += 2;
    }
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, format);
    SelectObject(dc, old);
}

RECT zev_paint_field(HDC dc, RECT rect, bool enabled)
{
    // BF_ADJUST shrinks the rectangle to the area inside the edge, and that inner area is filled
    // and returned.
    DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &rect, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    return rect;
}

HBITMAP zev_ui_paint_to_bitmap(HWND h)
{
    install_hooks();
    Window* w = find(h);
    if (!w) return nullptr;
    RECT r;
    GetWindowRect(h, &r);
    // As far as a screen would show it: a window larger than the screen (a dialog file may
    // ask for any size) is painted from its top left corner to the screen's size, so that a
    // snapshot never costs more than one of the screen.
    int width = std::clamp<LONG>(r.right - r.left, 1, std::max(1, zev_screen_width()));
    int height = std::clamp<LONG>(r.bottom - r.top, 1, std::max(1, zev_screen_height()));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    // The previous target is restored afterwards, so a paint that happens inside another one keeps
    // the outer bitmap.
    PaintTarget saved = g_target;
    g_target = PaintTarget{GetAncestor(h, GA_ROOT) == h ? h : h, bmp};
    // A hidden window is painted as if shown.
    DWORD style = w->style;
    // WS_VISIBLE is forced so that paint_tree does not skip the root. Afterwards only that bit is
    // put back, on a fresh lookup, because painting may have destroyed the window.
    w->style |= WS_VISIBLE;
    paint_tree(h);
    if (Window* ww = find(h)) ww->style = (ww->style & ~DWORD(WS_VISIBLE)) | (style & WS_VISIBLE);
    g_target = saved;
    return bmp;
}

bool zev_ui_snapshot(HWND h, const char* png_path)
{
    if (!png_path) return false;
    HBITMAP bmp = zev_ui_paint_to_bitmap(h);
    if (!bmp) return false;
    bool ok = zev_png_save_bitmap(bmp, png_path);
    // The bitmap is deleted whether or not the PNG was written.
    DeleteObject(bmp);
    return ok;
}

namespace {

// "WxH" of an icon, "none" without one.
std::string icon_size(HICON icon)
{
    ICONINFO info{};
    // GetIconInfo yields two bitmaps, and both are deleted after the colour bitmap is measured; a
    // negative height is reported as positive.
    if (!icon || !GetIconInfo(icon, &info)) return "none";
    BITMAP b{};
    GetObjectA(info.hbmColor, sizeof b, &b);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return std::to_string(b.bmWidth) + "x" + std::to_string(b.bmHeight < 0 ? -b.bmHeight : b.bmHeight);
}

}  // namespace

// The first line is "dialog "<caption>" <class> WxH"; an icon line follows only when an icon is
// set, then one line per control from dump_tree.
std::string zev_ui_dump(HWND dialog)
{
    Window* d = find(dialog);
    if (!d) return {};
    RECT wr;
    GetWindowRect(dialog, &wr);
    std::string out = "dialog \"" + d->text + "\" " + std::string(d->cls) + " " + std::to_string(wr.right - wr.left) + "x" +
                      std::to_string(wr.bottom - wr.top) + "\n";
    if (d->icon_big || d->icon_small) out += "icon big " + icon_size(d->icon_big) + ", small " + icon_size(d->icon_small) + "\n";
    dump_tree(dialog, dialog, out);
    return out;
}
