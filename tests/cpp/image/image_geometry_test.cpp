// Tests of crop, flip, mirror, resample and the quarter turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "image/raster_image.h"
#include "image_test_util.h"

namespace {
COLORREF at(const CRasterImage& img, long x, long y)
{
    RGBQUAD c = img.GetPixelColor(x, y);
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}
}  // namespace

TEST(RasterGeometry, CropOrdersClampsAndCountsFromTheTop)
{
    CRasterImage src(10, 8, 24);
    imgtest::fill_pattern(src);
    src.SetXDPI(300);
    CRasterImage a, b, c;
    ASSERT_TRUE(src.Crop(2, 1, 6, 4, &a));
    ASSERT_TRUE(src.Crop(6, 4, 2, 1, &b));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(a), imgtest::ours(b)), 0);
    EXPECT_EQ(a.GetWidth(), 4u);
    EXPECT_EQ(a.GetHeight(), 3u);
    EXPECT_EQ(a.GetXDPI(), 96);
    // Top row of the crop (y = 2 in DIB rows) is picture row 1.
    EXPECT_EQ(at(a, 0, 2), at(src, 2, 8 - 1 - 1));
    ASSERT_TRUE(src.Crop(-5, -5, 50, 50, &c));
    EXPECT_EQ(c.GetWidth(), 10u);
    EXPECT_FALSE(src.Crop(3, 0, 3, 5));
    EXPECT_EQ(src.GetWidth(), 10u);
}

TEST(RasterGeometry, FlipTwiceRestoresPixelsAndAlphaNotSelection)
{
    for (DWORD bpp : {1u, 4u, 8u, 24u}) {
        CRasterImage img(7, 5, bpp);
        if (bpp == 24) imgtest::fill_pattern(img);
        else
            for (long y = 0; y < 5; ++y)
                for (long x = 0; x < 7; ++x) img.SetPixelIndex(x, y, BYTE((x * 3 + y) % (1 << (bpp > 8 ? 8 : bpp))));
        img.AlphaCreate();
        img.AlphaSet(1, 0, 200);
        CRasterImage orig(img);
        ASSERT_TRUE(img.Flip());
        EXPECT_EQ(img.AlphaGet(1, 4), 200);
        ASSERT_TRUE(img.Flip());
        ASSERT_TRUE(img.Mirror());
        ASSERT_TRUE(img.Mirror());
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), imgtest::ours(orig), true), 0) << bpp;
    }
}

TEST(RasterGeometry, ResamplePathsAndSamplingPoints)
{
    CRasterImage src(4, 4, 24);
    imgtest::fill_pattern(src);
    CRasterImage near;
    ASSERT_TRUE(src.Resample(2, 2, 1, &near));
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 2; ++x) EXPECT_EQ(at(near, x, y), at(src, 2 * x, 2 * y));

    CRasterImage box;
    ASSERT_TRUE(src.Resample(2, 2, 0, &box));
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 2; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) sum += src.GetPixelColor(2 * x + dx, 2 * y + dy).rgbRed;
            EXPECT_EQ(box.GetPixelColor(x, y).rgbRed, sum / 4) << x << "," << y;
        }

    // Doubling takes the bilinear path: the first pixel of each pair is the source pixel.
    CRasterImage up;
    ASSERT_TRUE(src.Resample(8, 8, 0, &up));
    EXPECT_EQ(at(up, 2, 2), at(src, 1, 1));

    CRasterImage same(src);
    ASSERT_TRUE(same.Resample(4, 4, 0));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(same), imgtest::ours(src)), 0);
    EXPECT_FALSE(same.Resample(0, 4, 0));

    // Bicubic of a flat picture stays flat (the B-spline weights sum to 1).
    CRasterImage flat(9, 9, 24);
    for (long y = 0; y < 9; ++y)
        for (long x = 0; x < 9; ++x) flat.SetPixelColor(x, y, RGB(100, 150, 200));
    ASSERT_TRUE(flat.Resample(5, 13, 2));
    for (long y = 0; y < 13; ++y)
        for (long x = 0; x < 5; ++x) {
            RGBQUAD c = flat.GetPixelColor(x, y);
            EXPECT_NEAR(c.rgbRed, 100, 1);
            EXPECT_NEAR(c.rgbBlue, 200, 1);
        }
    // Every mode on a palette image: colours through the palette, written as nearest entries.
    for (int mode : {0, 1, 2}) {
        CRasterImage grey(9, 9, 8);
        grey.SetGrayPalette();
        grey.Clear(120);
        ASSERT_TRUE(grey.Resample(5, 13, mode)) << mode;
        EXPECT_EQ(grey.GetBpp(), 8);
        for (long y = 0; y < 13; ++y)
            for (long x = 0; x < 5; ++x) EXPECT_NEAR(grey.GetPixelIndex(x, y), 120, 1) << mode;
    }
    EXPECT_NEAR(CRasterImage::KernelBSpline(0), 2.0f / 3.0f, 1e-6);
    EXPECT_EQ(CRasterImage::KernelBSpline(2.0f), 0.0f);
}

