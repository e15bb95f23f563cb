// Internal model of the graphics layer: objects, bitmaps and pixel formats, regions, device
// contexts and the span painter. Included only by platform/gdi_*.cpp.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/big_blocks.h"
#include "platform/gdi.h"

namespace zgdi {

enum class Kind : uint8_t { none = 0, pen = 1, brush, font, bitmap, region, palette, dc };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    uintptr_t handle = 0;
    bool stock = false;
};

// The largest bitmap we allocate, and the largest side: bigger requests fail cleanly.
constexpr int64_t MAX_BITMAP_BYTES = int64_t(512) << 20;
constexpr int MAX_BITMAP_SIDE = 1 << 16;
// Run-length data can end a row or the whole picture in two bytes, so its size proves little
// about the picture's. Coding every pixel takes at least two bytes for 255 of them; a compressed
// bitmap may claim twice that many pixels per byte of its data (room for rows ended early), or
// any size up to SMALL_RLE_PIXELS.
constexpr int64_t MAX_RLE_PIXELS_PER_BYTE = 256;
constexpr int64_t SMALL_RLE_PIXELS = int64_t(1) << 18;
// Device coordinates are kept within this range so that no arithmetic on them overflows.
constexpr int COORD_LIMIT = 1 << 26;

inline int clamp_coord(double v)
{
    if (!(v == v)) return 0;  // NaN
    if (v > COORD_LIMIT) return COORD_LIMIT;
    if (v < -COORD_LIMIT) return -COORD_LIMIT;
    return int(v >= 0 ? v + 0.5 : -(-v + 0.5)) ;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

struct Bitmap : Object {
    Bitmap() : Object(Kind::bitmap) {}
    int width = 0, height = 0;  // height is positive; top_down says how rows lie in memory
    int bpp = 0;
    int stride = 0;             // bytes per row, DWORD aligned
    bool top_down = false;
    bool dib = false;           // a DIB section (its bits are the caller's to see)
    bool mono = false;          // a monochrome device-dependent bitmap
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
    std::vector<RGBQUAD> palette;   // for 8 bits and fewer
    BITMAPINFOHEADER header{};      // as the DIB section was created
    uint8_t* bits = nullptr;
    big_block_ptr<uint8_t> storage;
    void* selected_in = nullptr;    // the device context holding it, if any
    // Colour -> nearest palette index, direct-mapped; cleared when the palette changes.
    mutable std::unique_ptr<std::pair<COLORREF, int>[]> nearest_cache;

    uint8_t* row(int y) const
    {
        return top_down ? bits + size_t(y) * stride : bits + size_t(height - 1 - y) * stride;
    }
    bool standard_masks() const;
    uint32_t value_mask() const { return bpp == 32 ? (masks[0] | masks[1] | masks[2]) : bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }
};

// A bitmap of the given format with zeroed pixels; null when the size is refused or memory is short.
std::shared_ptr<Bitmap> make_bitmap(int width, int height, int bpp, bool top_down);
int64_t stride_for(int width, int bpp);

// Pixel values in a bitmap's own format, and their colours.
uint32_t color_to_pixel(const Bitmap& bm, COLORREF color);
COLORREF pixel_to_color(const Bitmap& bm, uint32_t pixel);
int nearest_palette_index(const std::vector<RGBQUAD>& palette, COLORREF color);

inline uint32_t read_pixel(const Bitmap& bm, int x, int y)
{
    const uint8_t* r = bm.row(y);
    switch (bm.bpp) {
    case 32: { uint32_t v; std::memcpy(&v, r + size_t(x) * 4, 4); return v; }
    case 24: { const uint8_t* p = r + size_t(x) * 3; return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16); }
    case 16: { uint16_t v; std::memcpy(&v, r + size_t(x) * 2, 2); return v; }
    case 8: return r[x];
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return 0;
}

inline void write_pixel(Bitmap& bm, int x, int y, uint32_t v)
{
    uint8_t* r = bm.row(y);
    switch (bm.bpp) {
    case 32: std::memcpy(r + size_t(x) * 4, &v, 4); break;
    case 24: { uint8_t* p = r + size_t(x) * 3; p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break; }
    case 16: { uint16_t s = uint16_t(v); std::memcpy(r + size_t(x) * 2, &s, 2); break; }
    case 8: r[x] = uint8_t(v); break;
    case 4: {
        uint8_t& b = r[x >> 1];
        b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0xF)) : uint8_t((b & 0x0F) | ((v & 0xF) << 4));
        break;
    }
    case 1: {
        uint8_t& b = r[x >> 3];
        uint8_t m = uint8_t(0x80 >> (x & 7));
        b = (v & 1) ? uint8_t(b | m) : uint8_t(b & ~m);
        break;
    }
    }
}

