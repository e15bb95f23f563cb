// Trimming to the pixels that are not fully transparent, and to the pixels that are not white.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_trimming.h"

namespace {

using ops::Pic;
using ops::Px;
using Trimming = OperationsTest;

// Exercises trim_alpha, which crops to the box of pixels whose alpha is above zero, and
// trim_image, which crops to the box of pixels that are not pure white. Each writes the crop under
// the output name and returns false without writing when nothing is kept or the load or save
// fails. Palette pictures go through CRasterImage with a transparent index, and
// get_trimmed_image_size reports the size of the crop just made.
TEST_F(Trimming, AlphaContentBox)
{
    // The ground is fully transparent, so the box runs from (5, 7) to (14, 9): 14 - 5 + 1 = 10
    // wide and 9 - 7 + 1 = 3 high.
    Pic in(20, 12, {7, 7, 7, 0});
    in.at(5, 7) = Px{1, 2, 3, 1};     // alpha 1 counts
    in.at(14, 9) = Px{4, 5, 6, 255};
    in.at(9, 8) = Px{90, 80, 70, 0};  // inside the box, transparent: copied as it is
    ops::write(f("in.png"), in, true);
    ASSERT_TRUE(trim_alpha(c("in.png"), c("out.gif")));
    // trim_alpha writes PNG data even under a .gif name.
    EXPECT_TRUE(ops::is_png(f("out.gif")));
    Pic out = ops::read(f("out.gif"));
    ASSERT_EQ(out.w, 10);
    ASSERT_EQ(out.h, 3);
    // The crop's origin is source (5, 7), so (14, 9) lands at (9, 2) and (9, 8) at (4, 1).
    EXPECT_EQ(out.at(0, 0), (Px{1, 2, 3, 1}));
    EXPECT_EQ(out.at(9, 2), (Px{4, 5, 6, 255}));
    EXPECT_EQ(out.at(4, 1), (Px{90, 80, 70, 0}));
    int w = 0, h = 0;
    get_trimmed_image_size(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 3);

    // An RGB picture with no alpha channel is kept whole, and the output gains an opaque alpha.
    ops::write(f("rgb.png"), Pic(4, 3, {8, 9, 10}));
    ASSERT_TRUE(trim_alpha(c("rgb.png"), c("whole.png")));
    Pic whole = ops::read(f("whole.png"));
    EXPECT_EQ(whole.w, 4);
    EXPECT_TRUE(whole.alpha);
    EXPECT_EQ(whole.at(3, 2), (Px{8, 9, 10, 255})) << "no alpha: every pixel is content";

    // Every pixel has alpha 0, so there is no box: the call fails and writes nothing.
    ops::write(f("clear.png"), Pic(4, 3, {1, 1, 1, 0}), true);
    EXPECT_FALSE(trim_alpha(c("clear.png"), c("none.png")));
    EXPECT_FALSE(ops::exists(f("none.png")));
}

TEST_F(Trimming, PaletteTransparencyIsAlpha)
{
    // A GIF and a palette PNG whose transparent index fills all but a 2 x 1 patch.
    for (DWORD type : {DWORD(RIMG_FORMAT_GIF), DWORD(RIMG_FORMAT_PNG)}) {
        const std::string name = type == RIMG_FORMAT_GIF ? "pal.gif" : "pal.png";
        CRasterImage pal(6, 5, 8, type);
        pal.SetPaletteColor(0, 1, 2, 3);
        pal.SetPaletteColor(1, 200, 100, 50);
        pal.SetPaletteColor(2, 9, 8, 7);
        for (long y = 0; y < 5; ++y)
            for (long x = 0; x < 6; ++x) pal.SetPixelIndex(x, y, 2);
        // Only these two pixels avoid index 2, which is made transparent below, so the crop is 2 x
        // 1.
        pal.SetPixelIndex(3, 1, 1);
        pal.SetPixelIndex(4, 1, 0);
        pal.SetTransIndex(2);
        ASSERT_TRUE(pal.Save(f(name).c_str(), type)) << name;
        ASSERT_TRUE(trim_alpha(c(name), c("trimmed.png"))) << name;
        Pic out = ops::read(f("trimmed.png"));
        ASSERT_EQ(out.w, 2) << name;
        ASSERT_EQ(out.h, 1) << name;
        EXPECT_EQ(out.at(0, 0), (Px{200, 100, 50, 255})) << name;  // raster row 1 is the fourth from the top
        // Index 0 is not the transparent index, so its colour comes out opaque.
        EXPECT_EQ(out.at(1, 0), (Px{1, 2, 3, 255})) << name;
    }
}

TEST_F(Trimming, WhiteMarginRemovedNearWhiteKept)
{
    // A default Pic is white, which trim_image removes; the coloured block covers x 3..6 and y
    // 2..4.
    Pic in(9, 7);
    for (int y = 2; y <= 4; ++y)
        for (int x = 3; x <= 6; ++x) in.at(x, y) = Px{x * 10, y * 10, 33};
    // This near-white pixel still counts as content, widening the box to x 1..6 and y 2..5: 6 x 4.
    in.at(1, 5) = Px{255, 255, 254};
    ops::write(f("in.png"), in);
    ASSERT_TRUE(trim_image(c("in.png"), c("out.bmp")));
    Pic out = ops::read(f("out.bmp"));
    ASSERT_EQ(out.w, 6);
    ASSERT_EQ(out.h, 4);
    EXPECT_EQ(out.at(0, 3), (Px{255, 255, 254}));
    // Output x = 2 is source x = 3, because the crop starts at column 1.
    EXPECT_EQ(out.at(2, 0), (Px{30, 20, 33}));
    // The BMP output carries no alpha.
    EXPECT_FALSE(out.alpha);
    ASSERT_TRUE(trim_image(c("in.png"), c("out.jpg")));
    std::vector<unsigned char> jpg = imgtest::read_bytes(f("out.jpg"));
    // FF D8 is the JPEG start-of-image marker, so the format follows the .jpg extension.
    EXPECT_TRUE(jpg.size() > 2 && jpg[0] == 0xFF && jpg[1] == 0xD8) << "a JPEG by the extension";
}

TEST_F(Trimming, ImageRefusals)
{
    ops::write(f("white.png"), Pic(3, 3));
    EXPECT_FALSE(trim_image(c("white.png"), c("out.png"))) << "nothing but white";
    EXPECT_FALSE(trim_image(c("none.png"), c("out.png")));
    EXPECT_TRUE(traced("Could not load image: " + f("none.png")));
    ops::write(f("dot.png"), Pic(3, 3, {0, 0, 0}));
    // An unknown extension makes the save fail after the crop succeeds.
    EXPECT_FALSE(trim_image(c("dot.png"), c("out.xyz")));
    EXPECT_TRUE(traced("Could not save image: " + f("out.xyz")));
    // None of the three refusals wrote an output file.
    EXPECT_EQ(ops::files_in(dir), (std::vector<std::string>{"dot.png", "white.png"}));
}

}  // namespace
