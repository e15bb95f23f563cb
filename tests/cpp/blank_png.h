// PNGs of one colour made with zlib alone; the blank one, grey with rows all zero, is a few
// kilobytes that claim as large a picture as asked (a fixture for pictures far larger than the
// file that holds them).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

// A PNG of width x height whose every pixel is `pixel`: one grey byte, or red, green and blue.
inline std::string zev_test_plain_png(uint32_t width, uint32_t height, const std::string& pixel)
{
    auto u32 = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        u32(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        u32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string ihdr;
    u32(ihdr, width);
    u32(ihdr, height);
    ihdr += char(8);
    ihdr += char(pixel.size() == 3 ? 2 : 0);  // RGB or grey
    ihdr += std::string("\x00\x00\x00", 3);  // no interlace
    // Each row is its filter byte and `width` pixels.
    std::string row(1, '\0');
    for (uint32_t x = 0; x < width; ++x) row += pixel;
    std::string rows;
    rows.reserve(row.size() * height);
    for (uint32_t y = 0; y < height; ++y) rows += row;
    uLongf packed_size = compressBound(uLong(rows.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), 9);
    packed.resize(packed_size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

inline std::string zev_test_blank_png(uint32_t width, uint32_t height)
{
    return zev_test_plain_png(width, height, std::string(1, '\0'));
}
