// Every image operation's output on one fixed set of synthetic passes, pinned by a checksum of
// the decoded pixels (size, alpha plane and every channel), so that a faster way of computing
// or encoding a result cannot change a single value of it. The checksums were taken from the
// operations as first written, pixel call by pixel call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "operations_fixture.h"
#include "zev/imaging/zev_alpha_images.h"
#include "zev/imaging/zev_alpha_merge.h"
#include "zev/imaging/zev_edge_merging.h"
#include "zev/imaging/zev_illumination.h"
#include "zev/imaging/zev_key_colour_alpha.h"
#include "zev/imaging/zev_pass_merging.h"
#include "zev/imaging/zev_reference_trim.h"
#include "zev/imaging/zev_shadow_merging.h"
#include "zev/imaging/zev_tileable_textures.h"
#include "zev/imaging/zev_trimming.h"

namespace {

using ops::Pic;
using ops::Px;

// Odd sizes, so that row padding, the even rounding of the tileable texture and the mirrored
// mask quarters are all exercised.
constexpr int W = 67, H = 45;

Px view(int x, int y) { return Px{(x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (y * 23 + x) % 256}; }
// White, dark inside a slanted band, with a soft ramp at its sides.
Px shadow(int x, int y)
{
    const int d = x - y;
    const int v = d > 5 && d < 30 ? 40 + 7 * (d % 6) : d >= 0 && d <= 40 ? 150 + 2 * d : 255;
    return Px{v, v, v};
}
Px edge(int x, int y) { return (x == 9 || y == 31 || x + y == 50) && x > 3 && y > 2 ? Px{20, 20, 20} : Px{255, 255, 255}; }
Px keyed(int x, int y) { return y < 6 || y > 38 || x > 60 ? Px{1, 2, 3} : view(x, y); }
Px with_alpha(int x, int y)
{
    Px p = view(x, y);
    p.a = x < 4 || y < 3 || x > 58 ? 0 : (x * 13 + y * 7) % 256;
    return p;
}
Px framed(int x, int y) { return x >= 7 && x < 55 && y >= 5 && y < 40 ? view(x, y) : Px{255, 255, 255}; }
Px hatch(int x, int y) { return (x + 2 * y) % 5 == 0 ? Px{30, 30, 30} : Px{255, 255, 255}; }

// FNV-1a over what the decoder reads back.
uint64_t pixel_checksum(const Pic& p)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(uint32_t(p.w));
    mix(uint32_t(p.h));
    mix(p.alpha ? 1 : 0);
    for (const Px& c : p.px) mix(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
    return h;
}

class OperationOutputsPinned : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        tmp = (temp.root / "tmp").string();
        std::filesystem::create_directories(tmp);
        setenv("TEMP", tmp.c_str(), 1);
        ops::write(f("view.png"), Pic(W, H).fill(view));
        ops::write(f("shadow.png"), Pic(W, H).fill(shadow));
        ops::write(f("edge.png"), Pic(W, H).fill(edge));
        ops::write(f("keyed.png"), Pic(W, H).fill(keyed));
        ops::write(f("second.png"), Pic(W, H).fill([](int x, int y) { return x % 7 == 0 ? shadow(x, y) : keyed(x, y); }));
        ops::write(f("alpha.png"), Pic(W, H).fill(with_alpha), true);
        ops::write(f("framed.png"), Pic(W, H).fill(framed));
        ops::write(f("hatch.png"), Pic(8, 6).fill(hatch));
        for (int i = 0; i < 4; ++i)
            ops::write(f("Shadow00" + std::to_string(i) + ".png"),
                       Pic(W, H).fill([i](int x, int y) { return shadow((x + 5 * i) % W, (y + 3 * i) % H); }));
    }
    void TearDown() override
    {
        unsetenv("TEMP");
        OperationsTest::TearDown();
    }
    zev_shadow_options shadow_options() const
    {
        zev_shadow_options o;
        o.base_image_name = c("view.png");
        o.shadow_image_name = c("shadow.png");
        o.edge_image_name = c("edge.png");
        o.shadow_mask_image_name = c("framed.png");
        o.pattern_image_name1 = c("hatch.png");
        o.shadow_color = RGB(30, 40, 90);
        o.shadow_opacity = 60;
        o.pattern_scale = 1;
        return o;
    }
    std::string tmp;
};

