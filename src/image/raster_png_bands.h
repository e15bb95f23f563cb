// A fast PNG writer for large 8-bit RGB and RGBA pictures: the rows are cut into bands, each
// band filtered and deflated on a thread of its own, and the bands' streams joined into one
// zlib stream (every band but the last ends on a byte-aligned sync flush, so the joined data is
// a single valid stream). Low compression effort and one cheap filter for every row: the file
// is larger than a fully tuned one, and written many times faster.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

struct raster_png_picture {
    int width = 0, height = 0;
    bool alpha = false;  // RGBA rows; else RGB
    // Writes row y (0 is the top row) in the file's channel order (red, green, blue and, with
    // alpha, straight alpha) into out, width * (3 or 4) bytes. Called from several threads at
    // once, never twice at the same time for one row; it must only read the picture.
    std::function<void(int y, uint8_t* out)> row;
    // The pHYs chunk (pixels per metre; 3780 is 96 dots per inch) and the bKGD colour.
    uint32_t x_pixels_per_metre = 3780, y_pixels_per_metre = 3780;
    uint8_t background[3] = {255, 255, 255};
};

// Writes the picture as PNG to the open file. False when the picture is empty or too large for
// PNG, memory runs out or a write fails (errno then tells why).
bool raster_png_write_bands(FILE* file, const raster_png_picture& picture);
