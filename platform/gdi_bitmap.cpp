// Bitmaps: pixel formats and colour conversion, DIB headers, DIB sections, device-dependent
// bitmaps, GetDIBits/SetDIBits, bitmap resources and files.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/paths.h"

namespace zgdi {

namespace {

// Counts the zero bits below the lowest set bit, so 0x03E0 gives 5; a zero mask returns 0 because
// `__builtin_ctz` is undefined for zero.
int mask_shift(uint32_t m) { return m ? __builtin_ctz(m) : 0; }
int mask_bits(uint32_t m) { return __builtin_popcount(m); }

// Scales an 8-bit channel to the width of `mask` and moves it into place. For example, c = 200
// with mask 0x03E0 (5 bits, shift 5) gives 200 >> 3 = 25, and 25 << 5 = 0x320. Masks wider than 8
// bits shift the value left instead, and a zero mask contributes nothing.
uint32_t pack_channel(uint32_t c, uint32_t mask)
{
    if (!mask) return 0;
    int bits = mask_bits(mask), shift = mask_shift(mask);
    uint32_t v = bits <= 8 ? (c >> (8 - bits)) : (c << (bits - 8));
    return (v << shift) & mask;
}

// Takes a channel out of `pixel` and widens it back to 8 bits. Narrow channels repeat their top
// bits into the low bits, so white stays white. For example, 0x320 with mask 0x03E0 gives c = 25,
// and (25 << 3) | (25 >> 2) = 206. Channels of 1 to 3 bits are scaled arithmetically, so a 2-bit
// value of 3 gives 255.
uint32_t unpack_channel(uint32_t pixel, uint32_t mask)
{
    if (!mask) return 0;
    int bits = mask_bits(mask), shift = mask_shift(mask);
    uint32_t c = (pixel & mask) >> shift;
    if (bits >= 8) return (c >> (bits - 8)) & 0xFF;
    if (bits >= 4) return ((c << (8 - bits)) | (c >> (2 * bits - 8))) & 0xFF;
    return c * 255 / ((1u << bits) - 1);
}

// Fills the three masks in red, green, blue order. 16 bpp gets 5-5-5 masks, and 24 and 32 bpp get
// 8-8-8 masks. Paletted depths get zero masks, which `pack_channel` and `unpack_channel` treat as
// absent.
void set_default_masks(int bpp, uint32_t* masks)
{
    if (bpp == 16) { masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; }
    else if (bpp == 32 || bpp == 24) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
    else masks[0] = masks[1] = masks[2] = 0;
}

// Accepts only three nonzero masks that do not overlap, each a single run of bits.
bool masks_valid(const uint32_t* m)
{
    if (!m[0] || !m[1] || !m[2]) return false;
    if ((m[0] & m[1]) || (m[0] & m[2]) || (m[1] & m[2])) return false;
    for (int i = 0; i < 3; ++i) {
        // After shifting out the trailing zeros, a contiguous run is all ones, so v & (v + 1) is
        // zero. For example, 0x3E0 gives 0x1F, and 0x1F & 0x20 = 0. A mask of 0x5 gives 5 & 6 = 4,
        // so it is rejected.
        uint32_t v = m[i] >> mask_shift(m[i]);
        if (v & (v + 1)) return false;  // not one run of bits
    }
    return true;
}

}  // namespace

// True when a 32 or 16 bpp bitmap uses the masks that `set_default_masks` assigns. Every other
// depth counts as standard, so callers can report such a bitmap as BI_RGB.
bool Bitmap::standard_masks() const
{
    if (bpp == 32) return masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    if (bpp == 16) return masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F;
    return true;
}

// Row size in bytes, padded to a multiple of 4. For example, width 3 at 24 bpp gives (72 + 31) /
// 32 * 4 = 12, and width 10 at 1 bpp gives 4. The 64-bit product keeps large widths from
// overflowing.
int64_t stride_for(int width, int bpp) { return ((int64_t(width) * bpp + 31) / 32) * 4; }

// Allocates a bitmap that owns its pixels through `storage`. It returns null for sides outside
// 1..MAX_BITMAP_SIDE, for depths that are not DIB depths, or when the padded size exceeds
// MAX_BITMAP_BYTES.
std::shared_ptr<Bitmap> make_bitmap(int width, int height, int bpp, bool top_down)
{
    if (width <= 0 || height <= 0 || width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    int64_t stride = stride_for(width, bpp);
    int64_t bytes = stride * height;
    if (bytes > MAX_BITMAP_BYTES) return nullptr;
    auto bm = std::make_shared<Bitmap>();
    bm->storage.reset(static_cast<uint8_t*>(big_block_alloc(size_t(bytes), true)));
    if (!bm->storage) return nullptr;
    bm->bits = bm->storage.get();
    bm->width = width;
    bm->height = height;
    bm->bpp = bpp;
    // The byte limit checked above bounds the stride, so narrowing it to int is within range.
    bm->stride = int(stride);
    bm->top_down = top_down;
    set_default_masks(bpp, bm->masks);
    // Paletted bitmaps start with the default palette for their depth, so colour lookups always
    // have entries to match against.
    if (bpp <= 8) bm->palette = default_palette(bpp);
    return bm;
}

// Builds the standard palette in RGBQUAD (blue, green, red) order. 1 bpp gets black and white, and
// 4 bpp gets the 16 VGA colours. Other depths get those 16 colours, then a 6x6x6 colour cube with
// channel steps of 51, then a grey ramp.
std::vector<RGBQUAD> default_palette(int bpp)
{
    static const BYTE vga[16][3] = {
        {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
        {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> p;
    if (bpp == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (auto& c : vga) p.push_back({c[2], c[1], c[0], 0});
    if (bpp <= 4) return p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back({BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    // 16 + 216 = 232 entries are filled so far, so 24 greys (8, 18, ... 238) complete the 256
    // entries.
    for (int i = 0; p.size() < 256; ++i) {
        BYTE v = BYTE(8 + i * 10);
        p.push_back({v, v, v, 0});
    }
    return p;
}

// Finds the entry with the smallest squared RGB distance. On a tie the lowest index wins, and an
// exact match stops the search early. An empty palette returns 0.
int nearest_palette_index(const std::vector<RGBQUAD>& palette, COLORREF color)
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0;
    long best_d = LONG_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const RGBQUAD& q = palette[i];
        long dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}

// Converts a COLORREF to the raw pixel value for the bitmap's depth. Direct-colour depths pack the
// channels. Paletted depths pick the nearest entry and remember each answer in a 256-slot cache.
uint32_t color_to_pixel(const Bitmap& bm, COLORREF color)
{
    // A PALETTEINDEX value on a paletted bitmap is used as an index directly, clamped to the last
    // entry. On any other bitmap it becomes the RGB colour of that slot in the default 8-bit
    // palette, taken modulo 256.
    if ((color >> 24) == 0x01) {  // PALETTEINDEX
        uint32_t idx = color & 0xFFFF;
        if (bm.bpp <= 8 && !bm.palette.empty()) return std::min<uint32_t>(idx, uint32_t(bm.palette.size() - 1));
        std::vector<RGBQUAD> def = default_palette(8);
        const RGBQUAD& q = def[idx % def.size()];
        color = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    color &= 0xFFFFFF;
    switch (bm.bpp) {
    case 32:
        // The common 8-8-8 layout is written directly. Any other 32 bpp masks fall through to the
        // general mask packing.
        if (bm.masks[0] == 0xFF0000 && bm.masks[1] == 0xFF00 && bm.masks[2] == 0xFF)
            return (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
        [[fallthrough]];
    case 16:
        return pack_channel(GetRValue(color), bm.masks[0]) | pack_channel(GetGValue(color), bm.masks[1]) |
               pack_channel(GetBValue(color), bm.masks[2]);
    case 24:
        // 24 bpp pixels are always 0xRRGGBB, and the masks are ignored.
        return (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
    default: {
        if (bm.palette.empty()) return 0;
        if (!bm.nearest_cache) {
            bm.nearest_cache.reset(new std::pair<COLORREF, int>[256]);
            // 0xFFFFFFFF marks an empty slot. It can never equal a looked-up colour, because the
            // top byte was cleared above.
            for (int i = 0; i < 256; ++i) bm.nearest_cache[i] = {0xFFFFFFFFu, 0};
        }
        // Mixes the three channel bytes into a slot index. Two colours that share a slot simply
        // replace each other's entry.
        uint32_t slot = (color ^ (color >> 8) ^ (color >> 16) ^ (color >> 5)) & 0xFF;
        auto& e = bm.nearest_cache[slot];
        if (e.first == color) return uint32_t(e.second);
        int idx = nearest_palette_index(bm.palette, color);
        e = {color, idx};
        return uint32_t(idx);
    }
    }
}

// Reverses `color_to_pixel`. Indices past the end of the palette read as black.
COLORREF pixel_to_color(const Bitmap& bm, uint32_t v)
{
    switch (bm.bpp) {
    case 32:
        if (bm.masks[0] == 0xFF0000 && bm.masks[1] == 0xFF00 && bm.masks[2] == 0xFF)
            return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
        [[fallthrough]];
    case 16:
        return RGB(BYTE(unpack_channel(v, bm.masks[0])), BYTE(unpack_channel(v, bm.masks[1])),
                   BYTE(unpack_channel(v, bm.masks[2])));
    case 24: return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    default:
        if (v < bm.palette.size()) {
            const RGBQUAD& q = bm.palette[v];
            return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        return 0;
    }
}

// Checks a BITMAPINFO and describes it in `out`: size, orientation, compression, masks, the
// palette expanded to full length, and where the bits start. It returns false on any header it
// cannot handle, and `out` is reset only after the header checks pass.
bool parse_dib(const BITMAPINFO* info, UINT usage, DibView& out, const std::vector<RGBQUAD>* dc_palette)
{
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Accepts any header size from BITMAPINFOHEADER up to 124 bytes; only the first 40 bytes are
    // read as fields.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124) return false;
    if (h.biWidth <= 0 || h.biWidth > MAX_BITMAP_SIDE) return false;
    // A negative height means rows are stored top-down. INT32_MIN is rejected because its negation
    // overflows.
    if (h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (height > MAX_BITMAP_SIDE) return false;
    if (h.biPlanes != 1) return false;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    uint32_t comp = h.biCompression;
    bool top_down = h.biHeight < 0;
    switch (comp) {
    case BI_RGB: break;
    case BI_BITFIELDS: if (bpp != 16 && bpp != 32) return false; break;
    // RLE data is only accepted bottom-up, which is how `decode_rle` counts its rows.
    case BI_RLE8: if (bpp != 8 || top_down) return false; break;
    case BI_RLE4: if (bpp != 4 || top_down) return false; break;
    default: return false;
    }
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
    int64_t stride = stride_for(h.biWidth, bpp);
    if (stride * height > MAX_BITMAP_BYTES) return false;
    // RLE sizes come from biSizeImage, so it must be present and within limits.
    if ((comp == BI_RLE8 || comp == BI_RLE4) && (h.biSizeImage == 0 || int64_t(h.biSizeImage) > MAX_BITMAP_BYTES)) return false;
    // Large RLE images must supply at least one byte for every MAX_RLE_PIXELS_PER_BYTE pixels.
    // This keeps a tiny input from claiming a huge decoded area.
    if ((comp == BI_RLE8 || comp == BI_RLE4) && int64_t(h.biWidth) * height > SMALL_RLE_PIXELS &&
        int64_t(h.biWidth) * height / MAX_RLE_PIXELS_PER_BYTE > int64_t(h.biSizeImage))
        return false;

    out = DibView{};
    out.width = h.biWidth;
    out.height = height;
    out.bpp = bpp;
    out.top_down = top_down;
    out.compression = comp;
    out.stride = stride;
    out.image_bytes = h.biSizeImage;
    size_t offset = h.biSize;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(info);
    set_default_masks(bpp, out.masks);
    if (comp == BI_BITFIELDS) {
        // Headers of 52 bytes or more carry the masks inside the header at byte 40. Shorter
        // headers are followed by 12 mask bytes, which then also push the colour table back.
        if (h.biSize >= 52) {
            std::memcpy(out.masks, base + 40, 12);
        } else {
            std::memcpy(out.masks, base + offset, 12);
            offset += 12;
        }
        if (!masks_valid(out.masks)) return false;
    }
    uint32_t table = h.biClrUsed;
    if (bpp <= 8) {
        uint32_t full = 1u << bpp;
        if (table > full) return false;
        // A biClrUsed of 0 means a full table, for example 256 entries at 8 bpp. For a 40-byte
        // header with RGB entries, the bits then start at 40 + 256 * 4 = 1064.
        if (table == 0) table = full;
        const std::vector<RGBQUAD> def = dc_palette ? *dc_palette : default_palette(8);
        for (uint32_t i = 0; i < table; ++i) {
            if (usage == DIB_RGB_COLORS) {
                RGBQUAD q;
                std::memcpy(&q, base + offset + i * 4, 4);
                q.rgbReserved = 0;
                out.palette.push_back(q);
            } else {
                WORD idx;
                std::memcpy(&idx, base + offset + i * 2, 2);
                // DIB_PAL_COLORS entries are 16-bit indices into the DC's palette when one is
                // given, or else into the default 8-bit palette, wrapped modulo its size.
                out.palette.push_back(def.empty() ? RGBQUAD{0, 0, 0, 0} : def[idx % def.size()]);
            }
        }
        offset += table * (usage == DIB_RGB_COLORS ? 4 : 2);
        // Short tables are padded with black to 1 << bpp entries, so any index a pixel can hold
        // has an entry.
        out.palette.resize(full, RGBQUAD{0, 0, 0, 0});
    } else {
        if (table > 256) return false;
        // Direct-colour DIBs may still carry an optional table. It is skipped so that
        // `header_bytes` points at the bits.
        offset += table * 4;
    }
    out.header_bytes = offset;
    return true;
}

namespace {

// Run-length encoded 8- and 4-bit DIBs into plain bottom-up rows; damaged data stops the decode.
bool decode_rle(const DibView& dib, const uint8_t* src, Bitmap& bm)
{
    // `i` walks the `n` input bytes two at a time. `x` is the column and `y` the row counted from
    // the bottom; the `put` lambda flips it into the bitmap's row order and drops pixels that fall
    // outside.
    size_t n = dib.image_bytes, i = 0;
    int x = 0, y = 0;  // y counts rows from the bottom
    bool four = dib.compression == BI_RLE4;
    auto put = [&](int px, int py, uint32_t v) {
        if (px >= 0 && px < bm.width && py >= 0 && py < bm.height) write_pixel(bm, px, bm.height - 1 - py, v);
    };
    while (i + 1 < n) {
        uint8_t count = src[i], value = src[i + 1];
        i += 2;
        // An encoded run repeats `value` count times. At 4 bpp, the run alternates between the
        // high and the low nibble.
        if (count) {
            for (int k = 0; k < count; ++k, ++x)
                put(x, y, four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        // Escape codes: 0 ends the line, 1 ends the bitmap, and 2 moves the position by the next
        // two bytes (columns, then rows up).
        if (value == 0) { x = 0; ++y; }
        else if (value == 1) return true;
        else if (value == 2) {
            if (i + 1 >= n) return false;
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {
            // An absolute run of `value` literal pixels follows. Its bytes are padded to an even
            // count, so 5 pixels at 4 bpp use 3 bytes and advance `i` by 4. Input that stops short
            // returns false.
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (i + bytes > n) return false;
            for (int k = 0; k < value; ++k, ++x) {
                uint8_t b = src[i + (four ? size_t(k / 2) : size_t(k))];
                put(x, y, four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
            }
            i += (bytes + 1) & ~size_t(1);
        }
        // Once the rows are full, nothing more can be written, so decoding stops.
        if (y >= bm.height) return true;
    }
    return true;
}

}  // namespace

// RLE data is decoded into a new bitmap that owns its pixels. Uncompressed data is wrapped in
// place: `bits` points into the caller's memory and `storage` stays empty, so that memory must
// outlive the result.
std::shared_ptr<Bitmap> view_dib(const DibView& dib, const void* bits)
{
    if (!bits) return nullptr;
    if (dib.compression == BI_RLE8 || dib.compression == BI_RLE4) {
        auto bm = make_bitmap(dib.width, dib.height, dib.bpp, false);
        if (!bm) return nullptr;
        bm->palette = dib.palette;
        // The decode result is not checked, so truncated RLE still yields the rows decoded before
        // the damage.
        decode_rle(dib, static_cast<const uint8_t*>(bits), *bm);
        return bm;
    }
    auto bm = std::make_shared<Bitmap>();
    bm->width = dib.width;
    bm->height = dib.height;
    bm->bpp = dib.bpp;
    bm->stride = int(dib.stride);
    bm->top_down = dib.top_down;
    bm->dib = true;
    std::memcpy(bm->masks, dib.masks, sizeof bm->masks);
    bm->palette = dib.palette;
    bm->bits = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits));
    return bm;
}

namespace {

// Copies rows between bitmaps of any formats: row `sy` of `src` to row `dy` of `dst`,
// `width` pixels from column 0.
void convert_row(const Bitmap& src, int sy, Bitmap& dst, int dy, int width)
{
    const uint8_t* s = src.row(sy);
    uint8_t* d = dst.row(dy);
    // Formats match when depths agree and either the masks (above 8 bpp) or the palette RGB values
    // (at 8 bpp or less) are equal. The reserved bytes of palette entries are not compared.
    bool same_format = src.bpp == dst.bpp &&
                       (src.bpp > 8 ? std::memcmp(src.masks, dst.masks, sizeof src.masks) == 0
                                    : src.palette.size() == dst.palette.size() &&
                                          std::equal(src.palette.begin(), src.palette.end(), dst.palette.begin(),
                                                     [](const RGBQUAD& a, const RGBQUAD& b) {
                                                         return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                                                     }));
    if (same_format) {
        // Whole-byte pixels copy directly. Sub-byte rows go pixel by pixel, so that only `width`
        // pixels are written and the rest of the last byte is untouched.
        if (src.bpp >= 8) std::memcpy(d, s, size_t(width) * (src.bpp / 8));
        else for (int x = 0; x < width; ++x) write_pixel(dst, x, dy, read_pixel(src, x, sy));
        return;
    }
    // Both 8-8-8 layouts store bytes in blue, green, red order, so 32 to 24 bpp drops the fourth
    // byte and 24 to 32 bpp writes it as 0.
    if (src.bpp == 32 && dst.bpp == 24 && src.standard_masks()) {
        for (int x = 0; x < width; ++x) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d += 3; s += 4; }
        return;
    }
    if (src.bpp == 24 && dst.bpp == 32 && dst.standard_masks()) {
        for (int x = 0; x < width; ++x) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 0; d += 4; s += 3; }
        return;
    }
    // Any other pair goes through a COLORREF per pixel; this is the only path that reduces colours
    // to a palette.
    for (int x = 0; x < width; ++x)
        write_pixel(dst, x, dy, color_to_pixel(dst, pixel_to_color(src, read_pixel(src, x, sy))));
}

std::shared_ptr<Bitmap> bitmap_of(HBITMAP h) { return lookup_as<Bitmap>(h, Kind::bitmap); }

// The format a device context's compatible bitmaps take.
struct Compat { int bpp; bool mono; const Bitmap* like; };
// A memory DC with a selected bitmap passes on that bitmap's depth, and monochrome bitmaps give 1
// bpp. `like` is set only when the selected bitmap is a DIB section, so its masks and palette can
// be copied. Other DCs give 32 bpp.
Compat compat_format(const Dc& dc)
{
    if (dc.type == DcType::memory && dc.st.bitmap) {
        const Bitmap* b = dc.st.bitmap.get();
        if (b->mono) return {1, true, nullptr};
        return {b->bpp, false, b->dib ? b : nullptr};
    }
    return {32, false, nullptr};
}

HBITMAP add_bitmap(std::shared_ptr<Bitmap> bm) { return reinterpret_cast<HBITMAP>(register_object(std::move(bm))); }

// The map is allocated once and never destroyed, so it stays usable during static destruction at
// exit.
std::map<std::string, std::vector<uint8_t>>& resources()
{
    static auto* m = new std::map<std::string, std::vector<uint8_t>>();
    return *m;
}

// Makes a lookup key. Integer IDs and "#123" strings both become "#123", and names are
// upper-cased, so lookups ignore case. A "#" followed by non-digits, such as "#abc", becomes "#0".
std::string resource_key(LPCSTR name)
{
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(uintptr_t(name));
    std::string s(name);
    if (s.size() > 1 && s[0] == '#') return "#" + std::to_string(std::strtoul(s.c_str() + 1, nullptr, 10));
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A .bmp file image or a packed DIB: its BITMAPINFO and bits, checked against the size.
bool split_bitmap_blob(const uint8_t* data, size_t size, const BITMAPINFO*& info, const uint8_t*& bits, DibView& dib)
{
    size_t info_at = 0;
    size_t bits_at = 0;
    // A "BM" prefix marks a .bmp file, whose file header gives the bits offset. Otherwise the blob
    // is a packed DIB, whose bits follow the header and table.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
        BITMAPFILEHEADER fh;
        std::memcpy(&fh, data, sizeof fh);
        info_at = sizeof(BITMAPFILEHEADER);
        bits_at = fh.bfOffBits;
    } else if (size < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    // The header may name a size beyond the blob: check before reading the colour table.
    DWORD hsize;
    std::memcpy(&hsize, data + info_at, 4);
    if (hsize < sizeof(BITMAPINFOHEADER) || hsize > 124 || info_at + hsize > size) return false;
    // Copies the data so that `parse_dib` reads the header from an aligned buffer.
    std::vector<uint8_t> aligned(data + info_at, data + size);  // BITMAPINFO wants 4-byte alignment
    BITMAPINFOHEADER h;
    std::memcpy(&h, aligned.data(), sizeof h);
    // Table size in bytes: biClrUsed entries, or the full table at 8 bpp or less when biClrUsed is
    // 0. At most 1024 bytes are required to be present.
    size_t table = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << std::min<int>(h.biBitCount, 8))) * 4 : h.biClrUsed * 4;
    size_t need = hsize + (h.biCompression == BI_BITFIELDS && hsize < 52 ? 12 : 0) + std::min<size_t>(table, 1024);
    if (need > aligned.size()) return false;
    if (!parse_dib(reinterpret_cast<const BITMAPINFO*>(aligned.data()), DIB_RGB_COLORS, dib)) return false;
    // A bits offset of 0 (a packed DIB, or a file that gives 0) means the bits come straight after
    // the header and table.
    if (bits_at == 0) bits_at = info_at + dib.header_bytes;
    size_t image = (dib.compression == BI_RLE8 || dib.compression == BI_RLE4) ? dib.image_bytes : size_t(dib.stride * dib.height);
    // The bits must not overlap the header and must hold the whole image. That is biSizeImage for
    // RLE, or stride times height otherwise.
    if (bits_at < info_at + dib.header_bytes || bits_at > size || size - bits_at < image) return false;
    info = reinterpret_cast<const BITMAPINFO*>(data + info_at);
    bits = data + bits_at;
    return true;
}

// A bitmap from a blob: a DIB section keeping the depth, or a device-dependent bitmap.
HBITMAP bitmap_from_blob(const uint8_t* data, size_t size, bool dib_section, bool mono, int cx, int cy)
{
    const BITMAPINFO* info = nullptr;
    const uint8_t* bits = nullptr;
    DibView dib;
    if (!split_bitmap_blob(data, size, info, bits, dib)) return nullptr;
    auto src = view_dib(dib, bits);
    if (!src) return nullptr;
    // A cx or cy of 0 keeps the image's own size for that side.
    int w = cx > 0 ? cx : dib.width, h = cy > 0 ? cy : dib.height;
    std::shared_ptr<Bitmap> bm;
    // LR_MONOCHROME and 1 bpp device bitmaps become top-down mono bitmaps. A DIB section keeps the
    // source depth, with RLE becoming plain 8 or 4 bpp bottom-up rows. Any other device bitmap
    // becomes 32 bpp top-down.
    if (mono) {
        bm = make_bitmap(w, h, 1, true);
        if (bm) { bm->mono = true; bm->palette = default_palette(1); }
    } else if (dib_section) {
        int bpp = dib.compression == BI_RLE8 ? 8 : dib.compression == BI_RLE4 ? 4 : dib.bpp;
        bm = make_bitmap(w, h, bpp, false);
        if (bm) {
            bm->dib = true;
            if (bpp <= 8) bm->palette = dib.palette;
            std::memcpy(bm->masks, dib.masks, sizeof bm->masks);
            if (bpp == 24) set_default_masks(24, bm->masks);
            bm->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, WORD(bpp), dib.compression == BI_BITFIELDS ? DWORD(BI_BITFIELDS) : DWORD(BI_RGB), DWORD(bm->stride * h), 0, 0, 0, 0};
        }
    } else if (dib.bpp == 1 && !dib_section) {
        bm = make_bitmap(w, h, 1, true);
        if (bm) { bm->mono = true; bm->palette = default_palette(1); }
    } else {
        bm = make_bitmap(w, h, 32, true);
    }
    if (!bm) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Nearest-neighbour scaling. When the target is twice the source height, y = 0, 1, 2, 3
        // read source rows 0, 0, 1, 1; columns are scaled the same way below.
        int sy = int(int64_t(y) * src->height / h);
        // Rows can be copied whole only when no horizontal scaling or depth change is needed.
        if (w == src->width && bm->bpp == src->bpp && !bm->mono) {
            convert_row(*src, sy, *bm, y, w);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int sx = int(int64_t(x) * src->width / w);
            write_pixel(*bm, x, y, color_to_pixel(*bm, pixel_to_color(*src, read_pixel(*src, sx, sy))));
        }
    }
    return add_bitmap(bm);
}

}  // namespace

}  // namespace zgdi

using namespace zgdi;

// Allocates a DIB section that owns its pixels and returns its address through `bits`, which is
// cleared first so a failure leaves it null. `section` handles are not supported. Only BI_RGB and
// BI_BITFIELDS DIBs are accepted.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    if (bits) *bits = nullptr;
    std::vector<RGBQUAD> pal;
    if (usage == DIB_PAL_COLORS) {
        auto d = get_dc(dc);
        if (!d) return nullptr;
        // DIB_PAL_COLORS tables index the palette selected into `dc`, so that DC must be valid.
        pal = palette_of(d->st.palette.get());
    }
    DibView dib;
    if (section || !parse_dib(info, usage, dib, usage == DIB_PAL_COLORS ? &pal : nullptr)) return nullptr;
    if (dib.compression != BI_RGB && dib.compression != BI_BITFIELDS) return nullptr;
    auto bm = make_bitmap(dib.width, dib.height, dib.bpp, dib.top_down);
    if (!bm) return nullptr;
    bm->dib = true;
    std::memcpy(bm->masks, dib.masks, sizeof bm->masks);
    if (dib.bpp <= 8) bm->palette = dib.palette;
    // Keeps the caller's header but normalizes it to a 40-byte header with biSizeImage matching
    // the padded rows.
    bm->header = info->bmiHeader;
    bm->header.biSize = sizeof(BITMAPINFOHEADER);
    bm->header.biSizeImage = DWORD(bm->stride * bm->height);
    if (bits) *bits = bm->bits;
    return add_bitmap(bm);
}

// Makes a DIB section over the caller's memory without copying it. The returned bitmap does not
// own `bits`, so that memory must outlive it.
HBITMAP zev_create_dib_section_over(const BITMAPINFO* info, void* bits)
{
    DibView dib;
    if (!bits || !parse_dib(info, DIB_RGB_COLORS, dib)) return nullptr;
    if (dib.compression != BI_RGB && dib.compression != BI_BITFIELDS) return nullptr;
    auto bm = view_dib(dib, bits);
    if (!bm) return nullptr;
    bm->header = info->bmiHeader;
    bm->header.biSize = sizeof(BITMAPINFOHEADER);
    bm->header.biSizeImage = DWORD(bm->stride * bm->height);
    return add_bitmap(bm);
}

// Creates a device-dependent bitmap. A zero width or height returns the stock bitmap handle.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || bits_per_pixel > 32) return nullptr;
    if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(stock_bitmap()->handle);
    // Requested depths are rounded up to a supported depth, so 2 becomes 4, 15 becomes 16 and 20
    // becomes 24.
    int bpp = bits_per_pixel <= 1 ? 1 : bits_per_pixel <= 4 ? 4 : bits_per_pixel <= 8 ? 8
            : bits_per_pixel <= 16 ? 16 : bits_per_pixel <= 24 ? 24 : 32;
    auto bm = make_bitmap(width, height, bpp, true);
    if (!bm) return nullptr;
    bm->mono = bpp == 1;
    if (bits) {
        // Rows of the caller's bits are padded to 16 bits.
        size_t in_stride = size_t(((int64_t(width) * bpp + 15) / 16) * 2);
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y) std::memcpy(bm->row(y), src + in_stride * size_t(y), in_stride);
    }
    return add_bitmap(bm);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    auto d = get_dc(dc);
    if (!d || width < 0 || height < 0) return nullptr;
    // A zero-sized request gives a 1x1 monochrome bitmap.
    if (width == 0 || height == 0) {
        auto bm = make_bitmap(1, 1, 1, true);
        if (!bm) return nullptr;
        bm->mono = true;
        return add_bitmap(bm);
    }
    Compat c = compat_format(*d);
    auto bm = make_bitmap(width, height, c.bpp, c.like ? c.like->top_down : true);
    if (!bm) return nullptr;
    bm->mono = c.mono;
    if (c.like) {
        // A DIB section selected into the DC makes the compatible bitmap a DIB section too.
        bm->dib = true;
        std::memcpy(bm->masks, c.like->masks, sizeof bm->masks);
        bm->palette = c.like->palette;
        bm->header = c.like->header;
        bm->header.biWidth = width;
        bm->header.biHeight = c.like->top_down ? -height : height;
        bm->header.biSizeImage = DWORD(bm->stride * height);
    }
    return add_bitmap(bm);
}

// Creates a bitmap in the DC's compatible format, or 32 bpp when no DC is given. With CBM_INIT it
// fills every line through `SetDIBits`, and deletes the bitmap if that sets no lines.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    if (!header) return nullptr;
    if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) return nullptr;
    int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    std::shared_ptr<Dc> d;
    if (dc) {
        d = get_dc(dc);
        if (!d) return nullptr;
    }
    Compat c = d ? compat_format(*d) : Compat{32, false, nullptr};
    auto bm = make_bitmap(header->biWidth, h, c.bpp, true);
    if (!bm) return nullptr;
    bm->mono = c.mono;
    if (c.like) {
        std::memcpy(bm->masks, c.like->masks, sizeof bm->masks);
        bm->palette = c.like->palette;
    }
    HBITMAP hbm = add_bitmap(bm);
    if ((init & CBM_INIT) && bits && info) {
        if (SetDIBits(dc, hbm, 0, UINT(h), bits, info, usage) == 0) {
            DeleteObject(hbm);
            return nullptr;
        }
    }
    return hbm;
}

// Copies scan lines of `bitmap` out in the format described by `info`, and fills in its header and
// colour table or masks. It returns the number of lines copied, 1 for a query or for a call
// without bits, and 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    auto d = get_dc(dc);
    auto bm = bitmap_of(bitmap);
    if (!d || !bm || !info || !bm->bits) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124) return 0;
    // A biBitCount of 0 asks for a description only. The header is filled from the bitmap, and
    // non-standard masks are reported as BI_BITFIELDS with the masks.
    if (h.biBitCount == 0) {
        // A query: describe the bitmap.
        if (bits) return 0;
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bm->bpp);
        h.biCompression = bm->standard_masks() ? BI_RGB : BI_BITFIELDS;
        h.biSizeImage = DWORD(bm->stride * bm->height);
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        h.biClrUsed = h.biClrImportant = 0;
        if (h.biCompression == BI_BITFIELDS) std::memcpy(info->bmiColors, bm->masks, 12);
        return 1;
    }
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
    if (h.biCompression == BI_BITFIELDS && h.biBitCount != 16 && h.biBitCount != 32) return 0;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (h.biWidth <= 0 || h.biWidth > MAX_BITMAP_SIDE || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (height > MAX_BITMAP_SIDE) return 0;
    int64_t stride = stride_for(h.biWidth, bpp);
    if (stride * height > MAX_BITMAP_BYTES) return 0;
    h.biSizeImage = DWORD(stride * height);

    // The colour table (or masks) the caller receives.
    std::vector<RGBQUAD> table;
    uint32_t masks[3];
    set_default_masks(bpp, masks);
    if (bpp <= 8) {
        // The bitmap's own palette is reported when the depths match; otherwise the default
        // palette for that depth is used.
        table = (bm->bpp == bpp && !bm->palette.empty()) ? bm->palette : default_palette(bpp);
        table.resize(size_t(1) << bpp, RGBQUAD{0, 0, 0, 0});
        h.biClrUsed = 0;
        if (usage == DIB_PAL_COLORS) {
            auto* idx = reinterpret_cast<WORD*>(info->bmiColors);
            // DIB_PAL_COLORS receives identity indices 0..n-1 instead of RGB entries.
            for (size_t i = 0; i < table.size(); ++i) idx[i] = WORD(i);
        } else {
            std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
        }
    } else if (h.biCompression == BI_BITFIELDS) {
        if (h.biSize >= 52) std::memcpy(masks, reinterpret_cast<uint8_t*>(info) + 40, 12);
        else std::memcpy(masks, info->bmiColors, 12);
        // Invalid requested masks are replaced by the default masks, which are also written back
        // into `info` so the caller learns the real layout.
        if (!masks_valid(masks)) {
            set_default_masks(bpp, masks);
            if (h.biSize >= 52) std::memcpy(reinterpret_cast<uint8_t*>(info) + 40, masks, 12);
            else std::memcpy(info->bmiColors, masks, 12);
        }
    }
    if (!bits) return 1;

    // `out` is a top-down view of the caller's buffer, so output row m is memory row m and holds
    // scan line start + m.
    if (start >= UINT(height)) return 0;
    UINT n = std::min<UINT>(lines, UINT(height) - start);
    Bitmap out;
    out.width = h.biWidth;
    out.height = int(n);
    out.bpp = bpp;
    out.stride = int(stride);
    out.top_down = true;  // rows addressed in memory order below
    std::memcpy(out.masks, masks, sizeof masks);
    out.palette = table;
    out.bits = static_cast<uint8_t*>(bits);
    bool top_down = h.biHeight < 0;
    int width = std::min(out.width, bm->width);
    int copied = 0;
    for (UINT m = 0; m < n; ++m) {
        int scan = int(start + m);
        // For a bottom-up request of height 100, scan 0 is image row 99. Rows beyond the bitmap
        // are zero-filled and not counted.
        int y = top_down ? scan : height - 1 - scan;  // row of the requested image, from the top
        if (y >= bm->height) {
            std::memset(out.row(int(m)), 0, size_t(stride));
            continue;
        }
        convert_row(*bm, y, out, int(m), width);
        ++copied;
    }
    return copied;
}

// Writes scan lines from a DIB into `bitmap` and returns how many were written. For uncompressed
// DIBs, `bits` holds only the requested band of lines; RLE data always covers the whole image.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto bm = bitmap_of(bitmap);
    if (!bm || !bm->bits || !bits) return 0;
    std::vector<RGBQUAD> pal;
    if (usage == DIB_PAL_COLORS) {
        auto d = get_dc(dc);
        if (!d) return 0;
        pal = palette_of(d->st.palette.get());
    }
    DibView dib;
    if (!parse_dib(info, usage, dib, usage == DIB_PAL_COLORS ? &pal : nullptr)) return 0;
    bool compressed = dib.compression == BI_RLE8 || dib.compression == BI_RLE4;
    if (compressed) { start = 0; lines = UINT(dib.height); }
    if (start >= UINT(dib.height)) return 0;
    UINT n = std::min<UINT>(lines, UINT(dib.height) - start);
    DibView band = dib;
    // The band view covers only the n supplied rows, so the size checks and row addressing stay
    // inside the caller's data.
    if (!compressed) band.height = int(n);
    auto src = view_dib(band, bits);
    if (!src) return 0;
    int width = std::min(src->width, bm->width);
    int set = 0;
    for (UINT m = 0; m < n; ++m) {
        int scan = int(start + m);
        int y = dib.top_down ? scan : dib.height - 1 - scan;
        if (y >= bm->height) continue;
        // Row m of the supplied band, in memory order.
        int src_row = compressed ? (dib.height - 1 - scan) : (dib.top_down ? int(m) : int(n) - 1 - int(m));
        convert_row(*src, src_row, *bm, y, width);
        ++set;
    }
    return set;
}

