// A PNG of a grey picture of any size whose rows are all zero, made with zlib alone: a few
// kilobytes that claim as large a picture as asked (a fixture for pictures far larger than the
// file that holds them).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

inline std::string zev_test_blank_png(uint32_t width, uint32_t height)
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
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    // Each row is its filter byte and `width` zero samples.
    const std::string rows(size_t(height) * (size_t(width) + 1), '\0');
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
