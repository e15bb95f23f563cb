// Blits: raster operations, monochrome conversion and the transparent-mask sequence,
// stretching with each mode and mirroring, DIB sources, alpha blending and colour keys.
#include <cmath>
#include <optional>
#include <vector>

#include "gdi_fixture.h"

namespace {

struct Dib24 {
    BITMAPINFO info{};
    std::vector<uint8_t> bits;
    int w, h;
    // Pixels given top row first; stored bottom-up (or top-down when asked).
    Dib24(int width, int height, const std::vector<COLORREF>& px, bool top_down = false) : w(width), h(height)
    {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = top_down ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        int stride = (w * 3 + 3) & ~3;
        bits.assign(size_t(stride * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int row = top_down ? y : h - 1 - y;
                uint8_t* p = &bits[size_t(row * stride + x * 3)];
                COLORREF c = px[size_t(y * w + x)];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
    }
};

}  // namespace

TEST(Blit, RasterOperationsCombineSourcePatternAndDestination)
{
    struct Case { const char* name; DWORD rop; COLORREF result; };
    // Source 0xF0F000, destination 0x0FF0FF, pattern (brush) 0x00FF55, as RGB bytes.
    const COLORREF src = RGB(0xF0, 0xF0, 0x00), dst = RGB(0x0F, 0xF0, 0xFF), pat = RGB(0x00, 0xFF, 0x55);
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, src},
        {"SRCAND", SRCAND, RGB(0x00, 0xF0, 0x00)},
        {"SRCPAINT", SRCPAINT, RGB(0xFF, 0xF0, 0xFF)},
        {"SRCINVERT", SRCINVERT, RGB(0xFF, 0x00, 0xFF)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0x0F, 0x0F, 0xFF)},
        {"SRCERASE", SRCERASE, RGB(0xF0, 0x00, 0x00)},
        {"MERGECOPY", MERGECOPY, RGB(0x00, 0xF0, 0x00)},
        {"PATCOPY", PATCOPY, pat},
        {"PATINVERT", PATINVERT, RGB(0x0F, 0x0F, 0xAA)},
        {"DSTINVERT", DSTINVERT, RGB(0xF0, 0x0F, 0x00)},
        {"BLACKNESS", BLACKNESS, BLACK},
        {"WHITENESS", WHITENESS, kWhite},
    };
    Canvas s(4, 4, src), d(4, 4);
    HBRUSH brush = CreateSolidBrush(pat);
    HGDIOBJ old = SelectObject(d.dc, brush);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        d.Clear(dst);
        ASSERT_TRUE(BitBlt(d.dc, 1, 1, 2, 2, s.dc, 0, 0, k.rop));
        EXPECT_EQ(d.At(1, 1), k.result);
        EXPECT_EQ(d.At(2, 2), k.result);
        EXPECT_EQ(d.At(0, 0), dst);
        EXPECT_EQ(d.At(3, 3), dst);
    }
    SelectObject(d.dc, old);
    DeleteObject(brush);
    // Operations without a source need no source DC; those with one fail without it.
    EXPECT_TRUE(BitBlt(d.dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_FALSE(BitBlt(d.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(PatBlt(d.dc, 0, 0, 1, 1, BLACKNESS));
    EXPECT_FALSE(PatBlt(d.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(Blit, CopiesKeepTheFourthByteOfThirtyTwoBitPixels)
{
    Canvas s(2, 1), d(2, 1);
    s.bits[0] = 0x80112233u;
    BitBlt(d.dc, 0, 0, 2, 1, s.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(d.bits[0], 0x80112233u);
    BitBlt(d.dc, 0, 0, 2, 1, s.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(d.bits[0], 0u);
}

TEST(Blit, MonochromeMaskMakesAColourTransparent)
{
    // The transparent-mask sequence: mark the key colour in a monochrome bitmap, then
    // image XOR, mask AND, image XOR onto the destination.
    const COLORREF key = RGB(255, 0, 255);
    Canvas img(4, 1), dst(4, 1, GREEN);
    SetPixel(img.dc, 0, 0, key);
    SetPixel(img.dc, 1, 0, RED);
    SetPixel(img.dc, 2, 0, key);
    SetPixel(img.dc, 3, 0, BLUE);
    HDC mdc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mdc, mask);
    SetBkColor(img.dc, key);
    BitBlt(mdc, 0, 0, 4, 1, img.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);  // the key becomes 1
    EXPECT_EQ(GetPixel(mdc, 1, 0), BLACK);
    // Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
    SetTextColor(dst.dc, BLACK);
    SetBkColor(dst.dc, kWhite);
    StretchBlt(dst.dc, 0, 0, 4, 1, img.dc, 0, 0, 4, 1, SRCINVERT);
    StretchBlt(dst.dc, 0, 0, 4, 1, mdc, 0, 0, 4, 1, SRCAND);
    StretchBlt(dst.dc, 0, 0, 4, 1, img.dc, 0, 0, 4, 1, SRCINVERT);
    EXPECT_EQ(dst.At(0, 0), GREEN);
    EXPECT_EQ(dst.At(1, 0), RED);
    EXPECT_EQ(dst.At(2, 0), GREEN);
    EXPECT_EQ(dst.At(3, 0), BLUE);
    SelectObject(mdc, old);
    DeleteObject(mask);
    DeleteDC(mdc);
}

TEST(Blit, StretchingDuplicatesShrinksAndMirrors)
{
    Canvas s(2, 2);
    SetPixel(s.dc, 0, 0, RED);
    SetPixel(s.dc, 1, 0, GREEN);
    SetPixel(s.dc, 0, 1, BLUE);
    SetPixel(s.dc, 1, 1, BLACK);
    Canvas d(4, 4);
    SetStretchBltMode(d.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(d.Picture(RED), "##..\n##..\n....\n....\n");
    EXPECT_EQ(d.Picture(BLACK), "....\n....\n..##\n..##\n");
    // A negative destination width mirrors left to right.
    ASSERT_TRUE(StretchBlt(d.dc, 4, 0, -4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(d.Picture(RED), "..##\n..##\n....\n....\n");
    // Shrinking with HALFTONE averages the pixels.
    Canvas g(2, 1);
    SetPixel(g.dc, 0, 0, RGB(200, 0, 100));
    SetPixel(g.dc, 1, 0, RGB(0, 100, 100));
    Canvas one(1, 1);
    SetStretchBltMode(one.dc, HALFTONE);
    StretchBlt(one.dc, 0, 0, 1, 1, g.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(one.At(0, 0), RGB(100, 50, 100));
    // BLACKONWHITE (the default) keeps black pixels when shrinking: AND of the pixels.
    SetPixel(g.dc, 1, 0, BLACK);
    SetStretchBltMode(one.dc, BLACKONWHITE);
    StretchBlt(one.dc, 0, 0, 1, 1, g.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(one.At(0, 0), BLACK);
}

// The area average a HALFTONE stretch gives the destination pixel (x, y) of a w x h stretch of the
// source rectangle (sx, sy, sw, sh) (a negative w mirrors), or nothing when it covers no source.
std::optional<COLORREF> area_average(const Canvas& src, int sx, int sy, int sw, int sh, int w, int h, int x, int y)
{
    double fx = double(sw) / std::abs(w), fy = double(sh) / h;
    int i = w < 0 ? -w - 1 - x : x;
    double ax = sx + i * fx, ay = sy + y * fy, sum[3] = {0, 0, 0}, total = 0;
    for (int v = 0; v < src.h; ++v)
        for (int u = 0; u < src.w; ++u) {
            double ox = std::min(u + 1.0, ax + fx) - std::max(double(u), ax);
            double oy = std::min(v + 1.0, ay + fy) - std::max(double(v), ay);
            if (ox <= 0 || oy <= 0) continue;
            COLORREF c = src.At(u, v);
            sum[0] += GetRValue(c) * ox * oy;
            sum[1] += GetGValue(c) * ox * oy;
            sum[2] += GetBValue(c) * ox * oy;
            total += ox * oy;
        }
    if (total <= 0) return std::nullopt;
    auto ch = [&](int k) { return BYTE(std::lround(sum[k] / total)); };
    return RGB(ch(0), ch(1), ch(2));
}

TEST(Blit, HalftoneEnlargingAveragesTheCoveredAreaInsideTheClip)
{
    Canvas src(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(src.dc, x, y, RGB(x * 60, y * 80, (x * 37 + y * 91) % 256));
    struct Case { int sx, sy, sw, sh, w, h; bool clipped; } cases[] = {
        {0, 0, 5, 4, 40, 32, false},   // whole numbers of pixels: rows and columns repeat
        {0, 0, 5, 4, 13, 9, false},    // fractions of pixels
        {1, 1, 2, 2, -11, 7, false},   // mirrored: the pixels left of x = 13
        {3, 2, 4, 4, 16, 16, false},   // half of the source rectangle lies outside the picture
        {0, 0, 5, 4, 40, 32, true},
        {-2, 0, 5, 4, 20, 8, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sx << "," << k.sy << " " << k.w << "x" << k.h << (k.clipped ? " clipped" : ""));
        // Every pixel its own colour, so that one taken from a neighbour shows.
        Canvas d(44, 36);
        auto background = [](int x, int y) { return RGB(x * 5, y * 7, 200); };
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 44; ++x) SetPixel(d.dc, x, y, background(x, y));
        SetStretchBltMode(d.dc, HALFTONE);
        if (k.clipped) {
            // A band of rows and a band of columns are left out.
            HRGN clip = CreateRectRgn(0, 0, 44, 5);
            for (RECT r : {RECT{0, 9, 20, 36}, RECT{24, 9, 44, 36}}) {
                HRGN part = CreateRectRgnIndirect(&r);
                CombineRgn(clip, clip, part, RGN_OR);
                DeleteObject(part);
            }
            SelectClipRgn(d.dc, clip);
            DeleteObject(clip);
        }
        int left = k.w < 0 ? 13 + k.w : 2;
        ASSERT_TRUE(StretchBlt(d.dc, k.w < 0 ? 13 : 2, 2, k.w, k.h, src.dc, k.sx, k.sy, k.sw, k.sh, SRCCOPY));
        int mismatches = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 44; ++x) {
                int u = x - left, v = y - 2;
                bool clipped_out = k.clipped && ((y >= 5 && y < 9) || (y >= 9 && x >= 20 && x < 24));
                bool inside = u >= 0 && v >= 0 && u < std::abs(k.w) && v < k.h && !clipped_out;
                std::optional<COLORREF> want = inside ? area_average(src, k.sx, k.sy, k.sw, k.sh, k.w, k.h, u, v) : std::nullopt;
                COLORREF got = d.At(x, y);
                bool near = want && std::abs(GetRValue(got) - GetRValue(*want)) <= 1 &&
                            std::abs(GetGValue(got) - GetGValue(*want)) <= 1 && std::abs(GetBValue(got) - GetBValue(*want)) <= 1;
                if (want ? !near : got != background(x, y)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Blit, StretchDIBitsReadsBottomUpSourcesFromTheLowerLeft)
{
    // 2 x 3, rows top to bottom: red, green, blue.
    std::vector<COLORREF> px{RED, RED, GREEN, GREEN, BLUE, BLUE};
    for (bool top_down : {false, true}) {
        SCOPED_TRACE(top_down);
        Dib24 dib(2, 3, px, top_down);
        Canvas d(2, 3);
        ASSERT_EQ(StretchDIBits(d.dc, 0, 0, 2, 3, 0, 0, 2, 3, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), 3);
        EXPECT_EQ(d.At(0, 0), RED);
        EXPECT_EQ(d.At(1, 2), BLUE);
        // One row from the source: y 0 is the bottom row of a bottom-up DIB, the top of a top-down one.
        d.Clear(kWhite);
        StretchDIBits(d.dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(d.At(0, 0), top_down ? RED : BLUE);
        // Scaled up by two.
        Canvas big(4, 6);
        StretchDIBits(big.dc, 0, 0, 4, 6, 0, 0, 2, 3, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(big.Count(GREEN), 8);
        EXPECT_EQ(big.At(3, 2), GREEN);
    }
}

TEST(Blit, SetDIBitsToDeviceTakesABandOfScanLines)
{
    std::vector<COLORREF> px{RED, RED, GREEN, GREEN, BLUE, BLUE, BLACK, BLACK};  // 2 x 4
    Dib24 dib(2, 4, px);
    Canvas d(2, 4);
    ASSERT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 2, 4, 0, 0, 0, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS), 4);
    EXPECT_EQ(d.At(0, 0), RED);
    EXPECT_EQ(d.At(0, 3), BLACK);
    // Scan lines 2 and 3 (counted from the bottom) are green and red: the upper half.
    d.Clear(kWhite);
    int stride = 8;
    ASSERT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 2, 4, 0, 0, 2, 2, dib.bits.data() + 2 * stride, &dib.info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.At(0, 0), RED);
    EXPECT_EQ(d.At(0, 1), GREEN);
    EXPECT_EQ(d.At(0, 2), kWhite);
    EXPECT_EQ(d.At(0, 3), kWhite);
    // At an offset, clipped by the destination.
    d.Clear(kWhite);
    SetDIBitsToDevice(d.dc, 1, 1, 2, 4, 0, 0, 0, 4, dib.bits.data(), &dib.info, DIB_RGB_COLORS);
    EXPECT_EQ(d.At(1, 1), RED);
    EXPECT_EQ(d.At(1, 3), BLUE);
    EXPECT_EQ(d.At(0, 1), kWhite);
}

TEST(Blit, RunLengthEncodedSourcesDecode)
{
    struct {
        BITMAPINFOHEADER h{};
        RGBQUAD c[2]{};
    } info;
    info.h = {sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RLE8, 0, 0, 0, 2, 0};
    info.c[0] = {0, 0, 255, 0};  // red
    info.c[1] = {255, 0, 0, 0};  // blue
    // Bottom row: 4 x index 1; top row: 2 x index 0, then an absolute run of 1, 0... end.
    const uint8_t rle[] = {4, 1, 0, 0, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 9, 9};
    info.h.biSizeImage = sizeof rle - 2;
    Canvas d(4, 2);
    ASSERT_EQ(StretchDIBits(d.dc, 0, 0, 4, 2, 0, 0, 4, 2, rle, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(d.Picture(BLUE), "..#.\n####\n");
    EXPECT_EQ(d.Picture(RED), "##.#\n....\n");
    // Damaged data (a run past the end of the data) stops quietly.
    const uint8_t bad[] = {0, 200, 1, 2};
    info.h.biSizeImage = sizeof bad;
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 4, 2, 0, 0, 4, 2, bad, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY), 2);
}

TEST(Blit, AlphaBlendMixesPremultipliedPixels)
{
    Canvas src(2, 1), dst(2, 1, BLACK);
    src.bits[0] = 0x80808080u;  // white at alpha 128, premultiplied
    src.bits[1] = 0x00000000u;  // fully transparent
    BLENDFUNCTION per_pixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, per_pixel));
    EXPECT_EQ(dst.At(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(dst.At(1, 0), BLACK);
    // A constant alpha over opaque pixels: half of white over black.
    Canvas white(1, 1), out(1, 1, BLACK);
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(out.dc, 0, 0, 1, 1, white.dc, 0, 0, 1, 1, constant));
    EXPECT_EQ(out.At(0, 0), RGB(128, 128, 128));
    // A source rectangle outside the source, negative sizes and other operations are refused.
    EXPECT_FALSE(AlphaBlend(out.dc, 0, 0, 1, 1, white.dc, 0, 0, 2, 1, constant));
    EXPECT_FALSE(AlphaBlend(out.dc, 0, 0, -1, 1, white.dc, 0, 0, 1, 1, constant));
    BLENDFUNCTION bad_op{1, 0, 255, 0};
    EXPECT_FALSE(AlphaBlend(out.dc, 0, 0, 1, 1, white.dc, 0, 0, 1, 1, bad_op));
}

TEST(Blit, TransparentBltSkipsTheKeyColour)
{
    Canvas src(3, 1), dst(6, 1, GREEN);
    SetPixel(src.dc, 0, 0, RED);
    SetPixel(src.dc, 1, 0, RGB(255, 0, 255));
    SetPixel(src.dc, 2, 0, BLUE);
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 6, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.Picture(GREEN), "..##..\n");
    EXPECT_EQ(dst.At(0, 0), RED);
    EXPECT_EQ(dst.At(5, 0), BLUE);
}

TEST(Blit, BadHandlesAndSizesAreHarmless)
{
    Canvas d(4, 4);
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(gone, 0, 0, 4, 4, d.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(d.dc, 0, 0, 4, 4, gone, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(d.dc, -100000000, -100000000, 2000000000, 2000000000, d.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(d.dc, 0, 0, 4, 4, d.dc, 0, 0, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(d.dc, 0, 0, 4, 4, d.dc, -50, -50, 2, 2, SRCCOPY));  // outside the source
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(d.Count(kWhite), 16);
}

TEST(Blit, ScrollingWithinOneBitmapCopiesTheOldPixels)
{
    // A diagonal of distinct colours moved one pixel down and right onto itself.
    Canvas c(6, 6);
    for (int i = 0; i < 5; ++i) SetPixel(c.dc, i, i, RGB(10 * i, 0, 0));
    ASSERT_TRUE(BitBlt(c.dc, 1, 1, 5, 5, c.dc, 0, 0, SRCCOPY));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(i + 1, i + 1), RGB(10 * i, 0, 0)) << i;
    EXPECT_EQ(c.At(1, 2), kWhite);
    // And back up and left, stretched by nothing.
    ASSERT_TRUE(StretchBlt(c.dc, 0, 0, 5, 5, c.dc, 1, 1, 5, 5, SRCCOPY));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(i, i), RGB(10 * i, 0, 0)) << i;
}

TEST(Blit, ThirtyTwoBitDibBitsAtAnyAddressAreCopiedAndStretched)
{
    // 2 x 1 pixels, blue then red, one byte past an aligned start.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    alignas(4) uint8_t buffer[12] = {0, 255, 0, 0, 0, 0, 0, 255, 0};
    const uint8_t* bits = buffer + 1;
    Canvas same(2, 1), mirrored(2, 1), wide(4, 1);
    ASSERT_EQ(StretchDIBits(same.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(same.At(0, 0), BLUE);
    EXPECT_EQ(same.At(1, 0), RED);
    StretchDIBits(mirrored.dc, 2, 0, -2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(mirrored.At(0, 0), RED);
    EXPECT_EQ(mirrored.At(1, 0), BLUE);
    StretchDIBits(wide.dc, 0, 0, 4, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(wide.At(1, 0), BLUE);
    EXPECT_EQ(wide.At(2, 0), RED);
}
