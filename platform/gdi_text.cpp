// Text: TextOutA, ExtTextOutA, extents, text metrics, character widths, dialog base units,
// and the glyph painter shared with DrawTextA.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi_internal.h"

namespace zgdi {

// Builds one device-pixel advance per byte: the font's advance for that byte plus `extra`, which
// callers pass as the DC's character spacing already in device units. A negative n gives an empty
// vector and no loop. For example, advances 7 and 5 with extra 1 give {8, 6}.
std::vector<int> text_advances(FontInstance& f, const char* s, int n, int extra)
{
    std::vector<int> adv(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) adv[size_t(i)] = font_advance(f, static_cast<unsigned char>(s[i])) + extra;
    return adv;
}

namespace {

void blend_glyph(const Target& t, const Glyph& g, int gx, int gy, COLORREF color, const RECT* extra_clip)
{
    if (g.width <= 0 || g.rows <= 0) return;
    Bitmap& bm = *t.bm;
    uint32_t solid = color_to_pixel(bm, color);
    bool direct = bm.bpp >= 16;
    bool fast32 = bm.bpp == 32 && bm.standard_masks();
    int tr = GetRValue(color), tg = GetGValue(color), tb = GetBValue(color);
    RECT gr{gx, gy, gx + g.width, gy + g.rows};
    for (const RECT& c0 : t.clip) {
        RECT c = c0;
        if (extra_clip) {
            c.left = std::max(c.left, extra_clip->left);
            c.top = std::max(c.top, extra_clip->top);
            c.right = std::min(c.right, extra_clip->right);
            c.bottom = std::min(c.bottom, extra_clip->bottom);
        }
        // Intersection of this clip rectangle with the glyph box. When it is empty, the row or
        // column loop simply does not run.
        int l = std::max(c.left, gr.left), r = std::min(c.right, gr.right);
        int top = std::max(c.top, gr.top), b = std::min(c.bottom, gr.bottom);
        for (int y = top; y < b; ++y) {
            // Because y lies within the glyph's rows, y - gy is the mask row. The row stride is
            // g.width.
            const uint8_t* cov = g.coverage.data() + size_t(y - gy) * g.width;
            int by = y + t.oy;
            for (int x = l; x < r; ++x) {
                unsigned a = cov[x - gx];
                if (!a) continue;
                int bx = x + t.ox;
                // Full coverage on any format, or any coverage on a shallow bitmap, writes the
                // solid text pixel. On shallow bitmaps, coverage below 128 is dropped.
                if (a == 255 || !direct) {
                    if (a >= 128) write_pixel(bm, bx, by, solid);
                    continue;
                }
                // With standard 32-bit masks the bytes are blue, green, red, then unused. Each
                // channel is rounded as (text*a + dst*(255-a) + 127)/255. For example, a=128, text
                // 255 and dst 0 give (32640+127)/255 = 128. The fourth byte is cleared.
                if (fast32) {
                    uint8_t* p = bm.row(by) + size_t(bx) * 4;
                    p[0] = uint8_t((tb * a + p[0] * (255 - a) + 127) / 255);
                    p[1] = uint8_t((tg * a + p[1] * (255 - a) + 127) / 255);
                    p[2] = uint8_t((tr * a + p[2] * (255 - a) + 127) / 255);
                    p[3] = 0;
                    continue;
                }
                // For other direct formats, the pixel is read back as a COLORREF, blended with the
                // same rounded formula and converted back to the bitmap's pixel format.
                COLORREF d = pixel_to_color(bm, read_pixel(bm, bx, by));
                COLORREF o = RGB(BYTE((tr * a + GetRValue(d) * (255 - a) + 127) / 255),
                                 BYTE((tg * a + GetGValue(d) * (255 - a) + 127) / 255),
                                 BYTE((tb * a + GetBValue(d) * (255 - a) + 127) / 255));
                write_pixel(bm, bx, by, color_to_pixel(bm, o));
            }
        }
    }
}

// A band along the baseline (underline, strikeout, prefix mark), from `from` to `to` pixels
// along it, `below` pixels under the baseline, `thickness` thick.
void baseline_band(const Target& t, const Ink& ink, double ox, double oy, double ux, double uy, double from, double to,
                   double below, double thickness, const RECT* clip)
{
    // (nx, ny) is the unit normal to the baseline. With zero escapement, (ux, uy) = (1, 0) gives
    // (0, 1), which is downwards in device y.
    double nx = -uy, ny = ux;  // towards the descent
    std::vector<PointD> quad;
    // The four corners run from `from` to `to` along the baseline and from `below` to `below +
    // thickness` across it, so a rotated run gets a rotated band.
    for (auto [a, d] : {std::pair{from, below}, {to, below}, {to, below + thickness}, {from, below + thickness}})
        quad.push_back({ox + ux * a + nx * d, oy + uy * a + ny * d});
    Spans s;
    // The band is limited to the target bounds, further narrowed by the caller's clip when one is
    // given.
    RECT lim = t.bounds;
    if (clip) {
        lim.left = std::max(lim.left, clip->left);
        lim.top = std::max(lim.top, clip->top);
        lim.right = std::min(lim.right, clip->right);
        lim.bottom = std::min(lim.bottom, clip->bottom);
    }
    // fill_polygons rasterises the quad into spans inside lim. The spans are normalized before
    // paint_spans uses them.
    fill_polygons({quad}, WINDING, lim, s);
    s.normalize();
    paint_spans(t, s, ink);
}

}  // namespace

// Paints n bytes from a baseline origin (x, y) in device coordinates, stepping by adv along the
// escapement direction. It paints the optional background box first, then each glyph, then a mark
// band under glyph mark_index (a negative index means none), then underline and strikeout over the
// whole run. adv must hold at least n entries.
void draw_glyph_run(const Dc& dc, const Target& t, FontInstance& f, double x, double y, const char* s, int n,
                    const std::vector<int>& adv, const RECT* clip, bool opaque_cells, int mark_index)
{
    if (t.empty() || n <= 0) return;
    const FontMetrics& m = font_metrics(f);
    double esc = font_escapement(f);
    // The sine is negated because device y grows downwards, so a positive angle runs the text
    // upwards on screen.
    double ux = std::cos(esc), uy = -std::sin(esc);
    double total = 0;
    // total is the run's length along the baseline. Advances from caller dx values can be
    // negative, so it can be too.
    for (int a : adv) total += a;
    // The background box spans from ascent above the baseline to descent below it over the full
    // run. It is painted before the glyphs so they land on top of it.
    if (opaque_cells) {
        double nx = -uy, ny = ux;
        std::vector<PointD> box{{x - nx * m.ascent, y - ny * m.ascent},
                                {x + ux * total - nx * m.ascent, y + uy * total - ny * m.ascent},
                                {x + ux * total + nx * m.descent, y + uy * total + ny * m.descent},
                                {x + nx * m.descent, y + ny * m.descent}};
        Spans sp;
        RECT lim = t.bounds;
        if (clip) {
            lim.left = std::max(lim.left, clip->left);
            lim.top = std::max(lim.top, clip->top);
            lim.right = std::min(lim.right, clip->right);
            lim.bottom = std::min(lim.bottom, clip->bottom);
        }
        fill_polygons({box}, WINDING, lim, sp);
        sp.normalize();
        paint_spans(t, sp, color_ink(t, dc.st.bk, R2_COPYPEN));
    }
    double pen = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph* g = font_glyph(f, static_cast<unsigned char>(s[i]));
        // The pen origin is rounded to whole pixels before the glyph's bearings are applied.
        // g->top counts upwards from the baseline, hence the subtraction.
        double px = x + ux * pen, py = y + uy * pen;
        // A byte with no glyph draws nothing but still moves the pen by its advance.
        if (g) blend_glyph(t, *g, int(std::lround(px)) + g->left, int(std::lround(py)) - g->top, dc.st.text, clip);
        // The prefix mark reuses the underline's position and thickness but covers only this
        // glyph's advance.
        if (i == mark_index)
            baseline_band(t, color_ink(t, dc.st.text, R2_COPYPEN), x, y, ux, uy, pen, pen + adv[size_t(i)],
                          m.underline_pos, m.underline_thickness, clip);
        pen += adv[size_t(i)];
    }
    Ink ink = color_ink(t, dc.st.text, R2_COPYPEN);
    if (m.underline) baseline_band(t, ink, x, y, ux, uy, 0, total, m.underline_pos, m.underline_thickness, clip);
    // Strikeout passes a negated position so that the band sits above the baseline rather than
    // below it.
    if (m.strikeout) baseline_band(t, ink, x, y, ux, uy, 0, total, -m.strikeout_pos, m.strikeout_thickness, clip);
}

}  // namespace zgdi

