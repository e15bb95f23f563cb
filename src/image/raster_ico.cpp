// The ICO codec: reads one image of an icon file (palette, 24- or 32-bit, AND mask) and writes one.
#include "image/raster_ico.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "image/raster_png.h"

namespace {
uint16_t le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void put16(BYTE* p, uint32_t v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
void put32(BYTE* p, uint32_t v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24); }
}  // namespace

bool CRasterImageICO::Decode(CRasterFile* hFile)
{
    auto fail = [this](const char* why) {
        SetLastError(why);
        return false;
    };
    if (!hFile) return fail("null file handler");
    // Offsets in the directory count from the start of the icon, so this position is kept and
    // added to them. An icon embedded further into the stream then still finds its images.
    long off = hFile->Tell();
    BYTE hdr[6];
    if (hFile->Read(hdr, 1, 6) != 6) return fail("Not an icon file: shorter than an icon header");
    // Reserved word 0 and type 1 (icon). Any other values are refused before the count is trusted.
    if (le16(hdr) != 0 || le16(hdr + 2) != 1) return fail("Not an icon file");
    unsigned count = le16(hdr + 4);
    // The frame count is set before the frame number is checked. A request for a missing image
    // still reports how many the file holds.
    info.nNumFrames = LONG(count);
    if (count == 0) return fail("Icon file holds no image");
    // Each directory entry is 16 bytes. The largest count, 65535, needs just under 1 MiB here.
    std::vector<BYTE> dir(size_t(count) * 16);
    if (hFile->Read(dir.data(), 1, dir.size()) != dir.size()) return fail("Icon file truncated in its directory");
    if (info.nFrame < 0 || unsigned(info.nFrame) >= count) {
        char text[80];
        snprintf(text, sizeof text, "Icon image %ld not in the file (%u images)", long(info.nFrame), count);
        return fail(text);
    }
    const BYTE* entry = &dir[size_t(info.nFrame) * 16];
    // A width or height byte of 0 stands for 256 pixels.
    DWORD width = entry[0] ? entry[0] : 256;
    DWORD height = entry[1] ? entry[1] : 256;
    // The image's offset is the 32-bit value at byte 12 of its entry.
    uint32_t offset = le32(entry + 12);
    if (!hFile->Seek(off + long(offset), 0)) return fail("Icon image lies outside the file");

    BYTE ih[40];
    if (hFile->Read(ih, 1, 40) != 40) return fail("Icon file truncated in an image header");
    // The 8-byte PNG signature starts with these four bytes. Such an image is decoded whole by the
    // PNG codec instead of the bitmap path below.
    if (ih[0] == 0x89 && ih[1] == 'P' && ih[2] == 'N' && ih[3] == 'G') {
        // Large icons hold a PNG picture, held to the bounds of this one.
        hFile->Seek(off + long(offset), 0);
        CRasterImagePNG png;
        png.SetDecodeBounds(GetDecodeBounds());
        if (!png.Decode(hFile)) {
            SetLastError(png.GetLastError());
            return false;
        }
        // Transfer replaces all of info with the PNG's, so the icon's frame count and number are
        // saved here and restored after it.
        LONG frames = info.nNumFrames, frame = info.nFrame;
        Transfer(png);
        info.nNumFrames = frames;
        info.nFrame = frame;
        info.dwType = RIMG_FORMAT_ICO;
        return true;
    }
    if (le32(ih) < 40) return fail("Icon image header too short");
    // Bit count at byte 14 and colours used at byte 32 of the BITMAPINFOHEADER.
    WORD bitcount = le16(ih + 14);
    uint32_t clrused = le32(ih + 32);
    if (bitcount != 1 && bitcount != 4 && bitcount != 8 && bitcount != 24 && bitcount != 32)
        return fail("Icon image of an unsupported bit count");
    // Skips the part of a longer header that this reader does not use.
    if (le32(ih) > 40) hFile->Seek(long(le32(ih)) - 40, 1);
    // The size comes from the directory entry, not the header, whose height covers both pixels and
    // mask. Create turns 32 bits into 24 and sets the palette size from the bit count.
    if (!Create(width, height, bitcount, RIMG_FORMAT_ICO)) return false;  // Create says why
    if (head.biClrUsed) {
        // Reads at most the palette's size. For example, an 8-bit image with 16 colours used reads
        // 16 entries, and the other 240 stay black.
        DWORD n = clrused && clrused < head.biClrUsed ? clrused : head.biClrUsed;
        std::vector<RGBQUAD> pal(head.biClrUsed, RGBQUAD{0, 0, 0, 0});
        hFile->Read(pal.data(), 4, n);
        for (auto& c : pal) c.rgbReserved = 0;
        SetPalette(pal.data(), head.biClrUsed);
    }
    const long w = head.biWidth, h = head.biHeight;
    bool had_alpha = false;
    // 32-bit rows are BGRA with no padding, since w×4 is a multiple of 4. Colour goes to the
    // 24-bit pixels and the fourth byte to the alpha plane.
    if (bitcount == 32) {
        std::vector<BYTE> row(size_t(w) * 4);
        if (!AlphaCreate()) return fail("Can't allocate memory");
        had_alpha = true;
        for (long y = 0; y < h; ++y) {
            // A short read stops here; rows not reached keep the zeroes Create left.
            if (hFile->Read(row.data(), 1, row.size()) != row.size()) break;
            BYTE* d = info.pImage + size_t(y) * info.dwEffWidth;
            for (long x = 0; x < w; ++x) {
                memcpy(d + 3 * x, &row[size_t(x) * 4], 3);
                pAlpha[size_t(y) * w + x] = row[size_t(x) * 4 + 3];
            }
        }
    } else {
        // Reads the whole pixel area, row padding included, in one call.
        hFile->Read(info.pImage, head.biSizeImage, 1);
    }

    // The AND mask: 1 marks a transparent pixel.
    size_t mask_row = size_t((w + 31) / 32) * 4;
    std::vector<BYTE> mask(mask_row * size_t(h));
    // A mask cut short is ignored as a whole, leaving the image opaque except for any 32-bit
    // alpha.
    if (hFile->Read(mask.data(), 1, mask.size()) == mask.size()) {
        // Without a 32-bit alpha plane, an opaque plane is made so the mask can clear pixels in
        // it.
        if (!pAlpha) {
            if (!AlphaCreate()) return fail("Can't allocate memory");
            AlphaSet(255);
        }
        bool any = false;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                if (mask[size_t(y) * mask_row + size_t(x >> 3)] & (0x80 >> (x & 7))) {
                    pAlpha[size_t(y) * w + x] = 0;
                    any = true;
                }
        // A mask with no set bit adds nothing, so a plane made only for it is dropped.
        if (!any && !had_alpha) AlphaDelete();
        // For 24 bits, when every masked pixel shows the same colour, that colour becomes the
        // transparent one and the plane is dropped. Otherwise the alpha plane stays.
        if (any && bitcount == 24) {
            // One colour under every masked pixel becomes the transparent colour.
            bool same = true, first = true;
            RGBQUAD c = {0, 0, 0, 0};
            for (long y = 0; y < h && same; ++y)
                for (long x = 0; x < w; ++x) {
                    if (pAlpha[size_t(y) * w + x] != 0) continue;
                    const BYTE* p = info.pImage + size_t(y) * info.dwEffWidth + size_t(x) * 3;
                    RGBQUAD q = {p[0], p[1], p[2], 0};
                    if (first) { c = q; first = false; }
                    else if (memcmp(&c, &q, 4) != 0) { same = false; break; }
                }
            if (same) {
                SetTransColor(c);
                // nBkgndIndex 0 marks the image as transparent. Without a palette, the colour in
                // nBkgndColor is the one that counts.
                info.nBkgndIndex = 0;
                AlphaDelete();
            }
        } else if (any && head.biClrUsed) {
            // The lowest index no pixel uses marks the masked pixels.
            std::vector<bool> used(head.biClrUsed, false);
            // Only pixels left visible mark their index as used. For example, a 4-bit image using
            // 0–14 frees index 15.
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x)
                    if (pAlpha[size_t(y) * w + x] != 0) used[GetPixelIndex(x, y)] = true;
            long free_index = -1;
            for (DWORD i = 0; i < head.biClrUsed; ++i)
                if (!used[i]) { free_index = long(i); break; }
            // When every palette index is in use, no index can stand for the masked pixels, so the
            // alpha plane is kept.
            if (free_index >= 0) {
                for (long y = 0; y < h; ++y)
                    for (long x = 0; x < w; ++x)
                        if (pAlpha[size_t(y) * w + x] == 0) SetPixelIndex(x, y, BYTE(free_index));
                info.nBkgndIndex = LONG(free_index);
                AlphaDelete();
            }
        }
    }
    return true;
}

