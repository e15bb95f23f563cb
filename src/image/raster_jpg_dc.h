// The eighth-size picture of a progressive JPEG made from its DC coefficients alone, one value a block.
#pragma once

#include <cstdint>
#include <vector>

#include "image/raster_file.h"

// The frame as the header reader found it.
struct JpegDcFrame {
    // How the components become the output samples.
    enum class Colour { grey, ycc_to_bgr, rgb_to_bgr, cmyk, ycck_to_cmyk };
    struct Component {
        int id;     // the identifier the scans name it by
        int h, v;   // sampling factors, 1 to 4
        int quant;  // quantisation table slot, 0 to 3
    };
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;  // 1, 3 or 4
    Component component[4] = {};
    Colour colour = Colour::grey;
};

// At an eighth of its size every block of a picture is one pixel, the block's DC value, so a
// progressive file need not keep the rest of its coefficients: its DC scans (first and
// refinement, interleaved or not) are decoded here and every other scan is skipped. Coarser
// components are repeated and colour is converted as libjpeg does at that size, to the bit.
// Data that ends early or is damaged leaves the blocks not reached at zero.
class JpegDcPicture {
public:
    // Reads the file from `start` (its SOI marker). False, with nothing kept, for what is left to
    // the full decoder: a layout this reader does not take, or markers that decoder would refuse.
    bool read(CRasterFile& file, long start, const JpegDcFrame& frame);

    uint32_t width() const { return out_width; }
    uint32_t height() const { return out_height; }
    // Bytes a pixel of row(): 1 (grey), 3 (blue, green, red) or 4 (C, M, Y, K).
    int samples() const;
    // Row y of the picture, from the top; valid until the next call.
    const uint8_t* row(uint32_t y);

private:
    friend struct JpegDcScanReader;
    struct Plane {
        uint32_t width = 0, height = 0;  // blocks, padded to whole MCUs
        int h_expand = 1, v_expand = 1;  // output pixels a block covers
        int quant_slot = 0;
        uint16_t quant = 0;              // the DC step, taken when the component's first scan starts
        bool quant_taken = false;
        std::vector<int16_t> dc;
    };
    uint8_t sample(int c, uint32_t x, uint32_t y) const;

    JpegDcFrame frame_;
    Plane plane_[4];
    uint32_t out_width = 0, out_height = 0;
    std::vector<uint8_t> row_;
};