TEST_F(OperationOutputsPinned, EveryOperationGivesThePinnedPixels)
{
    using done_t = zev_image_result;
    const done_t done = done_t::done;
    const CString folder = (dir + "/").c_str();
    zev_shadow_options patterned = shadow_options();
    patterned.use_pattern_image = true;
    patterned.soft_shadow_area_mask = 1;
    patterned.shadow_invert_mode = 2;
    patterned.shadow_color_inverted = RGB(200, 180, 20);
    struct Case {
        const char* name;
        std::function<bool()> run;
        std::string output;  // in the scratch folder, or "tmp/..." for a side file
        uint64_t checksum;
    } cases[] = {
        {"merge_images", [&] { return merge_images(folder, 4, c("merged.png")) == done; }, "merged.png", 0xe39120cdacd431b7ull},
        {"combine AVERAGE", [&] { return combine_images("AVERAGE", c("view.png"), c("shadow.png"), c("c0.png")) == done; }, "c0.png", 0x3e7b08b80d0e18cbull},
        {"combine KEEP_DIFFERENCES", [&] { return combine_images("KEEP_DIFFERENCES", c("view.png"), c("shadow.png"), c("c1.png")) == done; }, "c1.png", 0xd6b803778b7801abull},
        {"combine MERGE_SHADOW", [&] { return combine_images("MERGE_SHADOW", c("view.png"), c("shadow.png"), c("c2.png")) == done; }, "c2.png", 0x9c607ca24d2cd2dull},
        {"combine MASK_SHADOW", [&] { return combine_images("MASK_SHADOW", c("view.png"), c("shadow.png"), c("c3.png")) == done; }, "c3.png", 0xaf1fb3e9e967a80cull},
        {"merge_edges", [&] { return merge_edges(c("view.png"), c("edge.png"), c("e0.png"), 0.5, 0) == done; }, "e0.png", 0x62abafa1c19ceedull},
        {"merge_edges checkerboard", [&] { return merge_edges(c("view.png"), c("edge.png"), c("e1.png"), 0.7, 1) == done; }, "e1.png", 0xebf534d593f700caull},
        {"merge_shadows", [&] { return merge_shadows(folder, shadow_options(), c("s0.png")) == done; }, "s0.png", 0x8cba4035d0c5690bull},
        {"merge_shadows patterned", [&] { return merge_shadows(folder, patterned, c("s1.png")) == done; }, "s1.png", 0xeb6ae0eafc52488aull},
        {"merge_shadows mask side file", [] { return true; }, "Masked_Shadows.png", 0xef2d02c11e2e2063ull},
        {"merge_alpha", [&] { return merge_alpha_image(c("view.png"), c("alpha.png"), c("ma.png")); }, "ma.png", 0x4d4e7a22aa5e65e3ull},
        {"make_alpha", [&] { return make_alpha(c("keyed.png"), c("a0.png"), false, RGB(1, 2, 3)); }, "a0.png", 0xd4eb7a81d2013053ull},
        {"make_alpha trimmed", [&] { return make_alpha(c("keyed.png"), c("a1.png"), true, RGB(1, 2, 3)); }, "a1.png", 0xc37e766dd70e069dull},
        {"make_alpha2", [&] { return make_alpha2(c("keyed.png"), c("second.png"), c("a2.png"), true, RGB(1, 2, 3)); }, "a2.png", 0xf756575d77d680f1ull},
        {"add_alpha", [&] { return add_alpha(c("keyed.png"), c("a3.png"), RGB(1, 2, 3), false, true); }, "a3.png", 0xc37e766dd70e069dull},
        {"add_alpha first pixel", [&] { return add_alpha(c("keyed.png"), c("a4.png"), 0, true, false); }, "a4.png", 0x5128c054925ab943ull},
        {"trim_image", [&] { return trim_image(c("framed.png"), c("t0.png")); }, "t0.png", 0x5b7ed4817cd71760ull},
        {"trim_alpha", [&] { return trim_alpha(c("alpha.png"), c("t1.png")); }, "t1.png", 0x5a5d0bc0f32c477bull},
        {"trim_image2", [&] { return trim_image2(c("view.png"), c("edge.png"), c("t2.png")) == done; }, "t2.png", 0xb48de05ae8349eb3ull},
        {"make_tileable linear", [&] { return make_tileable(c("view.png"), c("tl.png"), "l"); }, "tl.png", 0x996b9d0b66cd6125ull},
        {"linear shifted copy", [] { return true; }, "tmp/diagonal.png", 0x865324c304836f99ull},
        {"linear mask", [] { return true; }, "tmp/linear_mask.png", 0x6072096ab767d4fdull},
        {"linear first weights", [] { return true; }, "tmp/linear_merge1.png", 0x3ec310e320009b35ull},
        {"linear second weights", [] { return true; }, "tmp/linear_merge2.png", 0xfc906f23d2c87405ull},
        {"make_tileable radial", [&] { return make_tileable(c("view.png"), c("tr.png"), "r"); }, "tr.png", 0x10f88d8000a1f8d5ull},
        {"radial mask", [] { return true; }, "tmp/radial_mask.png", 0xcdc90962fbdcc03dull},
        {"radial first weights", [] { return true; }, "tmp/radial_merge1.png", 0x7301ad90ad89d5f6ull},
        {"radial second weights", [] { return true; }, "tmp/radial_merge2.png", 0xc8e7e810d0720bb6ull},
        {"adjust_illumination", [&] { return adjust_illumination(c("view.png"), c("il.png")); }, "il.png", 0x68fd729da9668791ull},
        {"adjust_illumination alpha", [&] { return adjust_illumination(c("alpha.png"), c("il2.png")); }, "il2.png", 0x59a534e55edc22dcull},
        {"test_image row cache", [&] { return test_image(c("view.png"), c("x1.png"), 1); }, "x1.png", 0x7f83618a395c0db7ull},
        {"test_image memory", [&] { return test_image(c("view.png"), c("x2.png"), 2); }, "x2.png", 0x7f83618a395c0db7ull},
        {"test_image device context", [&] { return test_image(c("view.png"), c("x3.png"), 3); }, "x3.png", 0x7f83618a395c0db7ull},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.run()) << debug_text();
        const std::string path = k.output.rfind("tmp/", 0) == 0 ? tmp + k.output.substr(3) : f(k.output);
        const Pic out = ops::read(path);
        ASSERT_GT(out.w, 0) << path;
        EXPECT_EQ(pixel_checksum(out), k.checksum) << std::hex << "0x" << pixel_checksum(out) << "ull";
    }
}

}  // namespace