// Copies rows in the device-bitmap layout, with rows padded to 16 bits. For example, width 10 at
// 24 bpp gives 30-byte rows against a stride of 32. Null `bits` returns the size needed; otherwise
// only whole rows that fit in `size` are copied, and the count of bytes is returned.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    auto bm = bitmap_of(bitmap);
    if (!bm || !bm->bits || size < 0) return 0;
    int64_t row = ((int64_t(bm->width) * bm->bpp + 15) / 16) * 2;
    if (!bits) return LONG(row * bm->height);
    LONG done = 0;
    auto* out = static_cast<uint8_t*>(bits);
    for (int y = 0; y < bm->height && done + row <= size; ++y) {
        std::memcpy(out + done, bm->row(y), size_t(row));
        done += LONG(row);
    }
    return done;
}

// The inverse of `GetBitmapBits`: it reads whole 16-bit-padded rows while they fit in `size`, and
// returns the bytes used.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    auto bm = bitmap_of(bitmap);
    if (!bm || !bm->bits || !bits) return 0;
    int64_t row = ((int64_t(bm->width) * bm->bpp + 15) / 16) * 2;
    LONG done = 0;
    auto* in = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < bm->height && done + row <= int64_t(size); ++y) {
        std::memcpy(bm->row(y), in + done, size_t(row));
        done += LONG(row);
    }
    return done;
}

