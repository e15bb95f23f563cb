// The edge merge: which pixels are edges, the strength, the checkerboard, and refusals.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/imaging/zev_edge_merging.h"

namespace {

using ops::Pic;
using ops::Px;
using EdgeMerging = OperationsTest;

// Each case is merged over the picture pixel (200, 100, 50). Results are truncated: for (193, 192,
// 193) at 0.5, red is 200 * 0.5 + 193 * 0.5 = 196.5, giving 196. The grey (193, 193, 193) leaves
// the picture as it was, and strengths outside 0..1 extrapolate and are held at 0.
TEST_F(EdgeMerging, EdgePixelsMixedByStrength)
{
    struct Case {
        Px edge;
        double strength;
        Px want;  // over the picture pixel (200, 100, 50)
    } cases[] = {
        {{0, 0, 0}, 0.5, {100, 50, 25}},
        {{193, 193, 193}, 0.5, {200, 100, 50}},
        {{193, 192, 193}, 0.5, {196, 146, 121}},
        {{20, 40, 60}, 1.0, {20, 40, 60}},
        {{20, 40, 60}, 0.0, {200, 100, 50}},
        {{0, 0, 0}, 0.3, {int(200 * (1 - 0.3)), int(100 * (1 - 0.3)), int(50 * (1 - 0.3))}},
        {{0, 0, 0}, 2.0, {0, 0, 0}},            // held at 0
        {{255, 100, 255}, -1.0, {145, 100, 0}},  // 255 * -1 + 200 * 2 = 145; 50 * 2 - 255 held at 0
    };
    // The picture is written once; only the edge file is rewritten for each case, and pixel (1, 1)
    // is checked.
    ops::write(f("pic.png"), Pic(2, 2, {200, 100, 50}));
    for (const Case& k : cases) {
        ops::write(f("edge.png"), Pic(2, 2, k.edge));
        ASSERT_EQ(merge_edges(c("pic.png"), c("edge.png"), c("out.png"), k.strength, 0), zev_image_result::done);
        EXPECT_EQ(ops::read(f("out.png")).at(1, 1), k.want) << k.edge << " strength " << k.strength;
    }
}

// In mode 1 only pixels with even x + y take the black edge at full strength; the others keep 200.
// An edge larger than the picture is accepted, and the output has the picture's size.
TEST_F(EdgeMerging, CheckerboardModeAndALargerEdgePass)
{
    ops::write(f("pic.png"), Pic(3, 2, {200, 200, 200}));
    ops::write(f("edge.png"), Pic(5, 4, {0, 0, 0}));
    ASSERT_EQ(merge_edges(c("pic.png"), c("edge.png"), c("out.png"), 1.0, 1), zev_image_result::done);
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, 3) << "the picture's size";
    ASSERT_EQ(out.h, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(out.at(x, y).r, (x + y) % 2 ? 200 : 0) << x << "," << y;
}

// A missing edge or picture gives failed with its own trace, and a smaller edge gives
// size_mismatch. An unknown output extension gives failed, and the final file listing shows no
// output was left by any refusal.
TEST_F(EdgeMerging, Refusals)
{
    ops::write(f("pic.png"), Pic(4, 4));
    ops::write(f("small.png"), Pic(4, 3));
    EXPECT_EQ(merge_edges(c("pic.png"), c("nope.png"), c("out.png"), 0.5, 0), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not load edge: " + f("nope.png")));
    EXPECT_EQ(merge_edges(c("nope.png"), c("pic.png"), c("out.png"), 0.5, 0), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not load image1: "));
    EXPECT_EQ(merge_edges(c("pic.png"), c("small.png"), c("out.png"), 0.5, 0), zev_image_result::size_mismatch);
    EXPECT_FALSE(ops::exists(f("out.png")));
    EXPECT_EQ(merge_edges(c("pic.png"), c("pic.png"), c("out.unknown"), 0.5, 0), zev_image_result::failed);
    EXPECT_EQ(ops::files_in(dir), (std::vector<std::string>{"pic.png", "small.png"}));
}

}  // namespace
