// PNG pictures of every colour type and legal bit depth, with and without a tRNS chunk,
// interlaced or not, written here with libpng from known samples; beside each, the colour and
// alpha every pixel stands for, so that a decoder's output can be checked exactly.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct zev_png_case {
    int color_type;
    int bit_depth;
    bool trns;
    bool interlaced;

    std::string name() const
    {
        return "type " + std::to_string(color_type) + " depth " + std::to_string(bit_depth) +
               (trns ? " tRNS" : "") + (interlaced ? " interlaced" : "");
    }
};

// Every legal colour type and depth, with a tRNS chunk where the type allows one, plain and
// interlaced.
inline std::vector<zev_png_case> zev_png_cases()
{
    struct Type {
        int color_type;
        std::vector<int> depths;
        bool trns_allowed;
    };
    const Type types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},  {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},   {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
    };
    std::vector<zev_png_case> out;
    for (const Type& t : types)
        for (int depth : t.depths)
            for (bool trns : {false, true})
                for (bool interlaced : {false, true})
                    if (!trns || t.trns_allowed) out.push_back({t.color_type, depth, trns, interlaced});
    return out;
}

struct zev_png_picture {
    std::string bytes;  // the file
    int width = 0, height = 0;
    // What each pixel stands for, rows from the top: red, green, blue and alpha, 16-bit samples
    // by their high byte, low depths scaled to 0-255, alpha from the alpha channel or tRNS.
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

namespace zev_png_cases_detail {

inline void append(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

inline void flush(png_structp) {}

// A sample of `depth` bits from a level 0-15: every value of the low depths in turn; at 8 and
// 16 bits levels spread over the range with uneven low bits.
inline unsigned sample(int depth, unsigned level)
{
    switch (depth) {
    case 1: return level & 1;
    case 2: return level & 3;
    case 4: return level & 15;
    case 8: return (level & 15) * 16 + ((level * 5) & 15);
    default: return (level & 15) * 0x1111u ^ 0x00A5u;
    }
}

// A sample as an 8-bit value.
inline uint8_t to8(int depth, unsigned v)
{
    return depth == 16 ? uint8_t(v >> 8) : uint8_t(v * 255 / ((1u << depth) - 1));
}

}  // namespace zev_png_cases_detail

// A 13 x 11 picture of the case (odd sizes, so that rows end inside a byte and every interlace
// pass has pixels). Transparent keys and palette alphas fall on pixels of most rows; a
// 16-bit key has a pixel that differs from it in the low byte alone, which stays opaque.
inline zev_png_picture zev_png_make(const zev_png_case& c)
{
    using namespace zev_png_cases_detail;
    zev_png_picture pic;
    pic.width = 13;
    pic.height = 11;
    const int w = pic.width, h = pic.height;
    const bool palette = c.color_type == PNG_COLOR_TYPE_PALETTE;
    const bool colour = (c.color_type & PNG_COLOR_MASK_COLOR) && !palette;
    const bool alpha = c.color_type & PNG_COLOR_MASK_ALPHA;
    const int channels = (colour ? 3 : 1) + (alpha ? 1 : 0);
    const int bytes_per_sample = c.bit_depth == 16 ? 2 : 1;

    std::vector<png_color> plte;
    std::vector<png_byte> trans_alpha;
    if (palette) {
        const int entries = c.bit_depth == 8 ? 20 : 1 << c.bit_depth;
        for (int i = 0; i < entries; ++i)
            plte.push_back({png_byte(i * 50 + 7), png_byte(255 - i * 13), png_byte((i * 29) ^ 0x5A)});
        if (c.trns) trans_alpha = {0, 128, 40};
        if (int(trans_alpha.size()) > entries) trans_alpha.resize(size_t(entries));
    }
    // The key is the value of level 0 in every channel (an even level, so a colour pixel of it
    // matches in all three); at 16 bits the last pixel holds the key with its lowest bit flipped.
    const unsigned key_level = 0;
    png_color_16 key{};
    key.gray = key.red = key.green = key.blue = png_uint_16(sample(c.bit_depth, key_level));

    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w * channels * bytes_per_sample)));
    pic.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned level = unsigned(x + 3 * y) % 16;
            unsigned v[4];
            // Colour channels differ on odd levels, and are equal (grey) on even ones.
            for (int k = 0; k < channels; ++k)
                v[k] = sample(c.bit_depth, colour && k < 3 ? level + unsigned(5 * k) * (level & 1) : level);
            if (alpha) v[channels - 1] = sample(c.bit_depth, 15 - level);
            const bool near_key = c.trns && c.bit_depth == 16 && !palette && x == w - 1 && y == h - 1;
            if (near_key)
                for (int k = 0; k < (colour ? 3 : 1); ++k) v[k] = key.gray ^ 1u;
            png_byte* out = &rows[size_t(y)][size_t(x * channels * bytes_per_sample)];
            for (int k = 0; k < channels; ++k) {
                if (bytes_per_sample == 2) {
                    out[2 * k] = png_byte(v[k] >> 8);
                    out[2 * k + 1] = png_byte(v[k]);
                } else {
                    out[k] = png_byte(v[k]);
                }
            }
            uint8_t* want = &pic.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (palette) {
                const size_t i = v[0] % plte.size();
                out[0] = png_byte(i);
                want[0] = plte[i].red;
                want[1] = plte[i].green;
                want[2] = plte[i].blue;
                want[3] = i < trans_alpha.size() ? trans_alpha[i] : 255;
                continue;
            }
            for (int k = 0; k < 3; ++k) want[k] = to8(c.bit_depth, v[colour ? k : 0]);
            want[3] = alpha ? to8(c.bit_depth, v[channels - 1]) : 255;
            if (c.trns && v[0] == key.gray && (!colour || (v[1] == key.green && v[2] == key.blue))) want[3] = 0;
        }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &pic.bytes, append, flush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), c.bit_depth, c.color_type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, plte.data(), int(plte.size()));
    if (c.trns) {
        if (palette) png_set_tRNS(png, info, trans_alpha.data(), int(trans_alpha.size()), nullptr);
        else png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (c.bit_depth < 8) png_set_packing(png);  // one sample a byte in the rows given
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());  // every pass of an interlaced picture
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return pic;
}
