// The metafile record players: lines, shapes, polygons, text, pens, brushes, fonts, clipping,
// bitmaps and the window mapping of 16-bit metafiles, and the same for enhanced metafiles.
#include "image/raster_metafile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Little-endian readers: bytes are joined lowest first, so 0x34 0x12 gives 0x1234, and the signed
// forms reuse the same bits, so 0xFF 0xFF reads as -1. None checks length; every caller must first
// make sure the bytes are there.
int16_t s16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int32_t s32(const uint8_t* p) { return int32_t(u32(p)); }

// The objects a metafile creates, by the slot numbers its records use.
class ObjectTable {
public:
    // The table owns each non-null handle it holds, so objects a metafile creates and never
    // deletes are released when playback returns, early false returns included.
    ~ObjectTable()
    {
        for (HGDIOBJ o : m_objs)
            if (o) DeleteObject(o);
    }
    // 16-bit metafiles: the first free slot.
    void Add(HGDIOBJ o)
    {
        // A null entry counts as a free slot and is filled lowest first: with slots 0, 1 and 2
        // filled and 1 then deleted, the next object goes into slot 1.
        for (HGDIOBJ& s : m_objs)
            if (!s) {
                s = o;
                return;
            }
        // The table stops at 65535 entries, the range of a 16-bit slot number; an object that
        // finds no room is deleted at once so its handle is not left behind.
        if (m_objs.size() < 65535) m_objs.push_back(o);
        else if (o) DeleteObject(o);
    }
    // Enhanced metafiles: the slot the record names.
    void Put(uint32_t slot, HGDIOBJ o)
    {
        // Enhanced records name their slot with 32 bits; refusing anything from 65536 up keeps the
        // resize below from growing the table to a size a record picks.
        if (slot >= 65536) {
            if (o) DeleteObject(o);
            return;
        }
        // Gaps opened by the resize are null, and an object already in the slot is deleted before
        // the new one takes its place.
        if (slot >= m_objs.size()) m_objs.resize(slot + 1, nullptr);
        if (m_objs[slot]) DeleteObject(m_objs[slot]);
        m_objs[slot] = o;
    }
    // An unknown or empty slot gives null, which callers take to mean there is nothing to select.
    HGDIOBJ Get(uint32_t slot) const { return slot < m_objs.size() ? m_objs[slot] : nullptr; }
    // Deleting a slot that is out of range or already empty does nothing.
    void Delete(HDC dc, uint32_t slot)
    {
        if (slot >= m_objs.size() || !m_objs[slot]) return;
        // An object still selected is replaced by a stock one first.
        HGDIOBJ o = m_objs[slot];
        // GDI objects should not be deleted while selected into a context, so a pen, brush or font
        // in use is swapped for a stock one before DeleteObject.
        if (GetCurrentObject(dc, OBJ_PEN) == o) SelectObject(dc, GetStockObject(BLACK_PEN));
        if (GetCurrentObject(dc, OBJ_BRUSH) == o) SelectObject(dc, GetStockObject(WHITE_BRUSH));
        if (GetCurrentObject(dc, OBJ_FONT) == o) SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(o);
        m_objs[slot] = nullptr;
    }

private:
    // Indexed by the slot numbers records use; null marks a free slot.
    std::vector<HGDIOBJ> m_objs;
};

// Record colours are stored red, green, blue; a fourth byte, if present, is not read.
COLORREF colorref(const uint8_t* p) { return RGB(p[0], p[1], p[2]); }

