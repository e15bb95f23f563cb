// Bitmap interop of the image: drawing into device contexts and conversion to and from bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/raster_image.h"
#include "platform/gdi.h"

namespace {

// Builds the header of a 24-bit uncompressed section for the painted box. A positive height makes
// its rows run bottom-up, as the image's own rows do, so row 0 is the bottom of the box.
BITMAPINFO section_info(long width, long height)
{
    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(width);
    bmi.bmiHeader.biHeight = LONG(height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

}  // namespace

long CRasterImage::Draw(HDC hdc, const RECT& rect, RECT* pClipRect)
{
    return Draw(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pClipRect);
}

// Returns 0 without drawing when there are no pixels, no device context, a zero size or a disabled
// image, and 1 otherwise, even when nothing falls inside the clip box. A negative size means the
// image's own width or height. `pClipRect` narrows the device clipping for this call only.
long CRasterImage::Draw(HDC hdc, long x, long y, long cx, long cy, RECT* pClipRect)
{
    if (!pDib || !hdc || cx == 0 || cy == 0 || !info.bEnabled) return 0;
    if (cx < 0) cx = head.biWidth;
    if (cy < 0) cy = head.biHeight;
    const bool at_own_size = cx == head.biWidth && cy == head.biHeight;

    // The clip box before narrowing; it is joined back into the clipping at the end.
    RECT saved_clip = {0, 0, 0, 0};
    if (pClipRect) {
        GetClipBox(hdc, &saved_clip);
        HRGN rgn = CreateRectRgnIndirect(pClipRect);
        ExtSelectClipRgn(hdc, rgn, RGN_AND);
        DeleteObject(rgn);
    }
    RECT clip;
    GetClipBox(hdc, &clip);
    // The destination box clamped edge by edge into the clip box, so pw and ph are never negative.
    // With a clip of 0..100, x = -20 and cx = 50, the result is left 0, right 30 and pw 30.
    RECT paint;
    paint.left = std::min(clip.right, std::max(clip.left, LONG(x)));
    paint.right = std::max(clip.left, std::min(clip.right, LONG(x + cx)));
    paint.top = std::min(clip.bottom, std::max(clip.top, LONG(y)));
    paint.bottom = std::max(clip.top, std::min(clip.bottom, LONG(y + cy)));
    const long pw = paint.right - paint.left, ph = paint.bottom - paint.top;

    // Only an image with no transparent index, no alpha plane and no palette alpha counts as
    // opaque. Any of these forces the blending path below.
    const bool opaque = info.nBkgndIndex == -1 && !pAlpha && !info.bAlphaPaletteEnabled;
    // Source pixels per destination pixel: an image 200 wide drawn 100 wide gives fx = 2.
    const float fx = float(head.biWidth) / float(cx);
    const float fy = float(head.biHeight) / float(cy);
    // Maps a section row to an image row, both counted from the bottom. With height 100, cy = 100,
    // y = 0 and paint.bottom = 100, row 0 gives 100 - ceil(100 * 1) = 0. The result is clamped to
    // the image.
    auto source_row = [&](long r) {
        // Section row r counts from the bottom of the painted box.
        long sy = long(head.biHeight) - long(std::ceil(float(paint.bottom - y - r) * fy));
        return std::clamp(sy, 0L, long(head.biHeight) - 1);
    };
    auto source_col = [&](long c) {
        long sx = long(std::floor(float(paint.left - x + c) * fx));
        return std::clamp(sx, 0L, long(head.biWidth) - 1);
    };

    // An unscaled opaque image goes to the device in one call, straight from its own header and
    // pixels.
    if (opaque && at_own_size) {
        SetStretchBltMode(hdc, COLORONCOLOR);
        SetDIBitsToDevice(hdc, int(x), int(y), DWORD(cx), DWORD(cy), 0, 0, 0, UINT(cy), info.pImage,
                          reinterpret_cast<BITMAPINFO*>(pDib), DIB_RGB_COLORS);
    } else if (pw > 0 && ph > 0) {
        BITMAPINFO bmi = section_info(pw, ph);
        void* bits = nullptr;
        HDC mem = CreateCompatibleDC(hdc);
        HBITMAP section = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (mem && section && bits) {
            HGDIOBJ old = SelectObject(mem, section);
            // Section rows are padded to 4 bytes: pw = 5 gives 15 bytes of pixels and a stride of
            // 16.
            const size_t seff = ((size_t(pw) * 24 + 31) / 32) * 4;
            BYTE* sbits = static_cast<BYTE*>(bits);
            if (opaque) {
                // Scaled opaque image: each section pixel takes its nearest source pixel, through
                // the palette when there is one.
                for (long r = 0; r < ph; ++r) {
                    long sy = source_row(r);
                    BYTE* d = sbits + size_t(r) * seff;
                    for (long c = 0; c < pw; ++c) {
                        RGBQUAD q = head.biClrUsed ? GetPaletteColor(GetPixelIndex(source_col(c), sy))
                                                   : GetPixelColor(source_col(c), sy);
                        d[3 * c] = q.rgbBlue;
                        d[3 * c + 1] = q.rgbGreen;
                        d[3 * c + 2] = q.rgbRed;
                    }
                }
            } else {
                // The section starts as a copy of what the device already shows under the box, so
                // that transparent and partly transparent pixels blend onto it.
                BitBlt(mem, 0, 0, int(pw), int(ph), hdc, int(paint.left), int(paint.top), SRCCOPY);
                const RGBQUAD trans = GetTransColor();
                for (long r = 0; r < ph; ++r) {
                    // At its own size the rows map one to one: with h = 100, y = 0 and
                    // paint.bottom = 100, row 0 reads image row 0. Rows and columns that fall
                    // outside the image keep the device's pixels.
                    long sy = at_own_size ? long(head.biHeight) - (paint.bottom - y) + r : source_row(r);
                    if (sy < 0 || sy >= head.biHeight) continue;
                    BYTE* d = sbits + size_t(r) * seff;
                    for (long c = 0; c < pw; ++c) {
                        long sx = at_own_size ? paint.left - x + c : source_col(c);
                        if (sx < 0 || sx >= head.biWidth) continue;
                        unsigned a = pAlpha ? pAlpha[size_t(sy) * head.biWidth + sx] : 255;
                        // nAlphaMax scales every alpha: with nAlphaMax 255, an alpha of 255 stays
                        // 255; with 127, it becomes (128 * 255) >> 8 = 127.
                        a = ((unsigned(info.nAlphaMax) + 1) * a) >> 8;
                        RGBQUAD q;
                        if (head.biClrUsed) {
                            q = GetPaletteColor(GetPixelIndex(sx, sy));
                            // Palette alpha, kept in rgbReserved, scales the result again in the
                            // same way.
                            if (info.bAlphaPaletteEnabled) a = ((unsigned(q.rgbReserved) + 1) * a) >> 8;
                        } else {
                            const BYTE* p = info.pImage + size_t(sy) * info.dwEffWidth + size_t(sx) * 3;
                            // 24-bit pixels are read in place in blue, green, red order, with a
                            // reserved byte of 0.
                            q = RGBQUAD{p[0], p[1], p[2], 0};
                        }
                        // The four bytes are compared, so the transparent colour's reserved byte
                        // takes part in the match.
                        if (info.nBkgndIndex != -1 && memcmp(&q, &trans, 4) == 0) continue;
                        if (a == 0) continue;
                        if (a >= 255) {
                            d[3 * c] = q.rgbBlue;
                            d[3 * c + 1] = q.rgbGreen;
                            d[3 * c + 2] = q.rgbRed;
                        } else {
                            // A weighted mix shifted by 8: a source of 255 over 0 at a = 128 gives
                            // (255 * 128) >> 8 = 127.
                            d[3 * c] = BYTE((q.rgbBlue * a + d[3 * c] * (255 - a)) >> 8);
                            d[3 * c + 1] = BYTE((q.rgbGreen * a + d[3 * c + 1] * (255 - a)) >> 8);
                            d[3 * c + 2] = BYTE((q.rgbRed * a + d[3 * c + 2] * (255 - a)) >> 8);
                        }
                    }
                }
            }
            // The finished section replaces the paint box on the device.
            SetDIBitsToDevice(hdc, int(paint.left), int(paint.top), DWORD(pw), DWORD(ph), 0, 0, 0, UINT(ph), bits,
                              &bmi, DIB_RGB_COLORS);
            // The section is deselected from the memory context before it is deleted below.
            SelectObject(mem, old);
        }
        if (section) DeleteObject(section);
        if (mem) DeleteDC(mem);
    }
    if (pClipRect) {
        HRGN rgn = CreateRectRgnIndirect(&saved_clip);
        ExtSelectClipRgn(hdc, rgn, RGN_OR);
        DeleteObject(rgn);
    }
    return 1;
}

// Draws the image transparently with a mask and two XOR passes, with no alpha blending.
long CRasterImage::Draw2(HDC hdc, const RECT& rect)
{
    return Draw2(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

long CRasterImage::Draw2(HDC hdc, long x, long y, long cx, long cy)
{
    if (!pDib || !hdc || cx == 0 || cy == 0 || !info.bEnabled) return 0;
    if (cx < 0) cx = head.biWidth;
    if (cy < 0) cy = head.biHeight;
    const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(pDib);
    // With no transparent index, the image is simply stretched onto the device.
    if (info.nBkgndIndex == -1) {
        SetStretchBltMode(hdc, COLORONCOLOR);
        StretchDIBits(hdc, int(x), int(y), int(cx), int(cy), 0, 0, int(head.biWidth), int(head.biHeight), info.pImage,
                      bmi, DIB_RGB_COLORS, SRCCOPY);
        return 1;
    }
    RECT dest = {LONG(x), LONG(y), LONG(x + cx), LONG(y + cy)};
    // Nothing is built when the destination box is not visible.
    if (!RectVisible(hdc, &dest)) return 1;
    const int w = int(head.biWidth), h = int(head.biHeight);
    HDC image_dc = CreateCompatibleDC(hdc);
    HDC mask_dc = CreateCompatibleDC(hdc);
    HBITMAP image_bmp = CreateCompatibleBitmap(hdc, w, h);
    HBITMAP mask_bmp = CreateBitmap(w, h, 1, 1, nullptr);
    if (image_dc && mask_dc && image_bmp && mask_bmp) {
        HGDIOBJ old_image = SelectObject(image_dc, image_bmp);
        HGDIOBJ old_mask = SelectObject(mask_dc, mask_bmp);
        StretchDIBits(image_dc, 0, 0, w, h, 0, 0, w, h, info.pImage, bmi, DIB_RGB_COLORS, SRCCOPY);
        // Below 24 bits the transparent colour comes from the palette entry; otherwise it comes
        // from nBkgndColor.
        RGBQUAD t = head.biBitCount < 24 ? GetPaletteColor(BYTE(info.nBkgndIndex)) : info.nBkgndColor;
        COLORREF old_bk = SetBkColor(image_dc, RGB(t.rgbRed, t.rgbGreen, t.rgbBlue));
        // A colour-to-monochrome blit turns pixels matching the background colour white in the
        // mask and all others black.
        BitBlt(mask_dc, 0, 0, w, h, image_dc, 0, 0, SRCCOPY);
        SetBkColor(image_dc, old_bk);
        int old_mode = SetStretchBltMode(hdc, COLORONCOLOR);
        // XOR, AND with the mask, then XOR again. Where the mask is white the device keeps its
        // pixel (d ^ i ^ i = d); where it is black the image pixel lands ((d ^ i) & 0 ^ i = i).
        StretchBlt(hdc, int(x), int(y), int(cx), int(cy), image_dc, 0, 0, w, h, SRCINVERT);
        StretchBlt(hdc, int(x), int(y), int(cx), int(cy), mask_dc, 0, 0, w, h, SRCAND);
        StretchBlt(hdc, int(x), int(y), int(cx), int(cy), image_dc, 0, 0, w, h, SRCINVERT);
        SetStretchBltMode(hdc, old_mode);
        SelectObject(image_dc, old_image);
        SelectObject(mask_dc, old_mask);
    }
    if (image_bmp) DeleteObject(image_bmp);
    if (mask_bmp) DeleteObject(mask_bmp);
    if (image_dc) DeleteDC(image_dc);
    if (mask_dc) DeleteDC(mask_dc);
    return 1;
}

long CRasterImage::Stretch(HDC hdc, const RECT& rect)
{
    return Stretch(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Stretches the whole image over the box and ignores transparency, alpha and the enabled flag.
long CRasterImage::Stretch(HDC hdc, long xoffset, long yoffset, long xsize, long ysize)
{
    if (!pDib || !hdc) return 0;
    SetStretchBltMode(hdc, COLORONCOLOR);
    StretchDIBits(hdc, int(xoffset), int(yoffset), int(xsize), int(ysize), 0, 0, int(head.biWidth),
                  int(head.biHeight), info.pImage, reinterpret_cast<const BITMAPINFO*>(pDib), DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

// With a device context this builds a device-dependent bitmap. Without one it builds a DIB section
// and copies head.biSizeImage bytes of pixels into it. The caller owns the returned handle.
HBITMAP CRasterImage::MakeBitmap(HDC hdc)
{
    if (!pDib) return nullptr;
    if (hdc) {
        return CreateDIBitmap(hdc, &head, CBM_INIT, info.pImage, reinterpret_cast<const BITMAPINFO*>(pDib),
                              DIB_RGB_COLORS);
    }
    HDC mem = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, reinterpret_cast<const BITMAPINFO*>(pDib), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) memcpy(bits, info.pImage, head.biSizeImage);
    if (mem) DeleteDC(mem);
    return bmp;
}

void CRasterImage::CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal)
{
    // The image is emptied first, so any failure below leaves it empty.
    Destroy();
    if (!hbmp) return;
    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    if (!GetObjectA(hbmp, sizeof(bm), &bm)) {
        SetLastError("GetDIBits failed");
        return;
    }
    // The image takes the bitmap's width, height and bits per pixel.
    if (!Create(DWORD(bm.bmWidth), DWORD(bm.bmHeight), bm.bmBitsPixel, 0)) return;
    HDC screen = GetDC(nullptr);
    HPALETTE old_pal = nullptr;
    // The given palette is selected into the screen context so that palette colours resolve
    // through it while the bits are read.
    if (hpal) {
        old_pal = SelectPalette(screen, hpal, TRUE);
        RealizePalette(screen);
    }
    // Reads the pixels, and the colour table of a palette bitmap, into the image's block. On
    // failure the error is recorded, but the created image stays.
    if (GetDIBits(screen, hbmp, 0, UINT(head.biHeight), info.pImage, reinterpret_cast<BITMAPINFO*>(pDib),
                  DIB_RGB_COLORS) == 0)
        SetLastError("GetDIBits failed");
    // GetDIBits may rewrite the header in the block; the image's own header stands.
    memcpy(pDib, &head, sizeof(head));
    if (hpal) SelectPalette(screen, old_pal, TRUE);
    ReleaseDC(nullptr, screen);
}