// Works only on a memory DC whose selected bitmap is a DIB section of 8 bpp or less. The count is
// clamped to the end of the palette.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    auto d = get_dc(dc);
    if (!d || !colors || d->type != DcType::memory || !d->st.bitmap) return 0;
    Bitmap& bm = *d->st.bitmap;
    if (!bm.dib || bm.bpp > 8 || start >= bm.palette.size()) return 0;
    UINT n = std::min<UINT>(count, UINT(bm.palette.size()) - start);
    std::copy(bm.palette.begin() + start, bm.palette.begin() + start + n, colors);
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    auto d = get_dc(dc);
    if (!d || !colors || d->type != DcType::memory || !d->st.bitmap) return 0;
    Bitmap& bm = *d->st.bitmap;
    if (!bm.dib || bm.bpp > 8 || start >= bm.palette.size()) return 0;
    UINT n = std::min<UINT>(count, UINT(bm.palette.size()) - start);
    std::copy(colors, colors + n, bm.palette.begin() + start);
    // Cached colour lookups may now name the wrong entries, so the cache is dropped and rebuilt
    // when next needed.
    bm.nearest_cache.reset();
    return n;
}

// Computes how many bytes a DIB's header and table take and how many bytes its bits take, while
// reading only the fixed header from `info`.
bool zev_dib_layout(const BITMAPINFO* info, UINT usage, size_t* header_bytes, size_t* bits_bytes)
{
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, info, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124) return false;
    // Check the header alone (a copy without its colour table).
    BITMAPINFOHEADER probe = h;
    probe.biClrUsed = 0;
    int bpp = h.biBitCount;
    uint32_t table = h.biClrUsed;
    if (bpp <= 8 && bpp > 0) {
        if (table > (1u << bpp)) return false;
        if (table == 0) table = 1u << bpp;
    } else if (table > 256) {
        return false;
    }
    struct { BITMAPINFOHEADER h; uint8_t table[256 * 4 + 12]; } copy{};
    copy.h = probe;
    copy.h.biSize = sizeof(BITMAPINFOHEADER);
    if (h.biCompression == BI_BITFIELDS) {
        // The masks themselves are checked when the DIB is used; stand-ins keep them out of it.
        uint32_t masks[3];
        set_default_masks(bpp, masks);
        std::memcpy(copy.table, masks, 12);
    }
    DibView d;
    if (!parse_dib(reinterpret_cast<const BITMAPINFO*>(&copy), DIB_RGB_COLORS, d)) return false;
    // For example, a 4 bpp header of 40 bytes with biClrUsed 0 and DIB_PAL_COLORS gives 40 + 16 *
    // 2 = 72 header bytes.
    size_t header = h.biSize + ((h.biCompression == BI_BITFIELDS && h.biSize < 52) ? 12 : 0) +
                    size_t(table) * ((bpp <= 8 && usage == DIB_PAL_COLORS) ? 2 : 4);
    if (header_bytes) *header_bytes = header;
    if (bits_bytes) *bits_bytes = (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) ? size_t(h.biSizeImage) : size_t(d.stride * d.height);
    return true;
}