// A packed device-independent bitmap inside a record, drawn stretched.
void stretch_dib(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const uint8_t* dib,
                 size_t n, DWORD rop)
{
    // 40 bytes is the smallest bitmap info header, whose first field is its own size.
    if (n < 40) return;
    uint32_t hsize = u32(dib);
    if (hsize < 40 || hsize > n) return;
    int32_t w = s32(dib + 4), h = s32(dib + 8);
    uint16_t bits = u16(dib + 14);
    uint32_t used = u32(dib + 32);
    // A negative height marks a top-down bitmap, so only its magnitude enters the size check; the
    // 65535 limits keep stride times height from overflowing.
    if (w <= 0 || w > 65535 || h == 0 || h > 65535 || h < -65535) return;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return;
    // The colour table has the header's used-colour count when that is nonzero and no more than 2
    // to the bits, else the full 2 to the bits: 8 bits with 16 used gives 16 entries, with 0 used
    // 256. Bitmaps deeper than 8 bits are taken to have no table.
    size_t colors = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes a row.
    size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    // The bitmap must hold its header, 4 bytes per colour entry and every row, or it is not drawn.
    size_t need = hsize + colors * 4 + stride * size_t(h < 0 ? -h : h);
    if (need > n) return;
    // Pixel data is taken to follow the colour table directly, as in a packed bitmap.
    StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, dib + hsize + colors * 4,
                  reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, rop);
}

// Both metafile kinds describe a font alike: five signed numbers, 16- or 32-bit, then eight bytes
// of style; the face name that follows differs (narrow or wide characters).
LOGFONTA font_fields(const uint8_t* p, size_t width)
{
    // Zeroing leaves every field not copied below, precision and quality among them, at its
    // default of zero.
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    // Width 2 reads 16-bit numbers widened to 32 bits; any other width reads 32-bit numbers.
    auto number = [&](int i) { return width == 2 ? int32_t(s16(p + 2 * i)) : s32(p + 4 * i); };
    lf.lfHeight = number(0);
    lf.lfWidth = number(1);
    lf.lfEscapement = number(2);
    lf.lfOrientation = number(3);
    lf.lfWeight = number(4);
    // The style bytes start after the five numbers, at byte 10 for 16-bit records and 20 for
    // enhanced ones; bytes 4 to 6 of them are not copied.
    const uint8_t* style = p + 5 * width;
    lf.lfItalic = style[0];
    lf.lfUnderline = style[1];
    lf.lfStrikeOut = style[2];
    lf.lfCharSet = style[3];
    lf.lfPitchAndFamily = style[7];
    return lf;
}

HFONT font16(const uint8_t* p, size_t n)
{
    // 18 bytes is the 10 bytes of numbers plus the 8 of style; the face name is the rest of the
    // record.
    if (n < 18) return nullptr;
    LOGFONTA lf = font_fields(p, 2);
    // At most 31 bytes are copied and a terminator is always written; a zero inside the record
    // ends the name sooner.
    size_t face = std::min<size_t>(n - 18, LF_FACESIZE - 1);
    memcpy(lf.lfFaceName, p + 18, face);
    lf.lfFaceName[face] = 0;
    return CreateFontIndirectA(&lf);
}

}  // namespace

