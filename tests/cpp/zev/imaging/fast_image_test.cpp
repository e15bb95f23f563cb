// cl_fast_image: row cache over the bottom-up DIB, pixel access, loading, copy, crop, and the
// HSL colour functions.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging_fixture.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

using FastImage = ImagingTest;

// Each 3-pixel row takes 9 bytes, padded to 12. The pitch is negative because rows are stored
// bottom-up, and GetBits and base both point at the top row.
TEST_F(FastImage, PixelsAddressTheBottomUpRowsFromTheTop)
{
    cl_fast_image img(3, 2, 24);
    EXPECT_EQ(img.GetPitch(), -12);
    EXPECT_EQ(img.stride, -12);
    // Bytes are stored blue, green, red, so the COLORREF 0x0000FF, which is red, lands as 00 00
    // FF.
    img.set_pixel(0, 0, 0x0000FF);
    const BYTE* top = static_cast<const BYTE*>(img.GetBits());
    EXPECT_EQ(top, img.base);
    EXPECT_EQ(top[0], 0x00);
    EXPECT_EQ(top[1], 0x00);
    EXPECT_EQ(top[2], 0xFF);
    EXPECT_EQ(img.GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(img.CImage::GetPixel(0, 0), 0x0000FFu) << "the device context sees the same pixel";
    img.set_pixel_rgbquad(2, 1, 0x102030);  // blue 0x30, green 0x20, red 0x10
    EXPECT_EQ(img.GetPixel(2, 1), RGB(0x10, 0x20, 0x30));
    // current_row follows the most recently accessed row, here row 1 from the last write.
    EXPECT_EQ(img.current_row, 1);
    EXPECT_EQ(img.get_alpha(1, 1), 255) << "24 bits have no alpha";
}

TEST_F(FastImage, ReadsOutsideGiveWhiteWithOneTraceAndWritesOutsideAreIgnored)
{
    cl_fast_image img(4, 4, 24);
    // Four out-of-range reads each give white, but together they leave only one trace.
    for (auto [x, y] : {std::pair{4, 0}, {0, -1}, {-1, 2}, {0, 4}}) EXPECT_EQ(img.GetPixel(x, y), 0xFFFFFFu);
    EXPECT_EQ(count_traced("Error in GetPixel"), 1);
    // Writes outside the picture and alpha reads outside it return quietly; alpha reads give 255.
    img.set_pixel(4, 0, 0);
    img.set_pixel(-1, -1, 0);
    img.set_alpha(100, 100, 0);
    EXPECT_EQ(img.get_alpha(-5, 0), 255);
}

TEST_F(FastImage, ThirtyTwoBitsKeepAlphaThroughColourWritesAndCopies)
{
    // At 32 bits a colour write leaves the alpha byte alone.
    cl_fast_image img(2, 2, 32);
    img.set_alpha(1, 0, 77);
    img.set_pixel(1, 0, RGB(9, 8, 7));
    EXPECT_EQ(img.get_alpha(1, 0), 77);
    EXPECT_EQ(img.GetPixel(1, 0), RGB(9, 8, 7));
    cl_fast_image copy;
    // The copy keeps the alpha bytes even though HasAlphaChannel reports false.
    ASSERT_TRUE(copy.copy_image(img));
    EXPECT_EQ(copy.GetBPP(), 32);
    EXPECT_FALSE(copy.HasAlphaChannel());
    EXPECT_EQ(copy.get_alpha(1, 0), 77);
    EXPECT_EQ(copy.GetPixel(1, 0), RGB(9, 8, 7));
    cl_fast_image empty;
    EXPECT_FALSE(copy.copy_image(empty));
    EXPECT_EQ(copy.GetWidth(), 2) << "a failed copy changes nothing";
}

TEST_F(FastImage, LoadingGivesTwentyFourOrThirtyTwoBits)
{
    // An 8-bit palette picture, red with a blue dot at (3, 1).
    std::string palette = zev_test_data("image/pal8_red_blue_dot.png").string();
    cl_fast_image img;
    ASSERT_EQ(img.Load(palette.c_str()), S_OK);
    EXPECT_EQ(img.GetBPP(), 24);
    EXPECT_EQ(img.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(img.GetPixel(3, 1), RGB(0, 0, 255));
    EXPECT_TRUE(traced("MAKE HIGH COLOR"));

    // Two pixels (1, 2, 3) at alpha 128.
    std::string rgba = zev_test_data("image/rgba_half_alpha.png").string();
    ASSERT_EQ(img.Load(rgba.c_str()), S_OK) << "a second load replaces the picture";
    EXPECT_EQ(img.GetBPP(), 32);
    EXPECT_EQ(img.get_alpha(0, 0), 128);

    // A failed load leaves the picture null, and debug_text then begins with "NOT VALID".
    EXPECT_TRUE(FAILED(img.Load(imgtest::scratch("nothing_here.png").c_str())));
    EXPECT_TRUE(img.IsNull());
    EXPECT_TRUE(traced("Failed to load image:"));
    EXPECT_EQ(img.debug_text().Left(9), "NOT VALID");
}

TEST_F(FastImage, CropCountsRowsFromTheBottomAndClamps)
{
    // Each pixel encodes its own position as (x, y, 0), so the tests can tell which pixels a crop
    // kept.
    cl_fast_image img(4, 6, 24);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) img.set_pixel(x, y, RGB(x, y, 0));
    cl_fast_image bottom;
    // Rows count from the bottom, so the 0..3 crop holds the lower three rows, top rows 3..5.
    ASSERT_TRUE(img.crop(0, 0, 4, 3, &bottom));
    ASSERT_EQ(bottom.GetWidth(), 4);
    ASSERT_EQ(bottom.GetHeight(), 3);
    EXPECT_EQ(bottom.GetPixel(0, 0), RGB(0, 3, 0)) << "the bottom half's top row is row 3 from the top";
    EXPECT_EQ(bottom.GetPixel(3, 2), RGB(3, 5, 0));
    // A left edge past the width, or equal top and bottom, is refused.
    EXPECT_FALSE(img.crop(5, 0, 5, 10, nullptr));
    EXPECT_FALSE(img.crop(1, 2, 3, 2, nullptr));
    // With a null target the picture itself is cropped; the result here is columns 0..1 of the top
    // row.
    ASSERT_TRUE(img.crop(-10, 99, 2, 5, nullptr)) << "clamped to 0..2 by rows 0 (top) to 1";
    EXPECT_EQ(img.GetWidth(), 2);
    EXPECT_EQ(img.GetHeight(), 1);
    EXPECT_EQ(img.GetPixel(1, 0), RGB(1, 0, 0));
    cl_fast_image empty;
    EXPECT_FALSE(empty.crop(0, 0, 1, 1, nullptr));
}

TEST_F(FastImage, LowDepthImagesGoThroughTheDeviceContextAndConvertUp)
{
    cl_fast_image img(3, 1, 8);
    RGBQUAD table[256] = {};
    // Entries are blue, green, red, so entry 1 is pure red and entry 2 is the key grey.
    table[1] = RGBQUAD{0, 0, 255, 0};
    table[2] = RGBQUAD{192, 192, 192, 0};
    img.SetColorTable(0, 256, table);
    img.set_pixel(1, 0, RGB(250, 0, 0));  // nearest entry: 1
    img.set_pixel(2, 0, RGB(192, 192, 192));
    EXPECT_EQ(img.GetPixel(1, 0), RGB(255, 0, 0));
    ASSERT_TRUE(img.make_high_color());
    EXPECT_EQ(img.GetBPP(), 24);
    EXPECT_EQ(img.GetPixel(1, 0), RGB(255, 0, 0));
    // Pixels in the key grey become the button face colour, while pixel 0 at index 0 stays black.
    img.grey_to_button_face();
    EXPECT_EQ(img.GetPixel(2, 0), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_EQ(img.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_NE(img.debug_text().Find("BPP: 24 Size: 3,1"), -1);
}

// The packed DWORD holds lightness in the low byte, then saturation, then hue scaled to 0..255, so
// green is 85 and blue is 170. Greys show saturation 0 with hue 170.
TEST(FastImageColours, HslOfPrimariesAndGreys)
{
    const struct {
        BYTE b, g, r;
        DWORD lsh;  // lightness, saturation, hue from the low byte
    } cases[] = {
        {0, 0, 255, 128 | 255 << 8 | 0 << 16},
        {0, 255, 0, 128 | 255 << 8 | 85 << 16},
        {255, 0, 0, 128 | 255 << 8 | 170 << 16},
        {77, 77, 77, 77 | 0 << 8 | 170 << 16},
        {255, 255, 255, 255 | 0 << 8 | 170 << 16},
    };
    for (const auto& c : cases) {
        BYTE bytes[4] = {c.b, c.g, c.r, 0};
        EXPECT_EQ(rgbquad_to_hsl(bytes), c.lsh) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        COLORREF colour = RGB(c.r, c.g, c.b);
        EXPECT_EQ(rgb_to_hsl(&colour), c.lsh);
    }
    const BYTE magenta[4] = {255, 0, 255, 0};  // red is max: 0.5 - 43 truncates to -42, which wraps
    EXPECT_EQ((rgbquad_to_hsl(magenta) >> 16) & 0xFF, 214u);
    // Input bytes are lightness, saturation, hue. With saturation 0 every lightness comes back as
    // that grey, whatever the hue.
    for (int l = 0; l < 256; ++l) {
        BYTE grey[4] = {BYTE(l), 0, 123, 0};
        DWORD bgr = hsl_to_rgbquad(grey);
        EXPECT_EQ(bgr, DWORD(l | l << 8 | l << 16)) << l;
    }
    const BYTE red_hsl[4] = {128, 255, 0, 0};
    DWORD red = hsl_to_rgbquad(red_hsl);  // single precision: the integer part of 254.99...
    EXPECT_GE((red >> 16) & 0xFF, 254u);
    EXPECT_LE(red & 0xFFFF, 0x0101u);
    // hsl_to_rgb takes hue in the low byte, the reverse order of hsl_to_rgbquad's input, yet both
    // give the same result.
    DWORD hsl_red = 0 | 255 << 8 | 128 << 16;  // hue, saturation, lightness
    EXPECT_EQ(hsl_to_rgb(&hsl_red), hsl_to_rgbquad(red_hsl));
    BYTE rgb[4] = {1, 2, 3, 4};
    // Bytes are read as blue 1, green 2, red 3, giving red | green << 8 | blue << 16 = 0x010203.
    EXPECT_EQ(rgbquad_to_colorref(rgb), 0x010203u);
    EXPECT_DOUBLE_EQ(hue_to_value(0.2, 0.8, 60), 0.8);
    EXPECT_DOUBLE_EQ(hue_to_value(0.2, 0.8, 240), 0.2);
    EXPECT_DOUBLE_EQ(hue_to_value(0.2, 0.8, 420), hue_to_value(0.2, 0.8, 60));
    // 30 is halfway to 60, so the result is 0.2 + 0.6 * 30 / 60 = 0.5.
    EXPECT_DOUBLE_EQ(hue_to_value(0.2, 0.8, 30), 0.5);
}

}  // namespace

namespace {

// The colours of every pixel as the device context reads them.
std::vector<COLORREF> dc_colours(const cl_fast_image& img)
{
    // Reading through CImage::GetPixel gives the device context's view, independent of the class's
    // own pixel code.
    std::vector<COLORREF> out;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) out.push_back(img.CImage::GetPixel(x, y));
    return out;
}

// Palette pictures at 1, 4 and 8 bits, with widths 1, 7 and 33, are filled with pseudo-random
// entries and bytes. Each must keep every pixel's colour through make_high_color.
TEST_F(FastImage, HighColourOfPalettePicturesMatchesTheDeviceContextPixelForPixel)
{
    unsigned seed = 12345;
    // A linear congruential step whose bits 8..15 give each byte.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFF; };
    for (int bpp : {1, 4, 8}) {
        for (int w : {1, 7, 33}) {
            cl_fast_image img;
            ASSERT_TRUE(img.Create(w, 5, bpp));
            std::vector<RGBQUAD> table(size_t(1) << bpp);
            for (RGBQUAD& q : table) q = RGBQUAD{BYTE(next()), BYTE(next()), BYTE(next()), 0};
            img.SetColorTable(0, UINT(table.size()), table.data());
            for (int y = 0; y < 5; ++y) {
                BYTE* row = static_cast<BYTE*>(img.GetPixelAddress(0, y));
                // The used bytes per row are (w * bpp + 7) / 8; for example, w 7 at 4 bits gives 4
                // bytes, the last nibble unused.
                for (int i = 0; i < (w * bpp + 7) / 8; ++i) row[i] = BYTE(next());
            }
            const std::vector<COLORREF> want = dc_colours(img);
            ASSERT_TRUE(img.make_high_color());
            ASSERT_EQ(img.GetBPP(), 24);
            EXPECT_EQ(dc_colours(img), want) << bpp << " bits, " << w << " wide";
        }
    }
}

}  // namespace
