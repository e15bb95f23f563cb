// The BMP codec: reads Windows and OS/2 bitmaps (RLE8, RLE4, bit fields, top-down) and writes plain ones.
#include "image/raster_bmp.h"

#include <cstring>
#include <vector>

#include "image/raster_bitfields.h"
#include "image/raster_data_bound.h"

namespace {

uint16_t le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void put16(BYTE* p, uint32_t v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
void put32(BYTE* p, uint32_t v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24); }

// Run-length data can end a row or the whole picture in two bytes, so its size proves little
// about the picture's. Coding every pixel takes at least two bytes for 255 of them; a compressed
// bitmap may claim twice that many pixels per byte of its data (room for rows ended early), or
// any size up to SMALL_RLE_PIXELS.
constexpr uint64_t MAX_RLE_PIXELS_PER_BYTE = 256;
constexpr uint64_t SMALL_RLE_PIXELS = uint64_t(1) << 18;

// Bit fields with a fourth mask for alpha behind a 40-byte header.
constexpr DWORD BMP_ALPHABITFIELDS = 6;

bool bitfield_compression(DWORD compression) { return compression == BI_BITFIELDS || compression == BMP_ALPHABITFIELDS; }

// Reads one byte of run-length data; the end of the data ends the bitmap.
bool next_byte(CRasterFile* f, BYTE* b)
{
    long c = f->GetC();
    if (c < 0) return false;
    *b = BYTE(c);
    return true;
}

}  // namespace

bool CRasterImageBMP::ReadBitmapInfo(CRasterFile* fh, BITMAPINFOHEADER* h, bool* core_header)
{
    BYTE raw[40];
    memset(raw, 0, sizeof(raw));
    size_t got = fh->Read(raw, 1, 40);
    if (got < 12) return false;
    *core_header = false;
    uint32_t size = le32(raw);
    memset(h, 0, sizeof(*h));
    if (size == 12) {
        h->biSize = 12;
        h->biWidth = le16(raw + 4);
        h->biHeight = le16(raw + 6);
        h->biPlanes = le16(raw + 8);
        h->biBitCount = le16(raw + 10);
        fh->Seek(long(12) - long(got), 1);
        *core_header = true;
    } else {
        if (got < 40 || size < 40) return false;
        h->biSize = size;
        h->biWidth = LONG(le32(raw + 4));
        h->biHeight = LONG(le32(raw + 8));
        h->biPlanes = le16(raw + 12);
        h->biBitCount = le16(raw + 14);
        h->biCompression = le32(raw + 16);
        h->biSizeImage = le32(raw + 20);
        h->biXPelsPerMeter = LONG(le32(raw + 24));
        h->biYPelsPerMeter = LONG(le32(raw + 28));
        h->biClrUsed = le32(raw + 32);
        h->biClrImportant = le32(raw + 36);
        // Longer headers (OS/2 2.x, version 4 and 5) carry further fields that are skipped;
        // the bit-field masks of a version 4/5 header sit right behind the first 40 bytes.
        if (size > 40 && size <= 4096 && !bitfield_compression(h->biCompression)) {
            if (!fh->Seek(long(size) - 40, 1)) return false;
        } else if (size > 4096) {
            return false;
        }
    }
    if (h->biBitCount == 0 || h->biBitCount > 32) return false;
    if (h->biSizeImage == 0 && h->biWidth > 0) {
        uint64_t row = ((uint64_t(h->biBitCount) * uint64_t(h->biWidth) + 31) / 8) & ~uint64_t(3);
        uint64_t hh = h->biHeight < 0 ? uint64_t(-int64_t(h->biHeight)) : uint64_t(h->biHeight);
        uint64_t s = row * hh;
        h->biSizeImage = s > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(s);
    }
    if (h->biClrUsed == 0 && h->biBitCount <= 8) h->biClrUsed = 1u << h->biBitCount;
    return true;
}

