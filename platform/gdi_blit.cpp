// Blits: BitBlt, StretchBlt, PatBlt, StretchDIBits, SetDIBitsToDevice, AlphaBlend and
// TransparentBlt, with raster operations, stretch modes and monochrome conversion.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

// A ROP3 table bit sits at index pattern*4 + source*2 + destination. The code depends on the
// source when some entry differs from the entry two bits above it; the mask picks the source-0
// entries of the third byte. For SRCCOPY 0xCC, 0x33 ^ 0xCC is 0xFF, which is nonzero after
// masking; for PATCOPY 0xF0, 0x3C ^ 0xF0 is 0xCC, and the mask leaves 0.
bool rop_uses_source(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
// The same test on the pattern bit, whose entries lie four bits apart: 0xCC >> 4 is 0x0C, XOR 0xCC
// gives 0xC0, and the 0x0F mask leaves 0, so SRCCOPY never reads the brush.
bool rop_uses_pattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// True when pixel values of a can be stored into b unchanged. Depth and the monochrome flag must
// match; deeper formats then compare channel masks, and indexed ones compare palette colours.
bool same_format(const Bitmap& a, const Bitmap& b)
{
    if (a.bpp != b.bpp || a.mono != b.mono) return false;
    // A 24-bit pixel has one fixed byte layout, so only the other depths above 8 need equal
    // channel masks.
    if (a.bpp > 8) return a.bpp == 24 || std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
    if (a.palette.size() != b.palette.size()) return false;
    // Only red, green and blue are compared, so palettes that differ only in the reserved byte
    // still count as the same format.
    for (size_t i = 0; i < a.palette.size(); ++i)
        if (a.palette[i].rgbRed != b.palette[i].rgbRed || a.palette[i].rgbGreen != b.palette[i].rgbGreen ||
            a.palette[i].rgbBlue != b.palette[i].rgbBlue)
            return false;
    return true;
}

// How a source pixel becomes a destination pixel.
struct Converter {
    const Bitmap* src;
    Bitmap* dst;
    bool raw = false;           // same format: copy the value
    bool to_mono = false;       // colour source to a monochrome destination
    bool from_mono = false;     // monochrome source to a colour destination
    COLORREF src_bk = 0;        // the source DC's background colour (to_mono)
    uint32_t fg = 0, bg = 0;    // destination pixels for source bits 0 and 1 (from_mono)
    // The flags are tested in order. A raw converter returns v untouched; otherwise every value
    // passes through a COLORREF of the source and is re-encoded for the destination.
    uint32_t convert(uint32_t v) const
    {
        if (raw) return v;
        // The high byte of src_bk is dropped before comparing. A source pixel whose colour equals
        // the background becomes 1, and every other pixel becomes 0.
        if (to_mono) return pixel_to_color(*src, v) == (src_bk & 0xFFFFFF) ? 1u : 0u;
        if (from_mono) return v ? bg : fg;
        return color_to_pixel(*dst, pixel_to_color(*src, v));
    }
};

// Chooses a conversion from whether each side is monochrome. dst_dc supplies the text and
// background colours for a monochrome source and may be null.
Converter make_converter(const Bitmap& src, Bitmap& dst, COLORREF src_bk, const Dc* dst_dc)
{
    Converter c{&src, &dst};
    if (dst.mono && !src.mono) {
        c.to_mono = true;
        c.src_bk = src_bk;
        // A background whose high byte is 1 holds a palette index in its low 16 bits. For indexed
        // sources that index is resolved through the source palette so that the comparison in
        // convert sees a real colour.
        if ((src_bk >> 24) == 1 && src.bpp <= 8) c.src_bk = pixel_to_color(src, src_bk & 0xFFFF);
    } else if (src.mono && !dst.mono) {
        c.from_mono = true;
        // Without a destination DC, bit 0 maps to black and bit 1 to white.
        COLORREF text = dst_dc ? dst_dc->st.text : RGB(0, 0, 0), bk = dst_dc ? dst_dc->st.bk : RGB(255, 255, 255);
        c.fg = color_to_pixel(dst, text);
        c.bg = color_to_pixel(dst, bk);
    } else {
        // When both sides are monochrome or both are colour, values are copied as they are only if
        // same_format holds.
        c.raw = same_format(src, dst);
    }
    return c;
}

// dest_of and source_of fill these fields from device contexts, while the DIB entry points set the
// source fields directly; blit and halftone only read them.
struct BlitArgs {
    Dc* dc = nullptr;
    Target t;
    int dx = 0, dy = 0, dw = 0, dh = 0;   // destination, device coordinates, signed extents
    const Bitmap* src = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;   // source, bitmap coordinates, signed extents
    COLORREF src_bk = RGB(255, 255, 255);
    DWORD rop = SRCCOPY;
    // HALFTONE, BLACKONWHITE and WHITEONBLACK change how a scaled source is sampled; any other
    // value samples the nearest pixel.
    int mode = COLORONCOLOR;
};

// Reads source row y, columns [x0, x1), as RGBA floats.
void source_row(const Bitmap& src, int y, int x0, int x1, std::vector<float>& out)
{
    out.resize(size_t(x1 - x0) * 4);
    float* o = out.data();
    const uint8_t* row = src.row(y);
    // 32-bit pixels with the standard masks are stored as B, G, R, A bytes, and 24-bit pixels as
    // B, G, R. Both layouts are read by offset without a call per pixel.
    bool std32 = src.bpp == 32 && src.standard_masks();
    for (int x = x0; x < x1; ++x, o += 4) {
        if (std32) {
            const uint8_t* p = row + size_t(x) * 4;
            o[0] = p[2]; o[1] = p[1]; o[2] = p[0]; o[3] = p[3];
        } else if (src.bpp == 24) {
            const uint8_t* p = row + size_t(x) * 3;
            o[0] = p[2]; o[1] = p[1]; o[2] = p[0]; o[3] = 0;
        } else {
            // Other depths are decoded through read_pixel and the palette or masks, so their alpha
            // is always 0.
            COLORREF c = pixel_to_color(src, read_pixel(src, x, y));
            o[0] = GetRValue(c); o[1] = GetGValue(c); o[2] = GetBValue(c); o[3] = 0;
        }
    }
}

// Sparse table: destination cell d owns entries first[d] to first[d] + count[d] - 1 of index and
// weight.
struct Weights {
    std::vector<int> first, count;   // per destination index: its source entries
    std::vector<int> index;          // source coordinate
    std::vector<float> weight;       // overlap with the destination pixel
};

// Area weights of destination cells [d0, d1) over source cells [0, size): cell i covers
// [s0 + i * f, s0 + (i + 1) * f), mirrored when asked.
Weights area_weights(int d0, int d1, int dw, bool mirror, double s0, double f, int size)
{
    Weights w;
    for (int d = d0; d < d1; ++d) {
        // A mirrored cell takes the source span of the cell at the far end: with dw 4, cell 0 uses
        // the span of cell 3.
        int i = mirror ? dw - 1 - d : d;
        double a = s0 + i * f, b = a + f;
        w.first.push_back(int(w.index.size()));
        // k is clamped to [0, size), so the parts of a span outside the source add no entries and
        // a cell can end with count 0. For example, five source cells on two destination cells (s0
        // 0, f 2.5): cell 0 takes sources 0, 1, 2 with weights 1, 1, 0.5, and cell 1 takes 2, 3, 4
        // with weights 0.5, 1, 1.
        for (int k = std::max(0, int(std::floor(a))); k < std::min(size, int(std::ceil(b))); ++k) {
            double o = std::min<double>(k + 1, b) - std::max<double>(k, a);
            if (o <= 0) continue;
            w.index.push_back(k);
            w.weight.push_back(float(o));
        }
        w.count.push_back(int(w.index.size()) - w.first.back());
    }
    return w;
}

// True when destination cells a and b take the same source entries with the same weights.
bool same_entries(const Weights& w, int a, int b)
{
    // Weights are compared exactly, which works because equal spans go through the same
    // arithmetic. When one source cell is enlarged onto two (f 0.5), cells 0 and 1 both get source
    // 0 with weight 0.5 and match.
    size_t n = size_t(w.count[size_t(a)]);
    if (n != size_t(w.count[size_t(b)])) return false;
    size_t fa = size_t(w.first[size_t(a)]), fb = size_t(w.first[size_t(b)]);
    for (size_t k = 0; k < n; ++k)
        if (w.index[fa + k] != w.index[fb + k] || w.weight[fa + k] != w.weight[fb + k]) return false;
    return true;
}

// HALFTONE: each destination pixel is the area average of the source pixels it covers,
// computed row by row (each source row is read at most twice).
void halftone(const BlitArgs& a, const Converter& conv, const Ink* pattern, int dx0, int dy0, int dw, int dh,
              int sx0, int sy0, int sw, int sh, bool mirror_x, bool mirror_y)
{
    const Target& t = a.t;
    Bitmap& dst = *t.bm;
    const Bitmap& src = *a.src;
    uint8_t rop = uint8_t(a.rop >> 16);
    // The same destination-bit test as in blit: SRCCOPY 0xCC gives 0 here, so destination pixels
    // are not read.
    bool use_dst = ((rop >> 1) ^ rop) & 0x55;
    // Work is limited to the target's bounds; the clip rectangles inside them are checked per
    // pixel or by all_inside.
    int l = std::max<int>(t.bounds.left, dx0), r = std::min<int>(t.bounds.right, dx0 + dw);
    int top = std::max<int>(t.bounds.top, dy0), bot = std::min<int>(t.bounds.bottom, dy0 + dh);
    if (l >= r || top >= bot) return;
    double fx = double(sw) / dw, fy = double(sh) / dh;
    Weights cols = area_weights(l - dx0, r - dx0, dw, mirror_x, sx0, fx, src.width);
    Weights rows = area_weights(top - dy0, bot - dy0, dh, mirror_y, sy0, fy, src.height);
    // xmin and xmax span every source column that any destination column touches, so source_row
    // decodes only that span. If no column touches the source, nothing can be averaged.
    int xmin = INT32_MAX, xmax = INT32_MIN;
    for (int k : cols.index) { xmin = std::min(xmin, k); xmax = std::max(xmax, k + 1); }
    if (xmin >= xmax) return;
    std::vector<float> line, acc(size_t(r - l) * 4);
    // The averaged alpha is kept only between 32-bit bitmaps whose destination uses the standard
    // masks; otherwise the alpha byte or bits are left 0.
    bool keep_alpha = dst.bpp == 32 && src.bpp == 32 && dst.standard_masks();
    RectSet clip;
    clip.rects = t.clip;
    // One clip rectangle over the whole area needs no test per pixel.
    bool all_inside = t.clip.size() == 1 && t.clip[0].left <= l && t.clip[0].right >= r && t.clip[0].top <= top &&
                      t.clip[0].bottom >= bot;
    // A plain copy into 24 or 32 bits with the usual masks writes the bytes directly.
    bool direct = rop == 0xCC && !conv.to_mono && (dst.bpp == 24 || (dst.bpp == 32 && dst.standard_masks()));
    // Each column's horizontal weight total, multiplied by the row's vertical total, is the
    // divisor for that pixel. Edge pixels that cover the source only partly are therefore averaged
    // over what they do cover.
    std::vector<float> wx_sums(size_t(r - l));
    for (int c = 0; c < r - l; ++c)
        for (int k = cols.first[size_t(c)]; k < cols.first[size_t(c)] + cols.count[size_t(c)]; ++k)
            wx_sums[size_t(c)] += cols.weight[size_t(k)];
    // When enlarging, neighbouring pixels often cover the same source pixels with the same
    // weights and so come out the same: a direct copy takes the neighbour's bytes.
    bool every_column_weighted = std::all_of(wx_sums.begin(), wx_sums.end(), [](float w) { return w > 0; });
    // Neighbour copies happen only on the direct path, where the previous pixel's bytes are the
    // exact result.
    std::vector<char> column_repeats(size_t(r - l), 0);
    if (direct)
        for (int c = 1; c < r - l; ++c) column_repeats[size_t(c)] = same_entries(cols, c, c - 1);
    // Points at the previous destination row's bytes while that row was wholly written by the
    // direct path; null prevents a row copy.
    const uint8_t* last_row = nullptr;
    for (int y = top; y < bot; ++y) {
        int ry = y - top;
        // Identical row entries produce identical sums, so the previous row's bytes are reused.
        // This requires all_inside, because copying the whole span would also write pixels a clip
        // hole excludes.
        if (direct && all_inside && last_row && same_entries(rows, ry, ry - 1)) {
            uint8_t* d = dst.row(y + t.oy) + size_t(l + t.ox) * size_t(dst.bpp / 8);
            std::memcpy(d, last_row, size_t(r - l) * size_t(dst.bpp / 8));
            // Keeps the chain going, so a run of equal rows is decoded only once.
            last_row = d;
            continue;
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
        float wy_sum = 0;
        for (int e = rows.first[size_t(ry)]; e < rows.first[size_t(ry)] + rows.count[size_t(ry)]; ++e) {
            float wy = rows.weight[size_t(e)];
            wy_sum += wy;
            source_row(src, rows.index[size_t(e)], xmin, xmax, line);
            for (int c = 0; c < r - l; ++c) {
                float* o = &acc[size_t(c) * 4];
                for (int k = cols.first[size_t(c)]; k < cols.first[size_t(c)] + cols.count[size_t(c)]; ++k) {
                    // line starts at source column xmin, so entries are offset by it.
                    const float* p = &line[size_t(cols.index[size_t(k)] - xmin) * 4];
                    float w = wy * cols.weight[size_t(k)];
                    o[0] += p[0] * w; o[1] += p[1] * w; o[2] += p[2] * w; o[3] += p[3] * w;
                }
            }
        }
        int by = y + t.oy;
        uint8_t* drow = direct ? dst.row(by) : nullptr;
        // A row whose every pixel is written can be copied to the next.
        last_row = drow && every_column_weighted && wy_sum > 0 ? drow + size_t(l + t.ox) * size_t(dst.bpp / 8) : nullptr;
        for (int c = 0; c < r - l; ++c) {
            int x = l + c;
            // A zero divisor means the pixel covers no source, and it is left untouched.
            float wsum = wx_sums[size_t(c)] * wy_sum;
            if (wsum <= 0 || (!all_inside && !clip.contains(x, y))) continue;
            const float* o = &acc[size_t(c) * 4];
            // Rounds half away from zero as lround does: the values are never negative, and a
            // float plus one half is exact in a double.
            auto ch = [&](int i) { return BYTE(std::clamp(long(double(o[i] / wsum) + 0.5), 0L, 255L)); };
            int bx = x + t.ox;
            if (direct) {
                uint8_t* d = drow + size_t(bx) * size_t(dst.bpp / 8);
                // Equal entries give equal bytes. The left neighbour was written in this row only
                // if it lies inside the clip, since its own divisor is the same.
                if (column_repeats[size_t(c)] && (all_inside || clip.contains(x - 1, y))) {
                    std::memcpy(d, d - dst.bpp / 8, size_t(dst.bpp / 8));
                    continue;
                }
                d[0] = ch(2); d[1] = ch(1); d[2] = ch(0);
                if (dst.bpp == 32) d[3] = keep_alpha ? ch(3) : 0;
                continue;
            }
            COLORREF col = RGB(ch(0), ch(1), ch(2));
            uint32_t sv;
            // The averaged colour goes to a monochrome destination as 1 only when it exactly
            // equals the source background, so blended edge colours become 0.
            if (conv.to_mono) sv = col == (conv.src_bk & 0xFFFFFF) ? 1u : 0u;
            else {
                // The colour is encoded for the destination here; conv.convert is not used,
                // because the average is already a colour.
                sv = color_to_pixel(dst, col);
                if (keep_alpha) sv |= uint32_t(ch(3)) << 24;
            }
            if (rop == 0xCC) {
                write_pixel(dst, bx, by, sv);
                continue;
            }
            uint32_t p = 0, d = 0;
            // The pattern is sampled at device coordinates, and a position without ink counts as
            // 0.
            if (pattern && !ink_pixel(*pattern, x, y, p)) p = 0;
            if (use_dst) d = read_pixel(dst, bx, by);
            // value_mask drops ROP result bits that lie outside the destination's pixel.
            write_pixel(dst, bx, by, apply_rop3(rop, p, sv, d) & dst.value_mask());
        }
    }
}

// The general blit: every destination pixel of the clipped rectangle takes its source
// (nearest, combined or averaged per stretch mode), pattern and destination through the ROP.
void blit(const BlitArgs& args, const Ink* pattern)
{
    // An empty target or a zero destination extent draws nothing.
    if (args.t.empty() || args.dw == 0 || args.dh == 0) return;
    // A blit within one bitmap (scrolling) reads a copy of the source, so that rows and
    // columns it writes are not read again.
    std::shared_ptr<Bitmap> copy;
    BlitArgs moved;
    // A copy is needed only when the operation actually reads the source.
    bool same_bitmap = args.src == args.t.bm && rop_uses_source(args.rop);
    if (same_bitmap) {
        const Bitmap& s = *args.src;
        // The copied span is the source rectangle, normalised for negative extents and clamped to
        // the bitmap; a rectangle wholly outside the bitmap draws nothing.
        int x0 = std::max(0, std::min(args.sx, args.sx + args.sw)), x1 = std::min(s.width, std::max(args.sx, args.sx + args.sw));
        int y0 = std::max(0, std::min(args.sy, args.sy + args.sh)), y1 = std::min(s.height, std::max(args.sy, args.sy + args.sh));
        if (x0 >= x1 || y0 >= y1) return;
        // The copy takes the same depth, palette and masks, so read_pixel and write_pixel move
        // values between them unchanged.
        copy = make_bitmap(x1 - x0, y1 - y0, s.bpp, true);
        if (!copy) return;
        copy->mono = s.mono;
        copy->palette = s.palette;
        std::memcpy(copy->masks, s.masks, sizeof copy->masks);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) write_pixel(*copy, x - x0, y - y0, read_pixel(s, x, y));
        moved = args;
        moved.src = copy.get();
        // Source coordinates are shifted into the copy. Columns clamped away now fall outside the
        // copy and are skipped like any out-of-range source.
        moved.sx -= x0;
        moved.sy -= y0;
    }
    const BlitArgs& a = same_bitmap ? moved : args;
    const Target& t = a.t;
    Bitmap& dst = *t.bm;
    // Mirroring happens only when exactly one of the two extents is negative; both negative flips
    // nothing.
    bool mirror_x = (a.dw < 0) != (a.sw < 0), mirror_y = (a.dh < 0) != (a.sh < 0);
    // Rectangles are normalised to a top-left corner and a positive size: dx 50 with dw -10
    // becomes dx0 40 with dw 10.
    int dx0 = a.dw < 0 ? a.dx + a.dw : a.dx, dy0 = a.dh < 0 ? a.dy + a.dh : a.dy;
    int dw = std::abs(a.dw), dh = std::abs(a.dh);
    int sx0 = a.sw < 0 ? a.sx + a.sw : a.sx, sy0 = a.sh < 0 ? a.sy + a.sh : a.sy;
    int sw = std::abs(a.sw), sh = std::abs(a.sh);
    uint8_t rop = uint8_t(a.rop >> 16);
    bool use_src = a.src && rop_uses_source(a.rop);
    // A source-reading operation with a zero source extent draws nothing.
    if (use_src && (sw == 0 || sh == 0)) return;
    bool use_dst = ((rop >> 1) ^ rop) & 0x55;
    Converter conv{};
    if (use_src) conv = make_converter(*a.src, dst, a.src_bk, a.dc);
    // A raw SRCCOPY masks with the pixel_mask of the depth; every other path masks with the
    // destination's value_mask.
    uint32_t mask = conv.raw && rop == 0xCC ? pixel_mask(dst.bpp) : dst.value_mask();
    // Without a source, scale does not matter; the row index syi is computed but never read.
    bool unscaled = !use_src || (sw == dw && sh == dh);
    bool shrinking = sw > dw || sh > dh;
    // HALFTONE is used only for scaled source blits; same-size copies take the nearest-sample
    // paths below.
    if (use_src && !unscaled && a.mode == HALFTONE) {
        halftone(a, conv, pattern, dx0, dy0, dw, dh, sx0, sy0, sw, sh, mirror_x, mirror_y);
        return;
    }
    // The pixel-combining modes apply only when the source shrinks in either direction;
    // enlargement uses nearest sampling.
    bool combine_and = use_src && a.mode == BLACKONWHITE && shrinking;
    bool combine_or = use_src && a.mode == WHITEONBLACK && shrinking;
    double fx = use_src ? double(sw) / dw : 0, fy = use_src ? double(sh) / dh : 0;

    // Source column of each destination column inside the clip box (nearest sampling).
    int cl = std::max<int>(t.bounds.left, dx0), cr = std::min<int>(t.bounds.right, dx0 + dw);
    if (cl >= cr) return;
    std::vector<int> xmap;
    if (use_src && !combine_and && !combine_or) {
        xmap.resize(size_t(cr - cl));
        for (int x = cl; x < cr; ++x) {
            int i = x - dx0;
            if (mirror_x) i = dw - 1 - i;
            // Sampling is at the centre of each destination pixel. With sw 3 on dw 6 (fx 0.5), i 0
            // to 5 map to source columns 0, 0, 1, 1, 2, 2.
            xmap[size_t(x - cl)] = unscaled ? sx0 + i : sx0 + int(std::floor((i + 0.5) * fx));
        }
    }
    bool src32 = use_src && a.src->bpp == 32 && a.src->standard_masks();
    bool dst32 = dst.bpp == 32 && dst.standard_masks();
    // SRCCOPY without combining needs neither pattern nor destination, so whole rows can be copied
    // by the paths below.
    bool plain_copy = use_src && rop == 0xCC && !combine_and && !combine_or;

    for (const RECT& c : t.clip) {
        int l = std::max<int>(c.left, dx0), r = std::min<int>(c.right, dx0 + dw);
        int top = std::max<int>(c.top, dy0), bot = std::min<int>(c.bottom, dy0 + dh);
        for (int y = top; y < bot; ++y) {
            int j = y - dy0;
            if (mirror_y) j = dh - 1 - j;
            int syi = unscaled ? sy0 + j : sy0 + int(std::floor((j + 0.5) * fy));
            // A destination row whose source row lies outside the bitmap is left unchanged; the
            // combining modes clamp their own blocks instead.
            if (use_src && !combine_and && !combine_or && (syi < 0 || syi >= a.src->height)) continue;
            int by = y + t.oy;
            if (plain_copy) {
                const uint8_t* srow = a.src->row(syi);
                uint8_t* drow = dst.row(by);
                // xmap starts at column cl, so xm is offset to the first column of this clip
                // rectangle.
                const int* xm = xmap.data() + (l - cl);
                int sw_px = a.src->width;
                if (conv.raw && dst.bpp == 32) {
                    // Pixels go as bytes: a caller's bits may start at any address.
                    uint8_t* d = drow + size_t(l + t.ox) * 4;
                    // An unscaled, unmirrored map steps by one column, so checking both ends
                    // proves the whole row lies inside the source and one move suffices.
                    if (!mirror_x && unscaled && xm[0] >= 0 && xm[r - l - 1] < sw_px) {
                        std::memmove(d, srow + size_t(xm[0]) * 4, size_t(r - l) * 4);
                    } else {
                        for (int k = 0; k < r - l; ++k)
                            if (xm[k] >= 0 && xm[k] < sw_px) std::memcpy(d + size_t(k) * 4, srow + size_t(xm[k]) * 4, 4);
                    }
                    continue;
                }
                // Between 24-bit and standard 32-bit layouts, the B, G, R bytes are copied without
                // decoding.
                if ((a.src->bpp == 24 || src32) && (dst.bpp == 24 || dst32)) {
                    int sb = a.src->bpp / 8, db = dst.bpp / 8;
                    uint8_t* d = drow + size_t(l + t.ox) * db;
                    for (int k = 0; k < r - l; ++k, d += db) {
                        if (xm[k] < 0 || xm[k] >= sw_px) continue;
                        const uint8_t* sp = srow + size_t(xm[k]) * sb;
                        d[0] = sp[0]; d[1] = sp[1]; d[2] = sp[2];
                        // The alpha byte is copied only from a raw 32-bit source; otherwise it is
                        // set to 0.
                        if (db == 4) d[3] = (sb == 4 && conv.raw) ? sp[3] : 0;
                    }
                    continue;
                }
                // Every other depth pairing decodes, converts and encodes each pixel.
                for (int k = 0; k < r - l; ++k) {
                    if (xm[k] < 0 || xm[k] >= sw_px) continue;
                    write_pixel(dst, l + k + t.ox, by, conv.convert(read_pixel(*a.src, xm[k], syi)) & mask);
                }
                continue;
            }
            for (int x = l; x < r; ++x) {
                int bx = x + t.ox;
                uint32_t s = 0, p = 0, d = 0;
                if (use_src) {
                    if (combine_and || combine_or) {
                        int i = x - dx0;
                        if (mirror_x) i = dw - 1 - i;
                        // Each destination pixel combines the block of source pixels its span
                        // covers, at least one per axis. With sw 10 on dw 4 (fx 2.5), pixel 0
                        // reads columns 0 to 1 and pixel 1 reads columns 2 to 4.
                        int xa = sx0 + int(std::floor(i * fx)), xb = std::max(xa + 1, sx0 + int(std::floor((i + 1) * fx)));
                        int ya = sy0 + int(std::floor(j * fy)), yb = std::max(ya + 1, sy0 + int(std::floor((j + 1) * fy)));
                        xa = std::max(xa, 0); ya = std::max(ya, 0);
                        xb = std::min(xb, a.src->width); yb = std::min(yb, a.src->height);
                        if (xa >= xb || ya >= yb) continue;
                        // AND starts at all ones and OR at zero. BLACKONWHITE therefore keeps a 0
                        // bit if any pixel in the block has it, and WHITEONBLACK keeps a 1 bit.
                        uint32_t acc = combine_and ? 0xFFFFFFFFu : 0;
                        for (int yy = ya; yy < yb; ++yy)
                            for (int xx = xa; xx < xb; ++xx) {
                                uint32_t v = read_pixel(*a.src, xx, yy);
                                acc = combine_and ? (acc & v) : (acc | v);
                            }
                        // The combined value is cut to the source's pixel width before conversion.
                        s = conv.convert(acc & pixel_mask(a.src->bpp));
                    } else {
                        int sxi = xmap[size_t(x - cl)];
                        if (sxi < 0 || sxi >= a.src->width) continue;
                        s = conv.convert(read_pixel(*a.src, sxi, syi));
                    }
                }
                // As in halftone, the brush is sampled at device coordinates.
                if (pattern && !ink_pixel(*pattern, x, y, p)) p = 0;
                if (use_dst) d = read_pixel(dst, bx, by);
                write_pixel(dst, bx, by, apply_rop3(rop, p, s, d) & mask);
            }
        }
    }
}

// The source of a blit from a device context: its surface and the device-to-bitmap offset.
bool source_of(const Dc& src, int x, int y, int w, int h, BlitArgs& a)
{
    // Fails when the DC has no surface or its surface has no bits; each caller decides what that
    // returns.
    const Bitmap* bm = src.surface();
    if (!bm || !bm->bits) return false;
    // Both corners are transformed separately, so a flipping mapping mode yields negative source
    // extents.
    PointD p0 = src.to_dev(x, y), p1 = src.to_dev(double(x) + w, double(y) + h);
    // Only non-memory DCs add their origin to map device coordinates onto the surface.
    int ox = src.type == DcType::memory ? 0 : src.origin.x, oy = src.type == DcType::memory ? 0 : src.origin.y;
    a.src = bm;
    a.sx = clamp_coord(p0.x) + ox;
    a.sy = clamp_coord(p0.y) + oy;
    a.sw = clamp_coord(p1.x) + ox - a.sx;
    a.sh = clamp_coord(p1.y) + oy - a.sy;
    a.src_bk = src.st.bk;
    return true;
}

// Always succeeds. Extents are the differences of the transformed corners and may be negative or
// zero.
bool dest_of(Dc& dc, int x, int y, int w, int h, BlitArgs& a)
{
    a.dc = &dc;
    a.t = make_target(dc);
    PointD p0 = dc.to_dev(x, y), p1 = dc.to_dev(double(x) + w, double(y) + h);
    a.dx = clamp_coord(p0.x);
    a.dy = clamp_coord(p0.y);
    a.dw = clamp_coord(p1.x) - a.dx;
    a.dh = clamp_coord(p1.y) - a.dy;
    a.mode = dc.st.stretch_mode;
    return true;
}

// Shared by BitBlt, StretchBlt and PatBlt; stretch selects whether ws and hs are honoured.
BOOL do_blit(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop, bool stretch)
{
    auto dc = get_dc(hdest);
    if (!dc) return FALSE;
    // The top byte is discarded, and only the third byte is read as the operation.
    rop &= 0x00FFFFFF;
    BlitArgs a;
    a.rop = rop;
    dest_of(*dc, x, y, w, h, a);
    std::shared_ptr<Dc> sdc;
    // The source DC is looked up only when the operation reads it, so PatBlt can pass a null
    // handle.
    if (rop_uses_source(rop)) {
        sdc = get_dc(hsrc);
        if (!sdc) return FALSE;
        // A source DC without a surface draws nothing but still reports success.
        if (!source_of(*sdc, xs, ys, stretch ? ws : w, stretch ? hs : h, a)) return TRUE;
        if (!stretch) {
            // BitBlt copies pixel for pixel: the source keeps the destination's size.
            a.sw = a.sw < 0 ? -std::abs(a.dw) : std::abs(a.dw);
            a.sh = a.sh < 0 ? -std::abs(a.dh) : std::abs(a.dh);
            if ((a.sw < 0) != (a.dw < 0)) a.sw = -a.sw;
            if ((a.sh < 0) != (a.dh < 0)) a.sh = -a.sh;
        }
    }
    Ink pat;
    bool use_pat = rop_uses_pattern(rop);
    // Brush ink is built only when the operation reads the pattern and the target has a bitmap.
    if (use_pat && a.t.bm) pat = brush_ink(*dc, a.t, dc->st.brush.get(), R2_COPYPEN);
    blit(a, use_pat ? &pat : nullptr);
    return TRUE;
}

}  // namespace

}  // namespace zgdi

