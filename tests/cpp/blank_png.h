// PNG pictures made with zlib alone: pictures of one colour, the blank one (grey with rows all
// zero, a few kilobytes that claim as large a picture as asked), and pictures whose data costs
// far more than their files hold.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

// A big-endian 32-bit number, as PNG writes them.
inline void zev_test_png_u32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// One chunk: its length, type, data and checksum.
inline void zev_test_png_chunk(std::string& out, const char* type, const std::string& data)
{
    zev_test_png_u32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    zev_test_png_u32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A PNG of width x height whose every pixel is `pixel`: one grey byte, or red, green and blue.
inline std::string zev_test_plain_png(uint32_t width, uint32_t height, const std::string& pixel)
{
    std::string ihdr;
    zev_test_png_u32(ihdr, width);
    zev_test_png_u32(ihdr, height);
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
    zev_test_png_chunk(png, "IHDR", ihdr);
    zev_test_png_chunk(png, "IDAT", packed);
    zev_test_png_chunk(png, "IEND", "");
    return png;
}

inline std::string zev_test_blank_png(uint32_t width, uint32_t height)
{
    return zev_test_plain_png(width, height, std::string(1, '\0'));
}

// A grey PNG of width x height, all zero, whose image data goes on past its rows for extra_mb
// megabytes of zeros (interlaced: the rows of its seven passes): a megabyte of kilobytes that
// costs seconds when it is inflated to its end. A full flush makes every megabyte the same
// bytes, so the stream is put together from one piece and its checksum combined.
inline std::string zev_test_png_with_data_past_its_rows(uint32_t width, uint32_t height, uint32_t extra_mb,
                                                         bool interlaced = false)
{
    // The stored rows: each with its filter byte, every pass of an interlaced picture on its own.
    uint64_t stored = uint64_t(height) * (uint64_t(width) + 1);
    if (interlaced) {
        static const uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
        static const uint32_t y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        stored = 0;
        for (int p = 0; p < 7; ++p) {
            const uint64_t cols = width > x0[p] ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
            const uint64_t rows = height > y0[p] ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
            if (cols) stored += rows * (cols + 1);
        }
    }
    z_stream z{};
    deflateInit(&z, 9);
    std::string out;
    auto put = [&](const std::string& in, int flush) {
        std::string packed(deflateBound(&z, uLong(in.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, flush);
        packed.resize(packed.size() - z.avail_out);
        return packed;
    };
    const std::string rows(size_t(stored), '\0'), mb(size_t(1) << 20, '\0');
    std::string data = put(rows, Z_FULL_FLUSH);
    const std::string piece = put(mb, Z_FULL_FLUSH);
    for (uint32_t i = 0; i < extra_mb; ++i) data += piece;
    std::string tail = put("", Z_FINISH);
    deflateEnd(&z);
    tail.resize(tail.size() - 4);  // the checksum of what went in, made for the whole stream below
    uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), uInt(rows.size()));
    const uLong one = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(mb.data()), uInt(mb.size()));
    for (uint32_t i = 0; i < extra_mb; ++i) adler = adler32_combine(adler, one, z_off_t(mb.size()));
    data += tail;
    zev_test_png_u32(data, uint32_t(adler));
    std::string ihdr;
    zev_test_png_u32(ihdr, width);
    zev_test_png_u32(ihdr, height);
    ihdr += std::string("\x08\x00\x00\x00", 4);
    ihdr += char(interlaced ? 1 : 0);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    zev_test_png_chunk(png, "IHDR", ihdr);
    zev_test_png_chunk(png, "IDAT", data);
    zev_test_png_chunk(png, "IEND", "");
    return png;
}