// What the headers say about where and how the pixels are stored.
struct CRasterImageBMP::Layout {
    long start = 0;            // of the file in the stream
    uint32_t data_offset = 0;  // of the pixels from the start; 0 in a packed bitmap, where they follow the palette
    BITMAPINFOHEADER bh{};
    bool core = false;  // an OS/2 core header, whose palette entries take three bytes
    long long height = 0;
    bool topdown = false;
};

void CRasterImageBMP::ReadHeaders(CRasterFile* hFile, Layout& l)
{
    l.start = hFile->Tell();
    BYTE fh[14];
    if (hFile->Read(fh, 1, 14) != 14) throw "Not a BMP";
    l.data_offset = le32(fh + 10);
    if (le16(fh) != 0x4D42) {
        // A bare information header (a packed bitmap): the pixels follow the palette.
        l.data_offset = 0;
        hFile->Seek(l.start, 0);
    }
    BITMAPINFOHEADER& bh = l.bh;
    if (!ReadBitmapInfo(hFile, &bh, &l.core)) throw "Error reading BMP info";
    l.topdown = bh.biHeight < 0;
    l.height = bh.biHeight;
    if (l.topdown) l.height = -l.height;
    if (bh.biWidth <= 0 || l.height <= 0 || l.height > 0x7FFFFFFF) throw "Error reading BMP info";
    // The picture is allocated only when the data behind the header could fill it: plain rows
    // in full (the padding of the last one may be missing), run-length data as said above.
    const uint64_t pixels = uint64_t(bh.biWidth) * uint64_t(l.height);
    const long rest = hFile->Size() - hFile->Tell();
    const uint64_t left = rest > 0 ? uint64_t(rest) : 0;
    if (bh.biCompression == BI_RLE8 || bh.biCompression == BI_RLE4) {
        if (!raster_data_can_fill(pixels, left, MAX_RLE_PIXELS_PER_BYTE, SMALL_RLE_PIXELS))
            throw "BMP run-length data too short for the picture it claims";
    } else {
        const uint64_t bits = uint64_t(bh.biWidth) * bh.biBitCount;
        if ((bits + 31) / 32 * 4 * (uint64_t(l.height) - 1) + (bits + 7) / 8 > left)
            throw "BMP pixel data shorter than the picture it claims";
    }

    if (!Create(DWORD(bh.biWidth), DWORD(l.height), bh.biBitCount, RIMG_FORMAT_BMP)) throw "Can't allocate memory";
    SetXDPI(long(bh.biXPelsPerMeter * 254.0 / 10000.0 + 0.5));
    SetYDPI(long(bh.biYPelsPerMeter * 254.0 / 10000.0 + 0.5));
    if (info.nEscape) throw "Cancelled";
}

void CRasterImageBMP::ReadMasks(CRasterFile* hFile, const Layout& l, raster_bitfields& fields)
{
    // Bit-field masks (red, green, blue, then alpha) follow the first 40 bytes of the header:
    // inside a longer header, behind a 40-byte one. A header of 56 bytes or more holds the
    // alpha mask too; behind a 40-byte one it is there only with alpha bit fields.
    const DWORD compression = l.bh.biCompression;
    const WORD bitcount = l.bh.biBitCount;
    const uint32_t header_size = l.bh.biSize;
    const bool bitfields = bitfield_compression(compression);
    if (bitcount == 16 || bitcount == 32) {
        DWORD masks[4] = {0, 0, 0, 0};
        uint32_t mask_bytes = 0;
        if (bitfields) {
            mask_bytes = compression == BMP_ALPHABITFIELDS || header_size >= 56 ? 16 : 12;
            BYTE m[16];
            if (hFile->Read(m, 1, mask_bytes) != mask_bytes) throw "Error reading BMP info";
            for (uint32_t i = 0; i < mask_bytes / 4; ++i) masks[i] = le32(m + 4 * i);
        }
        // Without masks (or with none of the colours') the usual ones: 5-5-5 and 8-8-8, no alpha.
        if (!masks[0] && !masks[1] && !masks[2]) {
            masks[0] = bitcount == 16 ? 0x7C00 : 0x00FF0000;
            masks[1] = bitcount == 16 ? 0x03E0 : 0x0000FF00;
            masks[2] = bitcount == 16 ? 0x001F : 0x000000FF;
        }
        if (const char* why = fields.set(masks[0], masks[1], masks[2], masks[3], bitcount)) throw why;
        if (bitfields && header_size > 40 + mask_bytes && header_size <= 4096)
            hFile->Seek(long(header_size - 40 - mask_bytes), 1);
    } else if (bitfields && header_size > 40 && header_size <= 4096) {
        hFile->Seek(long(header_size) - 40, 1);
    }
}

