// Pixels, palette, alpha plane and selection of the image, colour conversions and lines.
#include <cstdlib>
#include <cstring>

#include "image/raster_bitfields.h"
#include "image/raster_image.h"
#include "platform/big_blocks.h"

// ---- palette ----

RGBQUAD* CRasterImage::GetPalette() const
{
    // The palette sits right behind the BITMAPINFOHEADER in the pDib block. An image without
    // colour entries has none.
    if (pDib && head.biClrUsed)
        return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(pDib) + sizeof(BITMAPINFOHEADER));
    return nullptr;
}

DWORD CRasterImage::GetPaletteSize() const
{
    // Each entry takes four bytes, so 256 entries take 1024.
    return head.biClrUsed * sizeof(RGBQUAD);
}

RGBQUAD CRasterImage::GetPaletteColor(BYTE idx) const
{
    RGBQUAD rgb = {0, 0, 0, 0};
    RGBQUAD* pal = GetPalette();
    // An index past the palette gives black with zero alpha.
    if (pal && idx < head.biClrUsed) rgb = pal[idx];
    return rgb;
}

bool CRasterImage::GetPaletteColor(BYTE idx, BYTE* r, BYTE* g, BYTE* b) const
{
    RGBQUAD* pal = GetPalette();
    // An index past the palette would read pixel bytes: refused.
    if (!pal || idx >= head.biClrUsed) return false;
    if (r) *r = pal[idx].rgbRed;
    if (g) *g = pal[idx].rgbGreen;
    if (b) *b = pal[idx].rgbBlue;
    return true;
}

void CRasterImage::SetPalette(RGBQUAD* pPal, DWORD nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!pPal || !pal) return;
    uint64_t n = uint64_t(nColors) * sizeof(RGBQUAD);
    // No more than the palette holds is copied. memmove lets the source overlap the palette
    // itself.
    if (n > GetPaletteSize()) n = GetPaletteSize();
    memmove(pal, pPal, size_t(n));
    // Every palette change drops the colour cached by GetNearestIndex.
    info.last_c_isvalid = false;
}

void CRasterImage::SetPalette(DWORD n, BYTE* r, BYTE* g, BYTE* b)
{
    RGBQUAD* pal = GetPalette();
    if (!r || !pal) return;
    // A missing green table takes the red one and a missing blue takes the green one, so a single
    // table gives grey.
    if (!g) g = r;
    if (!b) b = g;
    // Entries past the palette are ignored.
    DWORD m = n < head.biClrUsed ? n : head.biClrUsed;
    for (DWORD i = 0; i < m; ++i) {
        pal[i].rgbRed = r[i];
        pal[i].rgbGreen = g[i];
        pal[i].rgbBlue = b[i];
    }
    info.last_c_isvalid = false;
}

void CRasterImage::SetPalette(rgb_color* rgb, DWORD nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!rgb || !pal) return;
    DWORD m = nColors < head.biClrUsed ? nColors : head.biClrUsed;
    for (DWORD i = 0; i < m; ++i) {
        pal[i].rgbRed = rgb[i].r;
        pal[i].rgbGreen = rgb[i].g;
        pal[i].rgbBlue = rgb[i].b;
    }
    info.last_c_isvalid = false;
}

void CRasterImage::SetPaletteColor(BYTE idx, BYTE r, BYTE g, BYTE b, BYTE alpha)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || idx >= head.biClrUsed) return;
    // RGBQUAD stores blue first, so the arguments are reordered.
    pal[idx] = RGBQUAD{b, g, r, alpha};
    info.last_c_isvalid = false;
}

void CRasterImage::SetPaletteColor(BYTE idx, RGBQUAD c)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || idx >= head.biClrUsed) return;
    pal[idx] = c;
    info.last_c_isvalid = false;
}

void CRasterImage::SetPaletteColor(BYTE idx, COLORREF cr)
{
    SetPaletteColor(idx, GetRValue(cr), GetGValue(cr), GetBValue(cr), 0);
}

void CRasterImage::SetGrayPalette()
{
    RGBQUAD* pal = GetPalette();
    DWORD n = head.biClrUsed;
    if (!pal || n < 2) return;
    // The grey levels rise in even steps from 0. Sixteen entries step by 17 up to 255, 256 entries
    // step by 1, and two entries are 0 and 255.
    DWORD step = 255 / (n - 1);
    for (DWORD i = 0; i < n; ++i) {
        BYTE v = BYTE(step * i);
        pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
    }
}