inline uint32_t pixel_mask(int bpp) { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }
// The bits that drawing writes: a 32-bit pixel's fourth byte is left 0, as drawing does.

// A DIB described by a BITMAPINFO from a caller, checked and decoded into a readable form.
struct DibView {
    int width = 0, height = 0;  // height positive
    int bpp = 0;
    bool top_down = false;
    uint32_t compression = BI_RGB;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> palette;
    int64_t stride = 0;
    size_t header_bytes = 0;    // header plus masks plus colour table (offset of packed bits)
    size_t image_bytes = 0;     // biSizeImage for compressed data
};
// Checks a BITMAPINFO: header size, sizes, planes, depth, compression, colour table. With
// DIB_PAL_COLORS the table holds indexes into `dc_palette` (may be null: the default palette).
bool parse_dib(const BITMAPINFO* info, UINT usage, DibView& out, const std::vector<RGBQUAD>* dc_palette = nullptr);
// Wraps DIB bits (uncompressed, or RLE decoded into storage) as a bitmap that reads them.
// The returned bitmap points into `bits` unless it had to decode; it owns no handle.
std::shared_ptr<Bitmap> view_dib(const DibView& dib, const void* bits);

// ---------------------------------------------------------------------------------------------
// Pens, brushes, fonts, palettes

struct Pen : Object {
    Pen() : Object(Kind::pen) {}
    UINT style = PS_SOLID;   // with type, end cap and join bits
    int width = 0;           // logical units; 0 and 1 are one device pixel
    COLORREF color = 0;
    bool extended = false;
    bool dc_pen = false;     // the DC_PEN stock object: colour from the DC
    int base_style() const { return int(style & PS_STYLE_MASK); }
};

// A pattern for pattern brushes: colours, or for a monochrome source, bits resolved with the
// device context's text (0) and background (1) colours when painting.
struct Pattern {
    int width = 0, height = 0;
    bool mono = false;
    std::vector<COLORREF> colors;   // row-major, top row first
    std::vector<uint8_t> bits;      // mono: 0 or 1 per pixel
};

struct Brush : Object {
    Brush() : Object(Kind::brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    int sys_color = -1;              // a system colour brush follows SetSysColors
    bool dc_brush = false;           // the DC_BRUSH stock object
    std::shared_ptr<Pattern> pattern;
};

struct Font : Object {
    Font() : Object(Kind::font) {}
    LOGFONTA lf{};
};

struct Palette : Object {
    Palette() : Object(Kind::palette) {}
    std::vector<PALETTEENTRY> entries;
};

// ---------------------------------------------------------------------------------------------
// Rectangle sets: disjoint rectangles in bands (sorted by top, then left; the rectangles of a
// band share top and bottom), the form of regions and clipping.

struct RectSet {
    std::vector<RECT> rects;
    bool empty() const { return rects.empty(); }
    RECT box() const;
    int complexity() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    static RectSet of(const RECT& r);
    void offset(int dx, int dy);
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
};
RectSet combine(const RectSet& a, const RectSet& b, int mode);

struct Region : Object {
    Region() : Object(Kind::region) {}
    RectSet set;
};

// ---------------------------------------------------------------------------------------------
// Spans: half-open pixel runs [x0, x1) on row y in device coordinates.

struct Span { int y, x0, x1; };

struct Spans {
    std::vector<Span> v;
    void add(int y, int x0, int x1) { if (x1 > x0) v.push_back({y, x0, x1}); }
    void normalize();                       // sorted, merged, disjoint
    void subtract(const Spans& other);      // both normalized
    void intersect(const Spans& other);     // both normalized
    RectSet to_rects() const;               // normalized
};

// Scan conversion in device coordinates, limited to the rows and columns of `limit`.
struct PointD { double x, y; };
void fill_polygons(const std::vector<std::vector<PointD>>& polys, int fill_mode, const RECT& limit, Spans& out);
// A 1-pixel line from a to b, the end point excluded; with `style` the on/off runs of a
// styled line go to `on` and `off`, counted from `phase` (which comes back advanced).
void thin_line(POINT a, POINT b, const RECT& limit, Spans& on, Spans* off, const uint8_t* style, int style_len, int& phase, bool include_last);

// ---------------------------------------------------------------------------------------------
// Device contexts

struct Figure { std::vector<PointD> pts; bool closed = false; };

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;  // memory device contexts
    std::shared_ptr<Palette> palette;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretch_mode = BLACKONWHITE;
    int fill_mode = ALTERNATE;
    UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int char_extra = 0;
    int arc_direction = AD_COUNTERCLOCKWISE;
    POINT brush_org{0, 0};
    COLORREF dc_brush_color = RGB(255, 255, 255);
    COLORREF dc_pen_color = RGB(0, 0, 0);
    int map_mode = MM_TEXT;
    POINT win_org{0, 0}, vp_org{0, 0};
    SIZE win_ext{1, 1}, vp_ext{1, 1};
    POINT cur{0, 0};                 // current position, logical
    std::optional<RectSet> clip;     // device coordinates; none means the whole surface
};