// Checks the blob and then stores a copy under its key, replacing any earlier entry with the same
// key. LoadBitmapA and LoadImageA can then find it.
bool zev_register_bitmap(LPCSTR name_or_id, const void* data, size_t size)
{
    if (!name_or_id || !data) return false;
    const BITMAPINFO* info;
    const uint8_t* bits;
    DibView dib;
    if (!split_bitmap_blob(static_cast<const uint8_t*>(data), size, info, bits, dib)) return false;
    resources()[resource_key(name_or_id)].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

void zev_unregister_bitmaps() { resources().clear(); }

// Builds a 24 bpp bottom-up packed DIB from a callback that receives x and y from the top-left,
// and registers it. Sides are limited to 4096.
bool zev_register_painted_bitmap(LPCSTR name_or_id, int width, int height, const std::function<COLORREF(int x, int y)>& pixel)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
    // Rows are padded to 4 bytes, so width 5 gives (15 + 3) & ~3 = 16 bytes.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + stride * size_t(height));
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(stride * size_t(height));
    std::memcpy(dib.data(), &h, sizeof h);
    uint8_t* bits = dib.data() + sizeof h;
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bits + size_t(height - 1 - y) * stride;  // bottom-up rows
        for (int x = 0; x < width; ++x, p += 3) {
            COLORREF c = pixel(x, y);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return zev_register_bitmap(name_or_id, dib.data(), dib.size());
}

// Loads a registered bitmap at its own size as a device bitmap: monochrome for 1 bpp, 32 bpp
// otherwise.
HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name)
{
    if (!name) return nullptr;
    auto it = resources().find(resource_key(name));
    if (it == resources().end()) return nullptr;
    return bitmap_from_blob(it->second.data(), it->second.size(), false, false, 0, 0);
}

// Supports only IMAGE_BITMAP. LR_LOADFROMFILE reads a named file whose size is capped just above
// MAX_BITMAP_BYTES, and integer IDs are rejected with that flag. Otherwise the name is looked up
// among the registered bitmaps.
HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name || type != IMAGE_BITMAP || cx < 0 || cy < 0) return nullptr;
    bool dib_section = (flags & LR_CREATEDIBSECTION) != 0;
    bool mono = (flags & LR_MONOCHROME) != 0;
    if (flags & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) return nullptr;
        std::string data;
        if (!zev_read_file(name, data, size_t(MAX_BITMAP_BYTES) + 4096)) return nullptr;
        return bitmap_from_blob(reinterpret_cast<const uint8_t*>(data.data()), data.size(), dib_section, mono, cx, cy);
    }
    auto it = resources().find(resource_key(name));
    if (it == resources().end()) return nullptr;
    return bitmap_from_blob(it->second.data(), it->second.size(), dib_section, mono, cx, cy);
}
