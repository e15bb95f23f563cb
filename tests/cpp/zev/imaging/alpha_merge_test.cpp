// The alpha merge of two pictures and the rotation of points about the x and z axes.
#include <gtest/gtest.h>

#include <cmath>

#include "operations_fixture.h"
#include "zev/imaging/zev_alpha_merge.h"
#include "zev/imaging/zev_point_rotation.h"

namespace {

using ops::Pic;
using ops::Px;
using AlphaMerge = OperationsTest;

TEST_F(AlphaMerge, UpperAlphaDecidesPerPixelWithinTheSharedArea)
{
    // Lower 6 x 3 black; upper 4 x 5 white, one alpha per column: 4, 5, 128, 251 (rows 0..4).
    ops::write(f("lower.png"), Pic(6, 3, {0, 0, 0}));
    // Alpha 4 and below keep the lower pixel, 251 and above take the upper one, and values between
    // mix the two. With white over black the mix equals the alpha, so 128 gives grey 128.
    const int alphas[] = {4, 5, 128, 251};
    ops::write(f("upper.png"), Pic(4, 5).fill([&](int x, int) { return Px{255, 255, 255, alphas[x]}; }), true);
    ASSERT_TRUE(merge_alpha_image(c("lower.png"), c("upper.png"), c("out.png")));
    Pic out = ops::read(f("out.png"));
    // The upper picture is 4 by 5 and the lower 6 by 3. Only the shared 4 by 3 area is merged, and
    // the upper's rows 3 and 4 are dropped.
    ASSERT_EQ(out.w, 6);
    ASSERT_EQ(out.h, 3) << "the lower picture keeps its size";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int a = alphas[x];
            const int v = a <= 4 ? 0 : a >= 251 ? 255 : a * 255 / 255;
            EXPECT_EQ(out.at(x, y), (Px{v, v, v})) << x << "," << y;
        }
        EXPECT_EQ(out.at(4, y), (Px{0, 0, 0})) << "outside the upper picture";
        EXPECT_EQ(out.at(5, y), (Px{0, 0, 0}));
    }
    EXPECT_EQ(out.at(2, 0), (Px{128, 128, 128}));
}

TEST_F(AlphaMerge, MixesEachChannelAndCopiesAnUpperPictureWithoutAlpha)
{
    ops::write(f("lower.png"), Pic(2, 1, {10, 100, 200}));
    ops::write(f("upper.png"), Pic(2, 1).fill([](int x, int) { return Px{250, 50, 0, x == 0 ? 60 : 255}; }), true);
    ASSERT_TRUE(merge_alpha_image(c("lower.png"), c("upper.png"), c("out.bmp")));
    Pic out = ops::read(f("out.bmp"));
    // Each channel mixes as (a * upper + (255 - a) * lower) / 255 with a = 60 and integer
    // division. For red: (60*250 + 195*10) / 255 = 16950 / 255, giving 66.
    auto mix = [](int u, int l) { return (60 * u + 195 * l) / 255; };
    EXPECT_EQ(out.at(0, 0), (Px{mix(250, 10), mix(50, 100), mix(0, 200)}));
    // An upper alpha of 255 copies the upper colour unchanged; the output is written as BMP from
    // its extension.
    EXPECT_EQ(out.at(1, 0), (Px{250, 50, 0}));

    ops::write(f("opaque.png"), Pic(2, 1, {1, 2, 3}));
    ASSERT_TRUE(merge_alpha_image(c("lower.png"), c("opaque.png"), c("out2.png")));
    EXPECT_EQ(ops::read(f("out2.png")).at(1, 0), (Px{1, 2, 3})) << "no alpha counts as 255";
}

TEST_F(AlphaMerge, AMissingPictureOrAnUnwritableOutputIsFalse)
{
    ops::write(f("lower.png"), Pic(2, 2));
    EXPECT_FALSE(merge_alpha_image(c("lower.png"), c("missing.png"), c("out.png")));
    // The upper picture is loaded and checked as image2, and the lower one as image1.
    EXPECT_TRUE(traced("Could not load image2: " + f("missing.png")));
    EXPECT_FALSE(merge_alpha_image(c("missing.png"), c("lower.png"), c("out.png")));
    EXPECT_TRUE(traced("Could not load image1: "));
    EXPECT_FALSE(ops::exists(f("out.png")));
    EXPECT_FALSE(merge_alpha_image(c("lower.png"), c("lower.png"), c("no_folder/out.png")));
    EXPECT_TRUE(traced("Could not save image: " + f("no_folder/out.png")));
    // An extension with no encoder fails as well, with its own trace.
    EXPECT_FALSE(merge_alpha_image(c("lower.png"), c("lower.png"), c("out.xyz")));
    EXPECT_TRUE(traced("No encoder writes pictures of this file type."));
    // None of the failed merges may leave a file; only the input remains.
    EXPECT_EQ(ops::files_in(dir), (std::vector<std::string>{"lower.png"}));
}

TEST(PointRotation, RightAnglesAreExactAndLengthsKept)
{
    // Each case turns (0, 1, 0) about x and (1, 0, 0) about z. Angles past a full turn, such as
    // 450 and -360, wrap to the same result.
    struct Case {
        double degrees;
        fpt x_turn;  // (0, 1, 0) about x
        fpt z_turn;  // (1, 0, 0) about z
    } cases[] = {
        {90, {0, 0, 1}, {0, 1, 0}},    {180, {0, -1, 0}, {-1, 0, 0}}, {-90, {0, 0, -1}, {0, -1, 0}},
        {450, {0, 0, 1}, {0, 1, 0}},   {270, {0, 0, -1}, {0, -1, 0}}, {0, {0, 1, 0}, {1, 0, 0}},
        {-360, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        fpt out;
        rotate_point_about_x(fpt{0, 1, 0}, out, k.degrees);
        // EXPECT_EQ on doubles means right angles must give exact 0, 1 and -1, with no rounding
        // residue from sine and cosine.
        EXPECT_EQ(out.x, k.x_turn.x) << k.degrees;
        EXPECT_EQ(out.y, k.x_turn.y) << k.degrees;
        EXPECT_EQ(out.z, k.x_turn.z) << k.degrees;
        rotate_point_about_z(fpt{1, 0, 0}, out, k.degrees);
        EXPECT_EQ(out.x, k.z_turn.x) << k.degrees;
        EXPECT_EQ(out.y, k.z_turn.y) << k.degrees;
        EXPECT_EQ(out.z, 0.0);
    }
    fpt p{1, 2, 3}, out;
    rotate_point_about_z(p, out, 30);
    EXPECT_EQ(out.z, 3.0) << "z is kept";
    // For (1, 2, 3) turned 30 degrees about z, x becomes cos 30 - 2 sin 30, about -0.134. The sign
    // shows the turn is counter-clockwise seen from +z.
    EXPECT_NEAR(out.x, std::cos(M_PI / 6) - 2 * std::sin(M_PI / 6), 1e-12) << "counter-clockwise";
    rotate_point_about_x(p, out, 30);
    // The length stays sqrt(14) after a 30-degree turn about x.
    EXPECT_NEAR(std::hypot(out.x, out.y, out.z), std::hypot(1.0, 2.0, 3.0), 1e-12);
    // With input and output the same point, (1, 2, 3) turned 90 degrees about x must come out as
    // (1, -3, 2). So the code must not overwrite y before computing z.
    rotate_point_about_x(p, p, 90);
    EXPECT_EQ(p.y, -3.0) << "the point may be its own output";
    EXPECT_EQ(p.z, 2.0);
}

}  // namespace
