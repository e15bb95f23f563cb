// The TGA codec: 8-, 15-, 16-, 24- and 32-bit Targa files, raw or run-length, in either row order.
#include "image/raster_tga.h"

#include <cstring>
#include <vector>

namespace {

// Reads one stored pixel of the given bit depth from f and widens it to blue, green, red, alpha.
// It is used both for colour map entries and for pixel data.
struct TgaPixelReader {
    CRasterFile* f;
    int depth;  // bits per stored pixel
    // One stored pixel as B, G, R, A (an index in [0] for 8 bits).
    bool get(BYTE out[4])
    {
        // Bytes that are not read keep these defaults, so a 24-bit pixel gets alpha 255 and an
        // 8-bit pixel gets zeros after its index.
        BYTE b[4] = {0, 0, 0, 255};
        // A 15-bit pixel takes two bytes like a 16-bit one. 8-bit pixels take one byte, 24-bit
        // three and 32-bit four.
        size_t n = size_t(depth == 15 ? 16 : depth) / 8;
        if (f->Read(b, 1, n) != n) return false;
        if (depth == 15 || depth == 16) {
            // The two bytes are little-endian 5-5-5 with blue in the low bits. For example, v =
            // 0x7C00 gives blue 0, green 0 and red 31<<3 = 248. The top bit is ignored and alpha
            // is set to 255.
            unsigned v = b[0] | (b[1] << 8);
            out[0] = BYTE((v & 31) << 3);
            out[1] = BYTE(((v >> 5) & 31) << 3);
            out[2] = BYTE(((v >> 10) & 31) << 3);
            out[3] = 255;
        } else {
            memcpy(out, b, 4);
        }
        return true;
    }
};

// A run-length packet that may continue on the next line.
struct TgaRle {
    // Counts down once per pixel delivered. Zero means the next byte is a packet header.
    int left = 0;      // pixels of the current packet still to give
    bool run = false;  // the packet repeats `value`
    // The value of a repeat packet, read once along with its header.
    BYTE value[4] = {0, 0, 0, 255};
};

}  // namespace

// Checks the 18-byte header, skips the ID field and loads the colour map, then reads every row in
// the order set by descriptor bit 5. Run-length packets are decoded across row ends. Errors are
// thrown as strings and stored with SetLastError.
bool CRasterImageTGA::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    try {
        BYTE h[18];
        if (hFile->Read(h, 1, 18) != 18) throw "Not a TGA";
        int idlen = h[0], maptype = h[1], type = h[2];
        // Header fields are little-endian: map start and length at bytes 3–6, map entry size at 7,
        // width at 12–13, height at 14–15, depth at 16 and descriptor at 17.
        unsigned mapfirst = h[3] | (h[4] << 8), maplen = h[5] | (h[6] << 8), mapbits = h[7];
        unsigned width = h[12] | (h[13] << 8), height = h[14] | (h[15] << 8);
        int depth = h[16], desc = h[17];
        bool rle;
        if (type >= 1 && type <= 3) rle = false;
        else if (type >= 9 && type <= 11) rle = true;
        else throw "Unknown TGA image type";
        // Masking the type with 3 maps the run-length types onto the raw ones. For example, type
        // 10 & 3 = 2 gives run-length true colour.
        int kind = type & 3;  // 1 palette, 2 true colour, 3 grey
        if (width == 0 || height == 0 || depth == 0 || maplen > 256) throw "bad TGA header";
        if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) throw "bad TGA header";
        // Palette and grey pictures must be 8-bit; only true colour takes the other depths.
        if (kind != 2 && depth != 8) throw "bad TGA header";
        // The map must fit within 256 palette slots. For example, start 200 with 100 entries is
        // refused.
        if (maptype == 1 && (mapfirst + maplen > 256 ||
                             (mapbits != 15 && mapbits != 16 && mapbits != 24 && mapbits != 32)))
            throw "bad TGA header";
        if (maptype != 1 && maptype != 0) throw "bad TGA header";
        if (kind == 1 && maptype != 1) throw "bad TGA header";
        // Skips the idlen bytes of the image ID field.
        if (idlen && !hFile->Seek(idlen, 1)) throw "corrupted TGA";
        // The data must be able to fill the picture: a pixel a stored pixel, or up to 128 pixels
        // for every 2 bytes of run-length data.
        const long avail = hFile->Size() - hFile->Tell();
        const uint64_t pixels = uint64_t(width) * height;
        const uint64_t bytes = pixels * uint64_t((depth + 7) / 8);
        // A run-length packet of two bytes (header plus an 8-bit value) can cover 128 pixels,
        // hence avail × 64. For example, 1000 bytes left can fill at most 64000 pixels.
        if (avail <= 0 || (!rle && uint64_t(avail) < bytes) || (rle && uint64_t(avail) * 64 < pixels))
            throw "corrupted TGA";

        // The image is created only after the size test, so its buffer matches data the file could
        // hold.
        if (!Create(width, height, DWORD(depth), RIMG_FORMAT_TGA)) throw "TGA Create failed";
        Clear(0);
        // 32-bit pictures get an alpha plane, filled from the fourth byte of each pixel.
        if (depth == 32) AlphaCreate();
        if (GetEscape()) throw "Cancelled";

        if (maptype == 1) {
            // The map's entries are stored at its entry size; true-colour files only skip it.
            TgaPixelReader mr{hFile, int(mapbits)};
            for (unsigned i = 0; i < maplen; ++i) {
                BYTE c[4];
                if (!mr.get(c)) throw "corrupted TGA";
                // Entries are always read so the file position moves past the map. Only palette
                // pictures store them, at slot mapfirst+i, with the stored blue-green-red order
                // turned into red, green, blue arguments.
                if (kind == 1) SetPaletteColor(BYTE(mapfirst + i), c[2], c[1], c[0]);
            }
        }
        // Grey pictures get a grey palette, so each 8-bit value indexes its own level.
        if (kind == 3) SetGrayPalette();

        TgaPixelReader pr{hFile, depth};
        TgaRle rl;
        const bool top_down = (desc & 0x20) != 0;
        for (unsigned y = 0; y < height; ++y) {
            if (GetEscape()) throw "Cancelled";
            if (hFile->Eof()) throw "corrupted TGA";
            // With bit 5 the first stored row is the top row of the picture. The alpha plane
            // takes picture rows directly.
            DWORD row = top_down ? height - 1 - y : y;
            BYTE* dst = GetBits(row);
            for (unsigned x = 0; x < width; ++x) {
                BYTE c[4];
                if (!rle) {
                    if (!pr.get(c)) throw "corrupted TGA";
                } else {
                    // A new header is read only when the previous packet is used up, which may
                    // happen mid-row. The low 7 bits plus 1 give the count. For example, 0x83 is 4
                    // copies of one pixel, while 0x03 is 4 literal pixels.
                    if (rl.left == 0) {
                        long hdr = hFile->GetC();
                        if (hdr < 0) throw "corrupted TGA";
                        rl.run = (hdr & 0x80) != 0;
                        rl.left = int(hdr & 0x7F) + 1;
                        if (rl.run && !pr.get(rl.value)) throw "corrupted TGA";
                    }
                    if (rl.run) memcpy(c, rl.value, 4);
                    else if (!pr.get(c)) throw "corrupted TGA";
                    --rl.left;
                }
                if (depth == 8) {
                    // For 8-bit pictures, byte [0] holds the palette index or grey level.
                    dst[x] = c[0];
                } else {
                    // The first three bytes are copied, so the image row gets blue, green, red as
                    // stored.
                    memcpy(dst + 3 * x, c, 3);
                    // Alpha is set at the same picture row as the colours, after the top_down
                    // mapping.
                    if (depth == 32) AlphaSet(long(x), long(row), c[3]);
                }
            }
        }
        // Descriptor bit 4 marks right-to-left pixel order, so the finished picture is mirrored.
        if (desc & 0x10) Mirror();
        return true;
    } catch (const char* msg) {
        SetLastError(msg);
        return false;
    }
}

