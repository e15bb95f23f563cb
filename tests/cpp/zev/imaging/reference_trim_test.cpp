// Trimming by a reference picture, and the test copy through three ways of reaching pixels.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_reference_trim.h"

namespace {

using ops::Pic;
using ops::Px;
using ReferenceTrim = OperationsTest;

// Red is x, green is y and blue is x·y mod 256. Within 100 × 80, a copy taken from the wrong
// offset shows up as a colour mismatch.
Px colour_at(int x, int y) { return Px{x, y, (x * y) % 256}; }

// The two black marks at (10, 20) and (30, 5) bound x 10..30 and y 5..20. That gives a 21 × 16
// box, whose pixels come from the picture offset by (10, 5).
TEST_F(ReferenceTrim, BoxOfTheReferenceTakesThePicturesPixels)
{
    Pic reference(100, 80);
    reference.at(10, 20) = Px{0, 0, 0};
    reference.at(30, 5) = Px{0, 0, 0};
    ops::write(f("ref.png"), reference);
    ops::write(f("pic.png"), Pic(100, 80).fill(colour_at));
    ASSERT_EQ(trim_image2(c("pic.png"), c("ref.png"), c("out.png")), zev_image_result::done);
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, 21);
    ASSERT_EQ(out.h, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(out.at(x, y), colour_at(x + 10, y + 5)) << x << "," << y;
    int w = 0, h = 0;
    // Reports the size of the last trim through its reference arguments.
    get_trimmed_image_size(w, h);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 16);

    // The ground is the top-left pixel's colour, not white as such.
    Pic red_corner(6, 4);
    // With a red ground, every white pixel counts as marked, so the box spans the whole 6 × 4
    // reference.
    red_corner.at(0, 0) = Px{255, 0, 0};
    ops::write(f("ref2.png"), red_corner);
    ASSERT_EQ(trim_image2(c("pic.png"), c("ref2.png"), c("out2.png")), zev_image_result::done);
    Pic out2 = ops::read(f("out2.png"));
    EXPECT_EQ(out2.w, 6);
    EXPECT_EQ(out2.h, 4);
}

TEST_F(ReferenceTrim, Refusals)
{
    ops::write(f("pic.png"), Pic(10, 10));
    ops::write(f("plain.png"), Pic(10, 10, {9, 9, 9}));
    Pic far(30, 30);
    // Against the white ground the box is the single pixel (25, 2), which lies beyond the 10-wide
    // picture.
    far.at(25, 2) = Px{0, 0, 0};
    ops::write(f("far.png"), far);
    EXPECT_EQ(trim_image2(c("pic.png"), c("plain.png"), c("out.png")), zev_image_result::failed)
        << "a reference of one colour gives no box";
    EXPECT_EQ(trim_image2(c("pic.png"), c("far.png"), c("out.png")), zev_image_result::size_mismatch)
        << "the picture does not cover the box";
    EXPECT_EQ(trim_image2(c("pic.png"), c("none.png"), c("out.png")), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not load image: " + f("none.png")));
    // None of the three refusals wrote the output file.
    EXPECT_FALSE(ops::exists(f("out.png")));
}

// Modes 1 to 3 must all write the same 32-bit copy, alpha plane included.
TEST_F(ReferenceTrim, TestCopyModesGiveTheSameColours)
{
    ops::write(f("in.png"), Pic(7, 5).fill(colour_at));
    for (int mode : {1, 2, 3}) {
        const std::string out = "out" + std::to_string(mode) + ".png";
        ASSERT_TRUE(test_image(c("in.png"), c(out), mode)) << mode;
        Pic p = ops::read(f(out));
        ASSERT_EQ(p.w, 7);
        ASSERT_TRUE(p.alpha) << "32 bits with an alpha channel";
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                Px want = colour_at(x, y);
                want.a = 0;  // the fourth byte is never written
                ASSERT_EQ(p.at(x, y), want) << "mode " << mode << " at " << x << "," << y;
            }
    }
    // The trace carries the mode and the width and height, 7,5.
    EXPECT_TRUE(traced("START MODE: 2 7,5"));
    EXPECT_TRUE(traced("END MODE: 2 7,5"));
    ASSERT_TRUE(test_image(c("in.png"), c("out0.png"), 0));
    // Only one pixel is sampled to show that mode 0 leaves the output zeroed.
    EXPECT_EQ(ops::read(f("out0.png")).at(3, 3), (Px{0, 0, 0, 0})) << "mode 0 copies nothing";
    // A missing input makes the call return false and write nothing.
    EXPECT_FALSE(test_image(c("none.png"), c("outx.png"), 1));
    EXPECT_FALSE(ops::exists(f("outx.png")));
}

}  // namespace