bool CRasterImage::IsGrayScale() const
{
    RGBQUAD* pal = GetPalette();
    if (!pal) return false;
    // The result is true only when every entry i holds grey level i.
    for (DWORD i = 0; i < head.biClrUsed; ++i)
        if (pal[i].rgbBlue != i || pal[i].rgbGreen != i || pal[i].rgbRed != i) return false;
    return true;
}

void CRasterImage::SwapIndex(BYTE idx1, BYTE idx2)
{
    RGBQUAD* pal = GetPalette();
    // Indexes past the palette do not exist: nothing to swap.
    if (!pal || idx1 >= head.biClrUsed || idx2 >= head.biClrUsed) return;
    RGBQUAD t = pal[idx1];
    pal[idx1] = pal[idx2];
    pal[idx2] = t;
    info.last_c_isvalid = false;
    // Every pixel holding either index is remapped, so the picture keeps its look while the
    // entries are exchanged.
    for (long y = 0; y < head.biHeight; ++y)
        for (long x = 0; x < head.biWidth; ++x) {
            BYTE i = GetPixelIndex(x, y);
            if (i == idx1) SetPixelIndex(x, y, idx2);
            else if (i == idx2) SetPixelIndex(x, y, idx1);
        }
}

bool CRasterImage::AlphaPaletteIsValid() const
{
    RGBQUAD* pal = GetPalette();
    if (!pal) return false;
    // Any nonzero reserved byte counts as palette alpha.
    for (DWORD i = 0; i < head.biClrUsed; ++i)
        if (pal[i].rgbReserved != 0) return true;
    return false;
}

// ---- pixels ----

BYTE CRasterImage::GetPixelIndex(long x, long y) const
{
    // Only indexed images have indexes; 24-bit images give 0.
    if (!pDib || head.biClrUsed == 0) return 0;
    if (!IsInside(x, y)) {
        // Outside the picture, the background index is returned when one is set; otherwise the
        // first byte of the pixel rows is returned.
        if (info.nBkgndIndex != -1) return BYTE(info.nBkgndIndex);
        return *info.pImage;
    }
    // Rows are dwEffWidth bytes apart, padding included.
    const BYTE* row = info.pImage + size_t(y) * info.dwEffWidth;
    switch (head.biBitCount) {
    case 8: return row[x];
    case 4: {
        BYTE b = row[x >> 1];
        // The even pixel is the high nibble, so x = 2 and x = 3 share byte 1.
        return (x & 1) ? BYTE(b & 0x0F) : BYTE(b >> 4);
    }
    // The leftmost pixel is bit 7, so x = 9 is bit 6 of byte 1.
    case 1: return BYTE((row[x >> 3] >> (7 - (x & 7))) & 1);
    default: return 0;
    }
}

void CRasterImage::SetPixelIndex(long x, long y, BYTE i)
{
    if (!pDib || head.biClrUsed == 0 || !IsInside(x, y)) return;
    BYTE* row = info.pImage + size_t(y) * info.dwEffWidth;
    switch (head.biBitCount) {
    case 8: row[x] = i; break;
    case 4: {
        BYTE& b = row[x >> 1];
        if (x & 1) b = BYTE((b & 0xF0) | (i & 0x0F));
        else b = BYTE((b & 0x0F) | ((i & 0x0F) << 4));
        break;
    }
    case 1: {
        BYTE& b = row[x >> 3];
        BYTE mask = BYTE(0x80 >> (x & 7));
        if (i & 1) b |= mask;
        else b &= BYTE(~mask);
        break;
    }
    default: break;
    }
}

RGBQUAD CRasterImage::GetPixelColor(long x, long y) const
{
    RGBQUAD rgb = info.nBkgndColor;
    // Outside the picture there are three cases. Without a background index, the colour at 0,0 is
    // returned. A 24-bit image gives nBkgndColor. An indexed image gives the palette entry of the
    // background index.
    if (!pDib || !IsInside(x, y)) {
        if (info.nBkgndIndex == -1) {
            if (!pDib) return rgb;
            x = 0;
            y = 0;
        } else if (head.biBitCount == 24) {
            return rgb;
        } else {
            return GetPaletteColor(BYTE(info.nBkgndIndex));
        }
    }
    if (head.biClrUsed) {
        rgb = GetPaletteColor(GetPixelIndex(x, y));
    } else {
        // 24-bit pixels are stored as blue, green, red.
        const BYTE* p = info.pImage + size_t(y) * info.dwEffWidth + size_t(x) * 3;
        rgb.rgbBlue = p[0];
        rgb.rgbGreen = p[1];
        rgb.rgbRed = p[2];
    }
    // When an alpha plane exists, its value overrides the reserved byte of the colour found above.
    if (pAlpha) rgb.rgbReserved = AlphaGet(x, y);
    return rgb;
}

