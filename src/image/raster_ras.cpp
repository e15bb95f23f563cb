// Sun raster files: 1-, 8-, 24- and 32-bit pictures, colour maps, run-length data; 8- and
// 24-bit writing.
#include <algorithm>
#include <cstring>

#include "image/raster_image.h"
#include "image/raster_jas_planes.h"

namespace {

// Reads a big-endian 32-bit value from four bytes. For example, bytes 59 A6 6A 95 give 0x59A66A95,
// the value compared with MAGIC.
uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// Stores v most significant byte first, the inverse of be32, so that be32 reads back every header
// field written here.
void put32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

// The first four header bytes must hold this value. raster_read_ras rejects any file without it,
// and raster_write_ras writes it first.
constexpr uint32_t MAGIC = 0x59A66A95;

// The bytes of the picture, run-length coded (0x80 n v: n + 1 copies of v; 0x80 0: one 0x80).
bool read_data(CRasterFile* f, bool rle, std::vector<unsigned char>& out)
{
    // Uncompressed data is read in one call, which succeeds only when every requested byte
    // arrives.
    if (!rle) return f->Read(out.data(), 1, out.size()) == out.size();
    size_t got = 0;
    // Decoding stops as soon as the buffer is full, so any bytes after the picture are left
    // unread.
    while (got < out.size()) {
        long b = f->GetC();
        // A negative GetC result counts as the end of the data and fails the read.
        if (b < 0) return false;
        if (b != 0x80) {
            out[got++] = (unsigned char)b;
            continue;
        }
        long n = f->GetC();
        if (n < 0) return false;
        // An escape byte followed by 0 gives a single literal 0x80 byte, not a run.
        if (n == 0) {
            out[got++] = 0x80;
            continue;
        }
        long v = f->GetC();
        if (v < 0) return false;
        // A run is clipped to the room that is left. For example, with 3 bytes left, 0x80 0x09
        // 0x41 would give 10 copies of 0x41, but only 3 are written.
        size_t cnt = std::min(size_t(n) + 1, out.size() - got);
        memset(&out[got], int(v), cnt);
        got += cnt;
    }
    return true;
}

}  // namespace

// Reads the 32-byte header, then the optional colour map, then stride × height bytes of raw or
// run-length data, and converts them into one grey plane or three sRGB planes. On failure, error
// holds the reason given by raster_planes_fail.
bool raster_read_ras(CRasterFile* f, CRasterPlanes& out, std::string& error)
{
    auto fail = [&error](const char* why) { return raster_planes_fail(error, why); };
    unsigned char h[32];
    if (f->Read(h, 1, 32) != 32) return fail("Sun raster file truncated in its header");
    if (be32(h) != MAGIC) return fail("Not a Sun raster file");
    // Header fields sit at byte offsets 4 (width), 8 (height), 12 (depth), 20 (type), 24 (map
    // type) and 28 (map length). The field at offset 16 is not read.
    const uint32_t w = be32(h + 4), ht = be32(h + 8), depth = be32(h + 12), type = be32(h + 20);
    const uint32_t maptype = be32(h + 24), maplen = be32(h + 28);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return fail("Sun raster depth not 1, 8, 24 or 32 bits");
    if (type > 3) return fail("Sun raster type not supported");
    // Accepted maps are no map at all, or an RGB map of at most 768 bytes that splits into three
    // equal thirds.
    if (maptype > 1 || maplen > 768 || (maptype == 1 && maplen % 3)) return fail("Sun raster colour map not supported");
    if (w == 0 || ht == 0) return fail("Sun raster picture of no size");
    if (!rimg_size_allowed(w, ht)) return fail("Sun raster picture over the size limit");
    std::vector<unsigned char> map(maplen);
    if (maplen && f->Read(map.data(), 1, maplen) != maplen) return fail("Sun raster file truncated in its colour map");
    // Rows are padded to a 16-bit boundary. For example, width 10 at depth 1 gives (10+15)/16×2 =
    // 2 bytes, and width 5 at depth 24 gives (120+15)/16×2 = 16 bytes.
    const size_t stride = ((size_t(w) * depth + 15) / 16) * 2;
    // Raw data must be in the file; run-length data at least a byte for every 256 bytes.
    long avail = f->Size() - f->Tell();
    // need counts decoded bytes. One run triple can produce at most 256 bytes (count byte 255
    // gives 256 copies), hence the factor of 256 in the test below.
    uint64_t need = uint64_t(stride) * ht;
    if (avail < 0 || (type != 2 && uint64_t(avail) < need) || (type == 2 && uint64_t(avail) * 256 < need))
        return fail("Sun raster file truncated in its pixels");
    // The buffer is allocated only after the size test, so it is sized for data the file could
    // supply.
    std::vector<unsigned char> data(static_cast<size_t>(need));
    if (!read_data(f, type == 2, data)) return fail("Sun raster file truncated in its pixels");
    // ncol is the number of map entries. The map holds all reds, then all greens, then all blues.
    const size_t ncol = maptype == 1 ? maplen / 3 : 0;
    bool grey_map = true;
    // A map whose three thirds agree entry by entry counts as grey, so 8-bit pictures that use it
    // become one plane.
    for (size_t i = 0; i < ncol; ++i)
        grey_map = grey_map && map[i] == map[ncol + i] && map[i] == map[2 * ncol + i];
    // Pictures of 24 and 32 bits are always colour. 8-bit pictures are colour only with a non-grey
    // map. 1-bit and mapless 8-bit pictures are grey.
    const bool colour = depth >= 24 || (depth == 8 && ncol && !grey_map);
    const int nc = colour ? 3 : 1;
    // 1-bit pictures get 1-bit planes; every other depth gets 8-bit planes.
    for (int c = 0; c < nc; ++c)
        if (!out.add(w, ht, depth == 1 ? 1 : 8, false)) return fail("Sun raster picture over the size limit");
    out.space = colour ? CRasterPlaneSpace::SRGB : CRasterPlaneSpace::Grey;
    for (uint32_t y = 0; y < ht; ++y) {
        const unsigned char* row = &data[size_t(y) * stride];
        for (uint32_t x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            if (depth == 1) {
                // 1 is black.
                out.comps[0].data[i] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
            } else if (depth == 8) {
                unsigned v = row[x];
                if (colour) {
                    // An index past the end of the map gives 0 in each channel.
                    for (int c = 0; c < 3; ++c) out.comps[size_t(c)].data[i] = v < ncol ? map[size_t(c) * ncol + v] : 0;
                } else {
                    // Without a map, the byte is the grey level itself. With a grey map, only the
                    // first third is read, since all thirds agree.
                    out.comps[0].data[i] = ncol ? (v < ncol ? map[v] : 0) : int32_t(v);
                }
            } else {
                // Each pixel takes depth/8 bytes. A 32-bit pixel skips its first byte, so p points
                // at the three colour bytes.
                const unsigned char* p = row + size_t(x) * (depth / 8) + (depth == 32 ? 1 : 0);
                // Type 3 stores red first; the others blue first.
                bool rgb_order = type == 3;
                out.comps[0].data[i] = rgb_order ? p[0] : p[2];
                out.comps[1].data[i] = p[1];
                out.comps[2].data[i] = rgb_order ? p[2] : p[0];
            }
        }
    }
    // The error text is cleared on success.
    error.clear();
    return true;
}

