// Scan conversion and painting: polygons, 1-pixel lines, ellipses and rounded rectangles as
// spans, and the inks (pen, brush, colour) that paint spans into a bitmap through the clip.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"

namespace zgdi {

// ---------------------------------------------------------------------------------------------
// Polygons: a pixel is inside when its centre is, with the fill mode deciding overlaps.

void fill_polygons(const std::vector<std::vector<PointD>>& polys, int fill_mode, const RECT& limit, Spans& out)
{
    // Each non-horizontal edge is stored top-down: y0 < y1, x0 is the x at y0, and dxdy is the x
    // change per unit of y. dir is +1 when the edge ran downward as given and -1 when it was
    // swapped, which is what the winding count adds up.
    struct Edge { double y0, y1, x0, dxdy; int dir; };
    std::vector<Edge> edges;
    double ymin = 1e300, ymax = -1e300;
    for (const auto& p : polys) {
        size_t n = p.size();
        // A polygon needs at least two points to have an edge. The modulo makes the last point
        // join back to the first, closing the outline.
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            PointD a = p[i], b = p[(i + 1) % n];
            if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) continue;
            // Horizontal edges are skipped: they would divide by zero in the slope, and they never
            // cross a row centre.
            if (a.y == b.y) continue;
            int dir = 1;
            if (a.y > b.y) { std::swap(a, b); dir = -1; }
            edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
            ymin = std::min(ymin, a.y);
            ymax = std::max(ymax, b.y);
        }
    }
    if (edges.empty()) return;
    // Sorting by top lets the scan admit edges in order as the rows move down, using the `next`
    // cursor.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // The rows filled are those whose centre y+0.5 lies in [ymin, ymax). For example, ymin = 2.3
    // gives ceil(1.8) = 2, since centre 2.5 is inside; ymin = 2.6 gives 3. The range is then
    // clamped to the limit.
    int row0 = std::max<int>(limit.top, int(std::ceil(ymin - 0.5)));
    int row1 = std::min<int>(limit.bottom, int(std::ceil(ymax - 0.5)));
    struct Cross { double x; int dir; };
    std::vector<const Edge*> active;
    std::vector<Cross> xs;
    size_t next = 0;
    for (int y = row0; y < row1; ++y) {
        double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
        // Edges are half-open in y: one that ends exactly at the centre is dropped. A vertex
        // shared by two edges is then crossed once, not twice.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }), active.end());
        xs.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc) xs.push_back({e->x0 + (yc - e->y0) * e->dxdy, e->dir});
        // Fewer than two crossings cannot bound a span.
        if (xs.size() < 2) continue;
        std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        auto emit = [&](double xa, double xb) {
            // A pixel is inside when its centre x+0.5 lies in [xa, xb). For example, xa = 1.2 and
            // xb = 4.5 give a = ceil(0.7) = 1 and b = ceil(4.0) = 4, so pixels 1 to 3 are painted
            // and pixel 4 (centre 4.5) is not.
            double a = std::ceil(xa - 0.5), b = std::ceil(xb - 0.5);
            a = std::max<double>(a, limit.left);
            b = std::min<double>(b, limit.right);
            if (b > a) out.add(y, int(a), int(b));
        };
        // Winding: the directions of the crossings are summed from the left, and the gap after a
        // crossing is filled whenever the sum is non-zero. The overlap of two squares drawn the
        // same way has a count of 2, so it stays filled, whereas alternate mode leaves it empty.
        if (fill_mode == WINDING) {
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                if (wind != 0) emit(xs[i].x, xs[i + 1].x);
            }
        } else {
            // Alternate: crossings are paired 0–1, 2–3 and so on. An odd last crossing has no
            // partner and is ignored.
            for (size_t i = 0; i + 1 < xs.size(); i += 2) emit(xs[i].x, xs[i + 1].x);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// One-pixel lines: the pixel nearest the ideal line at each step of the major axis.

namespace {

// Visits the pixels of a one-pixel line within `limit`: fn(x, y, step along the major axis).
template <class Fn> int64_t walk_line(POINT a, POINT b, const RECT& limit, bool include_last, Fn fn)
{
    // The differences are taken in 64 bits so that endpoints near the int limits cannot overflow.
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    // n is the number of steps along the major axis, the axis with the larger extent.
    int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) {
        // A zero-length line is a single pixel, visited only with include_last and only when it
        // lies inside the limit.
        if (include_last && a.x >= limit.left && a.x < limit.right && a.y >= limit.top && a.y < limit.bottom) fn(a.x, a.y, 0);
        return 0;
    }
    // The end pixel is left out unless include_last is set.
    int64_t last = include_last ? n : n - 1;
    // When |dx| equals |dy|, x is taken as the major axis.
    bool xmajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major0 = xmajor ? a.x : a.y, dmaj = xmajor ? dx : dy, dmin = xmajor ? dy : dx;
    int64_t minor0 = xmajor ? a.y : a.x;
    int sgn = dmaj > 0 ? 1 : -1;
    // Only the steps whose major coordinate lies inside the limit are visited.
    int64_t lo = xmajor ? limit.left : limit.top, hi = (xmajor ? limit.right : limit.bottom) - 1;
    // The index range [i0, i1] is computed directly instead of testing each step. For example,
    // major0 = -5, sgn = +1 and a limit of 0 to 9 give i0 = 5 and i1 = 14, and i1 is then clamped
    // to last.
    int64_t mlo = xmajor ? limit.top : limit.left, mhi = (xmajor ? limit.bottom : limit.right) - 1;
    int64_t i0, i1;
    if (sgn > 0) { i0 = lo - major0; i1 = hi - major0; }
    else { i0 = major0 - hi; i1 = major0 - lo; }
    i0 = std::max<int64_t>(i0, 0);
    i1 = std::min<int64_t>(i1, last);
    for (int64_t i = i0; i <= i1; ++i) {
        // The minor coordinate nearest the ideal line, halves rounded up.
        int64_t num = 2 * i * dmin + n;
        // q is i*dmin/n rounded to the nearest integer, with halves rounded up: floor((2*i*dmin +
        // n) / (2n)). Negative numerators need a hand-made floor because C++ division truncates
        // toward zero. For example, i = 3, dmin = -2, n = 4 gives num = -8 and q = -1, which is
        // -1.5 rounded up.
        int64_t q = num >= 0 ? num / (2 * n) : -((-num + 2 * n - 1) / (2 * n));
        int64_t maj = major0 + sgn * i, mnr = minor0 + q;
        // Pixels whose minor coordinate is outside the limit are skipped, but the walk continues.
        if (mnr < mlo || mnr > mhi) continue;
        if (xmajor) fn(int(maj), int(mnr), i);
        else fn(int(mnr), int(maj), i);
    }
    // The full step count is returned even when clipping skipped pixels, so callers can advance a
    // dash phase over the whole line.
    return n;
}

}  // namespace