// Writes an uncompressed TGA. 8-bit images are written as type 1 with a 256-entry 24-bit map. All
// other images are written as type 2 at 24 bits, or at 32 bits with alpha added to each pixel.
// Rows go out in memory order with descriptor 0.
bool CRasterImageTGA::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    // Images of fewer than 8 bits per pixel are refused.
    if (GetBpp() < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    const bool pal = GetBpp() == 8;
    const bool alpha = !pal && AlphaIsValid();
    BYTE h[18] = {};
    h[1] = pal ? 1 : 0;
    h[2] = pal ? 1 : 2;
    if (pal) {
        h[5] = 0;
        // The map length is 0x0100 = 256 entries (little-endian), and each entry is 24 bits.
        h[6] = 1;  // 256 entries
        h[7] = 24;
    }
    DWORD w = GetWidth(), ht = GetHeight();
    // The header holds width and height in 16 bits each, so larger images are refused.
    if (w > 0xFFFF || ht > 0xFFFF) {
        SetLastError("Error saving TGA file");
        return false;
    }
    h[12] = BYTE(w);
    h[13] = BYTE(w >> 8);
    h[14] = BYTE(ht);
    h[15] = BYTE(ht >> 8);
    h[16] = BYTE(alpha ? 32 : GetBpp());
    bool ok = hFile->Write(h, 1, 18) == 18;
    if (pal) {
        BYTE map[768];
        for (int i = 0; i < 256; ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            // Map entries are stored blue, green, red, the order Decode reads them back in through
            // TgaPixelReader.
            map[3 * i] = c.rgbBlue;
            map[3 * i + 1] = c.rgbGreen;
            map[3 * i + 2] = c.rgbRed;
        }
        ok = ok && hFile->Write(map, 1, 768) == 768;
    }
    // Sized for four bytes per pixel, the 32-bit case, so the 24- and 8-bit rows fit as well.
    std::vector<BYTE> line(size_t(w) * 4);
    for (DWORD y = 0; ok && y < ht; ++y) {
        const BYTE* src = GetBits(y);
        size_t n;
        if (alpha) {
            for (DWORD x = 0; x < w; ++x) {
                memcpy(&line[4 * x], src + 3 * x, 3);
                line[4 * x + 3] = BYTE(AlphaGet(long(x), long(y)) * AlphaGetMax() / 255);
            }
            n = size_t(w) * 4;
        } else {
            n = size_t(w) * (GetBpp() / 8);
            memcpy(line.data(), src, n);
        }
        // The loop stops at the first short write, and ok carries the failure to SetLastError.
        ok = hFile->Write(line.data(), 1, n) == n;
    }
    if (!ok) SetLastError("Error saving TGA file");
    return ok;
}
