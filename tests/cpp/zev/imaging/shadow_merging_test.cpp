// The shadow merge: the paint of the shadow bands, wash, the pattern sampler's positions, the
// area mask, inversion, edge removal and the refusals.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/base/zev_globals.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_shadow_merging.h"

namespace {

using ops::Pic;
using ops::Px;

class ShadowMerging : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        o.base_image_name = c("base.png");
        o.shadow_image_name = c("shadow.png");
        o.edge_image_name = c("edge.png");
        o.shadow_mask_image_name = c("mask.png");
        o.pattern_image_name1 = c("p1.png");
        o.shadow_opacity = 100;
        o.pattern_scale = 1;
    }
    static void set_setting(const char* name, int value)
    {
        get_global_variable_array().set_global_int(name, &value, 0);
    }
    // Base, shadow and edge passes of one row; the edge pass white unless given.
    void passes(const Pic& base, const Pic& shadow, const Pic* edge = nullptr)
    {
        ops::write(f("base.png"), base);
        ops::write(f("shadow.png"), shadow);
        ops::write(f("edge.png"), edge ? *edge : Pic(base.w, base.h));
    }
    Pic merged(zev_image_result want = zev_image_result::done)
    {
        EXPECT_EQ(merge_shadows((dir + "/").c_str(), o, c("out.png")), want) << debug_text();
        return ops::read(f("out.png"));
    }
    // A shadow row whose pixels have these reds (green and blue alike).
    static Pic shadow_row(std::initializer_list<int> reds)
    {
        Pic p(int(reds.size()), 1);
        int x = 0;
        for (int r : reds) p.at(x++, 0) = Px{r, r, r};
        return p;
    }
    zev_shadow_options o;
};

TEST_F(ShadowMerging, ShadowBandPaintsFromDarknessOneTenth)
{
    // Darkness 1, 0.10196 (weight 0.00218 turns 200 into 199) and 0.098 (below the band).
    passes(Pic(3, 1, {200, 200, 200}), shadow_row({0, 229, 230}));
    Pic out = merged();
    EXPECT_EQ(out.at(0, 0), (Px{0, 0, 0}));
    EXPECT_EQ(out.at(1, 0), (Px{199, 199, 199}));
    EXPECT_EQ(out.at(2, 0), (Px{200, 200, 200}));

    o.shadow_opacity = 50;
    o.shadow_color = RGB(0, 0, 255);
    out = merged();
    EXPECT_EQ(out.at(0, 0), (Px{100, 100, 227}));
}

TEST_F(ShadowMerging, WashTowardsWhiteBlackOrGreyByInvertMode)
{
    o.shadow_opacity = 0;  // wash alone
    passes(Pic(2, 1).fill([](int x, int) { return x ? Px{255, 255, 255} : Px{100, 0, 0}; }), Pic(2, 1));
    struct Case {
        int wash, mode;
        Px first, second;
    } cases[] = {
        {20, 0, {131, 51, 51}, {255, 255, 255}},
        {20, 1, {80, 0, 0}, {204, 204, 204}},
        {50, 2, {114, 64, 64}, {191, 191, 191}},
        {50, 3, {100, 0, 0}, {255, 255, 255}},  // neither washed nor painted
        {0, 0, {100, 0, 0}, {255, 255, 255}},
    };
    for (const Case& k : cases) {
        set_setting(shadow_image_wash_setting, k.wash);
        o.shadow_invert_mode = k.mode;
        Pic out = merged();
        EXPECT_EQ(out.at(0, 0), k.first) << "wash " << k.wash << " mode " << k.mode;
        EXPECT_EQ(out.at(1, 0), k.second) << "wash " << k.wash << " mode " << k.mode;
    }
}

TEST_F(ShadowMerging, PatternPositionsByRepeatMode)
{
    // Black source (darkness 1), white result, black paint: the result shows where the pattern
    // is dark. Each case marks one pattern column black and lists the output columns painted.
    struct Case {
        int mode;
        double scale;
        int pattern_w, result_w, dark_column;
        std::vector<int> painted;
    } cases[] = {
        {0, 2, 4, 10, 1, {2, 3}},      // columns 0..9 read 0,0,1,1,2,2,3,3,0,0
        {0, 2, 4, 10, 0, {0, 1, 8, 9}},
        {1, 1, 100, 800, 99, {792, 793, 794, 795, 796, 797, 798, 799}},
        {2, 1, 100, 300, 0, {100}},    // column 99 lies outside the pattern
        {2, 1, 100, 300, 99, {199}},
        {7, 1, 4, 6, 0, {0, 1, 2, 3, 4, 5}},  // other modes read the pattern's first pixel
    };
    for (const Case& k : cases) {
        cl_fast_image result(k.result_w, 1, 24), pattern(k.pattern_w, 1, 24), source(k.result_w, 1, 24);
        for (int x = 0; x < k.result_w; ++x) {
            result.set_pixel(x, 0, 0xFFFFFF);
            source.set_pixel(x, 0, 0);
        }
        for (int x = 0; x < k.pattern_w; ++x) pattern.set_pixel(x, 0, x == k.dark_column ? 0 : 0xFFFFFF);
        for (int x = 0; x < k.result_w; ++x) apply_shadow_pattern(x, 0, result, pattern, source, 0, k.mode, k.scale, 1.0, 0.1, 1.0);
        std::vector<int> painted;
        for (int x = 0; x < k.result_w; ++x)
            if (result.GetPixel(x, 0) != 0xFFFFFF) painted.push_back(x);
        EXPECT_EQ(painted, k.painted) << "mode " << k.mode << " dark column " << k.dark_column;
    }
    EXPECT_FALSE(traced("Error in GetPixel")) << "positions outside the pattern are not read";
}

