// How much picture a reader may allocate for the data it holds, where the format does not fix it.
#pragma once

#include <cstdint>

// True when a picture needing `claimed` units (pixels, samples or bytes) may be allocated for
// `data_bytes` bytes of compressed data: at most `per_byte` units a byte, or any claim up to
// `small`. Compressed data can stand for far more than its size (a flat picture is next to
// nothing), so this bounds the work a small file can cause rather than proving the picture.
constexpr bool raster_data_can_fill(uint64_t claimed, uint64_t data_bytes, uint64_t per_byte, uint64_t small)
{
    return claimed <= small || claimed / per_byte <= data_bytes;
}