void CRasterImageBMP::ReadPalette(CRasterFile* hFile, const Layout& l)
{
    if (!head.biClrUsed) return;
    // Read the colours the file lists (at most the image's), so that a short palette in a
    // packed bitmap is not followed by pixels read as colours.
    DWORD n = l.bh.biClrUsed && l.bh.biClrUsed < head.biClrUsed ? l.bh.biClrUsed : head.biClrUsed;
    RGBQUAD* pal = GetPalette();
    if (l.core) {
        std::vector<BYTE> raw(size_t(n) * 3);
        hFile->Read(raw.data(), 1, raw.size());
        for (DWORD i = 0; i < n; ++i) pal[i] = RGBQUAD{raw[3 * i], raw[3 * i + 1], raw[3 * i + 2], 0};
    } else {
        hFile->Read(pal, 4, n);
        for (DWORD i = 0; i < n; ++i) pal[i].rgbReserved = 0;
    }
    if (info.nEscape) throw "Cancelled";
}

void CRasterImageBMP::ReadRunLengthRows(CRasterFile* hFile, bool rle4, size_t height)
{
    BYTE* bits = info.pImage;
    const size_t total = head.biSizeImage;
    const size_t eff = info.dwEffWidth;
    size_t x = 0, y = 0;
    bool low = false;
    auto put = [&](BYTE v) {
        size_t pos = y * eff + x;
        if (rle4) {
            if (pos < total && x < eff) {
                if (!low) bits[pos] = BYTE(v << 4);
                else bits[pos] |= BYTE(v & 0x0F);
            }
            if (low) ++x;
            low = !low;
        } else {
            if (pos < total && x < eff) bits[pos] = v;
            ++x;
        }
    };
    bool done = false;
    while (!done) {
        BYTE count, code;
        if (!next_byte(hFile, &count) || !next_byte(hFile, &code)) break;
        if (count) {
            for (unsigned i = 0; i < count; ++i) {
                if (rle4) put((i & 1) ? BYTE(code & 0x0F) : BYTE(code >> 4));
                else put(code);
            }
            continue;
        }
        switch (code) {
        case 0: ++y; x = 0; low = false; if (y >= height) done = true; break;
        case 1: done = true; break;
        case 2: {
            BYTE dx, dy;
            if (!next_byte(hFile, &dx) || !next_byte(hFile, &dy)) { done = true; break; }
            x += rle4 ? dx / 2 : dx;
            y += dy;
            if (y >= height) done = true;
            break;
        }
        default: {
            unsigned n = code;
            unsigned bytes = rle4 ? (n + 1) / 2 : n;
            BYTE data[256];
            if (hFile->Read(data, 1, bytes) != bytes) { done = true; break; }
            for (unsigned i = 0; i < n; ++i) {
                if (rle4) put((i & 1) ? BYTE(data[i / 2] & 0x0F) : BYTE(data[i / 2] >> 4));
                else put(data[i]);
            }
            if (bytes & 1) hFile->Seek(1, 1);
            break;
        }
        }
    }
}