enum class DcType : uint8_t { memory, screen, window };

struct Dc : Object {
    Dc() : Object(Kind::dc) {}
    DcType type = DcType::memory;
    HWND hwnd = nullptr;
    bool whole_window = false;
    std::shared_ptr<Bitmap> target;  // screen or window surface
    POINT origin{0, 0};              // device (0,0) in the target
    RECT visible{0, 0, 0, 0};        // device coordinates
    DcState st;
    std::vector<DcState> saved;
    bool path_open = false;
    bool path_ready = false;
    std::vector<Figure> path;

    Bitmap* surface() const { return type == DcType::memory ? st.bitmap.get() : target.get(); }
    bool identity() const { return st.win_org.x == 0 && st.win_org.y == 0 && st.vp_org.x == 0 && st.vp_org.y == 0 && st.win_ext.cx == st.vp_ext.cx && st.win_ext.cy == st.vp_ext.cy; }
    double sx() const { return double(st.vp_ext.cx) / st.win_ext.cx; }
    double sy() const { return double(st.vp_ext.cy) / st.win_ext.cy; }
    PointD to_dev(double x, double y) const
    {
        return {(x - st.win_org.x) * sx() + st.vp_org.x, (y - st.win_org.y) * sy() + st.vp_org.y};
    }
    POINT to_dev_pt(int x, int y) const
    {
        if (identity()) return {clamp_coord(x), clamp_coord(y)};
        PointD p = to_dev(x, y);
        return {clamp_coord(p.x), clamp_coord(p.y)};
    }
    PointD to_log(double x, double y) const
    {
        return {(x - st.vp_org.x) / sx() + st.win_org.x, (y - st.vp_org.y) / sy() + st.win_org.y};
    }
    // A logical rectangle in device coordinates, normalized.
    RECT rect_to_dev(int l, int t, int r, int b) const;
    RECT dev_rect_to_log(const RECT& r) const;
    int dev_width(int logical) const;   // lengths along x and y, at least 0
    int dev_height(int logical) const;
    int dev_extra(int logical) const { return clamp_coord(logical * std::fabs(sx())); }  // keeps the sign
};

std::shared_ptr<Dc> get_dc(HDC dc);
std::shared_ptr<Object> lookup(HGDIOBJ handle, Kind kind);
template <class T> std::shared_ptr<T> lookup_as(HGDIOBJ h, Kind k) { return std::static_pointer_cast<T>(lookup(h, k)); }
uintptr_t register_object(std::shared_ptr<Object> obj);
void unregister_object(uintptr_t handle);
std::shared_ptr<Brush> lookup_brush(HBRUSH h);  // also (HBRUSH)(COLOR_x + 1)
std::shared_ptr<Bitmap> screen_bitmap();        // made on first use
std::shared_ptr<Bitmap> stock_bitmap();         // the 1 x 1 monochrome bitmap of a new memory DC
// Called with each handle that stops being valid (the framework wrappers drop their maps).
void add_delete_observer(void (*observer)(uintptr_t handle));
std::vector<RGBQUAD> default_palette(int bpp);  // 2, 16 or 256 colours
std::vector<RGBQUAD> palette_of(const Palette* p);
std::shared_ptr<Pattern> pattern_from_bitmap(const Bitmap& bm);
int gdi_object_count();

// ---------------------------------------------------------------------------------------------
// Painting: a device context's drawable area and the inks it paints with.