void thin_line(POINT a, POINT b, const RECT& limit, Spans& on, Spans* off, const uint8_t* style, int style_len,
               int& phase, bool include_last)
{
    // total is the length of one style cycle in pixels.
    int total = 0;
    for (int i = 0; i < style_len; ++i) total += style[i];
    // Style entries alternate on and off, starting with on. For example, style {3,2} at phase 0
    // gives steps 0–2 on, 3–4 off, and step 5 on again. With no style, or a total of 0, every step
    // is on.
    auto is_on = [&](int64_t step) {
        if (!style || total == 0) return true;
        int64_t p = (phase + step) % total;
        for (int i = 0; i < style_len; ++i) {
            if (p < style[i]) return (i & 1) == 0;
            p -= style[i];
        }
        return true;
    };
    // Pixels next to each other on one row with the same on/off state are gathered into one span.
    // Lines can run leftward, so a run can grow at either end.
    struct Run { int y = 0, x0 = 0, x1 = 0; bool on = true; bool live = false; } run;
    auto flush = [&]() {
        if (!run.live) return;
        if (run.on) on.add(run.y, run.x0, run.x1);
        else if (off) off->add(run.y, run.x0, run.x1);
        run.live = false;
    };
    int64_t n = walk_line(a, b, limit, include_last, [&](int x, int y, int64_t step) {
        bool lit = is_on(step);
        // The run grows to the right when x == x1, or to the left when x0 == x + 1.
        if (run.live && run.y == y && run.on == lit && (run.x1 == x || run.x0 == x + 1)) {
            if (run.x1 == x) run.x1 = x + 1;
            else run.x0 = x;
            return;
        }
        flush();
        run = {y, x, x + 1, lit, true};
    });
    flush();
    // The phase is carried over so that dashes continue across the next segment of a joined line.
    if (total) phase = int((phase + n) % total);
}

