// cl_ext_image: types by name, memory decoding, fill, means, tint, size limit and recolouring.
#include <gtest/gtest.h>

#include "imaging_fixture.h"
#include "platform/gdi.h"
#include "zev/imaging/zev_ext_image.h"

namespace {

using ExtImage = ImagingTest;

// Converts a COLORREF to an RGBQUAD through CRasterImage.
RGBQUAD quad(COLORREF c) { return CRasterImage::RGBtoRGBQUAD(c); }
COLORREF colour_at(const CRasterImage& img, long x, long y)
{
    RGBQUAD q = img.GetPixelColor(x, y);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// find_type ignores case, so "JPEG", "jpg" and "Png" all map. An empty name and "hdr" give 0.
TEST_F(ExtImage, TypesComeFromTheName)
{
    const struct {
        const char* ext;
        int type;
    } types[] = {{"JPEG", 3}, {"jpg", 3}, {"Png", 4}, {"tiff", 6}, {"ras", 15}, {"", 0}, {"hdr", 0}};
    for (const auto& t : types) EXPECT_EQ(cl_ext_image::find_type(t.ext), t.type) << t.ext;

    std::string jpeg = temp.c("pics/Tile.JPEG").string();
    write_picture(jpeg, 8, 4, RGB(20, 120, 220), RIMG_FORMAT_JPG);
    cl_ext_image img;
    ASSERT_TRUE(img.Load(jpeg.c_str(), 0));
    EXPECT_EQ(img.GetType(), DWORD(RIMG_FORMAT_JPG));
    EXPECT_FALSE(traced("unknown image file type"));

    // "tif" is not in the table, so the load traces an unknown type but still succeeds by guessing
    // the format.
    std::string tif = temp.c("pics/tile.tif").string();
    write_picture(tif, 3, 2, RGB(1, 2, 3), RIMG_FORMAT_TIF);
    ASSERT_TRUE(img.Load(tif.c_str(), 0)) << "an unknown extension still loads by guessing";
    EXPECT_TRUE(traced("ext_image.unknown image file type: "));
    EXPECT_EQ(img.GetWidth(), 3u);

    EXPECT_FALSE(img.Load(temp.c("pics/none.png").string().c_str(), 0));
    // The constructor that takes a name loads the file; IsValid reports whether that worked.
    cl_ext_image by_name(jpeg.c_str());
    EXPECT_TRUE(by_name.IsValid());
    cl_ext_image missing(temp.c("pics/none.png").string().c_str());
    EXPECT_FALSE(missing.IsValid());

    // save_typed chooses the format from the extension, so .bmp saves and .xyz is refused.
    std::string out = temp.c("pics/out.bmp").string();
    EXPECT_TRUE(by_name.save_typed(out.c_str(), 0));
    EXPECT_FALSE(by_name.save_typed(temp.c("pics/out.xyz").string().c_str(), 0));
}

TEST_F(ExtImage, MemoryPicturesFallBackToGuessingAndFailQuietlyEmpty)
{
    std::string png = picture_bytes(5, 4, RGB(200, 100, 50));
    const BYTE* data = reinterpret_cast<const BYTE*>(png.data());
    // Names with no extension, a wrong extension, only an extension or upper case all decode the
    // same PNG bytes without a trace.
    for (const char* name : {"icon.png", "icon", "icon.jpg", ".png", "ICON.PNG"}) {
        cl_ext_image img(2, 2, 24);
        img.load_image_buffer(data, DWORD(png.size()), name);
        ASSERT_TRUE(img.IsValid()) << name;
        EXPECT_EQ(img.GetWidth(), 5u) << name;
        EXPECT_EQ(colour_at(img, 0, 0), RGB(200, 100, 50)) << name;
    }
    EXPECT_FALSE(traced("Cannot load image:"));
    cl_ext_image img(2, 2, 24);
    // Half the bytes fail to decode; the picture is invalid and the trace names the picture.
    img.load_image_buffer(data, DWORD(png.size() / 2), "half.png");
    EXPECT_FALSE(img.IsValid());
    EXPECT_TRUE(traced("Cannot load image: half.png"));
    // The reason is the named type's, as a file's load gives it, not that guessing found nothing.
    const std::string half = temp.c("pics/half.png").string();
    zev_test_write_file(half, png.substr(0, png.size() / 2));
    cl_ext_image from_file;
    EXPECT_FALSE(from_file.Load(half.c_str(), RIMG_FORMAT_PNG));
    EXPECT_STREQ(img.GetLastError(), from_file.GetLastError());
    EXPECT_STRNE(img.GetLastError(), "Decode: Unknown or wrong format");
    // A null buffer with a nonzero length leaves the picture invalid.
    img.load_image_buffer(nullptr, 10, "x.png");
    EXPECT_FALSE(img.IsValid());
}

// Move construction and move assignment hand over the pixel block pointer itself. The moved-from
// picture matches a default-built one, and moving a picture into itself keeps its block.
TEST_F(ExtImage, AMoveTakesThePicturesBlockAndLeavesAnEmptyPicture)
{
    cl_ext_image a(6, 3, 24);
    a.fill_rect(0, 0, 6, 3, RGB(9, 8, 7));
    a.mean_red = 5;
    const BYTE* block = a.GetBits(0);
    cl_ext_image b(std::move(a));
    EXPECT_EQ(b.GetBits(0), block);  // taken over, not copied
    EXPECT_EQ(b.GetWidth(), 6u);
    EXPECT_EQ(colour_at(b, 5, 2), RGB(9, 8, 7));
    EXPECT_EQ(b.mean_red, 5);
    // What is left is a new picture's state, to be used again.
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetWidth(), 0u);
    EXPECT_EQ(a.GetTransIndex(), cl_ext_image().GetTransIndex());
    EXPECT_EQ(a.mean_red, 0);
    a = cl_ext_image(2, 2, 24);
    EXPECT_EQ(a.GetWidth(), 2u);
    a = std::move(b);
    EXPECT_EQ(a.GetBits(0), block);
    EXPECT_FALSE(b.IsValid());
    a = std::move(a);
    EXPECT_EQ(a.GetBits(0), block);
}

// Swapped corners are ordered first, and the right and bottom edges are excluded: (10, 10, 0, 0)
// fills 0..9 on both axes. A rectangle fully left of the picture changes nothing, and one running
// past the edge is clipped to 15..19 by 18..19.
TEST_F(ExtImage, FillRectOrdersCornersAndClips)
{
    cl_ext_image img(20, 20, 24);
    img.fill_rect(10, 10, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(colour_at(img, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(colour_at(img, 9, 9), RGB(255, 0, 0));
    EXPECT_EQ(colour_at(img, 10, 9), RGB(0, 0, 0));
    EXPECT_EQ(colour_at(img, 9, 10), RGB(0, 0, 0));
    img.fill_rect(-30, 0, -1, 5, RGB(0, 255, 0));
    img.fill_rect(15, 18, 40, 40, RGB(0, 0, 255));
    EXPECT_EQ(colour_at(img, 19, 19), RGB(0, 0, 255));
    EXPECT_EQ(colour_at(img, 0, 1), RGB(255, 0, 0)) << "a rectangle left of the image changes nothing";

    // On a grey palette, fill colour (250, 250, 250) is stored as index 250.
    cl_ext_image pal(4, 4, 8);
    pal.SetGrayPalette();
    pal.fill_rect(0, 0, 2, 2, RGB(250, 250, 250));
    EXPECT_EQ(pal.GetPixelIndex(1, 1), 250);
    EXPECT_EQ(pal.GetPixelIndex(2, 2), 0);
    cl_ext_image empty;
    empty.fill_rect(0, 0, 5, 5, 0);
    EXPECT_FALSE(empty.IsValid());
}

TEST_F(ExtImage, TintAndMeans)
{
    cl_ext_image grey(6, 4, 24);
    grey.fill_rect(0, 0, 6, 4, RGB(90, 90, 90));
    // Every pixel equals the mean of 90, so all become exactly the tint colour. The means then
    // report the tint.
    grey.colorize(RGB(200, 40, 10), 1, 0);
    for (long x : {0L, 5L}) EXPECT_EQ(colour_at(grey, x, 3), RGB(200, 40, 10)) << "every pixel at the mean becomes the colour";
    EXPECT_DOUBLE_EQ(grey.mean_red, 200);
    EXPECT_DOUBLE_EQ(grey.mean_blue, 10);

    cl_ext_image two(2, 1, 24);
    two.SetPixelColor(0, 0, quad(RGB(40, 40, 40)));
    two.SetPixelColor(1, 0, quad(RGB(200, 200, 200)));
    two.colorize(RGB(100, 100, 100), 1, 0);  // mean 120: darker pixels scale, lighter ones go towards white
    // 40 is below the mean of 120, so it scales to 40 / 120 * 100 = 33.3, truncated to 33.
    EXPECT_EQ(colour_at(two, 0, 0), RGB(33, 33, 33));
    EXPECT_EQ(colour_at(two, 1, 0), RGB(191, 191, 191));  // 255 - 55 / 135 x 155

    // Large pictures: 255 times 9 million does not fit 32 bits.
    cl_ext_image white(3000, 3000, 24);
    white.fill_rect(0, 0, 3000, 3000, RGB(255, 255, 255));
    white.compute_mean_colours(false);
    EXPECT_DOUBLE_EQ(white.mean_red, 255);
    EXPECT_DOUBLE_EQ(white.mean_lightness, 255);
}

// At quality 0, a width of 40 limits the picture to 800 pixels, 20 per unit. The other qualities,
// a width of 1, and a width of 0 (which traces) leave 1000 x 500 unchanged.
TEST_F(ExtImage, MaxSizeFollowsTheQualitySetting)
{
    const struct {
        int quality;
        double width;
        unsigned want_w, want_h;
    } cases[] = {{0, 40, 800, 400}, {1, 40, 1000, 500}, {2, 40, 1000, 500}, {3, 1, 1000, 500}, {0, 0, 1000, 500}, {7, 40, 1000, 500}};
    for (const auto& c : cases) {
        int q = c.quality;
        get_global_variable_array().set_global_int("iroof_image_quality", &q, 0);
        cl_ext_image img(1000, 500, 24);
        img.set_max_size(c.width);
        EXPECT_EQ(img.GetWidth(), c.want_w) << c.quality << " " << c.width;
        EXPECT_EQ(img.GetHeight(), c.want_h) << c.quality << " " << c.width;
    }
    EXPECT_TRUE(traced("SET_MAX_SIZE: width not set"));
    int q = 0;
    get_global_variable_array().set_global_int("iroof_image_quality", &q, 0);
    // With quality 0, nominal_width 20 gives 20 * 20 = 400 pixels. colorize in mode 0 shrinks the
    // palette picture and leaves it at 24 bits.
    cl_ext_image pal(1000, 10, 8);
    pal.SetGrayPalette();
    pal.nominal_width = 20;  // 400 pixels
    pal.mean_red = 7;
    pal.colorize(RGB(255, 255, 255), 0, 0);
    EXPECT_EQ(pal.GetWidth(), 400u);
    EXPECT_EQ(pal.GetBpp(), 24) << "shrinking goes through 24 bits";
}

TEST_F(ExtImage, SwapColorsRecoloursTheKeyGreyAndAlpha)
{
    cl_ext_image img(3, 1, 24);
    img.SetPixelColor(0, 0, quad(RGB(192, 192, 192)));
    img.SetPixelColor(1, 0, quad(RGB(255, 255, 255)));
    img.SetPixelColor(2, 0, quad(RGB(0, 0, 0)));
    // Each mode works on a fresh copy of the same three pixels: key grey, white and black.
    cl_ext_image hover(img);
    hover.swap_colors(1);
    EXPECT_EQ(colour_at(hover, 0, 0), COLORREF(0x64C7F9));
    EXPECT_EQ(colour_at(hover, 1, 0), RGB(255, 255, 255));
    cl_ext_image face(img);
    face.swap_colors(0);
    EXPECT_EQ(colour_at(face, 0, 0), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    // Mode 3 keeps white and turns black into (127, 127, 127).
    cl_ext_image off(img);
    off.swap_colors(3);
    EXPECT_EQ(colour_at(off, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(colour_at(off, 2, 0), RGB(127, 127, 127));

    COLORREF display = RGB(10, 20, 30);
    get_global_variable_array().set_global_COLORREF("calpha_display_color", &display, 0);
    // The alpha levels 0, 100, 200 and 255 sit over near-white, with the key grey in the last
    // pixel.
    cl_ext_image alpha(4, 1, 24);
    alpha.AlphaCreate();
    const BYTE levels[4] = {0, 100, 200, 255};
    for (long x = 0; x < 4; ++x) {
        alpha.SetPixelColor(x, 0, quad(x == 3 ? RGB(192, 192, 192) : RGB(250, 250, 250)));
        alpha.AlphaSet(x, 0, levels[x]);
    }
    // Mode 6 makes alpha below 128 and the key grey into the opaque display colour; alpha 200
    // keeps its colour.
    cl_ext_image six(alpha);
    six.swap_colors(6);
    EXPECT_EQ(colour_at(six, 0, 0), display);
    EXPECT_EQ(six.AlphaGet(0, 0), 255);
    EXPECT_EQ(colour_at(six, 1, 0), display) << "below 128 becomes opaque display colour";
    EXPECT_EQ(colour_at(six, 2, 0), RGB(250, 250, 250));
    EXPECT_EQ(colour_at(six, 3, 0), display) << "the key colour";
    // Mode 4 blends with the display colour by alpha and keeps the alpha. For red at alpha 100:
    // (250 * 100 + 10 * 155) / 255 = 104.
    cl_ext_image four(alpha);
    four.swap_colors(4);
    EXPECT_EQ(colour_at(four, 1, 0), RGB((250 * 100 + 10 * 155) / 255, (250 * 100 + 20 * 155) / 255, (250 * 100 + 30 * 155) / 255));
    EXPECT_EQ(four.AlphaGet(1, 0), 100);

    // On a palette picture, mode 2 recolours the palette entry holding the key grey, so pixel
    // index 0 shows the new colour.
    cl_ext_image pal(2, 1, 8);
    RGBQUAD entries[2] = {quad(RGB(192, 192, 192)), quad(RGB(0, 0, 0))};
    pal.SetPalette(entries, 2);
    pal.swap_colors(2);
    EXPECT_EQ(colour_at(pal, 0, 0), COLORREF(0x96D2F8));
}

}  // namespace