// Writes an uncompressed type 1 file with no colour map. The pixels are 24-bit blue-first when
// there are three or more planes, otherwise 8-bit from the first plane. Returns false on empty
// input or a short write.
bool raster_write_ras(CRasterFile* f, const CRasterPlanes& in)
{
    if (in.comps.empty()) return false;
    const CRasterPlane& p0 = in.comps[0];
    // Only the first three planes are used; any further plane is ignored.
    const bool rgb = in.comps.size() >= 3;
    const uint32_t depth = rgb ? 24 : 8;
    // Rows use the same 16-bit padding as the reader. For example, width 3 at 24 bits gives
    // (72+15)/16×2 = 10 bytes: 9 data bytes and 1 pad byte.
    const size_t stride = ((size_t(p0.width) * depth + 15) / 16) * 2;
    unsigned char h[32];
    put32(h, MAGIC);
    put32(h + 4, p0.width);
    put32(h + 8, p0.height);
    put32(h + 12, depth);
    // The field at offset 16 gets the byte length of the pixel data.
    put32(h + 16, uint32_t(stride * p0.height));
    put32(h + 20, 1);
    put32(h + 24, 0);
    put32(h + 28, 0);
    if (f->Write(h, 1, 32) != 32) return false;
    // The row buffer starts zeroed, and pad bytes are never overwritten, so padding goes out as
    // zeros.
    std::vector<unsigned char> row(stride, 0);
    for (uint32_t y = 0; y < p0.height; ++y) {
        for (uint32_t x = 0; x < p0.width; ++x) {
            size_t i = size_t(y) * p0.width + x;
            if (rgb) {
                // Planes 0, 1 and 2 are taken as red, green and blue and stored blue first, the
                // order the reader uses for types other than 3.
                row[3 * x] = (unsigned char)in.comps[2].data[i];
                row[3 * x + 1] = (unsigned char)in.comps[1].data[i];
                row[3 * x + 2] = (unsigned char)in.comps[0].data[i];
            } else {
                // Each value is cast to unsigned char as it stands.
                row[x] = (unsigned char)p0.data[i];
            }
        }
        if (f->Write(row.data(), 1, stride) != stride) return false;
    }
    return true;
}