// The bicubic result against the sum of the sixteen weighted source pixels, computed here.
TEST(RasterGeometry, BicubicMatchesTheWeightedSum)
{
    CRasterImage src(23, 17, 24);
    imgtest::fill_pattern(src);
    for (auto [nw, nh] : {std::pair{15L, 11L}, std::pair{40L, 29L}}) {
        CRasterImage out;
        ASSERT_TRUE(src.Resample(nw, nh, 2, &out));
        const float xs = 23.0f / float(nw), ys = 17.0f / float(nh);
        for (long y = 0; y < nh; ++y)
            for (long x = 0; x < nw; ++x) {
                float fx = float(x) * xs - 0.5f, fy = float(y) * ys - 0.5f;
                long ix = long(std::floor(fx)), iy = long(std::floor(fy));
                float dx = fx - float(ix), dy = fy - float(iy), red = 0;
                for (int m = -1; m <= 2; ++m)
                    for (int n = -1; n <= 2; ++n) {
                        long sx = std::clamp(ix + n, 0L, 22L), sy = std::clamp(iy + m, 0L, 16L);
                        red += CRasterImage::KernelBSpline(float(m) - dy) * CRasterImage::KernelBSpline(dx - float(n)) *
                               float(src.GetPixelColor(sx, sy).rgbRed);
                    }
                EXPECT_NEAR(out.GetPixelColor(x, y).rgbRed, int(red), 1) << x << "," << y;
            }
    }
}

TEST(RasterGeometry, StoppedResampleLeavesTheImage)
{
    CRasterImage img(40, 40, 24);
    imgtest::fill_pattern(img);
    img.SetEscape(1);
    EXPECT_FALSE(img.Resample(20, 20, 0));
    EXPECT_EQ(img.GetWidth(), 40u);
}

// Quarter turns of 24-bit and 8-bit pictures and of the alpha plane walk the pictures in tiles,
// on several threads for large ones, and move 24-bit pixels by words: every pixel and alpha
// value lands where it should, with rows that have padding, rows that have none (a stray byte
// would reach the next row, or past the end of the picture under the sanitizers) and tiles cut
// short at the edges.
TEST(RasterGeometry, QuarterTurnsOfLargePictures)
{
    const struct { long w, h; } sizes[] = {{68, 45}, {101, 36}, {1030, 1020}};
    for (DWORD bpp : {24u, 8u})
        for (auto [w, h] : sizes) {
            CRasterImage img(DWORD(w), DWORD(h), bpp);
            ASSERT_TRUE(img.AlphaCreate());
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    if (bpp == 8) img.SetPixelIndex(x, y, BYTE(x * 7 + y * 13));
                    img.AlphaSet(x, y, BYTE(x * 3 + y * 5));
                }
            if (bpp == 24) imgtest::fill_pattern(img);
            CRasterImage left, right;
            ASSERT_TRUE(img.RotateLeft(&left));
            ASSERT_TRUE(img.RotateRight(&right));
            ASSERT_EQ(left.GetWidth(), DWORD(h));
            ASSERT_EQ(right.GetHeight(), DWORD(w));
            auto same = [&](CRasterImage& out, long x, long y, long sx, long sy) {
                const bool pixel = bpp == 24 ? at(out, x, y) == at(img, sx, sy)
                                             : out.GetPixelIndex(x, y) == img.GetPixelIndex(sx, sy);
                return pixel && out.AlphaGet(x, y) == img.AlphaGet(sx, sy);
            };
            long bad = 0;
            for (long y = 0; y < w; ++y)
                for (long x = 0; x < h; ++x) {
                    bad += !same(left, x, y, y, h - 1 - x);
                    bad += !same(right, x, y, w - 1 - y, x);
                }
            EXPECT_EQ(bad, 0) << bpp << " bits, " << w << "x" << h;
        }
}

TEST(RasterGeometry, QuarterTurns)
{
    CRasterImage img(2, 1, 24);
    img.SetPixelColor(0, 0, RGB(255, 0, 0));
    img.SetPixelColor(1, 0, RGB(0, 0, 255));
    CRasterImage left, right;
    ASSERT_TRUE(img.RotateLeft(&left));
    ASSERT_TRUE(img.RotateRight(&right));
    EXPECT_EQ(left.GetWidth(), 1u);
    EXPECT_EQ(left.GetHeight(), 2u);
    EXPECT_EQ(at(left, 0, 1), RGB(0, 0, 255));  // y counts from the bottom: row 1 is the top
    EXPECT_EQ(at(right, 0, 1), RGB(255, 0, 0));

    for (DWORD bpp : {1u, 4u, 8u, 24u}) {
        CRasterImage a(13, 5, bpp);
        if (bpp == 24) imgtest::fill_pattern(a);
        else
            for (long y = 0; y < 5; ++y)
                for (long x = 0; x < 13; ++x) a.SetPixelIndex(x, y, BYTE((x * 5 + y * 3) % (bpp == 1 ? 2 : 16)));
        a.AlphaCreate();
        a.AlphaSet(3, 1, 77);
        CRasterImage b(a);
        ASSERT_TRUE(b.RotateLeft());
        ASSERT_TRUE(b.RotateRight());
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(a), imgtest::ours(b), true), 0) << bpp;
        ASSERT_TRUE(b.RotateRight());
        ASSERT_TRUE(b.RotateRight());
        ASSERT_TRUE(b.Flip());
        ASSERT_TRUE(b.Mirror());
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(a), imgtest::ours(b), true), 0) << bpp;
    }
}
