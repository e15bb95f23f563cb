// Tests of pixels, palette, alpha and colour conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "image/raster_image.h"

TEST(RasterPixels, IndexesOutsideAndThroughEveryDepth)
{
    for (DWORD bpp : {1u, 4u, 8u}) {
        CRasterImage img(13, 3, bpp);
        img.Clear(0);
        // top is the largest index of the depth: 1, 15 or 255. Width 13 makes the 1- and 4-bit
        // rows cross byte boundaries.
        BYTE top = BYTE((1u << bpp) - 1);
        for (long x = 0; x < 13; ++x) img.SetPixelIndex(x, 1, BYTE(x % (top + 1)));
        for (long x = 0; x < 13; ++x) EXPECT_EQ(img.GetPixelIndex(x, 1), x % (top + 1)) << bpp;
        EXPECT_EQ(img.GetPixelIndex(5, 0), 0);
    }
    CRasterImage img(4, 4, 8);
    img.Clear(0);
    img.SetPixelIndex(0, 0, 9);
    EXPECT_EQ(img.GetPixelIndex(-1, 0), 9);  // outside, no background: pixel (0, 0)
    img.SetTransIndex(5);
    // With a transparent index set, outside pixels read as that index instead.
    EXPECT_EQ(img.GetPixelIndex(-1, 0), 5);
}

TEST(RasterPixels, PaletteIndexesPastThePaletteAreRefused)
{
    CRasterImage img(8, 1, 1);
    img.SetPaletteColor(0, 0, 0, 0);
    img.SetPaletteColor(1, 255, 255, 255);
    BYTE r = 1, g = 1, b = 1;
    // Index 255 is past this 1-bit image's two entries, so the lookup fails.
    EXPECT_FALSE(img.GetPaletteColor(255, &r, &g, &b));
    EXPECT_TRUE(img.GetPaletteColor(1, &r, &g, &b));
    EXPECT_EQ(r, 255);
    img.Clear(0x0F);  // pixels 0-3: index 0, 4-7: index 1
    img.SwapIndex(1, 2);  // entry 2 does not exist: nothing happens
    EXPECT_EQ(img.GetPixelIndex(7, 0), 1);
    // Swapping two existing entries swaps their colours and rewrites the pixels, so indexes 0 and
    // 1 trade places.
    img.SwapIndex(0, 1);
    EXPECT_EQ(img.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(img.GetPixelIndex(7, 0), 0);
    EXPECT_EQ(img.GetPaletteColor(0).rgbRed, 255);
}

TEST(RasterPixels, NearestIndexPrefersTheLowestOfEqualDistances)
{
    CRasterImage img(2, 2, 8);
    img.SetGrayPalette();
    // RGBQUAD holds blue, green, red, so this is red 11 with blue and green 10. That is one step
    // from grey 10 and two from grey 11. Once entry 10 turns black, grey 11 is nearest.
    RGBQUAD c = {10, 10, 11, 0};
    EXPECT_EQ(img.GetNearestIndex(c), 10);
    EXPECT_EQ(img.GetNearestIndex(c), 10);
    img.SetPaletteColor(10, 0, 0, 0);  // the cache is dropped with the palette change
    EXPECT_EQ(img.GetNearestIndex(c), 11);
    // A palette image stores a colour as its nearest entry, so grey 200 becomes index 200.
    img.SetPixelColor(0, 0, RGB(200, 200, 200));
    EXPECT_EQ(img.GetPixelIndex(0, 0), 200);
    img.AlphaCreate();
    img.SetPixelColor(1, 1, RGBQUAD{5, 5, 5, 77}, true);  // palette images ignore the alpha request
    EXPECT_EQ(img.AlphaGet(1, 1), 0);
}

TEST(RasterPixels, LinesAndOutsideColours)
{
    CRasterImage img(5, 5, 24);
    img.Clear(0);
    // The checks read the arguments as x1, x2, y1, y2. This line runs from (0, 0) to (3, 3), both
    // ends drawn, four pixels.
    img.DrawLine(0, 3, 0, 3, RGB(255, 0, 0));
    int set = 0;
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 5; ++x)
            if (img.GetPixelColor(x, y).rgbRed == 255) {
                ++set;
                EXPECT_EQ(x, y);
            }
    EXPECT_EQ(set, 4);
    img.Clear(0);
    img.DrawLine(2, 2, 2, 2, RGB(0, 255, 0));
    EXPECT_EQ(img.GetPixelColor(2, 2).rgbGreen, 255);
    img.DrawLine(-10, 10, 0, 0, RGB(0, 0, 255));  // clipped by the pixel setter
    // Read the same way, the line above is row 0 from x -10 to 10, so its last pixel, x 4, is
    // blue.
    EXPECT_EQ(img.GetPixelColor(4, 0).rgbBlue, 255);
}

