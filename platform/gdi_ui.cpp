// The user-interface drawing calls: FillRect, FrameRect, InvertRect, DrawEdge, DrawFocusRect
// and DrawFrameControl, in the system colours.
#include <algorithm>

#include "platform/gdi_internal.h"
#include "platform/rect.h"

using namespace zgdi;

namespace {

// Paints a device rectangle of the DC with a brush (no mix mode).
bool fill_dev(HDC hdc, RECT r, const Brush* brush)
{
    auto dc = get_dc(hdc);
    if (!dc) return false;
    Target t = make_target(*dc);
    // An empty target counts as success with nothing drawn. Only an unknown DC gives false.
    if (!t.empty()) paint_rect(t, r, brush_ink(*dc, t, brush, R2_COPYPEN));
    return true;
}

void fill_sys(HDC hdc, const RECT& logical, int color)
{
    // The fill goes through FillRect in logical coordinates, so DrawEdge and the frame-control
    // shapes follow the DC mapping. The result is ignored.
    FillRect(hdc, &logical, GetSysColorBrush(color));
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = get_dc(hdc);
    auto b = lookup_brush(brush);
    // Both the DC and the brush handle must resolve. Otherwise the result is 0 and nothing is
    // drawn.
    if (!dc || !rect || !b) return 0;
    return fill_dev(hdc, dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom), b.get()) ? 1 : 0;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = get_dc(hdc);
    auto b = lookup_brush(brush);
    if (!dc || !rect || !b) return 0;
    RECT r = dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom);
    // An empty or inverted device rectangle draws nothing but still reports success.
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    // Each side is one logical unit thick in device pixels, at least one pixel. Every band is
    // clamped inside the rectangle, so a rect only 1 pixel tall gets top and bottom bands on the
    // same row. Corners painted twice look the same because the ink uses R2_COPYPEN.
    int w = std::max(1, dc->dev_width(1)), h = std::max(1, dc->dev_height(1));
    fill_dev(hdc, {r.left, r.top, r.right, std::min(r.bottom, r.top + h)}, b.get());
    fill_dev(hdc, {r.left, std::max(r.top, r.bottom - h), r.right, r.bottom}, b.get());
    fill_dev(hdc, {r.left, r.top, std::min(r.right, r.left + w), r.bottom}, b.get());
    fill_dev(hdc, {std::max(r.left, r.right - w), r.top, r.right, r.bottom}, b.get());
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    auto dc = get_dc(hdc);
    if (!dc || !rect) return FALSE;
    Target t = make_target(*dc);
    if (t.empty()) return TRUE;
    Ink ink;
    ink.type = Ink::solid;
    // R2_NOT inverts each pixel regardless of the DC's brush and mix mode, so a second call
    // restores the area.
    ink.rop2 = R2_NOT;
    paint_rect(t, dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom), ink);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    if (!get_dc(hdc) || !rect) return FALSE;
    // BF_DIAGONAL returns FALSE with nothing drawn.
    if (flags & BF_DIAGONAL) return FALSE;  // diagonal edges are not drawn by this layer
    RECT r = *rect;
    struct Layer { UINT raised, sunken; };
    const Layer layers[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER}, {BDR_RAISEDINNER, BDR_SUNKENINNER}};
    // Index 0 is the outer layer and index 1 the inner. Each drawn layer shrinks r by one pixel on
    // every side it painted. For example, EDGE_RAISED with BF_RECT on (0, 0, 10, 10) leaves (2, 2,
    // 8, 8).
    for (int i = 0; i < 2; ++i) {
        // A layer is drawn when either its raised or its sunken bit is set. When both are set, the
        // raised colours win.
        bool raised = edge & layers[i].raised, sunken = edge & layers[i].sunken;
        if (!raised && !sunken) continue;
        bool outer = i == 0, soft = flags & BF_SOFT;
        int tl, br;
        // BF_MONO and BF_FLAT use one colour for both sides. Otherwise the outer and inner cases
        // pick a top-left and a bottom-right colour, with BF_SOFT changing only the top-left one.
        if (flags & BF_MONO) {
            tl = br = outer ? COLOR_WINDOWFRAME : COLOR_WINDOW;
        } else if (flags & BF_FLAT) {
            tl = br = outer ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        } else if (outer) {
            tl = raised ? (soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT) : (soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            br = raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
        } else {
            tl = raised ? (soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT) : (soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            br = raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
        }
        // Once r has no room left, the remaining layers and their shrinking are skipped. The
        // middle fill and BF_ADJUST then use r as it stands.
        if (r.right <= r.left || r.bottom <= r.top) break;
        // The top-left colour stops one short, so the bottom-right colour owns two corners.
        if (flags & BF_TOP) fill_sys(hdc, {r.left, r.top, r.right - 1, r.top + 1}, tl);
        if (flags & BF_LEFT) fill_sys(hdc, {r.left, r.top, r.left + 1, r.bottom - 1}, tl);
        if (flags & BF_BOTTOM) fill_sys(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) fill_sys(hdc, {r.right - 1, r.top, r.right, r.bottom}, br);
        // Only the painted sides move in, so the next layer and the middle sit just inside what
        // was drawn.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        fill_sys(hdc, r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    // With BF_ADJUST, the caller gets back the interior left after the edges.
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    auto dc = get_dc(hdc);
    if (!dc || !rect) return FALSE;
    Target t = make_target(*dc);
    if (t.empty()) return TRUE;
    RECT r = dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    // Every other pixel of the border is inverted, so drawing it twice removes it.
    Spans s;
    auto dot = [&](int x, int y) {
        // Dots lie on the device checkerboard where x + y is even. Each border pixel is added
        // exactly once, so a second call inverts the same set back.
        if (((x + y) & 1) == 0) s.add(y, x, x + 1);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // For a rect one row tall, the bottom row would repeat the top row and cancel its own
        // inversion, so it is skipped.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The side loops skip the top and bottom rows, whose corners the row loop already added.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    s.normalize();
    Ink ink;
    ink.type = Ink::solid;
    ink.rop2 = R2_NOT;
    paint_spans(t, s, ink);
    return TRUE;
}

namespace {

// An arrow of horizontal lines widening by one pixel per row, centred in r.
void draw_arrow(HDC hdc, const RECT& r, int dir, int color)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    // There are min(w, h)/4 + 1 rows, at least one. For a 16x16 rect that gives n = 5, centred on
    // (7, 7).
    int n = std::max(1, std::min(w, h) / 4 + 1);  // rows
    int cx = r.left + (w - 1) / 2, cy = r.top + (h - 1) / 2;
    for (int i = 0; i < n; ++i) {
        // k is the half-width of row i. For up and left it grows with i so the tip comes first.
        // For down and right it shrinks so the tip comes last.
        int k = (dir == 0 || dir == 2) ? i : n - 1 - i;  // 0 up, 1 down, 2 left, 3 right
        if (dir <= 1) {
            int y = cy - n / 2 + i;
            fill_sys(hdc, {cx - k, y, cx + k + 1, y + 1}, color);
        } else {
            int x = cx - n / 2 + i;
            fill_sys(hdc, {x, cy - k, x + 1, cy + k + 1}, color);
        }
    }
}

void draw_check(HDC hdc, const RECT& r, int color)
{
    // A tick: down-right for a third of the box, then up-right, three pixels thick.
    int w = r.right - r.left, h = r.bottom - r.top;
    // The tick is fitted to the largest centred square.
    int s = std::min(w, h);
    int x0 = r.left + (w - s) / 2 + s / 5, y0 = r.top + (h - s) / 2 + s / 2 - 1;
    int a = std::max(1, s / 4), b = std::max(1, s / 2);
    // The tick runs a + b + 1 columns, each a 1x3 strip. It falls for a columns, then rises for b.
    // For s = 12, a is 3 and b is 6, starting 2 pixels in: y runs 5, 6, 7, 8, then climbs back to
    // 2.
    for (int i = 0; i <= a + b; ++i) {
        int x = x0 + i;
        int y = i <= a ? y0 + i : y0 + a - (i - a);
        fill_sys(hdc, {x, y, x + 1, y + 3}, color);
    }
}

void draw_disc(HDC hdc, const RECT& r, COLORREF fill, COLORREF edge)
{
    HBRUSH b = CreateSolidBrush(fill);
    HPEN p = CreatePen(PS_SOLID, 1, edge);
    // The previous brush and pen are put back before the temporary ones are deleted, so the DC
    // never holds a deleted object.
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    if (!get_dc(hdc) || !rect) return FALSE;
    // SaveDC and RestoreDC bracket the whole drawing, so the mix mode and background mode changed
    // below revert for the caller.
    int saved = SaveDC(hdc);
    SetROP2(hdc, R2_COPYPEN);
    SetBkMode(hdc, TRANSPARENT);
    RECT r = *rect;
    // Checked counts as pushed, so a checked push button draws sunken.
    bool inactive = state & DFCS_INACTIVE, pushed = state & (DFCS_PUSHED | DFCS_CHECKED), flat = state & DFCS_FLAT;
    int glyph = inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    BOOL ok = TRUE;
    auto button_face = [&](RECT& b, bool down) {
        UINT f = BF_RECT | BF_MIDDLE | BF_ADJUST | (flat ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0);
        if (state & DFCS_TRANSPARENT) f &= ~BF_MIDDLE;
        DrawEdge(hdc, &b, down ? EDGE_SUNKEN : EDGE_RAISED, f);
    };
    switch (type) {
    case DFC_BUTTON: {
        // The low five bits select the button kind.
        UINT kind = state & 0x1F;
        if (kind == DFCS_BUTTONPUSH) {
            button_face(r, pushed);
        } else if (kind == DFCS_BUTTONRADIO || kind == DFCS_BUTTONRADIOIMAGE || kind == DFCS_BUTTONRADIOMASK) {
            int s = std::min(r.right - r.left, r.bottom - r.top);
            // c is the largest square at the left of r, centred vertically.
            RECT c{r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
            COLORREF inside = (inactive || (state & DFCS_PUSHED)) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
            draw_disc(hdc, c, inside, GetSysColor(flat ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
            if (state & DFCS_CHECKED) {
                // The checked dot is a third of the circle's size, at least 2 pixels, and centred
                // in it.
                int d = std::max(2, s / 3);
                RECT dotr{c.left + (s - d) / 2, c.top + (s - d) / 2, c.left + (s - d) / 2 + d, c.top + (s - d) / 2 + d};
                draw_disc(hdc, dotr, GetSysColor(glyph), GetSysColor(glyph));
            }
        } else if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE) {
            int s = std::min(r.right - r.left, r.bottom - r.top);
            RECT c{r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
            // The box is greyed when inactive, when pushed, or for a checked three-state box.
            bool grey = inactive || (state & DFCS_PUSHED) || (kind == DFCS_BUTTON3STATE && (state & DFCS_CHECKED));
            // BF_ADJUST shrinks c to the interior before it is filled and ticked.
            DrawEdge(hdc, &c, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT | BF_ADJUST | (flat ? BF_FLAT | BF_MONO : 0));
            fill_sys(hdc, c, grey ? COLOR_BTNFACE : COLOR_WINDOW);
            if (state & DFCS_CHECKED) draw_check(hdc, c, kind == DFCS_BUTTON3STATE ? COLOR_GRAYTEXT : glyph);
        } else {
            ok = FALSE;
        }
        break;
    }
    case DFC_SCROLL: {
        UINT kind = state & 0x1F;
        if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            if (!(state & DFCS_TRANSPARENT)) fill_sys(hdc, r, COLOR_BTNFACE);
            // Diagonal ridges in the lower right corner: highlight, then two of shadow.
            int s = std::min(r.right - r.left, r.bottom - r.top);
            // Diagonal k lies k pixels from the corner. The pattern repeats every 4: highlight,
            // shadow, shadow, then a gap. For example, k = 0 is the corner pixel in highlight, k =
            // 1 and 2 are shadow, and k = 3 is skipped.
            for (int k = 0; k + 1 < s; ++k) {
                int phase = k % 4;
                if (phase == 3) continue;
                int color = phase == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
                for (int i = 0; i <= k; ++i)
                    fill_sys(hdc, {r.right - 1 - k + i, r.bottom - 1 - i, r.right - k + i, r.bottom - i}, color);
            }
        } else if (kind <= DFCS_SCROLLRIGHT || kind == DFCS_SCROLLCOMBOBOX) {
            RECT b = r;
            button_face(b, state & DFCS_PUSHED);
            // A pushed button shifts the arrow by one pixel to look pressed.
            if (state & DFCS_PUSHED) OffsetRect(&b, 1, 1);
            // The kind values 0 to 3 already match draw_arrow's directions. The combo-box button
            // draws a down arrow.
            int dir = kind == DFCS_SCROLLCOMBOBOX ? 1 : int(kind);
            // An inactive arrow gets an embossed look: a highlight copy offset one pixel down and
            // right, drawn under the grey arrow.
            if (inactive) {
                RECT e = b;
                OffsetRect(&e, 1, 1);
                draw_arrow(hdc, e, dir, COLOR_BTNHIGHLIGHT);
            }
            draw_arrow(hdc, b, dir, glyph);
        } else {
            ok = FALSE;
        }
        break;
    }
    case DFC_CAPTION: {
        RECT b = r;
        button_face(b, state & DFCS_PUSHED);
        UINT kind = state & 0xF;
        // The glyph square is 4 pixels smaller than the face, but never below 3.
        int w = b.right - b.left, h = b.bottom - b.top, s = std::max(3, std::min(w, h) - 4);
        int x0 = b.left + (w - s) / 2, y0 = b.top + (h - s) / 2;
        if (kind == DFCS_CAPTIONCLOSE) {
            // The close glyph is two diagonals, each 2 pixels wide per row.
            for (int i = 0; i < s; ++i) {
                fill_sys(hdc, {x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, glyph);
                fill_sys(hdc, {x0 + s - 2 - i, y0 + i, x0 + s - i, y0 + i + 1}, glyph);
            }
        } else if (kind == DFCS_CAPTIONMIN) {
            // The minimize glyph is a 2-pixel bar along the bottom of the left half.
            fill_sys(hdc, {x0, y0 + s - 2, x0 + s / 2 + 1, y0 + s}, glyph);
        } else if (kind == DFCS_CAPTIONMAX || kind == DFCS_CAPTIONRESTORE) {
            RECT box{x0, y0, x0 + s, y0 + s};
            // For restore, the front window is the smaller, lower-left box. The back window shows
            // only its top bar and right edge.
            if (kind == DFCS_CAPTIONRESTORE) box = {x0, y0 + s / 3, x0 + s * 2 / 3, y0 + s};
            FrameRect(hdc, &box, GetSysColorBrush(glyph));
            // An extra row under the frame's top edge gives the window a 2-pixel title bar.
            fill_sys(hdc, {box.left, box.top + 1, box.right, box.top + 2}, glyph);
            if (kind == DFCS_CAPTIONRESTORE) {
                RECT back{x0 + s / 3, y0, x0 + s, y0 + s * 2 / 3};
                fill_sys(hdc, {back.left, back.top, back.right, back.top + 2}, glyph);
                fill_sys(hdc, {back.right - 1, back.top, back.right, back.bottom}, glyph);
            }
        } else if (kind == DFCS_CAPTIONHELP) {
            RECT q = b;
            // The text uses the DC's selected font and text colour. The transparent background
            // mode set above applies.
            DrawTextA(hdc, "?", 1, &q, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            ok = FALSE;
        }
        break;
    }
    case DFC_MENU: {
        // Every menu glyph is drawn on a window-coloured background. DFCS_MENUARROW points right
        // (direction 3) and DFCS_MENUARROWRIGHT points left (direction 2).
        fill_sys(hdc, r, COLOR_WINDOW);
        UINT kind = state & 0xF;
        if (kind == DFCS_MENUARROW || kind == DFCS_MENUARROWRIGHT) draw_arrow(hdc, r, kind == DFCS_MENUARROW ? 3 : 2, COLOR_WINDOWTEXT);
        else if (kind == DFCS_MENUCHECK) draw_check(hdc, r, COLOR_WINDOWTEXT);
        else if (kind == DFCS_MENUBULLET) {
            int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 3);
            int x = r.left + (r.right - r.left - s) / 2, y = r.top + (r.bottom - r.top - s) / 2;
            // A COLORREF of 0 gives a bullet filled and edged in black.
            draw_disc(hdc, {x, y, x + s, y + s}, 0, 0);
        } else {
            ok = FALSE;
        }
        break;
    }
    default: ok = FALSE;
    }
    // The rect is inset by 2 on each side only when the type and kind were drawn.
    if ((state & DFCS_ADJUSTRECT) && ok) InflateRect(rect, -2, -2);
    RestoreDC(hdc, saved);
    return ok;
}
