// The PCX codec: planes of 1 or 8 bits, packed pixels, the 256-colour map; run-length encoding.
#include "image/raster_pcx.h"

#include <cstring>
#include <vector>

namespace {

// Reads a little-endian 16-bit header field: the bytes 0x80 0x02 give 640.
uint16_t le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
void put16(BYTE* p, unsigned v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }

// Run-length writer for the bytes of one plane row.
void PackPlanes(const BYTE* buf, size_t n, std::vector<BYTE>& out)
{
    // Each run holds at most 63 bytes, because its count sits in the low six bits of a byte whose
    // top two bits are set. For example, twenty zero bytes are written as 0xD4 0x00.
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        while (j < n && j - i < 63 && buf[j] == buf[i]) ++j;
        size_t run = j - i;
        // A lone byte with its top two bits set would be read back as a count, so it is written as
        // a run of one: 0xC5 becomes 0xC1 0xC5.
        if (run > 1 || (buf[i] & 0xC0) == 0xC0) out.push_back(BYTE(0xC0 | run));
        out.push_back(buf[i]);
        i = j;
    }
}

}  // namespace

bool CRasterImagePCX::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    try {
        // The 128-byte header holds the identifier 10 at byte 0, the encoding at 2 (1 means
        // run-length), bits per plane pixel at 3, the window corners at 4 to 11, the resolution at
        // 12 and 14, a 16-colour map at 16, the plane count at 65 and the bytes per plane row at
        // 66.
        BYTE h[128];
        if (hFile->Read(h, 1, 128) != 128) throw "Can't read PCX image";
        if (h[0] != 10) throw "Error: Not a PCX file";
        if (h[2] != 1) throw "PCX file has unknown encoding scheme";
        int bits = h[3];
        // Both window corners are inclusive, so 0 and 639 give 640 pixels. Corners that run
        // backwards give zero or less and are refused below.
        long width = long(le16(h + 8)) - long(le16(h + 4)) + 1;
        long height = long(le16(h + 10)) - long(le16(h + 6)) + 1;
        int planes = h[65];
        unsigned bpl = le16(h + 66);
        if (planes > 4) throw "Can't handle image with more than 4 planes";
        if (planes < 1 || width <= 0 || height <= 0) throw "Error: Not a PCX file";
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8) throw "Error: Not a PCX file";
        if (planes > 1 && bits != 1 && bits != 8) throw "Can't handle packed pixels with more than 1 plane.";
        if (bits == 8 && planes == 2) throw "Can't handle packed pixels with more than 1 plane.";
        // Every row must hold the pixels the width asks for, with little more than padding.
        const uint64_t needed = (uint64_t(width) * bits + 7) / 8;
        // For example, width 640 at 1 bit needs 80 bytes a row, so any bpl from 80 to 176 passes.
        if (bpl < needed || bpl > needed * 2 + 16) throw "corrupted PCX";
        // Two coded bytes give at most 63: the data must be able to fill the picture.
        const long coded = hFile->Size() - hFile->Tell();
        // Each pair of coded bytes yields at most 63 decoded bytes, so 32 times the bytes left
        // bounds the output. With 100 bytes left, at most 3,200 decoded bytes are accepted.
        if (coded <= 0 || uint64_t(bpl) * planes * uint64_t(height) > uint64_t(coded) * 32) throw "corrupted PCX";

        // Three or four 8-bit planes become 24-bit colour, and four 1-bit planes become a 4-bit
        // index. Every other layout keeps bits times planes.
        DWORD bpp = (planes >= 3 && bits == 8) ? 24 : (planes == 4 && bits == 1) ? 4 : DWORD(bits * planes);
        if (!Create(DWORD(width), DWORD(height), bpp, RIMG_FORMAT_PCX)) throw "Can't read PCX image";
        Clear(0);
        // A fourth 8-bit plane is kept as the alpha plane.
        if (planes == 4 && bits == 8) AlphaCreate();
        SetXDPI(le16(h + 12));
        SetYDPI(le16(h + 14));
        if (GetEscape()) throw "Cancelled";

        // Each decoded row holds its planes one after another, bpl bytes each, padding included.
        const size_t rowbytes = size_t(bpl) * planes;
        const uint64_t total = uint64_t(rowbytes) * uint64_t(height);
        std::vector<BYTE> data(static_cast<size_t>(total));
        {
            std::vector<BYTE> in(65536);
            size_t got = 0, pos = 0, fill = 0;
            // Serves the coded bytes from a 64 KiB buffer that is refilled from the file. Returns
            // -1 once the file gives no more.
            auto next = [&]() -> long {
                if (pos == fill) {
                    fill = hFile->Read(in.data(), 1, in.size());
                    pos = 0;
                    if (fill == 0) return -1;
                }
                return in[pos++];
            };
            while (got < total) {
                long b = next();
                if (b < 0) throw "corrupted PCX";
                if ((b & 0xC0) == 0xC0) {
                    // Counts run from 0 to 63. A count of 0 writes nothing and only consumes the
                    // value byte.
                    size_t cnt = size_t(b & 0x3F);
                    long v = next();
                    if (v < 0) throw "corrupted PCX";
                    if (cnt > total - got) throw "repeat count spans end of image";
                    memset(&data[got], int(v), cnt);
                    got += cnt;
                } else {
                    data[got++] = BYTE(b);
                }
            }
            // Put the stream just behind the coded data, where a colour map may follow.
            hFile->Seek(-long(fill - pos), 1);
        }

        // Palette: the header's 16 colours, or the 256-colour map behind the data.
        BYTE map[768];
        memset(map, 0, sizeof(map));
        memcpy(map, h + 16, 48);
        // The 256-colour map must begin with byte 12 right behind the coded data, which is why the
        // stream was moved back to that point.
        if (bits == 8 && planes == 1) {
            long sig = hFile->GetC();
            if (sig != 12 || hFile->Read(map, 1, 768) != 768) throw "bad color map signature";
        } else if (bits == 1 && planes == 1) {
            // A single 1-bit plane is shown as black and white, whatever the header's map says.
            memset(map, 0, 3);
            memset(map + 3, 255, 3);
        }
        // Only as many entries as the created image has are set; a 24-bit image has none.
        for (DWORD i = 0; i < GetNumColors(); ++i)
            SetPaletteColor(BYTE(i), map[3 * i], map[3 * i + 1], map[3 * i + 2]);

        for (long y = 0; y < height; ++y) {
            if (GetEscape()) throw "Cancelled";
            const BYTE* row = &data[size_t(y) * rowbytes];
            // PCX rows run top down and the image's rows run bottom up, so file row 0 goes to the
            // last image row.
            long iy = height - 1 - y;
            if (bits == 8 && planes >= 3) {
                BYTE* dst = GetBits(DWORD(iy));
                for (long x = 0; x < width; ++x) {
                    // The planes hold red, green and blue (then alpha), but the image stores blue
                    // first, so the offsets are reversed.
                    dst[3 * x + 2] = row[x];
                    dst[3 * x + 1] = row[bpl + x];
                    dst[3 * x] = row[2 * bpl + x];
                    if (planes == 4) AlphaSet(x, iy, row[3 * bpl + x]);
                }
            } else if (planes == 1) {
                for (long x = 0; x < width; ++x) {
                    // Packed pixels put the leftmost pixel in the high bits. At 4 bits, x = 3 is
                    // the low nibble of byte 1.
                    BYTE v;
                    if (bits == 8) v = row[x];
                    else if (bits == 4) v = BYTE((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                    else if (bits == 2) v = BYTE((row[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                    else v = BYTE((row[x >> 3] >> (7 - (x & 7))) & 1);
                    SetPixelIndex(x, iy, v);
                }
            } else {
                for (long x = 0; x < width; ++x) {
                    BYTE v = 0;
                    // Plane p supplies bit p of the index: a pixel set in planes 0 and 2 gets
                    // index 5.
                    for (int p = 0; p < planes; ++p)
                        if (row[size_t(p) * bpl + size_t(x >> 3)] & (0x80 >> (x & 7))) v |= BYTE(1 << p);
                    SetPixelIndex(x, iy, v);
                }
            }
        }
        return true;
    } catch (const char* msg) {
        SetLastError(msg);
        return false;
    }
}

bool CRasterImagePCX::Encode(CRasterFile* hFile)
{
    // A nonzero result from EncodeSafeCheck stops before anything is written.
    if (EncodeSafeCheck(hFile)) return false;
    const DWORD w = GetWidth(), ht = GetHeight();
    // The header stores the last column and row in 16 bits, so each side must fit.
    if (w > 0xFFFF || ht > 0xFFFF) {
        SetLastError("cannot write PCX header");
        return false;
    }
    const int bpp = GetBpp();
    BYTE h[128] = {};
    h[0] = 10;
    // Version byte 5 and encoding 1 (run-length) are written. The window's first corner stays at
    // 0,0 from the zeroed header.
    h[1] = 5;
    h[2] = 1;
    put16(h + 8, w - 1);
    put16(h + 10, ht - 1);
    put16(h + 12, unsigned(GetXDPI()));
    put16(h + 14, unsigned(GetYDPI()));
    // The 16-bit field at 68 holds 0 when the image has colour entries and 1 when it has none.
    put16(h + 68, GetNumColors() ? 0 : 1);
    int planes;
    unsigned bpl;
    if (bpp >= 8) {
        h[3] = 8;
        // 8-bit images go out as one indexed plane. Deeper ones go out as red, green and blue
        // planes, plus a fourth plane when an alpha plane exists.
        planes = bpp == 8 ? 1 : AlphaIsValid() ? 4 : 3;
        bpl = w;
    } else {
        h[3] = 1;
        planes = bpp == 4 ? 4 : 1;
        // 1-bit planes take one bit a pixel, so width 20 needs 3 bytes.
        bpl = (w + 7) / 8;
        if (bpp == 1) {
            memset(h + 19, 255, 3);  // entry 1 white, entry 0 black
        } else {
            for (int i = 0; i < 16; ++i) {
                RGBQUAD c = GetPaletteColor(BYTE(i));
                h[16 + 3 * i] = c.rgbRed;
                h[17 + 3 * i] = c.rgbGreen;
                h[18 + 3 * i] = c.rgbBlue;
            }
        }
    }
    // Plane rows are padded to an even length: the 3 bytes for width 20 become 4.
    bpl += bpl & 1;
    h[65] = BYTE(planes);
    put16(h + 66, bpl);
    if (hFile->Write(h, 1, 128) != 128) {
        SetLastError("cannot write PCX header");
        return false;
    }

    // A 1-bit picture is stored with 0 black: a palette whose entry 0 is the lighter one is
    // written with every index inverted.
    const bool invert = bpp == 1 && GetNumColors() >= 2 && [&] {
        RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
        // CompareColors weighs the two entries by brightness; a positive result means entry 0 is
        // the lighter one.
        return CompareColors(&c0, &c1) > 0;
    }();
    std::vector<BYTE> out;
    // Reserves about half the raw size; the vector grows as needed.
    out.reserve(size_t(bpl) * planes * ht / 2 + 1024);
    std::vector<BYTE> plane(bpl);
    for (DWORD y = 0; y < ht; ++y) {
        const long iy = long(ht - 1 - y);
        const BYTE* src = GetBits(DWORD(iy));
        for (int p = 0; p < planes; ++p) {
            // The plane is cleared so that padding bytes and unset bits are written as 0.
            std::fill(plane.begin(), plane.end(), 0);
            if (bpp == 24) {
                // Plane 0 takes red from the third byte of each stored pixel, and plane 2 takes
                // blue from the first. The alpha plane is rescaled by AlphaGetMax over 255.
                for (DWORD x = 0; x < w; ++x)
                    plane[x] = p < 3 ? src[3 * x + 2 - p] : BYTE(AlphaGet(long(x), iy) * AlphaGetMax() / 255);
            } else if (bpp == 8) {
                memcpy(plane.data(), src, w);
            } else {
                for (DWORD x = 0; x < w; ++x) {
                    BYTE v = GetPixelIndex(long(x), iy);
                    if (invert) v ^= 1;
                    // Bit p of each index goes to plane p, with the leftmost pixel in the high
                    // bit.
                    if (v & (1 << p)) plane[x >> 3] |= BYTE(0x80 >> (x & 7));
                }
            }
            PackPlanes(plane.data(), bpl, out);
        }
    }
    // 8-bit images end with byte 12 and 256 RGB entries, which is where the decoder looks for them
    // behind the coded data.
    if (bpp == 8) {
        out.push_back(12);
        for (int i = 0; i < 256; ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            out.push_back(c.rgbRed);
            out.push_back(c.rgbGreen);
            out.push_back(c.rgbBlue);
        }
    }
    // The whole coded picture is buffered and written in one call.
    bool ok = hFile->Write(out.data(), 1, out.size()) == out.size();
    if (!ok) SetLastError("cannot write PCX header");
    return ok;
}