void CRasterImage::SetPixelColor(long x, long y, RGBQUAD c, bool bSetAlpha)
{
    if (!pDib || !IsInside(x, y)) return;
    if (head.biClrUsed) {
        // Indexed images take the nearest palette entry, and the colour's alpha is not kept.
        SetPixelIndex(x, y, GetNearestIndex(c));
    } else {
        BYTE* p = info.pImage + size_t(y) * info.dwEffWidth + size_t(x) * 3;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
        if (bSetAlpha) AlphaSet(x, y, c.rgbReserved);
    }
}

void CRasterImage::SetPixelColor(long x, long y, COLORREF cr)
{
    SetPixelColor(x, y, RGBtoRGBQUAD(cr), false);
}

BYTE CRasterImage::GetNearestIndex(RGBQUAD c)
{
    if (!pDib || head.biClrUsed == 0) return 0;
    // One colour is cached. Repeating the last query answers without a search until a palette
    // setter clears last_c_isvalid.
    if (info.last_c_isvalid && memcmp(&info.last_c, &c, sizeof(c)) == 0) return info.last_c_index;
    info.last_c = c;
    info.last_c_isvalid = true;
    RGBQUAD* pal = GetPalette();
    // When biClrImportant is set, only that many leading entries are searched.
    DWORD n = head.biClrImportant ? head.biClrImportant : head.biClrUsed;
    if (n > head.biClrUsed) n = head.biClrUsed;
    // The start value lies above the largest possible squared distance, 3 × 255² = 195,075, so the
    // first entry always becomes a candidate.
    long best = 200000;
    BYTE index = 0;
    for (DWORD i = 0; i < n; ++i) {
        long db = long(pal[i].rgbBlue) - c.rgbBlue;
        long dg = long(pal[i].rgbGreen) - c.rgbGreen;
        long dr = long(pal[i].rgbRed) - c.rgbRed;
        long d = db * db + dg * dg + dr * dr;
        // An exact match ends the search. Otherwise the first entry with the smallest distance
        // wins.
        if (d == 0) {
            index = BYTE(i);
            break;
        }
        if (d < best) {
            best = d;
            index = BYTE(i);
        }
    }
    info.last_c_index = index;
    return index;
}

RGBQUAD CRasterImage::GetTransColor() const
{
    // Indexed images with a background index give that palette entry; all others give nBkgndColor.
    if (head.biBitCount < 24 && info.nBkgndIndex != -1) return GetPaletteColor(BYTE(info.nBkgndIndex));
    return info.nBkgndColor;
}

void CRasterImage::DrawLine(int StartX, int EndX, int StartY, int EndY, RGBQUAD color, bool bSetAlpha)
{
    if (!pDib) return;
    // The line steps along the longer axis and moves one pixel on the other axis whenever the
    // accumulator, started at half the long span, reaches that span. For example, 0,0 to 4,2 plots
    // 0,0, 1,1, 2,1, 3,2 and 4,2. Note the argument order: StartX, EndX, StartY, EndY.
    long dx = labs(long(EndX) - StartX), dy = labs(long(EndY) - StartY);
    int sx = EndX < StartX ? -1 : 1;
    int sy = EndY < StartY ? -1 : 1;
    long x = StartX, y = StartY;
    if (dx >= dy) {
        long acc = dx / 2;
        for (long i = 0; i <= dx; ++i) {
            // SetPixelColor skips points outside the picture, so a line may run partly off the
            // image.
            SetPixelColor(x, y, color, bSetAlpha);
            acc += dy;
            if (acc >= dx && dx) {
                acc -= dx;
                y += sy;
            }
            x += sx;
        }
    } else {
        long acc = dy / 2;
        for (long i = 0; i <= dy; ++i) {
            SetPixelColor(x, y, color, bSetAlpha);
            acc += dx;
            if (acc >= dy) {
                acc -= dy;
                x += sx;
            }
            y += sy;
        }
    }
}