// Draws a 16-bit metafile onto dc. False for a short or bad header or a record whose size cannot
// be right; true at the end record or when the data runs out. Drawing done before a failure stays
// on dc.
bool raster_play_wmf(HDC dc, const uint8_t* data, size_t size)
{
    if (size < 18) return false;
    // The header states its own size in 16-bit words; 9 words, 18 bytes, is the least taken.
    const size_t header = size_t(u16(data + 2)) * 2;
    if (header < 18 || header > size) return false;
    ObjectTable objs;
    size_t pos = header;
    std::vector<POINT> pts;
    while (pos + 6 <= size) {
        const uint32_t words = u32(data + pos);
        const uint16_t fn = u16(data + pos + 4);
        // A size below the record's own 3 words, or past the end, would loop or overrun.
        if (words < 3 || uint64_t(words) * 2 > size - pos) return false;
        const uint8_t* p = data + pos + 6;
        // n counts the parameter bytes after the record's 6-byte head of size and function.
        const size_t n = size_t(words) * 2 - 6;
        // The position moves on before the switch, so every break goes on to the next record.
        pos += size_t(words) * 2;
        // Parameters are 16-bit words, and one past the record reads as 0. The file stores them in
        // the reverse of call order, hence arg(1), arg(0) for x, y below.
        auto arg = [&](size_t i) -> int { return i * 2 + 2 <= n ? s16(p + i * 2) : 0; };
        // Fills pts with count x, y pairs from byte at; false when they would run past the record.
        // With count from 16 bits the product cannot overflow.
        auto points = [&](size_t at, size_t count) -> bool {
            if (at + count * 4 > n) return false;
            pts.resize(count);
            for (size_t i = 0; i < count; ++i) pts[i] = POINT{s16(p + at + 4 * i), s16(p + at + 4 * i + 2)};
            return true;
        };
        switch (fn) {
        case 0x0000: return true;  // end of file
        case 0x0201: if (n >= 4) SetBkColor(dc, colorref(p)); break;
        case 0x0209: if (n >= 4) SetTextColor(dc, colorref(p)); break;
        case 0x0102: SetBkMode(dc, arg(0)); break;
        case 0x0104: SetROP2(dc, arg(0)); break;
        case 0x0106: SetPolyFillMode(dc, arg(0)); break;
        case 0x012E: SetTextAlign(dc, UINT(u16(p))); break;
        case 0x020B: SetWindowOrgEx(dc, arg(1), arg(0), nullptr); break;
        // Zero extents are ignored so the mapping never divides by zero.
        case 0x020C: if (arg(0) && arg(1)) SetWindowExtEx(dc, arg(1), arg(0), nullptr); break;
        case 0x020F: OffsetWindowOrgEx(dc, arg(1), arg(0), nullptr); break;
        case 0x001E: SaveDC(dc); break;
        case 0x0127: RestoreDC(dc, arg(0)); break;
        case 0x0214: MoveToEx(dc, arg(1), arg(0), nullptr); break;
        case 0x0213: LineTo(dc, arg(1), arg(0)); break;
        case 0x041B: Rectangle(dc, arg(3), arg(2), arg(1), arg(0)); break;
        case 0x0418: Ellipse(dc, arg(3), arg(2), arg(1), arg(0)); break;
        case 0x061C: RoundRect(dc, arg(5), arg(4), arg(3), arg(2), arg(1), arg(0)); break;
        case 0x0817: Arc(dc, arg(7), arg(6), arg(5), arg(4), arg(3), arg(2), arg(1), arg(0)); break;
        case 0x081A: Pie(dc, arg(7), arg(6), arg(5), arg(4), arg(3), arg(2), arg(1), arg(0)); break;
        case 0x0830: Chord(dc, arg(7), arg(6), arg(5), arg(4), arg(3), arg(2), arg(1), arg(0)); break;
        case 0x041F: if (n >= 8) SetPixel(dc, arg(3), arg(2), colorref(p)); break;
        case 0x0416: IntersectClipRect(dc, arg(3), arg(2), arg(1), arg(0)); break;
        case 0x0415: ExcludeClipRect(dc, arg(3), arg(2), arg(1), arg(0)); break;
        case 0x0324:  // polygon
        case 0x0325:  // polyline
            // The first word is the point count and the pairs follow it; an empty list draws
            // nothing.
            if (n >= 2 && points(2, u16(p)) && !pts.empty()) {
                if (fn == 0x0324) Polygon(dc, pts.data(), int(pts.size()));
                else Polyline(dc, pts.data(), int(pts.size()));
            }
            break;
        case 0x0538: {  // poly-polygon
            // The layout is a polygon count, a point count per polygon, then every point in one
            // run.
            size_t count = n >= 2 ? u16(p) : 0;
            if (2 + count * 2 > n) break;
            std::vector<INT> counts(count);
            size_t total = 0;
            // total sums 16-bit counts, so it stays far below the size_t range; points() then
            // checks that many pairs fit.
            for (size_t i = 0; i < count; ++i) total += counts[i] = u16(p + 2 + 2 * i);
            if (count && points(2 + count * 2, total)) PolyPolygon(dc, pts.data(), counts.data(), int(count));
            break;
        }
        case 0x0521: {  // text out: count, string (padded), y, x
            size_t len = n >= 2 ? u16(p) : 0;
            // The string is padded to an even length: 5 characters take 6 bytes, y is at byte 8
            // and x at byte 10.
            size_t padded = (len + 1) & ~size_t(1);
            if (2 + padded + 4 > n) break;
            TextOutA(dc, s16(p + 2 + padded + 2), s16(p + 2 + padded), reinterpret_cast<const char*>(p + 2), int(len));
            break;
        }
        case 0x0A32: {  // extended text out: y, x, count, options, [rect], string, [dx]
            if (n < 8) break;
            int y = s16(p), x = s16(p + 2);
            size_t len = u16(p + 4);
            UINT opts = u16(p + 6);
            size_t at = 8;
            RECT rc{0, 0, 0, 0};
            // The rectangle is present only when the opaque or clipped flag is set, and only those
            // two flags reach ExtTextOutA.
            if (opts & (ETO_OPAQUE | ETO_CLIPPED)) {
                if (at + 8 > n) break;
                rc = RECT{s16(p + at), s16(p + at + 2), s16(p + at + 4), s16(p + at + 6)};
                at += 8;
            }
            // Any spacing array after the string is not read; nullptr leaves the font's own
            // spacing.
            if (at + len > n) break;
            ExtTextOutA(dc, x, y, opts & (ETO_OPAQUE | ETO_CLIPPED), (opts & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr,
                        reinterpret_cast<const char*>(p + at), UINT(len), nullptr);
            break;
        }
        case 0x02FA:  // create pen: style, width (x, y), colour
            // The width comes from the x word; the y word at byte 4 is not read, and the colour
            // starts at byte 6.
            if (n >= 10) objs.Add(CreatePen(u16(p), s16(p + 2), colorref(p + 6)));
            else objs.Add(nullptr);
            break;
        case 0x02FC: {  // create brush: style, colour, hatch
            HBRUSH b = nullptr;
            if (n >= 8) {
                uint16_t style = u16(p);
                LOGBRUSH lb{style, colorref(p + 2), u16(p + 6)};
                // Only solid, null and hatched brushes are made; other styles leave a null object
                // that selects nothing.
                b = style == BS_SOLID || style == BS_NULL || style == BS_HATCHED ? CreateBrushIndirect(&lb) : nullptr;
            }
            objs.Add(b);
            break;
        }
        case 0x02FB: objs.Add(font16(p, n)); break;
        case 0x00F7:  // palettes, regions and pattern brushes take slots too
        case 0x06FF:
        case 0x0142:
        case 0x01F9:
            objs.Add(nullptr);
            break;
        case 0x012D: {
            // A slot with no object selects nothing.
            HGDIOBJ o = objs.Get(u16(p));
            if (n >= 2 && o) SelectObject(dc, o);
            break;
        }
        case 0x01F0: if (n >= 2) objs.Delete(dc, u16(p)); break;
        case 0x061D:  // pattern blit: rop, height, width, y, x
            // Reversed order again: x at byte 10, y at 8, width at 6, height at 4, and the 32-bit
            // raster operation first.
            if (n >= 12) PatBlt(dc, s16(p + 10), s16(p + 8), s16(p + 6), s16(p + 4), u32(p));
            break;
        case 0x0F43:  // stretch DIB: rop, usage, src h w y x, dest h w y x, DIB
            // 22 bytes cover the raster operation, the usage word (not read) and eight coordinate
            // words; the bitmap fills the rest.
            if (n >= 22)
                stretch_dib(dc, s16(p + 20), s16(p + 18), s16(p + 16), s16(p + 14), s16(p + 12), s16(p + 10), s16(p + 8),
                            s16(p + 6), p + 22, n - 22, u32(p));
            break;
        case 0x0B41:  // DIB stretch blit: rop, src h w y x, dest h w y x, DIB
            // The same as the record above without the usage word, so every offset is 2 bytes
            // lower.
            if (n >= 20)
                stretch_dib(dc, s16(p + 18), s16(p + 16), s16(p + 14), s16(p + 12), s16(p + 10), s16(p + 8), s16(p + 6),
                            s16(p + 4), p + 20, n - 20, u32(p));
            break;
        // Any other record is skipped.
        default: break;  // records that change nothing a picture shows here
        }
    }
    return true;
}

namespace {

// The mapping an enhanced metafile sets up, composed with the one that lays its bounds onto the
// output: device = (logical - window origin) x viewport extent / window extent + viewport
// origin, then output = (device - bounds corner) x output size / bounds size.
struct EmfMapping {
    // The map mode by its GDI number; 7 and 8 are the isotropic and anisotropic modes, whose
    // extents come from records.
    int mode = 1;  // MM_TEXT
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    // bx, by, bw and bh are the header's bounds; ow and oh are the output size in pixels.
    double bx = 0, by = 0, bw = 1, bh = 1, ow = 1, oh = 1;
    double dev_px_x = 1, dev_px_y = 1;  // reference pixels per millimetre

    void Apply(HDC dc) const
    {
        // Fixed modes replace the recorded extents; 7, 8 and any unknown value keep them.
        double wx = wex, wy = wey, vx = vex, vy = vey;
        switch (mode) {
        case 1: wx = wy = vx = vy = 1; break;                           // MM_TEXT
        // In 0.1 mm units, 10 logical units span dev_px_x pixels; y is negated because these modes
        // count up the page.
        case 2: wx = wy = 10; vx = dev_px_x; vy = -dev_px_y; break;     // 0.1 mm
        case 3: wx = wy = 100; vx = dev_px_x; vy = -dev_px_y; break;    // 0.01 mm
        case 4: wx = wy = 100; vx = 25.4 * dev_px_x; vy = -25.4 * dev_px_y; break;   // 0.01 inch
        case 5: wx = wy = 1000; vx = 25.4 * dev_px_x; vy = -25.4 * dev_px_y; break;  // 0.001 inch
        case 6: wx = wy = 1440; vx = 25.4 * dev_px_x; vy = -25.4 * dev_px_y; break;  // twips
        default: break;
        }
        if (wx == 0 || wy == 0) return;
        // The bounds-to-output scale: bounds 1000 wide drawn 250 pixels wide gives 0.25.
        const double sx = ow / bw, sy = oh / bh;
        // Logical extents at a fixed scale keep the integer extents of the context precise.
        constexpr double SCALE = 1 << 16;
        // Values are clamped so the conversion to int cannot overflow.
        auto clampi = [](double v) { return int(v > 2e9 ? 2e9 : v < -2e9 ? -2e9 : v); };
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, clampi(wox), clampi(woy), nullptr);
        SetWindowExtEx(dc, clampi(SCALE), clampi(SCALE), nullptr);
        SetViewportExtEx(dc, clampi(SCALE * vx / wx * sx), clampi(SCALE * vy / wy * sy), nullptr);
        // The viewport origin is the recorded one moved by the bounds corner and scaled to the
        // output; the window origin stays in logical units.
        SetViewportOrgEx(dc, clampi((vox - bx) * sx), clampi((voy - by) * sy), nullptr);
    }
};

}  // namespace

