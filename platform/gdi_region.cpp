// Regions and clipping: banded rectangle sets, their combination, region objects and the
// clipping region of a device context.
#include <algorithm>

#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

// Intervals are half-open: [x0, x1).
struct Interval { int x0, x1; };

// The x-intervals of the band of `s` that covers rows [y0, y1), starting the search at `i`.
void band_at(const RectSet& s, size_t& i, int y0, std::vector<Interval>& out)
{
    // Rectangles ending at or above y0 are passed by advancing i, which the caller keeps between
    // calls as y0 rises. Then the rectangles of the band covering y0 are collected. This relies on
    // the banded order.
    out.clear();
    const auto& r = s.rects;
    while (i < r.size() && r[i].bottom <= y0) ++i;
    for (size_t k = i; k < r.size() && r[k].top <= y0; ++k)
        if (r[k].bottom > y0) out.push_back({r[k].left, r[k].right});
}

// Any other mode, including RGN_COPY, keeps a.
bool keep(int mode, bool a, bool b)
{
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
    }
}

// This sweeps both sorted interval lists by their endpoints: an even index is an x0 (entering) and
// an odd index is an x1 (leaving). An endpoint shared by both lists advances both at once. For
// example, a = [0,4) and b = [2,6) with XOR emit [0,2) and then [4,6).
void merge_intervals(const std::vector<Interval>& a, const std::vector<Interval>& b, int mode, std::vector<Interval>& out)
{
    out.clear();
    size_t i = 0, j = 0;
    bool ina = false, inb = false;
    int start = 0;
    bool on = false;
    while (i < a.size() * 2 || j < b.size() * 2) {
        int xa = i < a.size() * 2 ? ((i & 1) ? a[i / 2].x1 : a[i / 2].x0) : INT32_MAX;
        int xb = j < b.size() * 2 ? ((j & 1) ? b[j / 2].x1 : b[j / 2].x0) : INT32_MAX;
        int x = std::min(xa, xb);
        if (xa == x) { ina = !(i & 1); ++i; }
        if (xb == x) { inb = !(j & 1); ++j; }
        bool now = keep(mode, ina, inb);
        if (now && !on) start = x;
        else if (!now && on && x > start) {
            if (!out.empty() && out.back().x1 == start) out.back().x1 = x;
            else out.push_back({start, x});
        }
        on = now;
    }
}

// Appends a band, joining it to the band above when they have the same intervals and touch.
void push_band(std::vector<RECT>& out, size_t& last_band, int y0, int y1, const std::vector<Interval>& iv)
{
    if (iv.empty() || y1 <= y0) return;
    // last_band indexes the first rectangle of the previous band. It starts at SIZE_MAX, meaning
    // there is no band yet.
    if (last_band < out.size() && out[last_band].bottom == y0 && out.size() - last_band == iv.size()) {
        bool same = true;
        for (size_t k = 0; k < iv.size() && same; ++k)
            same = out[last_band + k].left == iv[k].x0 && out[last_band + k].right == iv[k].x1;
        if (same) {
            for (size_t k = last_band; k < out.size(); ++k) out[k].bottom = y1;
            return;
        }
    }
    last_band = out.size();
    for (const Interval& v : iv) out.push_back({v.x0, y0, v.x1, y1});
}

}  // namespace

// The bounding box of all rectangles. An empty set gives all zeros.
RECT RectSet::box() const
{
    if (rects.empty()) return {0, 0, 0, 0};
    RECT b = rects[0];
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// The rectangle is normalized, so swapped corners still work. An empty rectangle gives an empty
// set.
RectSet RectSet::of(const RECT& r)
{
    RectSet s;
    CRect c(r);
    c.NormalizeRect();
    if (!c.IsRectEmpty()) s.rects.push_back(c);
    return s;
}

void RectSet::offset(int dx, int dy)
{
    for (RECT& r : rects) {
        // The sum is done in double so clamp_coord can catch int overflow.
        r.left = clamp_coord(double(r.left) + dx);
        r.right = clamp_coord(double(r.right) + dx);
        r.top = clamp_coord(double(r.top) + dy);
        r.bottom = clamp_coord(double(r.bottom) + dy);
    }
}

bool RectSet::contains(int x, int y) const
{
    for (const RECT& r : rects) {
        // The break relies on the rectangles being sorted by top.
        if (r.top > y) break;
        if (y < r.bottom && x >= r.left && x < r.right) return true;
    }
    return false;
}

bool RectSet::intersects(const RECT& q) const
{
    for (const RECT& r : rects)
        if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom) return true;
    return false;
}