void CRasterImage::DrawLine(int StartX, int EndX, int StartY, int EndY, COLORREF cr)
{
    DrawLine(StartX, EndX, StartY, EndY, RGBtoRGBQUAD(cr), false);
}

bool CRasterImage::Bitfield2RGB(BYTE* src, DWORD redmask, DWORD greenmask, DWORD bluemask, BYTE bpp)
{
    if (!pDib || !src || head.biBitCount != 24) return false;
    raster_bitfields fields;
    // A nonzero result from set means the masks were refused, and nothing is converted.
    if (fields.set(redmask, greenmask, bluemask, 0, bpp)) return false;
    // Source rows are padded to 4 bytes; the last goes first, so the source may be the pixels.
    const size_t src_row = (size_t(head.biWidth) * fields.bytes + 3) & ~size_t(3);
    for (long y = head.biHeight - 1; y >= 0; --y)
        fields.convert_row(src + size_t(y) * src_row, info.pImage + size_t(y) * info.dwEffWidth, nullptr,
                           size_t(head.biWidth));
    return true;
}

// ---- alpha plane and selection ----

bool CRasterImage::AlphaCreate()
{
    if (!pDib) return false;
    big_block_free(pAlpha);
    // Any previous plane is freed first. The new plane has one byte a pixel and no row padding.
    pAlpha = static_cast<BYTE*>(big_block_alloc(size_t(head.biWidth) * size_t(head.biHeight), true));
    return pAlpha != nullptr;
}

void CRasterImage::AlphaDelete()
{
    big_block_free(pAlpha);
    pAlpha = nullptr;
}

BYTE CRasterImage::AlphaGet(long x, long y) const
{
    if (!pAlpha || !IsInside(x, y)) return 0;
    return pAlpha[size_t(y) * head.biWidth + x];
}

void CRasterImage::AlphaSet(long x, long y, BYTE level)
{
    if (!pAlpha || !IsInside(x, y)) return;
    pAlpha[size_t(y) * head.biWidth + x] = level;
}

void CRasterImage::AlphaSet(BYTE level)
{
    // Sets the alpha of every pixel at once; does nothing without an alpha plane.
    if (pAlpha) memset(pAlpha, level, size_t(head.biWidth) * size_t(head.biHeight));
}

bool CRasterImage::AlphaFlip()
{
    if (!pAlpha) return false;
    size_t w = size_t(head.biWidth), h = size_t(head.biHeight);
    // The flipped plane is built in a new block. If that block can't be had, the old plane stays
    // untouched.
    BYTE* plane = static_cast<BYTE*>(big_block_alloc(w * h));
    if (!plane) return false;
    // Row y goes to row h - 1 - y.
    for (size_t y = 0; y < h; ++y) memcpy(plane + (h - 1 - y) * w, pAlpha + y * w, w);
    big_block_free(pAlpha);
    pAlpha = plane;
    return true;
}

bool CRasterImage::AlphaMirror()
{
    if (!pAlpha) return false;
    size_t w = size_t(head.biWidth), h = size_t(head.biHeight);
    BYTE* plane = static_cast<BYTE*>(big_block_alloc(w * h));
    if (!plane) return false;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) plane[y * w + (w - 1 - x)] = pAlpha[y * w + x];
    big_block_free(pAlpha);
    pAlpha = plane;
    return true;
}

bool CRasterImage::SelectionDelete()
{
    big_block_free(pSelection);
    pSelection = nullptr;
    // The box is left empty: left sits at the width and right at 0, so no column lies inside it.
    info.rSelectionBox.left = head.biWidth;
    info.rSelectionBox.top = 0;
    info.rSelectionBox.right = 0;
    info.rSelectionBox.bottom = head.biHeight;
    return true;
}

// ---- colour conversions ----