bool CRasterImageICO::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    const long w = head.biWidth, h = head.biHeight;
    // The directory stores each side in a byte, and 256 would need the value 0, so only up to 255
    // is written.
    if (w > 255 || h > 255) {
        SetLastError("Can't save this image as icon");
        return false;
    }
    if (head.biBitCount <= 8 && !GetPalette()) return false;
    // A 24-bit image with an alpha plane is written as 32-bit BGRA so its alpha survives.
    const bool rgba = head.biBitCount == 24 && pAlpha;
    const WORD bits = rgba ? 32 : head.biBitCount;
    const size_t row = rgba ? size_t(w) * 4 : info.dwEffWidth;
    const size_t pixel_size = row * size_t(h);
    const size_t mask_row = size_t((w + 31) / 32) * 4;
    const size_t mask_size = mask_row * size_t(h);
    const DWORD colors = head.biClrUsed;

    std::vector<BYTE> out;
    // The icon header (6 bytes), one directory entry (16) and a BITMAPINFOHEADER (40).
    out.resize(6 + 16 + 40);
    BYTE* p = out.data();
    put16(p, 0);
    put16(p + 2, 1);
    put16(p + 4, 1);
    BYTE* e = p + 6;
    e[0] = BYTE(w);
    e[1] = BYTE(h);
    // BYTE(256) is 0, so a 256-colour palette writes 0 here.
    e[2] = BYTE(colors);
    e[3] = 0;
    put16(e + 4, 0);
    put16(e + 6, bits);
    // Bytes of the image: palette, header, mask and pixels. For example, 32×32 at 24 bits gives 0
    // + 40 + 128 + 3072 = 3240.
    put32(e + 8, uint32_t(colors * 4 + 40 + mask_size + pixel_size));
    // The image starts right after the 6-byte header and the single 16-byte entry.
    put32(e + 12, 22);
    BYTE* ih = p + 22;
    memset(ih, 0, 40);
    put32(ih, 40);
    put32(ih + 4, uint32_t(w));
    // An icon header's height counts the pixel rows and the mask rows together, hence twice the
    // height.
    put32(ih + 8, uint32_t(h * 2));
    put16(ih + 12, 1);
    put16(ih + 14, bits);
    put32(ih + 20, uint32_t(pixel_size));
    if (colors) {
        const BYTE* pal = reinterpret_cast<const BYTE*>(GetPalette());
        out.insert(out.end(), pal, pal + colors * 4);
    }
    if (rgba) {
        for (long y = 0; y < h; ++y) {
            const BYTE* s = info.pImage + size_t(y) * info.dwEffWidth;
            for (long x = 0; x < w; ++x) {
                out.push_back(s[3 * x]);
                out.push_back(s[3 * x + 1]);
                out.push_back(s[3 * x + 2]);
                out.push_back(pAlpha[size_t(y) * w + x]);
            }
        }
    } else {
        // Copies the stored rows as they are, padding included, bottom row first.
        out.insert(out.end(), info.pImage, info.pImage + pixel_size);
    }
    const bool pal_alpha = AlphaPaletteIsValid();
    const RGBQUAD trans = GetTransColor();
    std::vector<BYTE> mask(mask_size, 0);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            // A pixel is masked if its alpha is 0, if its palette entry's alpha is 0 when the
            // alpha palette is valid, or else if its colour matches the transparent colour.
            bool clear = false;
            if (pAlpha && pAlpha[size_t(y) * w + x] == 0) clear = true;
            else if (pal_alpha && GetPaletteColor(GetPixelIndex(x, y)).rgbReserved == 0) clear = true;
            else if (info.nBkgndIndex >= 0) {
                RGBQUAD c = GetPixelColor(x, y);
                if (c.rgbBlue == trans.rgbBlue && c.rgbGreen == trans.rgbGreen && c.rgbRed == trans.rgbRed) clear = true;
            }
            if (clear) mask[size_t(y) * mask_row + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
        }
    out.insert(out.end(), mask.begin(), mask.end());
    // The whole icon is assembled in memory and goes out in one write call.
    if (hFile->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Write Error");
        return false;
    }
    return true;
}