struct Target {
    Bitmap* bm = nullptr;
    int ox = 0, oy = 0;            // device + origin = bitmap coordinates
    std::vector<RECT> clip;        // device coordinates, banded, within the bitmap
    RECT bounds{0, 0, 0, 0};       // box of clip
    bool empty() const { return bm == nullptr || clip.empty(); }
};
Target make_target(const Dc& dc);
// The device context's clipping region limited to its visible area (device coordinates).
RectSet effective_clip(const Dc& dc);
// Shapes as spans in device coordinates: the pixels inside an ellipse or rounded rectangle
// whose bounding box is `box` (right and bottom excluded), limited to the rows of `limit`.
void ellipse_spans(const RECT& box, int corner_w, int corner_h, const RECT& limit, Spans& out);
// Where region shapes are scan converted (a region may hold rectangles beyond it).
constexpr int REGION_LIMIT = 1 << 16;

struct Ink {
    enum Type { none, solid, pattern } type = none;
    uint32_t pixel = 0;            // solid
    int rop2 = R2_COPYPEN;
    // pattern inks
    int hatch = -1;                // hatched: pattern bit set paints `pixel`, else `bk_pixel` when opaque
    uint32_t bk_pixel = 0;
    bool opaque = true;
    const Pattern* pat = nullptr;
    std::vector<uint32_t> pat_pixels;  // pattern colours as pixels of the target
    int org_x = 0, org_y = 0;
};
Ink pen_ink(const Dc& dc, const Target& t, bool background = false);
Ink brush_ink(const Dc& dc, const Target& t, const Brush* brush, int rop2);
Ink color_ink(const Target& t, COLORREF color, int rop2);
void paint_spans(const Target& t, const Spans& spans, const Ink& ink);
void paint_rect(const Target& t, RECT r, const Ink& ink);   // device coordinates
// The ink's pixel at device (x, y); false where a hatched ink leaves the pixel alone.
bool ink_pixel(const Ink& ink, int x, int y, uint32_t& v);
// A solid one-pixel line painted straight into the target, the end point excluded.
void plot_thin_line(const Target& t, const Ink& ink, POINT a, POINT b);

inline uint32_t apply_rop2(int rop2, uint32_t pen, uint32_t dst)
{
    switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_XORPEN: return pen ^ dst;
    case R2_NOP: return dst;
    case R2_NOT: return ~dst;
    case R2_MASKPEN: return pen & dst;
    case R2_MERGEPEN: return pen | dst;
    }
    unsigned t = unsigned(rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r;
}

inline uint32_t apply_rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x33: return ~s;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r;
}

// Text (gdi_font.cpp): a font instance at a device size.
struct Glyph {
    int left = 0, top = 0;       // offset of the coverage bitmap from the pen position (top: up)
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};
struct FontMetrics {
    int height = 0, ascent = 0, descent = 0, internal_leading = 0, external_leading = 0;
    int ave_width = 0, max_width = 0, weight = FW_NORMAL;
    int underline_pos = 0, underline_thickness = 1;   // below the baseline, pixels
    int strikeout_pos = 0, strikeout_thickness = 1;   // above the baseline
    bool italic = false, underline = false, strikeout = false, fixed_pitch = false;
    int family = FF_SWISS;
};
class FontInstance;
std::shared_ptr<FontInstance> font_for(const Dc& dc);
std::shared_ptr<FontInstance> font_for_logfont(const LOGFONTA& lf, double device_height_scale, double device_width_scale);
const FontMetrics& font_metrics(const FontInstance& f);
int font_advance(FontInstance& f, unsigned char c);
const Glyph* font_glyph(FontInstance& f, unsigned char c);
double font_escapement(const FontInstance& f);  // radians, counter-clockwise
const char* font_face_name(const FontInstance& f);
void default_logfont(int stock, LOGFONTA& lf);
// Device advances of 8-bit text, with `extra` pixels after each character.
std::vector<int> text_advances(FontInstance& f, const char* s, int n, int extra);
// Paints text whose baseline starts at device (x, y), in the DC's text colour; with
// `opaque_cells` the character cells are filled with the background colour first.
// `mark_index` is the character to underline as a keyboard prefix (or -1).
void draw_glyph_run(const Dc& dc, const Target& t, FontInstance& f, double x, double y, const char* s, int n,
                    const std::vector<int>& adv, const RECT* clip, bool opaque_cells, int mark_index);

}  // namespace zgdi
