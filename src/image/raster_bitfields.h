// Bit-field pixels: 16- or 32-bit little-endian words whose red, green, blue and alpha lie
// where channel masks say.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct raster_bitfields {
    struct channel {
        DWORD mask = 0;
        int shift = 0;  // of the lowest bit
        int bits = 0;
    };
    channel red, green, blue, alpha;  // an alpha mask of 0: no alpha
    int bytes = 0;                    // a pixel's

    // Takes the masks for `bpp` (16 or 32) bits a pixel. Null when each colour mask is one
    // non-empty run of bits inside the pixel, the alpha mask one run or none, and no two
    // overlap; otherwise why they cannot be used.
    const char* set(DWORD red_mask, DWORD green_mask, DWORD blue_mask, DWORD alpha_mask, int bpp);
    bool has_alpha() const { return alpha.mask != 0; }

    // Converts `width` pixels to B, G, R triples and, when there is an alpha mask and
    // `alpha_out` is given, to alpha bytes. 16-bit pixels go from the last to the first, so
    // that they can be widened where they lie.
    void convert_row(const BYTE* src, BYTE* bgr, BYTE* alpha_out, size_t width) const;
};
