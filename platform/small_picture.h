// The budget of a picture that is only ever shown small (list and tree thumbnails, a file's
// preview, buttons, swatches, an advertised picture): one whose header claims more is refused
// before its pixels are decoded, as a few bytes of compressed data can claim gigabytes.
#pragma once

#include <cstdint>

// The largest side of a picture shown small, in pixels.
constexpr uint32_t ZEV_SMALL_PICTURE_MAX_SIDE = 4096;

// True when a picture of width x height is within the budget of a picture shown small.
constexpr bool zev_small_picture_fits(uint64_t width, uint64_t height)
{
    return width <= ZEV_SMALL_PICTURE_MAX_SIDE && height <= ZEV_SMALL_PICTURE_MAX_SIDE;
}
