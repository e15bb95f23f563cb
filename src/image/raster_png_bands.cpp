// The band-parallel PNG writer: header chunks, bands deflated on their own threads, the joined
// zlib stream in IDAT chunks, and the end chunk.
#include "image/raster_png_bands.h"

#include "platform/row_bands.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Every row takes the Up filter (the row above subtracted), which costs one subtraction a byte
// and takes out most of what rendered pictures repeat from row to row: on a rendered view it
// gave smaller files, faster, than None, Sub or Paeth. At level 1 deflate is several times
// faster than at the usual 6, for files some ten per cent larger.
constexpr uint8_t UP_FILTER = 2;
constexpr int LEVEL = 1;
// Rows of one band at the least: fewer and the threads cost more than they save.
constexpr int MIN_BAND_ROWS = 64;
constexpr int MAX_BANDS = 8;
constexpr uint32_t MAX_SIDE = 0x7FFFFFFF;
// The largest IDAT chunk written; a band's stream beyond it is split.
constexpr size_t MAX_CHUNK = size_t(1) << 30;

void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool write_chunk(FILE* f, const char* type, const uint8_t* data, size_t size, uint32_t crc)
{
    uint8_t head[8];
    put32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uint8_t tail[4];
    put32(tail, crc);
    return std::fwrite(head, 1, 8, f) == 8 && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

uint32_t chunk_crc(const char* type, const uint8_t* data, size_t size)
{
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // crc32 takes at most a uInt at a time.
    while (size > 0) {
        const uInt n = uInt(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return uint32_t(crc);
}

bool write_small_chunk(FILE* f, const char* type, const uint8_t* data, size_t size)
{
    return write_chunk(f, type, data, size, chunk_crc(type, data, size));
}

// Filters one row (the filter byte first) from the raw row and the raw row above it (null for
// the top row of the picture, where the Up filter leaves the bytes as they are).
void filter_row(uint8_t* out, const uint8_t* cur, const uint8_t* prev, size_t n)
{
    out[0] = UP_FILTER;
    uint8_t* o = out + 1;
    if (!prev) {
        std::memcpy(o, cur, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) o[i] = uint8_t(cur[i] - prev[i]);
}

struct Band {
    int first = 0, end = 0;  // rows [first, end)
    std::vector<uint8_t> data;  // the band's deflate stream (the zlib header first in band 0)
    uint32_t adler = 1;
    size_t raw_size = 0;
    uint32_t crc = 0;  // of "IDAT" and data
    bool ok = false;
};

void deflate_band(const raster_png_picture& pic, Band& band, bool first, bool last)
{
    const size_t bpp = pic.alpha ? 4 : 3;
    const size_t n = size_t(pic.width) * bpp;
    z_stream z{};
    if (deflateInit2(&z, LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    try {
        std::vector<uint8_t> rows(2 * n), filtered(n + 1);
        uint8_t* cur = rows.data();
        uint8_t* prev = rows.data() + n;
        const size_t raw = size_t(band.end - band.first) * (n + 1);
        band.data.resize((first ? 2 : 0) + deflateBound(&z, uLong(std::min<size_t>(raw, 0x7FFFFFFF))) + 64);
        size_t used = 0;
        if (first) {
            // CMF: deflate with a 32 KiB window; FLG: the fastest level, check bits so that the
            // pair is a multiple of 31.
            band.data[0] = 0x78;
            band.data[1] = 0x01;
            used = 2;
        }
        if (band.first > 0) pic.row(band.first - 1, prev);
        uLong adler = adler32(0, nullptr, 0);
        for (int y = band.first; y < band.end; ++y) {
            pic.row(y, cur);
            filter_row(filtered.data(), cur, y > 0 ? prev : nullptr, n);
            adler = adler32(adler, filtered.data(), uInt(n + 1));
            z.next_in = filtered.data();
            z.avail_in = uInt(n + 1);
            const int flush = y + 1 < band.end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            do {
                if (band.data.size() - used < 64 * 1024)
                    band.data.resize(band.data.size() + std::max(n, size_t(1) << 20));
                z.next_out = band.data.data() + used;
                z.avail_out = uInt(std::min<size_t>(band.data.size() - used, 1u << 30));
                const uInt before = z.avail_out;
                const int r = deflate(&z, flush);
                used += before - z.avail_out;
                if (r == Z_STREAM_ERROR) throw std::bad_alloc();
                if (r == Z_STREAM_END) break;
            } while (z.avail_in > 0 || z.avail_out == 0 || (flush == Z_FINISH));
            std::swap(cur, prev);
        }
        band.data.resize(used);
        band.adler = uint32_t(adler);
        band.raw_size = raw;
        if (band.data.size() <= MAX_CHUNK) band.crc = chunk_crc("IDAT", band.data.data(), band.data.size());
        band.ok = true;
    } catch (const std::bad_alloc&) {
        band.ok = false;
    }
    deflateEnd(&z);
}

}  // namespace

bool raster_png_write_bands(FILE* f, const raster_png_picture& pic)
{
    if (!f || !pic.row || pic.width < 1 || pic.height < 1 || pic.width > (1 << 28) ||
        uint32_t(pic.height) > MAX_SIDE) {
        errno = EINVAL;
        return false;
    }
    const row_bands cut = row_bands::worth(pic.height, MIN_BAND_ROWS, MAX_BANDS);
    const int bands_n = cut.count();
    std::vector<Band> bands(static_cast<size_t>(bands_n));
    cut.run([&pic, &bands, bands_n](int i, int64_t first, int64_t end) {
        Band& band = bands[size_t(i)];
        band.first = int(first);
        band.end = int(end);
        deflate_band(pic, band, i == 0, i + 1 == bands_n);
    });
    for (const Band& b : bands)
        if (!b.ok) {
            errno = ENOMEM;
            return false;
        }

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    put32(ihdr, uint32_t(pic.width));
    put32(ihdr + 4, uint32_t(pic.height));
    ihdr[8] = 8;                    // bits a channel
    ihdr[9] = pic.alpha ? 6 : 2;    // RGBA or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, no interlace
    const uint8_t bkgd[6] = {0, pic.background[0], 0, pic.background[1], 0, pic.background[2]};
    uint8_t phys[9];
    put32(phys, pic.x_pixels_per_metre);
    put32(phys + 4, pic.y_pixels_per_metre);
    phys[8] = 1;  // metres
    if (std::fwrite(signature, 1, 8, f) != 8 || !write_small_chunk(f, "IHDR", ihdr, sizeof ihdr) ||
        !write_small_chunk(f, "bKGD", bkgd, sizeof bkgd) || !write_small_chunk(f, "pHYs", phys, sizeof phys))
        return false;
    uLong adler = bands[0].adler;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (i > 0) adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].raw_size));
        const std::vector<uint8_t>& d = bands[i].data;
        if (d.size() <= MAX_CHUNK) {
            if (!write_chunk(f, "IDAT", d.data(), d.size(), bands[i].crc)) return false;
            continue;
        }
        for (size_t at = 0; at < d.size(); at += MAX_CHUNK)
            if (!write_small_chunk(f, "IDAT", d.data() + at, std::min(MAX_CHUNK, d.size() - at))) return false;
    }
    uint8_t check[4];
    put32(check, uint32_t(adler));
    return write_small_chunk(f, "IDAT", check, 4) && write_small_chunk(f, "IEND", nullptr, 0);
}