void CRasterImageBMP::ReadRows(CRasterFile* hFile, const Layout& l, const raster_bitfields& fields)
{
    const DWORD compression = l.bh.biCompression;
    const bool bitfields = bitfield_compression(compression);
    auto seek_data = [&] {
        if (l.data_offset) hFile->Seek(l.start + long(l.data_offset), 0);
    };

    switch (l.bh.biBitCount) {
    case 1:
    case 4:
    case 8: {
        seek_data();
        if (compression == BI_RGB) {
            hFile->Read(info.pImage, head.biSizeImage, 1);
        } else if (compression == BI_RLE8 || compression == BI_RLE4) {
            if ((compression == BI_RLE8) != (l.bh.biBitCount == 8)) throw "compression type not supported";
            ReadRunLengthRows(hFile, compression == BI_RLE4, size_t(l.height));
        } else {
            throw "compression type not supported";
        }
        break;
    }
    case 16: {
        if (compression != BI_RGB && !bitfields) throw "unknown compression";
        seek_data();
        // Read into the pixel area and widened there, the last row first.
        const size_t w = size_t(head.biWidth), src_row = (w + 1) / 2 * 4;
        hFile->Read(info.pImage, src_row * size_t(head.biHeight), 1);
        for (long y = head.biHeight - 1; y >= 0; --y)
            fields.convert_row(info.pImage + size_t(y) * src_row, info.pImage + size_t(y) * info.dwEffWidth,
                               pAlpha ? pAlpha + size_t(y) * w : nullptr, w);
        break;
    }
    case 24:
        seek_data();
        if (compression != BI_RGB) throw "unknown compression";
        hFile->Read(info.pImage, head.biSizeImage, 1);
        break;
    case 32: {
        if (compression != BI_RGB && !bitfields) throw "unknown compression";
        seek_data();
        const size_t w = size_t(head.biWidth);
        std::vector<BYTE> row(w * 4);
        for (long y = 0; y < head.biHeight; ++y) {
            if (hFile->Read(row.data(), 1, row.size()) != row.size()) break;
            fields.convert_row(row.data(), info.pImage + size_t(y) * info.dwEffWidth,
                               pAlpha ? pAlpha + size_t(y) * w : nullptr, w);
        }
        break;
    }
    default:
        break;
    }
}

bool CRasterImageBMP::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    try {
        Layout layout;
        ReadHeaders(hFile, layout);
        raster_bitfields fields;
        ReadMasks(hFile, layout, fields);
        // The alpha plane, filled by the bit fields; dropped at the end when every pixel's alpha
        // is 0 (writers that give an alpha mask without using it).
        if (fields.has_alpha() && !AlphaCreate()) throw "Can't allocate memory";
        ReadPalette(hFile, layout);
        ReadRows(hFile, layout, fields);
        if (pAlpha) {
            const size_t n = size_t(head.biWidth) * size_t(head.biHeight);
            size_t i = 0;
            while (i < n && !pAlpha[i]) ++i;
            if (i == n) AlphaDelete();
        }
        if (layout.topdown) Flip();
    } catch (const char* message) {
        SetLastError(message);
        return false;
    }
    return true;
}

bool CRasterImageBMP::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    BITMAPINFOHEADER h = head;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biCompression = BI_RGB;
    h.biClrImportant = 0;
    uint32_t pal = GetPaletteSize();
    BYTE fh[14];
    put16(fh, 0x4D42);
    put32(fh + 2, 14 + h.biSize + pal + h.biSizeImage);
    put16(fh + 6, 0);
    put16(fh + 8, 0);
    put32(fh + 10, 14 + h.biSize + pal);
    BYTE hb[40];
    put32(hb, h.biSize);
    put32(hb + 4, uint32_t(h.biWidth));
    put32(hb + 8, uint32_t(h.biHeight));
    put16(hb + 12, h.biPlanes);
    put16(hb + 14, h.biBitCount);
    put32(hb + 16, h.biCompression);
    put32(hb + 20, h.biSizeImage);
    put32(hb + 24, uint32_t(h.biXPelsPerMeter));
    put32(hb + 28, uint32_t(h.biYPelsPerMeter));
    put32(hb + 32, h.biClrUsed);
    put32(hb + 36, 0);
    if (hFile->Write(fh, 14, 1) != 1 || hFile->Write(hb, 40, 1) != 1 ||
        (pal && hFile->Write(GetPalette(), pal, 1) != 1) ||
        hFile->Write(info.pImage, h.biSizeImage, 1) != 1) {
        SetLastError("Write Error");
        return false;
    }
    return true;
}