TEST(RasterPixels, HslOfPrimariesAndBack)
{
    // Components run blue, green, red, so this is pure red: hue 0, saturation 255 and lightness
    // 128 on a 0-255 scale.
    RGBQUAD red = CRasterImage::RGBtoHSL(RGBQUAD{0, 0, 255, 0});
    EXPECT_EQ(red.rgbRed, 0);
    EXPECT_EQ(red.rgbGreen, 255);
    EXPECT_EQ(red.rgbBlue, 128);
    // Pure blue sits at 240 of 360 degrees, and 255 × 2/3 = 170.
    EXPECT_EQ(CRasterImage::RGBtoHSL(RGBQUAD{255, 0, 0, 0}).rgbRed, 170);
    // Each round trip, grey 128 included, stays within 2 per channel.
    for (RGBQUAD c : {RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0}, RGBQUAD{255, 0, 0, 0}, RGBQUAD{128, 128, 128, 0}}) {
        RGBQUAD back = CRasterImage::HSLtoRGB(CRasterImage::RGBtoHSL(c));
        EXPECT_NEAR(back.rgbRed, c.rgbRed, 2);
        EXPECT_NEAR(back.rgbGreen, c.rgbGreen, 2);
        EXPECT_NEAR(back.rgbBlue, c.rgbBlue, 2);
    }
}

TEST(RasterPixels, BitFieldsExpandInPlaceAndRefuseBadMasks)
{
    CRasterImage img(3, 2, 24);
    // 5-6-5 words: pure red, green, blue in row 0; white in row 1.
    const uint16_t words[2][4] = {{0xF800, 0x07E0, 0x001F, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0}};
    BYTE* bits = img.GetBits(0);
    memcpy(bits, words, sizeof(words));  // rows of ((3 + 1) / 2) * 4 = 8 bytes
    // Each 16-bit word becomes three bytes in the same buffer. A full 5-bit field of 31 is shifted
    // up to 248, and a full 6-bit field of 63 to 252, with the low bits zero.
    ASSERT_TRUE(img.Bitfield2RGB(bits, 0xF800, 0x07E0, 0x001F, 16));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 248);
    EXPECT_EQ(img.GetPixelColor(1, 0).rgbGreen, 252);
    EXPECT_EQ(img.GetPixelColor(2, 0).rgbBlue, 248);
    EXPECT_EQ(img.GetPixelColor(2, 0).rgbRed, 0);
    EXPECT_EQ(img.GetPixelColor(1, 1).rgbBlue, 248);
    // A zero mask, and a mask with a gap in its bits, are both refused.
    EXPECT_FALSE(img.Bitfield2RGB(bits, 0, 0x07E0, 0x001F, 16));
    EXPECT_FALSE(img.Bitfield2RGB(bits, 0xF0F0, 0x0F00, 0x000F, 16));
}

TEST(RasterPixels, AlphaPlaneFlipMirror)
{
    CRasterImage img(3, 2, 24);
    // Flipping fails while there is no alpha plane.
    EXPECT_FALSE(img.AlphaFlip());
    ASSERT_TRUE(img.AlphaCreate());
    EXPECT_EQ(img.AlphaGet(2, 1), 0);
    img.AlphaSet(0, 0, 10);
    img.AlphaSet(-1, 0, 99);  // outside: ignored
    // Mirroring the 3-wide plane moves column 0 to 2; the flip then moves row 0 to 1.
    ASSERT_TRUE(img.AlphaMirror());
    EXPECT_EQ(img.AlphaGet(2, 0), 10);
    ASSERT_TRUE(img.AlphaFlip());
    EXPECT_EQ(img.AlphaGet(2, 1), 10);
    // The one-argument form fills the whole plane, and pixel reads report it in rgbReserved.
    img.AlphaSet(7);
    EXPECT_EQ(img.AlphaGet(1, 1), 7);
    EXPECT_EQ(img.GetPixelColor(1, 1).rgbReserved, 7);
}