TEST_F(ShadowMerging, SamplerWeightsByPatternGreyRampAndOpacity)
{
    // Pattern grey 153 (p = 0.4), source red 64 (d = 0.749), band 0.1..0.5 (ramp capped at 1),
    // opacity 0.5, over (200, 100, 0) with the colour (0, 0, 250).
    cl_fast_image result(1, 1, 24), pattern(1, 1, 24), source(1, 1, 24), none;
    result.set_pixel(0, 0, RGB(200, 100, 0));
    pattern.set_pixel(0, 0, RGB(153, 0, 0));
    source.set_pixel(0, 0, RGB(64, 255, 255));
    apply_shadow_pattern(0, 0, result, pattern, source, RGB(0, 0, 250), 0, 1.0, 0.5, 0.1, 0.5);
    const double w = (1 - 153 / 255.0) * 1.0 * 0.5;
    EXPECT_EQ(result.GetPixel(0, 0), RGB(BYTE(200 * (1 - w)), BYTE(100 * (1 - w)), BYTE(250 * w)));
    // Without a pattern, and a band whose limits meet: full paint from the low limit.
    result.set_pixel(0, 0, RGB(200, 200, 200));
    source.set_pixel(0, 0, RGB(204, 0, 0));  // d = 0.2
    apply_shadow_pattern(0, 0, result, none, source, 0, 0, 1.0, 1.0, 0.15, 0.15);
    EXPECT_EQ(result.GetPixel(0, 0), 0u);
    result.set_pixel(0, 0, RGB(200, 200, 200));
    apply_shadow_pattern(0, 0, result, none, source, 0, 0, 1.0, 1.0, 0.1, 0.5);
    const double ramp = (1 - 204 / 255.0 - 0.1) / 0.4;
    EXPECT_EQ(GetRValue(result.GetPixel(0, 0)), BYTE(200 * (1 - ramp)));
}

TEST_F(ShadowMerging, CrissCrossBandsWithAnEmptySecondPattern)
{
    // K = 0.6: darkness above it is painted by the second pattern (none given: evenly), below
    // it by the first pattern (black at column 0 only).
    set_setting(criss_cross_cutoff_setting, 60);
    o.use_pattern_image = true;
    o.use_criss_cross_shadows = true;
    o.pattern_repeat_mode = 0;
    ops::write(f("p1.png"), Pic(2, 1).fill([](int x, int) { return x ? Px{255, 255, 255} : Px{0, 0, 0}; }));
    passes(Pic(4, 1, {200, 200, 200}), shadow_row({0, 0, 153, 153}));  // d = 1, 1, 0.4, 0.4
    Pic out = merged();
    EXPECT_EQ(out.at(0, 0).r, 0) << "dark: the second band paints in full";
    EXPECT_EQ(out.at(1, 0).r, 0);
    const double w = (0.4 - 0.1) / (0.6 - 0.1);
    EXPECT_EQ(out.at(2, 0).r, int(200 * (1 - w))) << "the first band through the first pattern";
    EXPECT_EQ(out.at(3, 0).r, 200) << "white in the first pattern";
}