// Draws an enhanced metafile with its bounds stretched over width by height pixels. False for a
// record whose length cannot be right, true at the end record or when the data runs out.
bool raster_play_emf(HDC dc, const uint8_t* data, size_t size, int width, int height)
{
    ObjectTable objs;
    EmfMapping map;
    // 88 bytes cover what is read: the bounds at 8 to 23 and the reference device's size in pixels
    // at 72 and in millimetres at 80.
    if (size >= 88) {
        map.bx = s32(data + 8);
        map.by = s32(data + 12);
        // Bounds are inclusive, so a width is right minus left plus 1, and never below 1 because
        // it is divided by.
        map.bw = std::max(1.0, double(s32(data + 16)) - map.bx + 1);
        map.bh = std::max(1.0, double(s32(data + 20)) - map.by + 1);
        const double dx = s32(data + 72), dy = s32(data + 76), mx = s32(data + 80), my = s32(data + 84);
        // Pixels per millimetre come from the reference device; without four positive sizes they
        // stay at 1.
        if (dx > 0 && dy > 0 && mx > 0 && my > 0) {
            map.dev_px_x = dx / mx;
            map.dev_px_y = dy / my;
        }
    }
    map.ow = width;
    map.oh = height;
    map.Apply(dc);
    // A copy of the mapping for each save, so that restoring brings the matching mapping back.
    std::vector<EmfMapping> saved;
    size_t pos = 0;
    std::vector<POINT> pts;
    while (pos + 8 <= size) {
        const uint32_t type = u32(data + pos), len = u32(data + pos + 4);
        // A record length must be at least its 8-byte head, a multiple of 4 and within the data.
        if (len < 8 || (len & 3) || len > size - pos) return false;
        const uint8_t* p = data + pos + 8;
        const size_t n = len - 8;
        pos += len;
        auto i32 = [&](size_t i) -> int { return i * 4 + 4 <= n ? s32(p + i * 4) : 0; };
        // Points after a bounds rectangle and a count: 32-bit or 16-bit pairs.
        auto points = [&](size_t at, size_t count, bool small) -> bool {
            size_t each = small ? 4 : 8;
            // The count is checked by division so it cannot overflow, and an offset past the
            // record leaves room for none.
            if (count > (n - std::min(n, at)) / each) return false;
            pts.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* q = p + at + i * each;
                pts[i] = small ? POINT{s16(q), s16(q + 2)} : POINT{s32(q), s32(q + 4)};
            }
            return count > 0;
        };
        switch (type) {
        case 14: return true;  // end of file
        case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89: {
            bool small = type >= 85;
            // After a 16-byte bounds rectangle the count is at byte 16 and the points start at 20;
            // types 85 to 89 carry 16-bit points and, less 83, become types 2 to 6.
            if (n < 20 || !points(20, u32(p + 16), small)) break;
            const int c = int(pts.size());
            switch (small ? type - 83 : type) {
            case 2: PolyBezier(dc, pts.data(), DWORD(c)); break;
            case 3: Polygon(dc, pts.data(), c); break;
            case 4: Polyline(dc, pts.data(), c); break;
            case 5: PolyBezierTo(dc, pts.data(), DWORD(c)); break;
            case 6: PolylineTo(dc, pts.data(), DWORD(c)); break;
            }
            break;
        }
        case 7: case 8: case 90: case 91: {  // poly-polylines and poly-polygons
            bool small = type >= 90;
            if (n < 24) break;
            uint32_t polys = u32(p + 16), total = u32(p + 20);
            // The per-polygon counts, 4 bytes each, must fit after the 24-byte head.
            if (polys == 0 || polys > (n - 24) / 4) break;
            std::vector<INT> counts(polys);
            uint64_t sum = 0;
            // The sum is kept in 64 bits and must equal the stated total before the points are
            // read.
            for (uint32_t i = 0; i < polys; ++i) sum += counts[i] = INT(u32(p + 24 + 4 * i));
            if (sum != total || !points(24 + 4 * size_t(polys), total, small)) break;
            if (type == 8 || type == 91) {
                PolyPolygon(dc, pts.data(), counts.data(), int(polys));
            } else {
                // PolyPolyline wants DWORD counts where PolyPolygon takes INT ones.
                std::vector<DWORD> dw(counts.begin(), counts.end());
                PolyPolyline(dc, pts.data(), dw.data(), polys);
            }
            break;
        }
        case 17: map.mode = i32(0); map.Apply(dc); break;
        // Extents are stored only in modes 7 and up, and zero ones are ignored.
        case 9: if (i32(0) && i32(1) && map.mode >= 7) { map.wex = i32(0); map.wey = i32(1); map.Apply(dc); } break;
        case 10: map.wox = i32(0); map.woy = i32(1); map.Apply(dc); break;
        case 11: if (i32(0) && i32(1) && map.mode >= 7) { map.vex = i32(0); map.vey = i32(1); map.Apply(dc); } break;
        case 12: map.vox = i32(0); map.voy = i32(1); map.Apply(dc); break;
        case 18: SetBkMode(dc, i32(0)); break;
        case 19: SetPolyFillMode(dc, i32(0)); break;
        case 20: SetROP2(dc, i32(0)); break;
        case 22: SetTextAlign(dc, UINT(i32(0))); break;
        case 24: if (n >= 4) SetTextColor(dc, colorref(p)); break;
        case 25: if (n >= 4) SetBkColor(dc, colorref(p)); break;
        case 27: MoveToEx(dc, i32(0), i32(1), nullptr); break;
        case 54: LineTo(dc, i32(0), i32(1)); break;
        case 15: if (n >= 12) SetPixelV(dc, i32(0), i32(1), colorref(p + 8)); break;
        case 29: ExcludeClipRect(dc, i32(0), i32(1), i32(2), i32(3)); break;
        case 30: IntersectClipRect(dc, i32(0), i32(1), i32(2), i32(3)); break;
        case 33:
            SaveDC(dc);
            // Mappings are mirrored for at most 4096 saves; saves beyond that still reach the
            // context.
            if (saved.size() < 4096) saved.push_back(map);
            break;
        case 34: {
            // A negative count goes back that many saves; the mapping follows.
            int k = i32(0);
            // Only negative, relative counts are mirrored: with 5 saved, -2 restores saved[3] and
            // keeps 3. Other counts leave the mapping as it stands.
            size_t back = k < 0 ? size_t(-int64_t(k)) : 0;
            if (back >= 1 && back <= saved.size()) {
                map = saved[saved.size() - back];
                saved.resize(saved.size() - back);
            }
            RestoreDC(dc, k);
            // RestoreDC also brings back the context's own mapping, so the tracked one is applied
            // again over it.
            map.Apply(dc);
            break;
        }
        case 42: Ellipse(dc, i32(0), i32(1), i32(2), i32(3)); break;
        case 43: Rectangle(dc, i32(0), i32(1), i32(2), i32(3)); break;
        case 44: RoundRect(dc, i32(0), i32(1), i32(2), i32(3), i32(4), i32(5)); break;
        case 45: Arc(dc, i32(0), i32(1), i32(2), i32(3), i32(4), i32(5), i32(6), i32(7)); break;
        case 46: Chord(dc, i32(0), i32(1), i32(2), i32(3), i32(4), i32(5), i32(6), i32(7)); break;
        case 47: Pie(dc, i32(0), i32(1), i32(2), i32(3), i32(4), i32(5), i32(6), i32(7)); break;
        case 59: BeginPath(dc); break;
        case 60: EndPath(dc); break;
        case 61: CloseFigure(dc); break;
        case 62: FillPath(dc); break;
        case 63: StrokeAndFillPath(dc); break;
        case 64: StrokePath(dc); break;
        case 37: {  // select: stock objects have the high bit set
            if (n < 4) break;
            uint32_t ih = u32(p);
            // A set high bit names a stock object by its index; anything else is a table slot.
            HGDIOBJ o = (ih & 0x80000000u) ? GetStockObject(int(ih & 0x7FFFFFFF)) : objs.Get(ih);
            if (o) SelectObject(dc, o);
            break;
        }
        case 40: if (n >= 4) objs.Delete(dc, u32(p)); break;
        case 38:  // create pen: slot, style, width (x, y), colour
            // Layout: slot, style at byte 4, width x at 8 (width y at 12 is not read), colour at
            // 16.
            if (n >= 20) objs.Put(u32(p), CreatePen(i32(1), i32(2), colorref(p + 16)));
            break;
        case 95:  // extended pen: slot, bitmap offsets and sizes, style, width, brush style, colour
            // Only the low byte of the style at byte 20 is kept, the width is at byte 24 and the
            // colour at 32; the brush style at 28 is not read.
            if (n >= 36) objs.Put(u32(p), CreatePen(int(u32(p + 20) & 0xFF), i32(6), colorref(p + 32)));
            break;
        case 39: {  // create brush: slot, style, colour, hatch
            if (n < 16) break;
            LOGBRUSH lb{u32(p + 4), colorref(p + 8), u32(p + 12)};
            if (lb.lbStyle == BS_SOLID || lb.lbStyle == BS_NULL || lb.lbStyle == BS_HATCHED)
                objs.Put(u32(p), CreateBrushIndirect(&lb));
            break;
        }
        case 82: {  // font: slot, then a wide-character font description
            // After the slot come 28 bytes of numbers and style, then a face name of 32 wide
            // characters, 92 bytes in all.
            if (n < 4 + 92) break;
            const uint8_t* f = p + 4;
            LOGFONTA lf = font_fields(f, 4);
            for (int i = 0; i < LF_FACESIZE - 1; ++i) {
                uint16_t ch = u16(f + 28 + 2 * i);
                if (!ch) break;
                // Characters beyond ASCII become '?'.
                lf.lfFaceName[i] = char(ch < 128 ? ch : '?');
            }
            objs.Put(u32(p), CreateFontIndirectA(&lf));
            break;
        }
        case 83: case 84: {  // text: bounds, mode, scales, then the text record
            if (n < 36 + 40) break;
            // The text record begins after 28 bytes of bounds, graphics mode and two scales:
            // reference point, count, string offset, options, rectangle, then a spacing offset.
            const uint8_t* t = p + 28;
            int x = s32(t), y = s32(t + 4);
            uint32_t chars = u32(t + 8), off = u32(t + 12), opts = u32(t + 16);
            RECT rc{s32(t + 20), s32(t + 24), s32(t + 28), s32(t + 32)};
            const size_t each = type == 84 ? 2 : 1;
            // The offset counts from the record's start.
            if (off < 8 || chars > 65536 || off - 8 > n || chars * each > n - (off - 8)) break;
            std::string s(chars, ' ');
            for (uint32_t i = 0; i < chars; ++i) {
                uint16_t ch = each == 2 ? u16(p + off - 8 + 2 * i) : p[off - 8 + i];
                s[i] = char(ch < 128 ? ch : '?');
            }
            UINT o = UINT(opts & (ETO_OPAQUE | ETO_CLIPPED));
            // Only the opaque and clipped options are passed on.
            ExtTextOutA(dc, x, y, o, o ? &rc : nullptr, s.data(), UINT(s.size()), nullptr);
            break;
        }
        case 81: {  // stretch DIB: bounds, dest x y, src x y w h, offsets and sizes, usage, rop, dest w h
            // Layout: bounds, destination x and y, source x, y, width and height, the header and
            // pixel offsets and sizes from byte 40, usage at 56, raster operation at 60,
            // destination width and height at 64.
            if (n < 72) break;
            uint32_t offBmi = u32(p + 40), cbBmi = u32(p + 44), offBits = u32(p + 48), cbBits = u32(p + 52);
            // The pixels must follow the header directly, since stretch_dib reads one packed
            // bitmap.
            if (offBmi < 8 || offBits != offBmi + cbBmi || uint64_t(offBmi) - 8 + cbBmi + cbBits > n) break;
            stretch_dib(dc, i32(4), i32(5), i32(16), i32(17), i32(6), i32(7), i32(8), i32(9), p + offBmi - 8,
                        size_t(cbBmi) + cbBits, u32(p + 60));
            break;
        }
        default: break;
        }
    }
    return true;
}