RectSet combine(const RectSet& a, const RectSet& b, int mode)
{
    // For RGN_COPY, b is ignored.
    if (mode == RGN_COPY) return a;
    // Every top and bottom becomes a slab boundary. Inside each slab [ys[k], ys[k+1]), both sets
    // have fixed intervals, so merging slab by slab gives a banded, coalesced result.
    std::vector<int> ys;
    ys.reserve((a.rects.size() + b.rects.size()) * 2);
    for (const RECT& r : a.rects) { ys.push_back(r.top); ys.push_back(r.bottom); }
    for (const RECT& r : b.rects) { ys.push_back(r.top); ys.push_back(r.bottom); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RectSet out;
    size_t ia = 0, ib = 0, last = SIZE_MAX;
    std::vector<Interval> va, vb, vo;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        band_at(a, ia, ys[k], va);
        band_at(b, ib, ys[k], vb);
        merge_intervals(va, vb, mode, vo);
        push_band(out.rects, last, ys[k], ys[k + 1], vo);
    }
    return out;
}

void Spans::normalize()
{
    // Spans are sorted by row, then by x0. Spans that overlap or touch are merged; for example,
    // [2,5) and [5,8) become [2,8).
    std::sort(v.begin(), v.end(), [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    size_t w = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (w > 0 && v[w - 1].y == v[i].y && v[i].x0 <= v[w - 1].x1) {
            v[w - 1].x1 = std::max(v[w - 1].x1, v[i].x1);
        } else {
            v[w++] = v[i];
        }
    }
    v.resize(w);
}

namespace {

// This expects both lists to be normalized. Rows present only in b are never visited, which is
// correct for difference and intersection.
template <class Keep> void span_op(std::vector<Span>& a, const std::vector<Span>& b, Keep keep_fn)
{
    std::vector<Span> out;
    size_t i = 0, j = 0;
    std::vector<Interval> ia, ib, io;
    while (i < a.size()) {
        int y = a[i].y;
        ia.clear();
        ib.clear();
        while (i < a.size() && a[i].y == y) { ia.push_back({a[i].x0, a[i].x1}); ++i; }
        while (j < b.size() && b[j].y < y) ++j;
        size_t k = j;
        while (k < b.size() && b[k].y == y) { ib.push_back({b[k].x0, b[k].x1}); ++k; }
        merge_intervals(ia, ib, keep_fn, io);
        for (const Interval& v : io) out.push_back({y, v.x0, v.x1});
    }
    a.swap(out);
}

}  // namespace

void Spans::subtract(const Spans& other) { span_op(v, other.v, RGN_DIFF); }
void Spans::intersect(const Spans& other) { span_op(v, other.v, RGN_AND); }

RectSet Spans::to_rects() const
{
    RectSet out;
    size_t last = SIZE_MAX;
    std::vector<Interval> iv;
    for (size_t i = 0; i < v.size();) {
        int y = v[i].y;
        iv.clear();
        while (i < v.size() && v[i].y == y) { iv.push_back({v[i].x0, v[i].x1}); ++i; }
        // Each row becomes a band one pixel high, and push_band stacks identical rows into taller
        // rectangles.
        push_band(out.rects, last, y, y + 1, iv);
    }
    return out;
}

RectSet effective_clip(const Dc& dc)
{
    RECT vis{0, 0, 0, 0};
    // A memory DC shows its selected bitmap, or nothing when none is selected. Other DCs show
    // their visible rectangle.
    if (dc.type == DcType::memory) {
        if (dc.st.bitmap) vis = {0, 0, dc.st.bitmap->width, dc.st.bitmap->height};
    } else {
        vis = dc.visible;
    }
    RectSet v = RectSet::of(vis);
    // With no clip region, the visible area alone is used.
    return dc.st.clip ? combine(*dc.st.clip, v, RGN_AND) : v;
}

namespace {

std::shared_ptr<Region> region_of(HRGN h) { return lookup_as<Region>(h, Kind::region); }

HRGN add_region(RectSet set)
{
    auto r = std::make_shared<Region>();
    r->set = std::move(set);
    return reinterpret_cast<HRGN>(register_object(r));
}

RECT region_limit() { return {-REGION_LIMIT, -REGION_LIMIT, REGION_LIMIT, REGION_LIMIT}; }

// A region given in logical units, in device units.
RectSet logical_to_device(const Dc& dc, const RectSet& s)
{
    if (dc.identity()) return s;
    RectSet out;
    // Each rectangle is mapped and the results are OR-ed together, which rebuilds a banded set
    // even when the mapping reorders or flips rectangles.
    for (const RECT& r : s.rects) out = combine(out, RectSet::of(dc.rect_to_dev(r.left, r.top, r.right, r.bottom)), RGN_OR);
    return out;
}

int set_clip(Dc& dc, RectSet s)
{
    dc.st.clip = std::move(s);
    // The stored clip is not cut to the visible area, but the complexity reported is that of the
    // effective clip.
    return effective_clip(dc).complexity();
}

// With no clip region, the visible area is the starting point, so RGN_DIFF and similar modes act
// on the whole surface.
RectSet current_clip_or_visible(const Dc& dc) { return effective_clip(dc); }

}  // namespace

}  // namespace zgdi

