// Bit-field pixels: checking the masks and taking each channel to 8 bits.
#include "image/raster_bitfields.h"

#include <cstdint>

namespace {

// A colour of fewer than 8 bits is shifted up (a full 5-bit channel gives 248, as bitmaps of
// 5-5-5 and 5-6-5 pixels always decoded); a longer one keeps its top 8 bits.
BYTE colour(uint32_t v, const raster_bitfields::channel& c)
{
    uint32_t x = (v & c.mask) >> c.shift;
    return BYTE(c.bits >= 8 ? x >> (c.bits - 8) : x << (8 - c.bits));
}

// Alpha is scaled so that a full channel stays opaque (255) whatever its bits.
BYTE opacity(uint32_t v, const raster_bitfields::channel& c)
{
    uint32_t x = (v & c.mask) >> c.shift;
    if (c.bits >= 8) return BYTE(x >> (c.bits - 8));
    uint32_t full = (1u << c.bits) - 1;
    return BYTE((x * 255 + full / 2) / full);
}

const char* shape(DWORD mask, int bpp, raster_bitfields::channel* c)
{
    c->mask = mask;
    c->shift = 0;
    c->bits = 0;
    if (!mask) return nullptr;
    uint64_t m = mask;
    while (!(m & 1)) {
        m >>= 1;
        ++c->shift;
    }
    while (m & 1) {
        m >>= 1;
        ++c->bits;
    }
    if (m) return "Bit-field mask is not one run of bits";
    if (c->shift + c->bits > bpp) return "Bit-field mask reaches past the pixel's 16 bits";
    return nullptr;
}

}  // namespace

const char* raster_bitfields::set(DWORD red_mask, DWORD green_mask, DWORD blue_mask, DWORD alpha_mask, int bpp)
{
    if (bpp != 16 && bpp != 32) return "Bit fields need 16 or 32 bits a pixel";
    bytes = bpp / 8;
    channel* all[4] = {&red, &green, &blue, &alpha};
    const DWORD masks[4] = {red_mask, green_mask, blue_mask, alpha_mask};
    for (int i = 0; i < 4; ++i)
        if (const char* why = shape(masks[i], bpp, all[i])) return why;
    if (!red_mask || !green_mask || !blue_mask) return "Bit-field mask of a colour is empty";
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (masks[i] & masks[j]) return "Bit-field masks overlap";
    return nullptr;
}

void raster_bitfields::convert_row(const BYTE* src, BYTE* bgr, BYTE* alpha_out, size_t width) const
{
    if (!has_alpha()) alpha_out = nullptr;
    // 32-bit pixels of whole bytes (8-8-8 or 8-8-8-8 in any order) are copied byte by byte.
    auto whole_byte = [](const channel& c) { return c.bits == 8 && c.shift % 8 == 0; };
    if (bytes == 4 && whole_byte(red) && whole_byte(green) && whole_byte(blue) && (!alpha_out || whole_byte(alpha))) {
        const int r = red.shift / 8, g = green.shift / 8, b = blue.shift / 8, a = alpha.shift / 8;
        for (size_t x = 0; x < width; ++x) {
            const BYTE* s = src + 4 * x;
            BYTE* d = bgr + 3 * x;
            d[0] = s[b];
            d[1] = s[g];
            d[2] = s[r];
            if (alpha_out) alpha_out[x] = s[a];
        }
        return;
    }
    for (size_t x = width; x-- > 0;) {
        const BYTE* s = src + x * size_t(bytes);
        uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8);
        if (bytes == 4) v |= (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 24);
        BYTE* d = bgr + 3 * x;
        d[0] = colour(v, blue);
        d[1] = colour(v, green);
        d[2] = colour(v, red);
        if (alpha_out) alpha_out[x] = opacity(v, alpha);
    }
}