RGBQUAD CRasterImage::RGBtoRGBQUAD(COLORREF cr)
{
    // COLORREF keeps red in its low byte while RGBQUAD stores blue first; alpha is set to 0.
    return RGBQUAD{GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
}

COLORREF CRasterImage::RGBtoBGR(COLORREF c)
{
    // Exchanges the red and blue bytes of a COLORREF.
    return RGB(GetBValue(c), GetGValue(c), GetRValue(c));
}

void CRasterImage::RGBtoBGR(BYTE* buffer, int length)
{
    // Works only on 24-bit images, and on at most one row of dwEffWidth bytes.
    if (!buffer || head.biClrUsed != 0 || length <= 0) return;
    long n = length < long(info.dwEffWidth) ? length : long(info.dwEffWidth);
    // Only whole pixels: a partial group at the end would reach past the caller's buffer.
    for (long i = 0; i + 2 < n; i += 3) {
        BYTE t = buffer[i];
        buffer[i] = buffer[i + 2];
        buffer[i + 2] = t;
    }
}

int CRasterImage::CompareColors(const void* elem1, const void* elem2)
{
    const RGBQUAD* a = static_cast<const RGBQUAD*>(elem1);
    const RGBQUAD* b = static_cast<const RGBQUAD*>(elem2);
    // The weights 117, 601 and 306 add up to 1024, so the shift gives a brightness from 0 to 255;
    // white gives 255.
    int ga = (117 * a->rgbBlue + 601 * a->rgbGreen + 306 * a->rgbRed) >> 10;
    int gb = (117 * b->rgbBlue + 601 * b->rgbGreen + 306 * b->rgbRed) >> 10;
    return ga - gb;
}

RGBQUAD CRasterImage::RGBtoHSL(RGBQUAD c)
{
    int R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
    int cMax = R > G ? (R > B ? R : B) : (G > B ? G : B);
    int cMin = R < G ? (R < B ? R : B) : (G < B ? G : B);
    // Lightness is the midpoint of the largest and smallest channel on a 0 to 255 scale: pure red
    // gives (256 × 255) / 510 = 128.
    int L = ((cMax + cMin + 1) * 255) / 510;
    int H, S;
    if (cMax == cMin) {
        S = 0;
        // Greys have no saturation, and their hue is set to 170.
        H = 170;
    } else {
        // Saturation divides the channel spread by the sum, or by its complement to 510 for light
        // colours. Pure red gives (255 × 255 + 127) / 255 = 255.
        if (L <= 127) S = ((cMax - cMin) * 255 + (cMax + cMin) / 2) / (cMax + cMin);
        else S = ((cMax - cMin) * 255 + (510 - cMax - cMin) / 2) / (510 - cMax - cMin);
        int d = cMax - cMin;
        // Each sixth of the hue circle spans 42 of the 256 hue steps. Pure red gives Bd = Gd = 42,
        // and so H = 0.
        int Rd = ((cMax - R) * 42 + d / 2) / d;
        int Gd = ((cMax - G) * 42 + d / 2) / d;
        int Bd = ((cMax - B) * 42 + d / 2) / d;
        if (R == cMax) H = Bd - Gd;
        else if (G == cMax) H = 85 + Rd - Bd;
        else H = 170 + Gd - Rd;
        // Keeps the hue within 0 to 255, wrapping a negative hue just below red.
        H &= 0xFF;
    }
    // The result packs lightness in blue, saturation in green and hue in red, the layout HSLtoRGB
    // reads back.
    return RGBQUAD{BYTE(L), BYTE(S), BYTE(H), 0};
}

float CRasterImage::HueToRGB(float n1, float n2, float hue)
{
    // The hue is in degrees and is folded once into the range 0 to 360.
    if (hue > 360) hue -= 360;
    if (hue < 0) hue += 360;
    if (hue < 60) return n1 + (n2 - n1) * hue / 60;
    if (hue < 180) return n2;
    if (hue < 240) return n1 + (n2 - n1) * (240 - hue) / 60;
    return n1;
}

RGBQUAD CRasterImage::HSLtoRGB(RGBQUAD hsl)
{
    // The byte hue is mapped to degrees, with 255 becoming 360.
    float h = hsl.rgbRed * 360.0f / 255.0f;
    float s = hsl.rgbGreen / 255.0f;
    float l = hsl.rgbBlue / 255.0f;
    float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    float m1 = 2 * l - m2;
    BYTE r, g, b;
    if (s == 0) {
        r = g = b = BYTE(l * 255);
    } else {
        // Red sits 120 degrees ahead of green, and blue sits 120 degrees behind it.
        r = BYTE(HueToRGB(m1, m2, h + 120) * 255);
        g = BYTE(HueToRGB(m1, m2, h) * 255);
        b = BYTE(HueToRGB(m1, m2, h - 120) * 255);
    }
    return RGBQUAD{b, g, r, 0};
}