using namespace zgdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return add_region(RectSet::of({clamp_coord(left), clamp_coord(top), clamp_coord(right), clamp_coord(bottom)}));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    CRect box(clamp_coord(left), clamp_coord(top), clamp_coord(right), clamp_coord(bottom));
    box.NormalizeRect();
    Spans s;
    // Negative corner sizes are taken as positive.
    ellipse_spans(box, std::abs(width), std::abs(height), region_limit(), s);
    s.normalize();
    return add_region(s.to_rects());
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    CRect box(clamp_coord(left), clamp_coord(top), clamp_coord(right), clamp_coord(bottom));
    box.NormalizeRect();
    Spans s;
    // An ellipse is a rounded rectangle whose corners span the whole box.
    ellipse_spans(box, box.Width(), box.Height(), region_limit(), s);
    s.normalize();
    return add_region(s.to_rects());
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect) return nullptr;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fill_mode)
{
    if (!points || !counts || polygons <= 0 || (fill_mode != ALTERNATE && fill_mode != WINDING)) return nullptr;
    std::vector<std::vector<PointD>> polys;
    size_t at = 0;
    // The points are consumed one after another, counts[p] points for polygon p.
    for (int p = 0; p < polygons; ++p) {
        if (counts[p] < 0) return nullptr;
        std::vector<PointD> poly;
        for (int i = 0; i < counts[p]; ++i, ++at)
            poly.push_back({double(clamp_coord(points[at].x)), double(clamp_coord(points[at].y))});
        polys.push_back(std::move(poly));
    }
    Spans s;
    fill_polygons(polys, fill_mode, region_limit(), s);
    s.normalize();
    return add_region(s.to_rects());
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode)
{
    if (count < 0) return nullptr;
    return CreatePolyPolygonRgn(points, &count, 1, fill_mode);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto d = region_of(dest), a = region_of(src1);
    // RGN_COPY needs no second source, so src2 may be invalid in that case.
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        d->set = a->set;
        return d->set.complexity();
    }
    auto b = region_of(src2);
    if (!b) return ERROR;
    d->set = combine(a->set, b->set, mode);
    return d->set.complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto r = region_of(region);
    if (!r) return FALSE;
    r->set = RectSet::of({clamp_coord(left), clamp_coord(top), clamp_coord(right), clamp_coord(bottom)});
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto r = region_of(region);
    if (!r) return ERROR;
    r->set.offset(dx, dy);
    return r->set.complexity();
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    auto r = region_of(region);
    if (!r || !rect) return ERROR;
    *rect = r->set.box();
    return r->set.complexity();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto r = region_of(region);
    return r && r->set.contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    auto r = region_of(region);
    if (!r || !rect) return FALSE;
    CRect q(*rect);
    q.NormalizeRect();
    return r->set.intersects(q);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = region_of(a), rb = region_of(b);
    if (!ra || !rb) return ERROR;
    // Two regions are equal when their XOR is empty.
    return combine(ra->set, rb->set, RGN_XOR).empty();
}