void plot_thin_line(const Target& t, const Ink& ink, POINT a, POINT b)
{
    // Only solid inks are drawn here. R2_NOP would leave every pixel unchanged, so it returns at
    // once.
    if (t.empty() || ink.type != Ink::solid || ink.rop2 == R2_NOP) return;
    Bitmap& bm = *t.bm;
    uint32_t mask = bm.value_mask();
    // A copy pen writes the precomputed value without reading the destination.
    bool copy = ink.rop2 == R2_COPYPEN;
    uint32_t v = ink.pixel & mask;
    auto put = [&](int x, int y) {
        // t.ox and t.oy translate device coordinates into bitmap coordinates.
        int bx = x + t.ox, by = y + t.oy;
        write_pixel(bm, bx, by, copy ? v : apply_rop2(ink.rop2, ink.pixel, read_pixel(bm, bx, by)) & mask);
    };
    // With a single clip rectangle, walk_line does all the clipping itself.
    if (t.clip.size() == 1) {
        walk_line(a, b, t.clip[0], false, [&](int x, int y, int64_t) { put(x, y); });
        return;
    }
    // Otherwise each pixel inside the bounds is tested against the clip rectangles. The early
    // break on c.top > y relies on them being sorted by top.
    walk_line(a, b, t.bounds, false, [&](int x, int y, int64_t) {
        auto [first, last] = std::pair<size_t, size_t>(0, t.clip.size());
        for (size_t i = first; i < last; ++i) {
            const RECT& c = t.clip[i];
            if (c.top > y) break;
            if (y < c.bottom && x >= c.left && x < c.right) {
                put(x, y);
                break;
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Ellipses and rounded rectangles: per row, the run of pixels whose centres lie inside.

void ellipse_spans(const RECT& box, int corner_w, int corner_h, const RECT& limit, Spans& out)
{
    // W and H are the box size. An empty or inverted box gives no spans.
    int W = box.right - box.left, H = box.bottom - box.top;
    if (W <= 0 || H <= 0) return;
    // The corner sizes are clamped to [0, W] and [0, H]. An ellipse passes the whole box as its
    // corner.
    int cw = std::min(std::max(corner_w, 0), W), ch = std::min(std::max(corner_h, 0), H);
    double ra = cw / 2.0, rb = ch / 2.0;
    // These are the centres of the corner arcs in pixel coordinates. Rows between cyT and cyB run
    // the full width of the box.
    double cyT = box.top + (ch - 1) / 2.0, cyB = box.bottom - 1 - (ch - 1) / 2.0;
    double cxL = box.left + (cw - 1) / 2.0, cxR = box.right - 1 - (cw - 1) / 2.0;
    int y0 = std::max<int>(box.top, limit.top), y1 = std::min<int>(box.bottom, limit.bottom);
    for (int y = y0; y < y1; ++y) {
        // dy is the vertical distance from the row to the nearest arc centre, or 0 in the straight
        // middle part.
        double dy = y < cyT ? cyT - y : y > cyB ? y - cyB : 0.0;
        int L = box.left, R = box.right - 1;
        // A corner only 0 or 1 pixel across makes no curve, so the row keeps its full width.
        if (dy > 0 && cw > 1 && ch > 1) {
            double t = 1.0 - (dy / rb) * (dy / rb);
            // t <= 0 means the row lies beyond the arc entirely.
            if (t <= 0) continue;
            double dx = ra * std::sqrt(t);
            // The 1e-9 tolerance keeps pixels lying exactly on the arc despite rounding. For
            // example, for a 10×10 ellipse, row 0 has dy = 4.5 and dx = 5*sqrt(0.19) ≈ 2.18,
            // giving L = ceil(2.32) = 3 and R = floor(6.68) = 6.
            L = std::max<int>(L, int(std::ceil(cxL - dx - 1e-9)));
            R = std::min<int>(R, int(std::floor(cxR + dx + 1e-9)));
        }
        L = std::max<int>(L, limit.left);
        R = std::min<int>(R, limit.right - 1);
        if (R >= L) out.add(y, L, R + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Inks and painting

namespace {

// x and y are already reduced to the 8×8 hatch cell, 0 to 7. The backward diagonal uses x + y ==
// 7.
bool hatch_bit(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    }
    return false;
}

// This remainder is never negative, so patterns tile the same way left of and above their origin.
// For example, pos_mod(-3, 8) = 5.
inline int pos_mod(int v, int m)
{
    int r = v % m;
    return r < 0 ? r + m : r;
}

// Paints [x0, x1) of device row y, already clipped.
void fill_run(const Target& t, int y, int x0, int x1, const Ink& ink)
{
    Bitmap& bm = *t.bm;
    int by = y + t.oy;
    uint32_t mask = bm.value_mask();
    if (ink.type == Ink::solid) {
        // These four raster operations ignore the destination, so the value is worked out once
        // with a destination of 0 and stored directly.
        if (ink.rop2 == R2_COPYPEN || ink.rop2 == R2_BLACK || ink.rop2 == R2_WHITE || ink.rop2 == R2_NOTCOPYPEN) {
            uint32_t v = apply_rop2(ink.rop2, ink.pixel, 0) & mask;
            uint8_t* row = bm.row(by);
            int bx0 = x0 + t.ox, bx1 = x1 + t.ox;
            if (bm.bpp == 32) {
                std::fill(reinterpret_cast<uint32_t*>(row) + bx0, reinterpret_cast<uint32_t*>(row) + bx1, v);
                return;
            }
            // 24-bit pixels are stored with the low byte first.
            if (bm.bpp == 24) {
                uint8_t* p = row + size_t(bx0) * 3;
                for (int x = bx0; x < bx1; ++x, p += 3) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); }
                return;
            }
            if (bm.bpp == 8) {
                std::fill(row + bx0, row + bx1, uint8_t(v));
                return;
            }
            for (int x = bx0; x < bx1; ++x) write_pixel(bm, x, by, v);
            return;
        }
        if (ink.rop2 == R2_NOP) return;
        // Other operations read each destination pixel before writing it.
        for (int x = x0; x < x1; ++x) {
            int bx = x + t.ox;
            write_pixel(bm, bx, by, apply_rop2(ink.rop2, ink.pixel, read_pixel(bm, bx, by)) & mask);
        }
        return;
    }
    if (ink.type != Ink::pattern || ink.rop2 == R2_NOP) return;
    for (int x = x0; x < x1; ++x) {
        uint32_t v;
        // A false result is a transparent hatch gap, and the pixel is left as it is.
        if (!ink_pixel(ink, x, y, v)) continue;
        int bx = x + t.ox;
        // A copy does not depend on the destination, so the read is skipped.
        uint32_t d = ink.rop2 == R2_COPYPEN ? 0 : read_pixel(bm, bx, by);
        write_pixel(bm, bx, by, apply_rop2(ink.rop2, v, d) & mask);
    }
}

// The clip rectangles whose band holds row y: [first, last).
std::pair<size_t, size_t> band_of(const std::vector<RECT>& clip, int y)
{
    // This relies on the clip being banded and sorted. partition_point binary-searches for the
    // first rectangle that ends below y, and the loop then takes the following ones that start at
    // or above y.
    auto it = std::partition_point(clip.begin(), clip.end(), [&](const RECT& r) { return r.bottom <= y; });
    size_t first = size_t(it - clip.begin()), last = first;
    while (last < clip.size() && clip[last].top <= y) ++last;
    return {first, last};
}

}  // namespace

bool ink_pixel(const Ink& ink, int x, int y, uint32_t& v)
{
    if (ink.type == Ink::solid) {
        v = ink.pixel;
        return true;
    }
    if (ink.type != Ink::pattern) return false;
    // Pattern positions are measured from the brush origin, so fills line up across shapes.
    int px = x - ink.org_x, py = y - ink.org_y;
    if (ink.hatch >= 0) {
        if (hatch_bit(ink.hatch, pos_mod(px, 8), pos_mod(py, 8))) v = ink.pixel;
        else if (ink.opaque) v = ink.bk_pixel;
        else return false;
        return true;
    }
    const Pattern& p = *ink.pat;
    // The pixels are precomputed in row-major order. For example, px = 9 and py = -1 on a 4×4
    // pattern read row 3, column 1.
    v = ink.pat_pixels[size_t(pos_mod(py, p.height)) * p.width + pos_mod(px, p.width)];
    return true;
}

void paint_spans(const Target& t, const Spans& spans, const Ink& ink)
{
    if (t.empty() || ink.type == Ink::none) return;
    // The band is cached per row because spans of one row usually arrive together, which saves a
    // binary search for each span.
    int cached_y = INT32_MIN;
    std::pair<size_t, size_t> band{0, 0};
    for (const Span& s : spans.v) {
        // Rows outside the bounds are skipped before any band is looked up.
        if (s.y < t.bounds.top || s.y >= t.bounds.bottom) continue;
        if (s.y != cached_y) {
            band = band_of(t.clip, s.y);
            cached_y = s.y;
        }
        for (size_t i = band.first; i < band.second; ++i) {
            const RECT& c = t.clip[i];
            if (c.top > s.y || c.bottom <= s.y) continue;
            int a = std::max<int>(s.x0, c.left), b = std::min<int>(s.x1, c.right);
            if (b > a) fill_run(t, s.y, a, b, ink);
        }
    }
}

void paint_rect(const Target& t, RECT r, const Ink& ink)
{
    if (t.empty() || ink.type == Ink::none) return;
    for (const RECT& c : t.clip) {
        int l = std::max(r.left, c.left), rr = std::min(r.right, c.right);
        int tp = std::max(r.top, c.top), b = std::min(r.bottom, c.bottom);
        // When the intersection is empty, the condition l < rr stops the rows at once.
        for (int y = tp; y < b && l < rr; ++y) fill_run(t, y, l, rr, ink);
    }
}

Ink color_ink(const Target& t, COLORREF color, int rop2)
{
    Ink ink;
    // Without a bitmap, the default ink (type none) is returned, which paints nothing.
    if (!t.bm) return ink;
    ink.type = Ink::solid;
    ink.pixel = color_to_pixel(*t.bm, color);
    ink.rop2 = rop2;
    return ink;
}

Ink pen_ink(const Dc& dc, const Target& t, bool background)
{
    Ink ink;
    const Pen* pen = dc.st.pen.get();
    if (!t.bm || !pen || pen->base_style() == PS_NULL) return ink;
    // The background flag takes the DC background colour, for example for the off part of a styled
    // line. Otherwise the DC pen colour is used when the pen is the DC pen, or else the pen's own
    // colour.
    COLORREF c = background ? dc.st.bk : pen->dc_pen ? dc.st.dc_pen_color : pen->color;
    return color_ink(t, c, dc.st.rop2);
}

Ink brush_ink(const Dc& dc, const Target& t, const Brush* brush, int rop2)
{
    Ink ink;
    if (!t.bm || !brush || brush->style == BS_NULL) return ink;
    if (brush->style == BS_SOLID) {
        // The colour is chosen in this order: the DC brush colour, then a system colour, then the
        // brush's own colour.
        COLORREF c = brush->dc_brush ? dc.st.dc_brush_color : brush->sys_color >= 0 ? GetSysColor(brush->sys_color) : brush->color;
        return color_ink(t, c, rop2);
    }
    ink.type = Ink::pattern;
    ink.rop2 = rop2;
    ink.org_x = dc.st.brush_org.x;
    ink.org_y = dc.st.brush_org.y;
    if (brush->style == BS_HATCHED) {
        ink.hatch = brush->hatch;
        ink.pixel = color_to_pixel(*t.bm, brush->color);
        ink.bk_pixel = color_to_pixel(*t.bm, dc.st.bk);
        // Hatch gaps are painted with the background colour only in OPAQUE mode. Otherwise
        // ink_pixel reports them as transparent.
        ink.opaque = dc.st.bk_mode == OPAQUE;
        return ink;
    }
    const Pattern* p = brush->pattern.get();
    // A missing or empty pattern yields no ink at all.
    if (!p || p->width <= 0 || p->height <= 0) return Ink{};
    ink.pat = p;
    size_t n = size_t(p->width) * p->height;
    ink.pat_pixels.resize(n);
    // In a mono pattern, a set bit takes the background colour and a clear bit takes the text
    // colour. Converting once here saves a colour conversion for every pixel painted.
    uint32_t fg = color_to_pixel(*t.bm, dc.st.text), bg = color_to_pixel(*t.bm, dc.st.bk);
    for (size_t i = 0; i < n; ++i)
        ink.pat_pixels[i] = p->mono ? (p->bits[i] ? bg : fg) : color_to_pixel(*t.bm, p->colors[i]);
    return ink;
}

}  // namespace zgdi