using namespace zgdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc, DWORD rop)
{
    return do_blit(dest, x, y, width, height, src, xsrc, ysrc, width, height, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc, int src_width,
                int src_height, DWORD rop)
{
    return do_blit(dest, x, y, width, height, src, xsrc, ysrc, src_width, src_height, rop, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    rop &= 0x00FFFFFF;
    // Only these five pattern or destination operations are accepted, and none of them reads a
    // source. Any other value returns FALSE before drawing.
    if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS) return FALSE;
    return do_blit(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false);
}

int StretchDIBits(HDC hdest, int x, int y, int width, int height, int xsrc, int ysrc, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    auto dc = get_dc(hdest);
    if (!dc || !bits) return 0;
    // The DC's palette is handed to parse_dib together with usage for decoding the DIB's colour
    // table.
    std::vector<RGBQUAD> pal = palette_of(dc->st.palette.get());
    DibView dib;
    if (!parse_dib(info, usage, dib, &pal)) return 0;
    auto view = view_dib(dib, bits);
    if (!view) return 0;
    rop &= 0x00FFFFFF;
    BlitArgs a;
    a.rop = rop;
    dest_of(*dc, x, y, width, height, a);
    a.src = view.get();
    a.sx = xsrc;
    a.sw = src_width;
    a.sh = src_height;
    // A bottom-up DIB is addressed from its lower-left corner.
    a.sy = dib.top_down ? ysrc : dib.height - ysrc - src_height;
    a.src_bk = dc->st.bk;
    Ink pat;
    bool use_pat = rop_uses_pattern(rop);
    if (use_pat && a.t.bm) pat = brush_ink(*dc, a.t, dc->st.brush.get(), R2_COPYPEN);
    blit(a, use_pat ? &pat : nullptr);
    // Returns the absolute source height once the blit has run, even if clipping left nothing to
    // draw.
    return std::abs(src_height);
}

int SetDIBitsToDevice(HDC hdest, int x, int y, DWORD width, DWORD height, int xsrc, int ysrc, UINT start_scan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto dc = get_dc(hdest);
    if (!dc || !bits || lines == 0) return 0;
    // Caps both sizes so the int conversions below stay in range.
    if (width > DWORD(MAX_BITMAP_SIDE) || height > DWORD(MAX_BITMAP_SIDE)) return 0;
    std::vector<RGBQUAD> pal = palette_of(dc->st.palette.get());
    DibView dib;
    if (!parse_dib(info, usage, dib, &pal)) return 0;
    bool compressed = dib.compression == BI_RLE8 || dib.compression == BI_RLE4;
    // Compressed and top-down images ignore start_scan and lines and always use the whole image.
    if (compressed || dib.top_down) {
        start_scan = 0;
        lines = UINT(dib.height);
    }
    if (start_scan >= UINT(dib.height)) return 0;
    lines = std::min<UINT>(lines, UINT(dib.height) - start_scan);
    DibView band = dib;
    // Uncompressed bottom-up bits hold only the band's lines, so the view is only that tall.
    if (!compressed && !dib.top_down) band.height = int(lines);
    auto view = view_dib(band, bits);
    if (!view) return 0;
    BlitArgs a;
    a.rop = SRCCOPY;
    a.dc = dc.get();
    a.t = make_target(*dc);
    // Only the corner is transformed; width and height stay in device pixels, so this blit is
    // never scaled.
    POINT p = dc->to_dev_pt(x, y);
    a.dx = p.x;
    a.dy = p.y;
    a.dw = int(width);
    a.dh = int(height);
    a.src = view.get();
    a.sx = xsrc;
    a.sw = int(width);
    a.sh = int(height);
    if (dib.top_down) a.sy = ysrc;
    else if (compressed) a.sy = dib.height - ysrc - int(height);
    else a.sy = int(start_scan + lines) - ysrc - int(height);  // rows of the band, top first
    blit(a, nullptr);
    // Reports the clamped number of lines, not the number drawn.
    return int(lines);
}

BOOL AlphaBlend(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xsrc, int ysrc, int src_width,
                int src_height, BLENDFUNCTION blend)
{
    auto dc = get_dc(hdest), sdc = get_dc(hsrc);
    // Only AC_SRC_OVER is accepted.
    if (!dc || !sdc || blend.BlendOp != AC_SRC_OVER) return FALSE;
    // Negative logical extents are rejected, so this path never mirrors.
    if (width < 0 || height < 0 || src_width < 0 || src_height < 0) return FALSE;
    BlitArgs a;
    dest_of(*dc, x, y, width, height, a);
    if (!source_of(*sdc, xsrc, ysrc, src_width, src_height, a)) return FALSE;
    const Bitmap& src = *a.src;
    // The mapped source rectangle must lie inside the bitmap; the centre sampling below then stays
    // inside it too.
    if (a.sx < 0 || a.sy < 0 || a.sx + a.sw > src.width || a.sy + a.sh > src.height) return FALSE;
    bool per_pixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // Per-pixel alpha needs a 32-bit source to read alpha from its top byte.
    if (per_pixel && src.bpp != 32) return FALSE;
    // Empty targets and non-positive device extents, such as those from a flipping mapping,
    // succeed without drawing.
    if (a.t.empty() || a.dw <= 0 || a.dh <= 0 || a.sw <= 0 || a.sh <= 0) return TRUE;
    Bitmap& dst = *a.t.bm;
    uint32_t sca = blend.SourceConstantAlpha;
    // Divides by 255 with rounding: 128 * 255 = 32640 plus 127 gives 32767, which divides to 128.
    auto div255 = [](uint32_t v) { return (v + 127) / 255; };
    double fx = double(a.sw) / a.dw, fy = double(a.sh) / a.dh;
    for (const RECT& c : a.t.clip) {
        int l = std::max<int>(c.left, a.dx), r = std::min<int>(c.right, a.dx + a.dw);
        int top = std::max<int>(c.top, a.dy), bot = std::min<int>(c.bottom, a.dy + a.dh);
        for (int yy = top; yy < bot; ++yy) {
            int sy = a.sy + int(std::floor((yy - a.dy + 0.5) * fy));
            int by = yy + a.t.oy;
            for (int xx = l; xx < r; ++xx) {
                int sx = a.sx + int(std::floor((xx - a.dx + 0.5) * fx));
                uint32_t sv = read_pixel(src, sx, sy);
                COLORREF sc = pixel_to_color(src, sv);
                // Without per-pixel alpha, each source pixel counts as opaque, and only the
                // constant alpha applies.
                uint32_t sa = per_pixel ? (sv >> 24) : 255;
                int bx = xx + a.t.ox;
                uint32_t dv = read_pixel(dst, bx, by);
                COLORREF dcol = pixel_to_color(dst, dv);
                // With a constant alpha of 255 and a per-pixel alpha of 128, as is 128.
                uint32_t as = div255(sa * sca);  // effective source alpha
                uint32_t ch[3];
                uint32_t s3[3] = {GetRValue(sc), GetGValue(sc), GetBValue(sc)};
                uint32_t d3[3] = {GetRValue(dcol), GetGValue(dcol), GetBValue(dcol)};
                for (int k = 0; k < 3; ++k) {
                    // Per-pixel alpha sources are premultiplied; a constant alpha scales them too.
                    uint32_t s = per_pixel ? div255(s3[k] * sca) : div255(s3[k] * sca);
                    // For example, a source red of 128 with constant alpha 255, as 128 and
                    // destination red 200: 128 + div255(200 * 127) = 128 + 100 = 228, capped at
                    // 255.
                    ch[k] = std::min<uint32_t>(255, s + div255(d3[k] * (255 - as)));
                }
                uint32_t out = color_to_pixel(dst, RGB(BYTE(ch[0]), BYTE(ch[1]), BYTE(ch[2])));
                if (dst.bpp == 32 && dst.standard_masks()) {
                    uint32_t da = dv >> 24;
                    // Destination alpha is updated only in the standard 32-bit layout, as as plus
                    // the old alpha scaled by 255 - as.
                    out |= std::min<uint32_t>(255, as + div255(da * (255 - as))) << 24;
                }
                write_pixel(dst, bx, by, out);
            }
        }
    }
    return TRUE;
}

BOOL TransparentBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xsrc, int ysrc, int src_width,
                    int src_height, UINT transparent)
{
    auto dc = get_dc(hdest), sdc = get_dc(hsrc);
    if (!dc || !sdc) return FALSE;
    if (width < 0 || height < 0 || src_width < 0 || src_height < 0) return FALSE;
    BlitArgs a;
    dest_of(*dc, x, y, width, height, a);
    if (!source_of(*sdc, xsrc, ysrc, src_width, src_height, a)) return FALSE;
    if (a.t.empty() || a.dw <= 0 || a.dh <= 0 || a.sw <= 0 || a.sh <= 0) return TRUE;
    const Bitmap& src = *a.src;
    Bitmap& dst = *a.t.bm;
    // The key is compared with each source pixel's decoded colour, using only its low 24 bits.
    COLORREF key = transparent & 0xFFFFFF;
    // The source DC's background and the destination DC's colours drive any monochrome conversion.
    Converter conv = make_converter(src, dst, sdc->st.bk, dc.get());
    double fx = double(a.sw) / a.dw, fy = double(a.sh) / a.dh;
    for (const RECT& c : a.t.clip) {
        int l = std::max<int>(c.left, a.dx), r = std::min<int>(c.right, a.dx + a.dw);
        int top = std::max<int>(c.top, a.dy), bot = std::min<int>(c.bottom, a.dy + a.dh);
        for (int yy = top; yy < bot; ++yy) {
            // Nearest sampling at pixel centres; rows and columns outside the source are skipped
            // rather than rejected up front.
            int sy = a.sy + int(std::floor((yy - a.dy + 0.5) * fy));
            if (sy < 0 || sy >= src.height) continue;
            for (int xx = l; xx < r; ++xx) {
                int sx = a.sx + int(std::floor((xx - a.dx + 0.5) * fx));
                if (sx < 0 || sx >= src.width) continue;
                uint32_t v = read_pixel(src, sx, sy);
                // Pixels whose colour matches the key leave the destination unchanged.
                if (pixel_to_color(src, v) == key) continue;
                // No raster operation or value mask is applied, only the format conversion.
                write_pixel(dst, xx + a.t.ox, yy + a.t.oy, conv.convert(v));
            }
        }
    }
    return TRUE;
}