namespace {

BOOL paint_region(HDC hdc, HRGN region, const Brush* brush, bool invert, bool use_rop2)
{
    auto dc = get_dc(hdc);
    auto r = region_of(region);
    if (!dc || !r) return FALSE;
    Target t = make_target(*dc);
    if (t.empty()) return TRUE;
    // FillRgn paints with a copy. PaintRgn uses the DC's raster operation. Inversion uses R2_NOT,
    // for which the pixel value does not matter.
    Ink ink = invert ? Ink{} : brush_ink(*dc, t, brush, use_rop2 ? dc->st.rop2 : R2_COPYPEN);
    if (invert) {
        ink.type = Ink::solid;
        ink.pixel = 0;
        ink.rop2 = R2_NOT;
    }
    // The region is taken in logical units and mapped to the device before painting.
    for (const RECT& rc : logical_to_device(*dc, r->set).rects) paint_rect(t, rc, ink);
    return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
    auto b = lookup_brush(brush);
    if (!b) return FALSE;
    return paint_region(hdc, region, b.get(), false, false);
}

BOOL PaintRgn(HDC hdc, HRGN region)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    return paint_region(hdc, region, dc->st.brush.get(), false, true);
}

BOOL InvertRgn(HDC hdc, HRGN region) { return paint_region(hdc, region, nullptr, true, false); }

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height)
{
    auto dc = get_dc(hdc);
    auto r = region_of(region);
    auto b = lookup_brush(brush);
    if (!dc || !r || !b || width < 0 || height < 0) return FALSE;
    RectSet s = logical_to_device(*dc, r->set);
    int w = std::max(1, dc->dev_width(width)), h = std::max(1, dc->dev_height(height));
    RectSet inner = s;
    // inner keeps only the points whose copies shifted by ±w across and ±h down all stay in the
    // region. For example, a 0–10 span with w = 2 keeps [2,8), leaving a frame 2 pixels wide.
    for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
        RectSet moved = s;
        moved.offset(dx, dy);
        inner = combine(inner, moved, RGN_AND);
    }
    RectSet frame = combine(s, inner, RGN_DIFF);
    Target t = make_target(*dc);
    if (t.empty()) return TRUE;
    Ink ink = brush_ink(*dc, t, b.get(), R2_COPYPEN);
    for (const RECT& rc : frame.rects) paint_rect(t, rc, ink);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    auto dc = get_dc(hdc);
    if (!dc) return ERROR;
    if (!region) {
        // A null region removes the clip. The region's set is copied, so later changes to the
        // region do not affect the clip.
        dc->st.clip.reset();
        return SIMPLEREGION;
    }
    auto r = region_of(region);
    if (!r) return ERROR;
    // The region is used as it stands, with no logical-to-device mapping.
    return set_clip(*dc, r->set);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode)
{
    auto dc = get_dc(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) return SelectClipRgn(hdc, region);
    auto r = region_of(region);
    if (!r) return ERROR;
    return set_clip(*dc, combine(current_clip_or_visible(*dc), r->set, mode));
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = get_dc(hdc);
    if (!dc) return ERROR;
    // The rectangle is given in logical units and mapped to the device first.
    RectSet r = RectSet::of(dc->rect_to_dev(left, top, right, bottom));
    return set_clip(*dc, combine(current_clip_or_visible(*dc), r, RGN_AND));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = get_dc(hdc);
    if (!dc) return ERROR;
    RectSet r = RectSet::of(dc->rect_to_dev(left, top, right, bottom));
    return set_clip(*dc, combine(current_clip_or_visible(*dc), r, RGN_DIFF));
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    auto dc = get_dc(hdc);
    if (!dc) return ERROR;
    // The offset is scaled into device units. It applies only when a clip region exists.
    if (dc->st.clip) dc->st.clip->offset(clamp_coord(dx * dc->sx()), clamp_coord(dy * dc->sy()));
    return effective_clip(*dc).complexity();
}

int GetClipBox(HDC hdc, LPRECT rect)
{
    auto dc = get_dc(hdc);
    if (!dc || !rect) return ERROR;
    RectSet s = effective_clip(*dc);
    *rect = s.empty() ? RECT{0, 0, 0, 0} : dc->dev_rect_to_log(s.box());
    return s.complexity();
}

int GetClipRgn(HDC hdc, HRGN region)
{
    auto dc = get_dc(hdc);
    auto r = region_of(region);
    if (!dc || !r) return -1;
    // Without a clip region, 0 is returned and the region is left unchanged.
    if (!dc->st.clip) return 0;
    r->set = *dc->st.clip;
    return 1;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto dc = get_dc(hdc);
    if (!dc || !rect) return FALSE;
    // The rectangle is mapped to device units and tested against the effective clip.
    RECT d = dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom);
    return effective_clip(*dc).intersects(d);
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    // The point is mapped to device units and tested against the effective clip.
    POINT p = dc->to_dev_pt(x, y);
    return effective_clip(*dc).contains(p.x, p.y);
}