using namespace zgdi;

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    auto dc = get_dc(hdc);
    // text may be null only when length is 0.
    if (!dc || (length > 0 && !text)) return FALSE;
    // Lengths above 1u << 24 (16,777,216) are refused before the int conversion and the advance
    // allocation.
    if (length > (1u << 24)) return FALSE;
    Target t = make_target(*dc);
    std::optional<RECT> drect;
    // rect is used only with ETO_OPAQUE or ETO_CLIPPED. Otherwise it is ignored.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) drect = dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom);
    // The opaque fill comes before the zero-length return, so an empty string with ETO_OPAQUE
    // still paints the rectangle.
    if ((options & ETO_OPAQUE) && drect && !t.empty()) paint_rect(t, *drect, color_ink(t, dc->st.bk, R2_COPYPEN));
    if (length == 0) return TRUE;
    auto f = font_for(*dc);
    if (!f) return FALSE;
    int n = int(length);
    std::vector<int> adv;
    if (dx) {
        // Positions from the caller's logical advances, rounded once so that they do not drift.
        adv.resize(size_t(n));
        // acc holds the running logical position scaled to device units. Each advance is the
        // difference of consecutive rounded positions, so rounding error never builds up. For
        // example, |sx| = 1.5 with dx {1, 1, 1} gives positions 2, 3, 5 and advances 2, 1, 2.
        // Character spacing is not added on this path.
        double acc = 0;
        int prev = 0;
        for (int i = 0; i < n; ++i) {
            acc += dx[i] * std::fabs(dc->sx());
            int pos = int(std::lround(acc));
            adv[size_t(i)] = pos - prev;
            prev = pos;
        }
    } else {
        adv = text_advances(*f, text, n, dc->dev_extra(dc->st.char_extra));
    }
    double total = 0;
    for (int a : adv) total += a;
    const FontMetrics& m = font_metrics(*f);
    bool update_cp = (dc->st.align & TA_UPDATECP) != 0;
    // With TA_UPDATECP, the x and y arguments are ignored and the DC's current position is used
    // instead.
    POINT logical = update_cp ? dc->st.cur : POINT{x, y};
    PointD p = dc->to_dev(logical.x, logical.y);
    double esc = font_escapement(*f), ux = std::cos(esc), uy = -std::sin(esc), nx = -uy, ny = ux;
    UINT h = dc->st.align & (TA_LEFT | TA_RIGHT | TA_CENTER), v = dc->st.align & TA_BASELINE;
    // Right alignment moves the origin back by the whole run, and centre alignment by half of it.
    // For example, total 40 centred gives along = -20.
    double along = h == TA_RIGHT ? -total : h == TA_CENTER ? -total / 2 : 0;
    // TA_TOP is zero, so it takes the final branch: the baseline drops by the ascent. Bottom
    // alignment lifts it by the descent.
    double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -m.descent : m.ascent;
    // The alignment shifts follow the baseline and its normal, so aligned rotated text moves along
    // its own axes.
    double ox = p.x + ux * along + nx * down, oy = p.y + uy * along + ny * down;
    RECT clip;
    bool clipped = (options & ETO_CLIPPED) && drect;
    if (clipped) clip = *drect;
    if (!t.empty())
        draw_glyph_run(*dc, t, *f, ox, oy, text, n, adv, clipped ? &clip : nullptr, dc->st.bk_mode == OPAQUE, -1);
    if (update_cp) {
        // The current position advances by the run width converted to logical units, signed so it
        // moves the way the text runs. For example, total 30 with sx = -2 gives lw 15, and TA_LEFT
        // lowers cur.x by 15. Centre alignment leaves the position unchanged.
        double lw = total / std::fabs(dc->sx());
        if (h == TA_LEFT) dc->st.cur.x = clamp_coord(logical.x + lw * (dc->sx() < 0 ? -1 : 1));
        else if (h == TA_RIGHT) dc->st.cur.x = clamp_coord(logical.x - lw * (dc->sx() < 0 ? -1 : 1));
    }
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    // A negative length fails. Otherwise the text is drawn with no options, no rectangle and the
    // font's own advances.
    if (length < 0) return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, UINT(length), nullptr);
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int length, int max_extent, LPINT fit, LPINT extents, SIZE* size)
{
    auto dc = get_dc(hdc);
    // Lengths above 1 << 24 fail before any advances are measured.
    if (!dc || length < 0 || (length > 0 && !text) || length > (1 << 24)) return FALSE;
    auto f = font_for(*dc);
    if (!f) return FALSE;
    std::vector<int> adv = text_advances(*f, text, length, dc->dev_extra(dc->st.char_extra));
    double sx = std::fabs(dc->sx()), sy = std::fabs(dc->sy());
    long long acc = 0;
    int fits = 0;
    for (int i = 0; i < length; ++i) {
        acc += adv[size_t(i)];
        // Each extent is rounded from the cumulative device sum, so later extents do not drift.
        int logical = int(std::lround(acc / sx));
        if (extents) extents[i] = logical;
        // fits grows only while every prefix so far has fitted, and stops at the first one that
        // does not. For example, extents 10, 20, 35 with max_extent 25 give fits = 2. A negative
        // max_extent leaves fits at 0.
        if (max_extent >= 0 && logical <= max_extent && fits == i) fits = i + 1;
    }
    if (fit) *fit = fits;
    if (size) {
        size->cx = LONG(std::lround(acc / sx));
        // cy is always the font height, even for an empty string, whose cx is 0.
        size->cy = LONG(std::lround(font_metrics(*f).height / sy));
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    // size is required here, unlike the extended call, where every output is optional.
    if (!size) return FALSE;
    return GetTextExtentExPointA(hdc, text, length, -1, nullptr, nullptr, size);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm)
{
    auto dc = get_dc(hdc);
    if (!dc || !tm) return FALSE;
    auto f = font_for(*dc);
    if (!f) return FALSE;
    const FontMetrics& m = font_metrics(*f);
    // Device metrics become logical values by dividing by the absolute scale and rounding.
    double sx = std::fabs(dc->sx()), sy = std::fabs(dc->sy());
    auto lx = [&](int v) { return LONG(std::lround(v / sx)); };
    auto ly = [&](int v) { return LONG(std::lround(v / sy)); };
    // Fields not set below stay zero.
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = ly(m.height);
    tm->tmAscent = ly(m.ascent);
    // The descent is derived, not rounded separately, so ascent plus descent always equals the
    // height. For example, height 5, ascent 3 and descent 2 at sy = 4 give 1, 1 and 0 instead of a
    // separately rounded descent of 1.
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    tm->tmInternalLeading = ly(m.internal_leading);
    tm->tmExternalLeading = ly(m.external_leading);
    tm->tmAveCharWidth = lx(m.ave_width);
    tm->tmMaxCharWidth = lx(m.max_width);
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = zev_screen_dpi();
    tm->tmFirstChar = 0x1E;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = m.italic;
    tm->tmUnderlined = m.underline;
    tm->tmStruckOut = m.strikeout;
    // The "fixed pitch" bit is set for variable-pitch fonts, as documented.
    tm->tmPitchAndFamily = BYTE(m.family | TMPF_TRUETYPE | TMPF_VECTOR | (m.fixed_pitch ? 0 : TMPF_FIXED_PITCH));
    // This is the selected font's LOGFONT charset, or ANSI when no font is selected.
    tm->tmCharSet = dc->st.font ? dc->st.font->lf.lfCharSet : ANSI_CHARSET;
    return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths)
{
    auto dc = get_dc(hdc);
    // The range is capped at 65,536 entries. widths must have room for last - first + 1 ints.
    if (!dc || !widths || last < first || last - first > 0xFFFF) return FALSE;
    auto f = font_for(*dc);
    if (!f) return FALSE;
    double sx = std::fabs(dc->sx());
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = int(std::lround(font_advance(*f, static_cast<unsigned char>(c > 0xFF ? 0 : c)) / sx));
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face)
{
    auto dc = get_dc(hdc);
    if (!dc) return 0;
    auto f = font_for(*dc);
    if (!f) return 0;
    const char* name = font_face_name(*f);
    int len = int(std::strlen(name));
    // With no buffer, the result is the name length plus one, counting the terminator.
    if (!face) return len + 1;
    if (count <= 0) return 0;
    // At most count - 1 characters are copied and then terminated. The return counts the copied
    // characters without the terminator.
    int n = std::min(len, count - 1);
    std::memcpy(face, name, size_t(n));
    face[n] = 0;
    return n;
}

BOOL zev_font_base_units(HFONT font, SIZE* units)
{
    auto fo = lookup_as<Font>(font, Kind::font);
    if (!fo || !units) return FALSE;
    // The font is measured at scale 1.0, so the result does not depend on any DC mapping.
    auto f = font_for_logfont(fo->lf, 1.0, 1.0);
    if (!f) return FALSE;
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int sum = 0;
    for (const char* p = ALPHABET; *p; ++p) sum += font_advance(*f, static_cast<unsigned char>(*p));
    // The 52 letters summed and divided by 26 give twice the average width, and (+1)/2 rounds that
    // half up. For example, a sum of 364 gives 14 and then 7.
    units->cx = (sum / 26 + 1) / 2;
    units->cy = font_metrics(*f).height;
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    // These defaults survive when measuring fails, because zev_font_base_units returns before
    // writing on any failure.
    SIZE s{8, 16};
    zev_font_base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &s);
    // cx goes in the low word and cy in the high word.
    return LONG(MAKELONG(WORD(s.cx), WORD(s.cy)));
}