TEST_F(ShadowMerging, InvertedShadowsPaintWhereLitAndEdgesAreNeverPainted)
{
    // Lit (white), shadowed (black) and an edge line drawn alike in shadow and edge passes.
    Pic edge(3, 1);
    edge.at(2, 0) = Px{50, 50, 50};
    passes(Pic(3, 1, {200, 200, 200}), shadow_row({255, 0, 50}), &edge);
    o.shadow_color = RGB(0, 0, 0);
    o.shadow_color_inverted = RGB(255, 0, 0);
    struct Case {
        int mode;
        Px lit, shadowed;
    } cases[] = {
        {0, {200, 200, 200}, {0, 0, 0}},
        {1, {255, 0, 0}, {200, 200, 200}},
        {2, {255, 0, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        o.shadow_invert_mode = k.mode;
        Pic out = merged();
        EXPECT_EQ(out.at(0, 0), k.lit) << "mode " << k.mode;
        EXPECT_EQ(out.at(1, 0), k.shadowed) << "mode " << k.mode;
        EXPECT_EQ(out.at(2, 0), (Px{200, 200, 200})) << "mode " << k.mode << ": the edge line";
    }
}

TEST_F(ShadowMerging, AreaMaskClearsShadowsAndLeavesItsSideFile)
{
    // Mask luminance 129 (bright) and 128 (not) over a black shadow.
    Pic mask(2, 1);
    mask.at(0, 0) = Px{129, 129, 129};
    mask.at(1, 0) = Px{128, 128, 128};
    ops::write(f("mask.png"), mask);
    passes(Pic(2, 1, {200, 200, 200}), shadow_row({0, 0}));
    o.soft_shadow_area_mask = 1;
    Pic out = merged();
    EXPECT_EQ(out.at(0, 0).r, 200) << "cleared";
    EXPECT_EQ(out.at(1, 0).r, 0);
    Pic side = ops::read(f(masked_shadows_file));
    EXPECT_EQ(side.at(0, 0), (Px{255, 255, 255}));
    EXPECT_EQ(side.at(1, 0), (Px{0, 0, 0}));

    o.soft_shadow_area_mask = 2;
    mask.at(0, 0) = Px{127, 127, 127};
    ops::write(f("mask.png"), mask);
    out = merged();
    EXPECT_EQ(out.at(0, 0).r, 200) << "dark mask clears in mode 2";
    EXPECT_EQ(out.at(1, 0).r, 0);

    // The side file stays when a later step fails.
    std::filesystem::remove(f(masked_shadows_file));
    std::filesystem::remove(f("out.png"));
    o.edge_image_name = c("no_edges.png");
    merged(zev_image_result::failed);
    EXPECT_TRUE(ops::exists(f(masked_shadows_file)));
    EXPECT_FALSE(ops::exists(f("out.png")));
}

TEST_F(ShadowMerging, RefusalsAndTheirResults)
{
    auto run = [&](zev_image_result want, const std::string& message) {
        std::filesystem::remove(f("out.png"));
        zev_debug_output_clear();
        EXPECT_EQ(merge_shadows((dir + "/").c_str(), o, c("out.png")), want) << message;
        EXPECT_TRUE(traced(message)) << debug_text();
        EXPECT_FALSE(ops::exists(f("out.png"))) << message;
    };
    passes(Pic(4, 4), Pic(3, 4));
    run(zev_image_result::size_mismatch, "You cannot reuse Soft Shadows if you have changed the model, view, or SketchUp window size.");
    passes(Pic(4, 4), Pic(4, 3));
    run(zev_image_result::size_mismatch, "Image sizes do not match");
    Pic small_edge(4, 3);
    passes(Pic(4, 4), Pic(4, 4), &small_edge);
    run(zev_image_result::size_mismatch, "the edge image is 4 x 3");
    passes(Pic(4, 4), Pic(4, 4));
    o.soft_shadow_area_mask = 1;
    ops::write(f("mask.png"), Pic(4, 2));
    run(zev_image_result::size_mismatch, "Image sizes do not match.");
    o.soft_shadow_area_mask = 0;
    o.use_pattern_image = true;
    run(zev_image_result::failed, "Could not load image: " + f("p1.png"));
    ops::write(f("p1.png"), Pic(2, 2));
    o.pattern_image_name2 = c("p2.png");
    run(zev_image_result::failed, "Could not load image: " + f("p2.png"));
    o.pattern_image_name2 = "";
    o.pattern_scale = 0;
    run(zev_image_result::failed, "The pattern scale must be above 0");
    o.pattern_repeat_mode = 1;  // stretched: the scale is not used
    EXPECT_EQ(merge_shadows((dir + "/").c_str(), o, c("out.png")), zev_image_result::done);
    o.base_image_name = c("none.png");
    run(zev_image_result::failed, "Could not load base image: " + f("none.png"));
    o.base_image_name = c("base.png");
    o.shadow_image_name = c("none.png");
    run(zev_image_result::failed, "Could not load shadow shadow_image image: ");
    o.shadow_image_name = c("shadow.png");
    std::filesystem::remove(f("out.png"));
    EXPECT_EQ(merge_shadows((dir + "/").c_str(), o, c("missing/out.png")), zev_image_result::failed);
    EXPECT_TRUE(traced("Could not save image: " + f("missing/out.png")));
}

}  // namespace
