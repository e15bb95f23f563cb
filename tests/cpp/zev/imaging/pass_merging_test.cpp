// Brightness, the average of a shadow series and the four rules that combine two pictures.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/imaging/zev_pass_merging.h"

namespace {

using ops::Pic;
using ops::Px;
using PassMerging = OperationsTest;

// Uses plain TEST rather than the fixture, so it has no scratch folder. In mode 0, pure red gives
// 255 × 0.3 = 76.5, plus 0.05 and 0.49999, which is 77.04999 and floors to 77. Pure green gives
// 150.45 + 0.54999 = 150.99999, which floors to 150 and not 151. Modes 1 and 2 return the green
// and red channels, and modes 3 and −1 give 0.
TEST(Luminance, ModesAndTheExactRoundingOfModeZero)
{
    struct Case {
        COLORREF colour;
        int mode;
        double want;
    } cases[] = {
        {RGB(255, 255, 255), 0, 255}, {RGB(0, 0, 0), 0, 0},      {RGB(255, 0, 0), 0, 77},
        {RGB(0, 255, 0), 0, 150},     {RGB(0, 0, 255), 0, 28},   {RGB(128, 128, 128), 0, 128},
        {RGB(10, 200, 30), 1, 200},   {RGB(10, 200, 30), 2, 10}, {RGB(10, 200, 30), 3, 0},
        {RGB(10, 200, 30), -1, 0},
    };
    // The colour is printed in hex so a failing case can be told apart from the others.
    for (const Case& k : cases) EXPECT_EQ(color_to_luminance(k.colour, k.mode), k.want) << std::hex << k.colour << " mode " << k.mode;
    // Every grey and a sweep of colours against the formula worked out here.
    for (int v = 0; v < 256; v += 3)
        for (int b = 0; b < 256; b += 51) {
            // Alpha stays at its default of 255 and the formula ignores it. With b stepping by 51,
            // the blue channel takes six values from 0 to 255.
            Px p{v, 255 - v, b};
            EXPECT_EQ(color_to_luminance(RGB(p.r, p.g, p.b), 0), ops::luminance(p));
        }
}

// Each case writes two uniform 3 × 2 pictures and checks the bottom-right output pixel. AVERAGE
// truncates: (255 + 0) / 2 = 127 and (3 + 4) / 2 = 3. For MERGE_SHADOW with c1 200 and c2 100, l2
// is 100, so (100 × 200 + 155 × 100) / 255 = 139. A shadow of luminance 192 leaves c1 unchanged.
TEST_F(PassMerging, RulesPerPixel)
{
    // Each column a pair (c1, c2) with the rule's expected pixel.
    struct Case {
        // Rule names must match exactly; the lower-case "average" in CombineRefusals fails.
        const char* rule;
        Px c1, c2, want;
    } cases[] = {
        {"AVERAGE", {255, 0, 0}, {0, 0, 255}, {127, 0, 127}},
        {"AVERAGE", {3, 4, 5}, {4, 5, 6}, {3, 4, 5}},
        // L1 = 100; L2 131 is within 32 (white), 132 is not.
        {"KEEP_DIFFERENCES", {100, 100, 100}, {131, 131, 131}, {255, 255, 255}},
        {"KEEP_DIFFERENCES", {100, 100, 100}, {132, 132, 132}, {100, 100, 100}},
        {"KEEP_DIFFERENCES", {9, 8, 7}, {9, 8, 7}, {255, 255, 255}},
        {"MERGE_SHADOW", {200, 200, 200}, {0, 0, 0}, {0, 0, 0}},
        {"MERGE_SHADOW", {200, 200, 200}, {100, 100, 100}, {139, 139, 139}},
        {"MERGE_SHADOW", {10, 20, 30}, {192, 192, 192}, {10, 20, 30}},
        {"MASK_SHADOW", {10, 20, 30}, {191, 191, 191}, {255, 255, 255}},
        {"MASK_SHADOW", {10, 20, 30}, {192, 192, 192}, {10, 20, 30}},
    };
    // a.png, b.png and out.png are overwritten on every pass, so each case reads only its own
    // result.
    for (const Case& k : cases) {
        ops::write(f("a.png"), Pic(3, 2, k.c1));
        ops::write(f("b.png"), Pic(3, 2, k.c2));
        ASSERT_EQ(combine_images(k.rule, c("a.png"), c("b.png"), c("out.png")), zev_image_result::done) << k.rule;
        Pic out = ops::read(f("out.png"));
        // Guards at(2, 1) below: a failed read gives an empty Pic whose pixel vector cannot be
        // indexed.
        ASSERT_EQ(out.w, 3);
        EXPECT_EQ(out.at(2, 1), k.want) << k.rule << " " << k.c1 << " " << k.c2;
    }
    // MERGE_SHADOW with a coloured shadow, worked out channel by channel.
    Px c1{200, 50, 90}, c2{30, 120, 60};
    // For c2 {30, 120, 60}, 70.8 + 9 + 6.6 = 86.4, and adding the rounding terms floors to 86.
    const int l2 = ops::luminance(c2);
    ops::write(f("a.png"), Pic(1, 1, c1));
    ops::write(f("b.png"), Pic(1, 1, c2));
    ASSERT_EQ(combine_images("MERGE_SHADOW", c("a.png"), c("b.png"), c("out.png")), zev_image_result::done);
    // Weights c1 by l2 and c2 by 255 − l2, with integer truncation. For example, mix(200, 30) =
    // (17200 + 5070) / 255 = 87.
    auto mix = [l2](int a, int b) { return (l2 * a + (255 - l2) * b) / 255; };
    EXPECT_EQ(ops::read(f("out.png")).at(0, 0), (Px{mix(200, 30), mix(50, 120), mix(90, 60)}));
}

// The size check fails on a height difference (6 against 7) and on a width difference (8 against
// 9), whichever argument holds the odd picture.
TEST_F(PassMerging, CombineRefusals)
{
    ops::write(f("a.png"), Pic(8, 6));
    ops::write(f("b.png"), Pic(8, 7));
    ops::write(f("c.png"), Pic(9, 6));
    EXPECT_EQ(combine_images("average", c("a.png"), c("a.png"), c("out.png")), zev_image_result::failed);
    EXPECT_TRUE(traced("combine images operation not known: average"));
    EXPECT_EQ(combine_images("AVERAGE", c("a.png"), c("b.png"), c("out.png")), zev_image_result::size_mismatch);
    EXPECT_EQ(combine_images("AVERAGE", c("c.png"), c("a.png"), c("out.png")), zev_image_result::size_mismatch);
    EXPECT_TRUE(traced("Image sizes do not match"));
    EXPECT_EQ(combine_images("AVERAGE", c("a.png"), c("nope.png"), c("out.png")), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not load image: " + f("nope.png")));
    ops::write(f("junk.png"), Pic(1, 1));
    // Cutting a valid PNG to 20 bytes keeps its signature but leaves it undecodable.
    std::filesystem::resize_file(f("junk.png"), 20);
    EXPECT_EQ(combine_images("AVERAGE", c("junk.png"), c("a.png"), c("out.png")), zev_image_result::failed);
    // None of the failed calls above left an output behind.
    EXPECT_FALSE(ops::exists(f("out.png")));
    // The folder "gone" is never created, so the save fails. Only ops::write makes parent folders.
    EXPECT_EQ(combine_images("AVERAGE", c("a.png"), c("a.png"), c("gone/out.png")), zev_image_result::failed);
}

// The series is read as Shadow000, Shadow001 and so on inside the folder. The reds 10, 10 and 11
// average to 31 / 3 = 10, which shows the truncation. Blue sums to 30y + 3, so it averages exactly
// to 10y + 1.
TEST_F(PassMerging, SeriesAverageTruncatesEachChannel)
{
    const std::string series = f("series");
    const int reds[] = {10, 10, 11};
    for (int i = 0; i < 3; ++i)
        ops::write(series + "/Shadow00" + std::to_string(i) + ".png",
                   Pic(12, 11).fill([&](int x, int y) { return Px{reds[i], (x * 20 + i * 7) % 256, y * 10 + i}; }));
    // Green peaks at 11 × 20 + 14 = 234, so the modulo in the fill never wraps.
    ASSERT_EQ(merge_images(series.c_str(), 3, c("avg.png")), zev_image_result::done);
    Pic out = ops::read(f("avg.png"));
    ASSERT_EQ(out.w, 12);
    ASSERT_EQ(out.h, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 12; ++x) {
            int g = 0, b = 0;
            for (int i = 0; i < 3; ++i) {
                g += (x * 20 + i * 7) % 256;
                b += y * 10 + i;
            }
            EXPECT_EQ(out.at(x, y), (Px{10, g / 3, b / 3})) << x << "," << y;
        }
    // Only the start of the traced line is checked.
    EXPECT_TRUE(traced("AVE (10,10)  10,"));
    // A count of 2 reads only Shadow000 and Shadow001, whose reds are both 10.
    ASSERT_EQ(merge_images(series.c_str(), 2, c("two.png")), zev_image_result::done) << "the first two only";
    EXPECT_EQ(ops::read(f("two.png")).at(0, 0).r, 10);
}

TEST_F(PassMerging, SeriesRefusals)
{
    const std::string series = f("series");
    ops::write(series + "/Shadow000.png", Pic(4, 4));
    ops::write(series + "/Shadow002.png", Pic(4, 4));
    // Shadow002 exists, but the load stops at the missing Shadow001 and names it in the trace.
    EXPECT_EQ(merge_images(series.c_str(), 3, c("out.png")), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not load image: " + series + "/Shadow001.png"));
    ops::write(series + "/Shadow001.png", Pic(4, 3));
    EXPECT_EQ(merge_images(series.c_str(), 3, c("out.png")), zev_image_result::size_mismatch)
        << "a smaller picture in the series would read as white";
    // Counts of zero and below are refused as failures.
    for (int count : {0, -2}) EXPECT_EQ(merge_images(series.c_str(), count, c("out.png")), zev_image_result::failed);
    EXPECT_FALSE(ops::exists(f("out.png")));
}

}  // namespace
