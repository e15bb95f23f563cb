// Drawing: pixels, lines and polylines with pens, polygons, rectangles, rounded rectangles,
// ellipses, arcs, pies, chords, Bézier curves and paths.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

// Used for the angles of discs, arcs and their sweeps, which are in radians.
constexpr double PI = 3.14159265358979323846;

// A pen reduced to what the rasterisers need: its width in device pixels, whether it keeps inside
// the frame, its end cap, and an optional dash pattern with its length. A default-constructed
// PenInfo is a null pen.
struct PenInfo {
    bool null = true;
    int width = 1;          // device pixels
    bool inside_frame = false;
    UINT endcap = PS_ENDCAP_ROUND;
    const uint8_t* style = nullptr;
    int style_len = 0;
};

PenInfo pen_info(const Dc& dc)
{
    static const uint8_t dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3},
                         alternate[] = {1, 1};
    PenInfo p;
    const Pen* pen = dc.st.pen.get();
    if (!pen) return p;
    int style = pen->base_style();
    if (style == PS_NULL) return p;
    p.null = false;
    // Extended pens are geometric only when their type says so. A simple pen counts as geometric
    // when its width exceeds 1, and only then is its width scaled to device pixels, with a minimum
    // of 1. Cosmetic pens are always 1 pixel wide.
    bool geometric = pen->extended ? (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC : pen->width > 1;
    p.width = geometric ? std::max(1, dc.dev_width(pen->width)) : 1;
    p.inside_frame = style == PS_INSIDEFRAME;
    p.endcap = pen->extended ? (pen->style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
    // Dash patterns apply only when the final width is 1. Wider styled pens are drawn solid.
    if (p.width == 1) {
        switch (style) {
        case PS_DASH: p.style = dash; p.style_len = 2; break;
        case PS_DOT: p.style = dot; p.style_len = 2; break;
        case PS_DASHDOT: p.style = dashdot; p.style_len = 4; break;
        case PS_DASHDOTDOT: p.style = dashdotdot; p.style_len = 6; break;
        case PS_ALTERNATE: p.style = alternate; p.style_len = 2; break;
        }
    }
    return p;
}

// A negative `d` shrinks the rectangle instead of growing it.
RECT inflate(RECT r, int d) { return {r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// Uses the shoelace formula, whose sign gives the winding direction. For the square (0,0), (1,0),
// (1,1), (0,1), the sum is 2 and the area is 1.
double signed_area(const std::vector<PointD>& p)
{
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return a / 2;
}

void add_oriented(std::vector<std::vector<PointD>>& shapes, std::vector<PointD> poly)
{
    // Every piece is given the same orientation. Under WINDING filling, overlapping segment quads
    // and discs then add up rather than cancel, so their union is filled.
    if (signed_area(poly) < 0) std::reverse(poly.begin(), poly.end());
    shapes.push_back(std::move(poly));
}

void add_disc(std::vector<std::vector<PointD>>& shapes, PointD c, double r)
{
    // The vertex count grows with the radius at 4 per pixel, clamped to 8..256. A radius of 1.5
    // gets 8 vertices and a radius of 10 gets 40.
    int n = std::clamp(int(std::ceil(r * 4)), 8, 256);
    std::vector<PointD> poly;
    for (int i = 0; i < n; ++i) {
        double a = 2 * PI * i / n;
        poly.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    add_oriented(shapes, std::move(poly));
}

// Outline spans of a polyline in device pixel coordinates; styled gaps go to `off`.
void stroke_spans(const PenInfo& pen, const std::vector<PointD>& pts, bool closed, const RECT& limit, Spans& on, Spans& off)
{
    // Thin pens go segment by segment through thin_line, which sends styled gaps to `off`. Wide
    // pens build one rectangle per segment plus a disc at every vertex and fill them together into
    // `on`, so they never produce gaps.
    size_t n = pts.size();
    if (pen.null || n == 0) return;
    if (pen.width <= 1) {
        // `phase` carries the dash position from one segment to the next, so the pattern runs on
        // around corners.
        int phase = 0;
        // Adding 1e-9 before flooring makes values such as 2.9999999 land on 3.
        auto ip = [](PointD p) { return POINT{clamp_coord(std::floor(p.x + 1e-9)), clamp_coord(std::floor(p.y + 1e-9))}; };
        size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i)
            thin_line(ip(pts[i]), ip(pts[(i + 1) % n]), limit, on, &off, pen.style, pen.style_len, phase, false);
        return;
    }
    double hw = pen.width / 2.0;
    std::vector<std::vector<PointD>> shapes;
    std::vector<PointD> c;
    // Adding 0.5 moves each vertex to its pixel centre, so the stroke covers pixels evenly on both
    // sides of the line.
    for (const PointD& p : pts) c.push_back({p.x + 0.5, p.y + 0.5});
    size_t segs = closed ? n : n - 1;
    bool any = false;
    for (size_t i = 0; i < segs; ++i) {
        PointD a = c[i], b = c[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Zero-length segments are skipped. If every segment is zero-length, nothing is drawn, not
        // even the discs.
        if (len < 1e-9) continue;
        any = true;
        double ux = dx / len, uy = dy / len;
        // Square caps extend the first and last segments of an open line by half the width.
        if (!closed && pen.endcap == PS_ENDCAP_SQUARE) {
            if (i == 0) { a.x -= ux * hw; a.y -= uy * hw; }
            if (i + 1 == segs) { b.x += ux * hw; b.y += uy * hw; }
        }
        double nx = -uy * hw, ny = ux * hw;
        add_oriented(shapes, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    if (!any) return;
    // Discs at every vertex give round joins. Flat and square caps skip only the two open ends.
    // For a width of 4 the disc radius is 2.
    for (size_t i = 0; i < n; ++i) {
        bool end = !closed && (i == 0 || i + 1 == n);
        if (end && pen.endcap != PS_ENDCAP_ROUND) continue;
        add_disc(shapes, c[i], hw);
    }
    fill_polygons(shapes, WINDING, limit, on);
}

// Per-call drawing context. `limit` is the box the rasterisers work in: the target's bounds grown
// by the pen width plus 2.
struct Drawing {
    std::shared_ptr<Dc> dc;
    Target t;
    RECT limit{0, 0, 0, 0};
};

// Paints an outline (and the styled gaps with the background colour when opaque).
void paint_outline(const Drawing& d, Spans& on, Spans& off)
{
    // Spans are normalized before painting. In opaque mode the gap spans lose any pixels the pen
    // already covers and are painted with background ink. In transparent mode the gaps are left
    // untouched.
    on.normalize();
    paint_spans(d.t, on, pen_ink(*d.dc, d.t));
    if (!off.v.empty() && d.dc->st.bk_mode == OPAQUE) {
        off.normalize();
        off.subtract(on);
        paint_spans(d.t, off, pen_ink(*d.dc, d.t, true));
    }
}

bool start(HDC hdc, Drawing& d)
{
    // Fails only for a handle that is not a DC. An empty target still succeeds, because path
    // recording needs no bitmap and callers test t.empty() afterwards.
    d.dc = get_dc(hdc);
    if (!d.dc) return false;
    d.t = make_target(*d.dc);
    int w = pen_info(*d.dc).width + 2;
    d.limit = inflate(d.t.bounds, w);
    return true;
}

PointD dev(const Dc& dc, int x, int y)
{
    // Converts a logical point to an integer device point and returns it as doubles.
    POINT p = dc.to_dev_pt(x, y);
    return {double(p.x), double(p.y)};
}

// ----- paths

std::vector<Figure>& path_of(Dc& dc) { return dc.path; }

void path_move(Dc& dc, PointD p)
{
    auto& path = path_of(dc);
    // A pending move, meaning an open figure with one point, is replaced rather than stacked, so
    // repeated moves keep only the last position.
    if (!path.empty() && path.back().pts.size() == 1 && !path.back().closed) path.back().pts[0] = p;
    else path.push_back({{p}, false});
}

void path_line(Dc& dc, PointD from, PointD to)
{
    auto& path = path_of(dc);
    // When there is no open figure, one is started at `from` before the line's end point is
    // appended.
    if (path.empty() || path.back().closed) path.push_back({{from}, false});
    path.back().pts.push_back(to);
}

void path_figure(Dc& dc, std::vector<PointD> pts, bool closed)
{
    if (pts.empty()) return;
    path_of(dc).push_back({std::move(pts), closed});
}

// Points of an elliptic arc in continuous coordinates of the box (l, t, r, b).
std::vector<PointD> arc_points(double l, double t, double r, double b, double a0, double sweep)
{
    // Angles run counter-clockwise with y pointing up, which is why y is computed as cy - ry*sin.
    // The segment count grows with the radii and the sweep, clamped to 4..1024, and both ends are
    // included. For rx = ry = 50 over a full turn, the count is 158 segments, giving 159 points.
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    int n = std::clamp(int(std::ceil((std::fabs(rx) + std::fabs(ry)) * std::fabs(sweep) / 4)), 4, 1024);
    std::vector<PointD> pts;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sweep * i / n;
        pts.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return pts;
}

// ----- closed shapes

void erode(const Spans& inside, Spans& out)
{
    // `inside` holds at most one run per row (convex rows).
    const auto& v = inside.v;
    // A row is kept only when the rows directly above and below exist. The row loses one pixel at
    // each end and is cut to the horizontal extent of both neighbours. The result is the interior
    // without the boundary ring.
    for (size_t i = 0; i < v.size(); ++i) {
        const Span& s = v[i];
        int L = s.x0 + 1, R = s.x1 - 1;  // exclusive right
        bool up = i > 0 && v[i - 1].y == s.y - 1, down = i + 1 < v.size() && v[i + 1].y == s.y + 1;
        if (!up || !down) continue;
        L = std::max({L, v[i - 1].x0, v[i + 1].x0});
        R = std::min({R, v[i - 1].x1, v[i + 1].x1});
        out.add(s.y, L, R);
    }
}

// Which part of the ellipse is kept. `none` keeps the whole shape, `arc` keeps the outline only,
// `pie` keeps a sector with radii, and `chord` keeps the part cut off by the line joining the end
// points.
enum class Cut { none, arc, pie, chord };

// The centre plus the start and end directions, with y pointing up. `full` means the two
// directions coincide, so the whole ellipse is kept.
struct Radial { double cx, cy; double sx, sy, ex, ey; bool full; };

// The sector test: is the direction (x, y) from the centre within the counter-clockwise sweep?
bool in_sweep(const Radial& r, double px, double py)
{
    // With start (1,0) and end (0,1), the sweep is a quarter turn. The point direction (1,1) has
    // both cross products positive and is inside, while (-1,-1) is outside. For sweeps above half
    // a turn, a point is excluded only when it lies strictly within the complementary wedge from
    // end to start. An exact half turn takes the first branch.
    if (r.full) return true;
    // Math orientation: flip y.
    double vx = px - r.cx, vy = r.cy - py;
    double sx = r.sx, sy = r.sy, ex = r.ex, ey = r.ey;
    double c_se = sx * ey - sy * ex;
    double c_sp = sx * vy - sy * vx, c_pe = vx * ey - vy * ex;
    if (c_se > 0 || (c_se == 0 && sx * ex + sy * ey < 0)) return c_sp >= 0 && c_pe >= 0;  // sweep below half a turn
    return !(c_sp < 0 && c_pe < 0);
}

// Tests each pixel of each run and splits the run wherever `keep` changes value. Run ends are
// exclusive.
template <class Pred> void filter(Spans& s, Pred keep)
{
    Spans out;
    for (const Span& sp : s.v) {
        int run = -1;
        for (int x = sp.x0; x < sp.x1; ++x) {
            bool k = keep(x, sp.y);
            if (k && run < 0) run = x;
            if (!k && run >= 0) { out.add(sp.y, run, x); run = -1; }
        }
        if (run >= 0) out.add(sp.y, run, sp.x1);
    }
    s.v.swap(out.v);
}

// Shared by Rectangle, RoundRect, Ellipse, Arc, Pie and Chord. A clockwise arc direction is turned
// into a counter-clockwise one by swapping the start and end points. In path mode the shape
// becomes figures. Otherwise an outer and an inner ellipse-span shape are rasterised: the eroded
// inner one is the fill, and the outer minus the fill is the outline.
BOOL draw_shape(HDC hdc, int l, int t, int r, int b, int cw, int ch, Cut cut, int xs, int ys, int xe, int ye)
{
    Drawing d;
    if (!start(hdc, d)) return FALSE;
    Dc& dc = *d.dc;
    RECT box = dc.rect_to_dev(l, t, r, b);
    int dcw = dc.dev_width(cw), dch = dc.dev_height(ch);
    // Cut shapes always use the whole box as the corner size, which makes them a full ellipse
    // before cutting.
    if (cut != Cut::none) { dcw = box.right - box.left; dch = box.bottom - box.top; }
    PointD ps = dev(dc, xs, ys), pe = dev(dc, xe, ye);
    if (dc.st.arc_direction == AD_CLOCKWISE) std::swap(ps, pe);

    if (dc.path_open) {
        double L = box.left, T = box.top, R = box.right, B = box.bottom;
        // Zero corners give a plain rectangle, and corners at least as large as the box give an
        // ellipse.
        if (cut == Cut::none && dcw == 0 && dch == 0) {
            path_figure(dc, {{L, T}, {R, T}, {R, B}, {L, B}}, true);
        } else if (cut == Cut::none) {
            if (dcw >= R - L && dch >= B - T) path_figure(dc, arc_points(L, T, R, B, 0, 2 * PI), true);
            else {
                // Rounded rectangle: four quarter arcs joined by the straight sides.
                double ew = std::min<double>(dcw, R - L), eh = std::min<double>(dch, B - T);
                std::vector<PointD> pts;
                auto q = [&](double ql, double qt, double a0) {
                    auto arc = arc_points(ql, qt, ql + ew, qt + eh, a0, PI / 2);
                    pts.insert(pts.end(), arc.begin(), arc.end());
                };
                // The quarter arcs start at the top right and go counter-clockwise, so the joined
                // points form one closed outline.
                q(R - ew, T, 0);
                q(L, T, PI / 2);
                q(L, B - eh, PI);
                q(R - ew, B - eh, 1.5 * PI);
                path_figure(dc, std::move(pts), true);
            }
        } else {
            double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
            // Angles are measured from the box centre to the pixel centres of the start and end
            // points, with y flipped. The sweep is forced positive, so equal angles mean a full
            // turn. For example, a0 = 0 and a1 = -π/2 give a sweep of 3π/2.
            double a0 = std::atan2(cy - (ps.y + 0.5), (ps.x + 0.5) - cx), a1 = std::atan2(cy - (pe.y + 0.5), (pe.x + 0.5) - cx);
            double sweep = a1 - a0;
            while (sweep <= 1e-12) sweep += 2 * PI;
            auto pts = arc_points(L, T, R, B, a0, sweep);
            if (cut == Cut::arc) path_figure(dc, pts, false);
            else {
                // The centre goes in as the first point, so closing the figure adds both radii.
                if (cut == Cut::pie) pts.insert(pts.begin(), PointD{cx, cy});
                path_figure(dc, pts, true);
            }
        }
        return TRUE;
    }
    // This check comes after path recording, which needs no bitmap. rect_to_dev sorts the corners,
    // so W and H are never negative here, and zero-sized boxes draw nothing.
    if (d.t.empty()) return TRUE;
    int W = box.right - box.left, H = box.bottom - box.top;
    if (W <= 0 || H <= 0) return TRUE;

    PenInfo pen = pen_info(dc);
    RECT lim = inflate(d.limit, 1);
    Spans outline, off, fill;
    // Only plain rectangles drawn with a 1-pixel dashed pen are stroked along their edges to get
    // the pattern. Other styled outlines come from the ellipse spans and are drawn solid.
    bool styled_rect = cut == Cut::none && dcw == 0 && dch == 0 && !pen.null && pen.width == 1 && pen.style;
    if (pen.null) {
        // With a null pen, the fill covers the box without its right and bottom edges, and an arc
        // draws nothing.
        if (cut != Cut::arc) ellipse_spans({box.left, box.top, box.right - 1, box.bottom - 1}, dcw, dch, lim, fill);
    } else {
        // A centred pen grows outward by a = w/2 and inward by c = (w-1)/2. Width 3 gives 1 and 1,
        // and width 4 gives 2 and 1, so a + c + 1 = w. An inside-frame pen grows by 0 and shrinks
        // by w-1, which keeps it within the box.
        int a = pen.width / 2, c = (pen.width - 1) / 2;
        RECT outer = pen.inside_frame ? box : inflate(box, a);
        RECT inner = pen.inside_frame ? inflate(box, -(pen.width - 1)) : inflate(box, -c);
        int grow = pen.inside_frame ? 0 : a, shrink = pen.inside_frame ? pen.width - 1 : c;
        Spans outer_in, inner_in;
        // Corner sizes grow or shrink together with the box, never below 0. A zero corner stays
        // zero, so rectangles keep square corners.
        ellipse_spans(outer, dcw ? dcw + 2 * grow : 0, dch ? dch + 2 * grow : 0, lim, outer_in);
        ellipse_spans(inner, std::max(0, dcw - 2 * shrink), std::max(0, dch - 2 * shrink), lim, inner_in);
        erode(inner_in, fill);
        if (styled_rect) {
            std::vector<PointD> corners{{double(box.left), double(box.top)}, {double(box.right - 1), double(box.top)},
                                        {double(box.right - 1), double(box.bottom - 1)}, {double(box.left), double(box.bottom - 1)}};
            stroke_spans(pen, corners, true, lim, outline, off);
        } else {
            outline = outer_in;
            Spans f = fill;
            f.normalize();
            outline.normalize();
            outline.subtract(f);
        }
    }
    if (cut != Cut::none) {
        Radial rad{};
        // The centre uses (W-1)/2 because the pixels span left..right-1. A box from 0 to 10 has
        // its centre at 4.5.
        rad.cx = box.left + (W - 1) / 2.0;
        rad.cy = box.top + (H - 1) / 2.0;
        rad.sx = ps.x - rad.cx; rad.sy = rad.cy - ps.y;
        rad.ex = pe.x - rad.cx; rad.ey = rad.cy - pe.y;
        double cross = rad.sx * rad.ey - rad.sy * rad.ex, dot = rad.sx * rad.ex + rad.sy * rad.ey;
        // Zero cross product with a non-negative dot product means the start and end point the
        // same way, so nothing is cut.
        rad.full = cross == 0 && dot >= 0;
        // Scales a direction until it lies on the ellipse and rounds the result to a pixel. A zero
        // vector gives the centre. The tiny 1e-300 term keeps the square root away from zero.
        auto end_point = [&](double vx, double vy) {
            double ra = std::max((W - 1) / 2.0, 1e-9), rb = std::max((H - 1) / 2.0, 1e-9);
            double k = 1 / std::sqrt((vx / ra) * (vx / ra) + (vy / rb) * (vy / rb) + 1e-300);
            if (vx == 0 && vy == 0) k = 0;
            return PointD{std::round(rad.cx + k * vx), std::round(rad.cy - k * vy)};
        };
        PointD e0 = end_point(rad.sx, rad.sy), e1 = end_point(rad.ex, rad.ey);
        auto in = [&](int x, int y) { return in_sweep(rad, x, y); };
        filter(outline, in);
        // An arc keeps only the filtered outline and drops the fill.
        if (cut == Cut::arc) fill.v.clear();
        else if (cut == Cut::pie) {
            filter(fill, in);
            if (!rad.full) {
                PointD c{std::round(rad.cx), std::round(rad.cy)};
                // Both radii are stroked as one open polyline, from the end point through the
                // centre to the start point, so their join at the centre is drawn once.
                stroke_spans(pen, {e1, c, e0}, false, lim, outline, off);
            }
        } else {
            if (!rad.full) {
                double hx = e1.x - e0.x, hy = e1.y - e0.y;
                // The sign of the cross product against the line from e0 to e1 keeps one side for
                // the fill. Pixels exactly on the line are kept.
                filter(fill, [&](int x, int y) { return hx * (y - e0.y) - hy * (x - e0.x) >= 0; });
                stroke_spans(pen, {e0, e1}, false, lim, outline, off);
            }
        }
    }
    fill.normalize();
    outline.normalize();
    // The outline is removed from the fill, so each pixel is painted once: by the brush under
    // ROP2, or by the pen.
    fill.subtract(outline);
    paint_spans(d.t, fill, brush_ink(dc, d.t, dc.st.brush.get(), dc.st.rop2));
    paint_outline(d, outline, off);
    return TRUE;
}

// Fills polygons with the brush and outlines each with the pen; or records them in the path.
BOOL draw_polygons(HDC hdc, const std::vector<std::vector<PointD>>& polys)
{
    // In path mode each polygon becomes a closed figure. Otherwise all polygons are filled
    // together under the DC's fill mode, so overlaps across polygons follow that mode, and each
    // polygon is then outlined as a closed shape.
    Drawing d;
    if (!start(hdc, d)) return FALSE;
    Dc& dc = *d.dc;
    if (dc.path_open) {
        for (const auto& p : polys) path_figure(dc, p, true);
        return TRUE;
    }
    if (d.t.empty()) return TRUE;
    PenInfo pen = pen_info(dc);
    Spans fill, outline, off;
    fill_polygons(polys, dc.st.fill_mode, d.limit, fill);
    for (const auto& p : polys) stroke_spans(pen, p, true, d.limit, outline, off);
    fill.normalize();
    outline.normalize();
    fill.subtract(outline);
    paint_spans(d.t, fill, brush_ink(dc, d.t, dc.st.brush.get(), dc.st.rop2));
    paint_outline(d, outline, off);
    return TRUE;
}

// Strokes an open polyline given in device coordinates, or adds it to the path.
BOOL draw_polyline(Drawing& d, const std::vector<PointD>& pts, bool continue_figure)
{
    // With continue_figure set, the first point is the current position and the path figure is
    // extended from it. Without it, path_move starts a new figure at the first point.
    Dc& dc = *d.dc;
    if (dc.path_open) {
        if (pts.empty()) return TRUE;
        if (!continue_figure) path_move(dc, pts[0]);
        for (size_t i = continue_figure ? 0 : 1; i < pts.size(); ++i) {
            PointD from = (i == 0) ? pts[0] : pts[i - 1];
            path_line(dc, from, pts[i]);
        }
        return TRUE;
    }
    if (d.t.empty()) return TRUE;
    PenInfo pen = pen_info(dc);
    if (pen.null) return TRUE;
    // For a solid 1-pixel pen, plot_thin_line paints each segment directly and no spans are built.
    if (pen.width == 1 && !pen.style) {
        // The common case, painted directly: one solid pixel per step.
        Ink ink = pen_ink(dc, d.t);
        auto ip = [](PointD p) { return POINT{clamp_coord(std::floor(p.x + 1e-9)), clamp_coord(std::floor(p.y + 1e-9))}; };
        for (size_t i = 0; i + 1 < pts.size(); ++i) plot_thin_line(d.t, ink, ip(pts[i]), ip(pts[i + 1]));
        return TRUE;
    }
    Spans on, off;
    stroke_spans(pen, pts, false, d.limit, on, off);
    paint_outline(d, on, off);
    return TRUE;
}

void bezier(std::vector<PointD>& out, PointD p0, PointD p1, PointD p2, PointD p3)
{
    // The step count is the length of the control polygon divided by 3, clamped to 4..512, so a
    // length of 300 gives 100 points. p0 itself is not added, so consecutive curves share their
    // end points without duplicates.
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) + std::hypot(p3.x - p2.x, p3.y - p2.y);
    int n = std::clamp(int(len / 3), 4, 512);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                       u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
}

}  // namespace

}  // namespace zgdi

using namespace zgdi;

namespace {

// The bitmap pixel of a logical point, when it lies inside the DC's clip; quick for the usual
// memory DC without a clipping region.
Bitmap* pixel_at(const Dc& dc, int x, int y, int& bx, int& by)
{
    // Returns bitmap coordinates in bx and by. The fast path bounds-checks against the memory
    // bitmap. Every other DC builds a target, tests its clip, and then adds the target offset.
    POINT p = dc.to_dev_pt(x, y);
    if (dc.type == DcType::memory && !dc.st.clip) {
        Bitmap* bm = dc.st.bitmap.get();
        if (!bm || !bm->bits || p.x < 0 || p.y < 0 || p.x >= bm->width || p.y >= bm->height) return nullptr;
        bx = p.x;
        by = p.y;
        return bm;
    }
    Target t = make_target(dc);
    if (t.empty()) return nullptr;
    RectSet s;
    s.rects = std::move(t.clip);
    if (!s.contains(p.x, p.y)) return nullptr;
    bx = p.x + t.ox;
    by = p.y + t.oy;
    return t.bm;
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = get_dc(hdc);
    if (!dc) return CLR_INVALID;
    int bx, by;
    Bitmap* bm = pixel_at(*dc, x, y, bx, by);
    // Points outside the clip or the bitmap fail with CLR_INVALID.
    if (!bm) return CLR_INVALID;
    uint32_t v = color_to_pixel(*bm, color);
    write_pixel(*bm, bx, by, v);
    // Returns the colour actually stored after conversion to the bitmap's format, which can differ
    // from the colour requested.
    return pixel_to_color(*bm, v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = get_dc(hdc);
    if (!dc) return CLR_INVALID;
    int bx, by;
    Bitmap* bm = pixel_at(*dc, x, y, bx, by);
    if (!bm) return CLR_INVALID;
    return pixel_to_color(*bm, read_pixel(*bm, bx, by));
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.cur;
    dc->st.cur = {x, y};
    // The current position is stored in logical units, while the path records the matching device
    // point.
    if (dc->path_open) path_move(*dc, dev(*dc, x, y));
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos)
{
    auto dc = get_dc(hdc);
    if (!dc || !pos) return FALSE;
    *pos = dc->st.cur;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Drawing d;
    if (!start(hdc, d)) return FALSE;
    POINT c = d.dc->st.cur;
    // The current position moves to the end point whatever the drawing result.
    BOOL ok = draw_polyline(d, {dev(*d.dc, c.x, c.y), dev(*d.dc, x, y)}, true);
    d.dc->st.cur = {x, y};
    return ok;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    Drawing d;
    if (!start(hdc, d) || !points || count < 2) return FALSE;
    std::vector<PointD> pts;
    for (int i = 0; i < count; ++i) pts.push_back(dev(*d.dc, points[i].x, points[i].y));
    return draw_polyline(d, pts, false);
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count)
{
    Drawing d;
    if (!start(hdc, d) || !points || count < 1) return FALSE;
    POINT c = d.dc->st.cur;
    std::vector<PointD> pts{dev(*d.dc, c.x, c.y)};
    for (DWORD i = 0; i < count; ++i) pts.push_back(dev(*d.dc, points[i].x, points[i].y));
    BOOL ok = draw_polyline(d, pts, true);
    // The current position becomes the last point given.
    d.dc->st.cur = points[count - 1];
    return ok;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    Drawing d;
    if (!start(hdc, d) || !points || !counts || polylines == 0) return FALSE;
    size_t at = 0;
    for (DWORD p = 0; p < polylines; ++p) {
        // A polyline with fewer than 2 points ends the call with FALSE, and polylines before it
        // have already been drawn. The points for all polylines are read consecutively through
        // `at`.
        if (counts[p] < 2) return FALSE;
        std::vector<PointD> pts;
        for (DWORD i = 0; i < counts[p]; ++i, ++at) pts.push_back(dev(*d.dc, points[at].x, points[at].y));
        draw_polyline(d, pts, false);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    auto dc = get_dc(hdc);
    if (!dc || !points || count < 2) return FALSE;
    std::vector<PointD> pts;
    for (int i = 0; i < count; ++i) pts.push_back(dev(*dc, points[i].x, points[i].y));
    return draw_polygons(hdc, {pts});
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons)
{
    auto dc = get_dc(hdc);
    if (!dc || !points || !counts || polygons <= 0) return FALSE;
    std::vector<std::vector<PointD>> polys;
    size_t at = 0;
    for (int p = 0; p < polygons; ++p) {
        if (counts[p] < 2) return FALSE;
        std::vector<PointD> pts;
        for (int i = 0; i < counts[p]; ++i, ++at) pts.push_back(dev(*dc, points[at].x, points[at].y));
        polys.push_back(std::move(pts));
    }
    return draw_polygons(hdc, polys);
}

BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count)
{
    Drawing d;
    // Each curve takes 3 points, two controls and an end, and begins where the previous one ended,
    // starting from the current position.
    if (!start(hdc, d) || !points || count == 0 || count % 3 != 0) return FALSE;
    POINT c = d.dc->st.cur;
    std::vector<PointD> pts{dev(*d.dc, c.x, c.y)};
    for (DWORD i = 0; i < count; i += 3)
        bezier(pts, pts.back(), dev(*d.dc, points[i].x, points[i].y), dev(*d.dc, points[i + 1].x, points[i + 1].y),
               dev(*d.dc, points[i + 2].x, points[i + 2].y));
    BOOL ok = draw_polyline(d, pts, true);
    d.dc->st.cur = points[count - 1];
    return ok;
}

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count)
{
    Drawing d;
    // The count must be 1 + 3k with k >= 1, that is 4, 7, 10 and so on.
    if (!start(hdc, d) || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
    std::vector<PointD> pts{dev(*d.dc, points[0].x, points[0].y)};
    for (DWORD i = 1; i < count; i += 3)
        bezier(pts, pts.back(), dev(*d.dc, points[i].x, points[i].y), dev(*d.dc, points[i + 1].x, points[i + 1].y),
               dev(*d.dc, points[i + 2].x, points[i + 2].y));
    return draw_polyline(d, pts, false);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) { return draw_shape(hdc, l, t, r, b, 0, 0, Cut::none, 0, 0, 0, 0); }

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h)
{
    return draw_shape(hdc, l, t, r, b, std::abs(w), std::abs(h), Cut::none, 0, 0, 0, 0);
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    // An ellipse is a rounded rectangle whose corners are the whole box.
    return draw_shape(hdc, l, t, r, b, std::abs(r - l), std::abs(b - t), Cut::none, 0, 0, 0, 0);
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return draw_shape(hdc, l, t, r, b, 0, 0, Cut::arc, xs, ys, xe, ye);
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    // A line from the current position to the arc's start, the arc, and the position at its end.
    RECT box = dc->rect_to_dev(l, t, r, b);
    // Projects the start and end points radially onto the ellipse and converts them back to
    // logical units. For a box from 0 to 101, the centre is 50 and ra is 50, so the device point
    // (150, 50) maps to (100, 50). A line to the start point comes first, then the arc, and the
    // current position ends at the projected end point.
    double W = box.right - box.left, H = box.bottom - box.top;
    double cx = box.left + (W - 1) / 2, cy = box.top + (H - 1) / 2;
    auto on_ellipse = [&](int x, int y) {
        PointD p = dev(*dc, x, y);
        double vx = p.x - cx, vy = p.y - cy, ra = std::max((W - 1) / 2, 1e-9), rb = std::max((H - 1) / 2, 1e-9);
        double k = (vx == 0 && vy == 0) ? 0 : 1 / std::sqrt((vx / ra) * (vx / ra) + (vy / rb) * (vy / rb));
        PointD q{cx + k * vx, cy + k * vy};
        PointD lq = dc->to_log(q.x, q.y);
        return POINT{clamp_coord(lq.x), clamp_coord(lq.y)};
    };
    POINT s = on_ellipse(xs, ys), e = on_ellipse(xe, ye);
    if (!LineTo(hdc, s.x, s.y)) return FALSE;
    BOOL ok = Arc(hdc, l, t, r, b, xs, ys, xe, ye);
    dc->st.cur = e;
    return ok;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return draw_shape(hdc, l, t, r, b, 0, 0, Cut::pie, xs, ys, xe, ye);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return draw_shape(hdc, l, t, r, b, 0, 0, Cut::chord, xs, ys, xe, ye);
}

BOOL BeginPath(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    // Any previous path is discarded. The current position becomes the initial move, so a
    // following LineTo joins it.
    dc->path.clear();
    dc->path_open = true;
    dc->path_ready = false;
    POINT c = dc->st.cur;
    path_move(*dc, dev(*dc, c.x, c.y));
    return TRUE;
}

BOOL EndPath(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc || !dc->path_open) return FALSE;
    dc->path_open = false;
    // path_ready is what FillPath, StrokePath, SelectClipPath and PathToRegion require.
    dc->path_ready = true;
    // A lone move is not a figure.
    auto& p = dc->path;
    p.erase(std::remove_if(p.begin(), p.end(), [](const Figure& f) { return f.pts.size() < 2; }), p.end());
    return TRUE;
}

BOOL AbortPath(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    dc->path.clear();
    dc->path_open = dc->path_ready = false;
    return TRUE;
}

BOOL CloseFigure(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc || !dc->path_open || dc->path.empty()) return FALSE;
    // The next line drawn in the path starts a new figure, because path_line does not extend a
    // closed one.
    dc->path.back().closed = true;
    return TRUE;
}

namespace {

BOOL use_path(HDC hdc, bool fill, bool stroke)
{
    Drawing d;
    if (!start(hdc, d) || !d.dc->path_ready) return FALSE;
    Dc& dc = *d.dc;
    std::vector<Figure> figs;
    // The path is taken out before the target is checked, so it is consumed even when nothing can
    // be painted. Filling treats every figure as a polygon, including open ones.
    figs.swap(dc.path);
    dc.path_ready = false;
    if (d.t.empty()) return TRUE;
    Spans fs, on, off;
    if (fill) {
        std::vector<std::vector<PointD>> polys;
        for (const Figure& f : figs) polys.push_back(f.pts);
        fill_polygons(polys, dc.st.fill_mode, d.limit, fs);
    }
    if (stroke) {
        PenInfo pen = pen_info(dc);
        for (const Figure& f : figs) stroke_spans(pen, f.pts, f.closed, d.limit, on, off);
    }
    fs.normalize();
    on.normalize();
    fs.subtract(on);
    paint_spans(d.t, fs, brush_ink(dc, d.t, dc.st.brush.get(), dc.st.rop2));
    paint_outline(d, on, off);
    return TRUE;
}

RectSet path_region(Dc& dc)
{
    std::vector<std::vector<PointD>> polys;
    for (const Figure& f : dc.path) polys.push_back(f.pts);
    Spans s;
    // Rasterises the path within ±REGION_LIMIT and consumes it, so it cannot be used twice.
    fill_polygons(polys, dc.st.fill_mode, {-REGION_LIMIT, -REGION_LIMIT, REGION_LIMIT, REGION_LIMIT}, s);
    s.normalize();
    dc.path.clear();
    dc.path_ready = false;
    return s.to_rects();
}

}  // namespace

BOOL FillPath(HDC hdc) { return use_path(hdc, true, false); }
BOOL StrokePath(HDC hdc) { return use_path(hdc, false, true); }
BOOL StrokeAndFillPath(HDC hdc) { return use_path(hdc, true, true); }

BOOL SelectClipPath(HDC hdc, int mode)
{
    auto dc = get_dc(hdc);
    if (!dc || !dc->path_ready || mode < RGN_AND || mode > RGN_COPY) return FALSE;
    RectSet r = path_region(*dc);
    // RGN_COPY replaces the clip. The other modes combine the current effective clip with the path
    // region.
    if (mode == RGN_COPY) dc->st.clip = r;
    else dc->st.clip = combine(effective_clip(*dc), r, mode);
    return TRUE;
}

HRGN PathToRegion(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc || !dc->path_ready) return nullptr;
    RectSet r = path_region(*dc);
    auto reg = std::make_shared<Region>();
    reg->set = std::move(r);
    // The region is registered as a new object, and its handle is returned.
    return reinterpret_cast<HRGN>(register_object(reg));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type)
{
    auto dc = get_dc(hdc);
    // Border mode fills pixels that differ from `color`, and surface mode fills pixels that match
    // it. Pixels are compared under value_mask. The seed point must lie inside the clip and
    // qualify, or the call fails.
    if (!dc || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    Target t = make_target(*dc);
    POINT p = dc->to_dev_pt(x, y);
    if (t.empty()) return FALSE;
    RectSet clip;
    clip.rects = t.clip;
    if (!clip.contains(p.x, p.y)) return FALSE;
    Bitmap& bm = *t.bm;
    uint32_t mask = bm.value_mask(), key = color_to_pixel(bm, color) & mask;
    auto inside = [&](int px, int py) {
        if (!clip.contains(px, py)) return false;
        bool same = (read_pixel(bm, px + t.ox, py + t.oy) & mask) == key;
        return type == FLOODFILLSURFACE ? same : !same;
    };
    if (!inside(p.x, p.y)) return FALSE;
    // A scan-line fill over the clip box; `seen` bounds the work to its area.
    RECT b = t.bounds;
    int w = b.right - b.left, h = b.bottom - b.top;
    // `seen` covers the clip's bounding box, and every point passing the clip test lies inside it.
    // This keeps each pixel from being filled twice.
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    auto mark = [&](int px, int py) -> uint8_t& { return seen[size_t(py - b.top) * w + (px - b.left)]; };
    Spans spans;
    std::vector<POINT> stack{p};
    while (!stack.empty()) {
        POINT q = stack.back();
        stack.pop_back();
        // Each popped seed grows left and right into one run, which is marked and recorded. The
        // rows above and below are then scanned for new seeds.
        if (mark(q.x, q.y) || !inside(q.x, q.y)) continue;
        int l = q.x, r = q.x;
        while (l - 1 >= b.left && !mark(l - 1, q.y) && inside(l - 1, q.y)) --l;
        while (r + 1 < b.right && !mark(r + 1, q.y) && inside(r + 1, q.y)) ++r;
        for (int i = l; i <= r; ++i) mark(i, q.y) = 1;
        spans.add(q.y, l, r + 1);
        for (int ny : {q.y - 1, q.y + 1}) {
            if (ny < b.top || ny >= b.bottom) continue;
            for (int i = l; i <= r; ++i)
                if (!mark(i, ny) && inside(i, ny)) {
                    stack.push_back({i, ny});
                    while (i + 1 <= r && inside(i + 1, ny)) ++i;  // one seed per run
                }
        }
    }
    spans.normalize();
    // The fill always paints the brush with R2_COPYPEN, ignoring the DC's ROP2.
    paint_spans(t, spans, brush_ink(*dc, t, dc->st.brush.get(), R2_COPYPEN));
    return TRUE;
}

// FloodFill is the border variant: it fills until the border colour is reached.
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) { return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER); }
