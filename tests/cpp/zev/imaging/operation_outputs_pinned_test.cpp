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
// mask quarters are all exercised; tall enough for the work to be shared out in bands of rows.
constexpr int W = 67, H = 301;

// Builds fixed synthetic passes and runs each image operation on them, comparing an FNV-1a
// checksum of what ops::read decodes with a pinned value. view is a colour pattern from x and y.
// The other generators build a shadow band, lines, a key-colour border, an alpha plane, a white
// frame and a small hatch. SetUp writes them all as PNG, plus four shifted shadow copies, and
// points TEMP at a tmp folder where tileable-texture side files land. Cases run in table order.
// Rows whose run does nothing only read a file left by an earlier row's call.
Px view(int x, int y) { return Px{(x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (y * 23 + x) % 256}; }
// White, dark inside a slanted band, with a soft ramp at its sides.
Px shadow(int x, int y)
{
    // d = x - y % 80 repeats every 80 rows and slants with x. For d from 6 to 29 the band is dark,
    // 40 + 7 * (d % 6) (d = 10 gives 68). For d from 0 to 5 and 30 to 40 it is a ramp of 150 + 2d.
    // Everywhere else it is white.
    const int d = x - y % 80;
    const int v = d > 5 && d < 30 ? 40 + 7 * (d % 6) : d >= 0 && d <= 40 ? 150 + 2 * d : 255;
    return Px{v, v, v};
}
Px edge(int x, int y)
{
    // The lines are column 9, rows where y % 97 is 31, and the diagonal x + y % 97 = 50, kept out
    // of the first 4 columns and 3 rows.
    const bool line = (x == 9 || y % 97 == 31 || x + y % 97 == 50) && x > 3 && y > 2;
    return line ? Px{20, 20, 20} : Px{255, 255, 255};
}
// Rows 0 to 5, rows H - 6 and up, and columns 61 to 66 take the key colour (1, 2, 3).
Px keyed(int x, int y) { return y < 6 || y > H - 7 || x > 60 ? Px{1, 2, 3} : view(x, y); }
Px with_alpha(int x, int y)
{
    Px p = view(x, y);
    // Alpha is 0 in the first 4 columns, the first 3 rows and from column 59 on, and varies
    // elsewhere.
    p.a = x < 4 || y < 3 || x > 58 ? 0 : (x * 13 + y * 7) % 256;
    return p;
}
// Only x 7 to 54 and y 5 to H - 6 keep the view; the rest is a white frame.
Px framed(int x, int y) { return x >= 7 && x < 55 && y >= 5 && y < H - 5 ? view(x, y) : Px{255, 255, 255}; }
// An 8 x 6 tile, dark wherever x + 2y is a multiple of 5.
Px hatch(int x, int y) { return (x + 2 * y) % 5 == 0 ? Px{30, 30, 30} : Px{255, 255, 255}; }

// FNV-1a over what the decoder reads back.
uint64_t pixel_checksum(const Pic& p)
{
    uint64_t h = 1469598103934665603ull;
    // Each 32-bit value is mixed one byte at a time, low byte first. The order is width, height,
    // the alpha flag, then every pixel in px order.
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(uint32_t(p.w));
    mix(uint32_t(p.h));
    mix(p.alpha ? 1 : 0);
    // Red sits in the low byte and alpha in the top byte, so a change in any channel moves the
    // checksum.
    for (const Px& c : p.px) mix(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
    return h;
}

class OperationOutputsPinned : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // TEMP points here, so temporary files land where the "tmp/" rows look for them.
        tmp = (temp.root / "tmp").string();
        std::filesystem::create_directories(tmp);
        setenv("TEMP", tmp.c_str(), 1);
        ops::write(f("view.png"), Pic(W, H).fill(view));
        ops::write(f("shadow.png"), Pic(W, H).fill(shadow));
        ops::write(f("edge.png"), Pic(W, H).fill(edge));
        ops::write(f("keyed.png"), Pic(W, H).fill(keyed));
        ops::write(f("second.png"),
                   Pic(W, H).fill([](int x, int y) { return x % 7 == 0 ? shadow(x, y) : keyed(x, y); }));
        ops::write(f("alpha.png"), Pic(W, H).fill(with_alpha), true);
        ops::write(f("framed.png"), Pic(W, H).fill(framed));
        ops::write(f("hatch.png"), Pic(8, 6).fill(hatch));
        // Shadow00i is the shadow shifted 5i columns and 3i rows, wrapping around, and sits beside
        // the other passes in the scratch folder.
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
    // The folder-taking calls get the scratch folder with a trailing slash.
    const CString folder = (dir + "/").c_str();
    zev_shadow_options patterned = shadow_options();
    // The patterned variant turns on the hatch pattern, the soft mask area, invert mode 2 and its
    // inverted colour.
    patterned.use_pattern_image = true;
    patterned.soft_shadow_area_mask = 1;
    patterned.shadow_invert_mode = 2;
    patterned.shadow_color_inverted = RGB(200, 180, 20);
    auto combine = [&](const char* rule, const char* out) {
        return combine_images(rule, c("view.png"), c("shadow.png"), c(out)) == done;
    };
    auto edges = [&](const char* out, double strength, int mode) {
        return merge_edges(c("view.png"), c("edge.png"), c(out), strength, mode) == done;
    };
    struct Case {
        const char* name;
        std::function<bool()> run;
        std::string output;  // in the scratch folder, or "tmp/..." for a side file
        uint64_t checksum;
    } cases[] = {
        {"merge_images", [&] { return merge_images(folder, 4, c("merged.png")) == done; },
         "merged.png", 0xa06304e0868ae6b5ull},
        {"combine AVERAGE", [&] { return combine("AVERAGE", "c0.png"); },
         "c0.png", 0x518a8874f55d71cdull},
        {"combine KEEP_DIFFERENCES", [&] { return combine("KEEP_DIFFERENCES", "c1.png"); },
         "c1.png", 0x5e3b92fcb98b6f7cull},
        {"combine MERGE_SHADOW", [&] { return combine("MERGE_SHADOW", "c2.png"); },
         "c2.png", 0x507efc9707ae759ull},
        {"combine MASK_SHADOW", [&] { return combine("MASK_SHADOW", "c3.png"); },
         "c3.png", 0x7e5a2128a992067eull},
        {"merge_edges", [&] { return edges("e0.png", 0.5, 0); },
         "e0.png", 0xfa36183edf8a5098ull},
        {"merge_edges checkerboard", [&] { return edges("e1.png", 0.7, 1); },
         "e1.png", 0xf463b454415f73cbull},
        {"merge_shadows", [&] { return merge_shadows(folder, shadow_options(), c("s0.png")) == done; },
         "s0.png", 0x43b549ff9739d948ull},
        {"merge_shadows patterned", [&] { return merge_shadows(folder, patterned, c("s1.png")) == done; },
         "s1.png", 0xdbe06611c102c92bull},
        {"merge_shadows mask side file", [] { return true; },
         "Masked_Shadows.png", 0x39d6faa47cbd62e5ull},
        {"merge_alpha", [&] { return merge_alpha_image(c("view.png"), c("alpha.png"), c("ma.png")); },
         "ma.png", 0x983f2a28c11d4f50ull},
        {"make_alpha", [&] { return make_alpha(c("keyed.png"), c("a0.png"), false, RGB(1, 2, 3)); },
         "a0.png", 0x6f2ce0fe1126894cull},
        {"make_alpha trimmed", [&] { return make_alpha(c("keyed.png"), c("a1.png"), true, RGB(1, 2, 3)); },
         "a1.png", 0xca6bac1b29dbd2a6ull},
        {"make_alpha2", [&] { return make_alpha2(c("keyed.png"), c("second.png"), c("a2.png"), true, RGB(1, 2, 3)); },
         "a2.png", 0xbfffe265c1b41233ull},
        {"add_alpha", [&] { return add_alpha(c("keyed.png"), c("a3.png"), RGB(1, 2, 3), false, true); },
         "a3.png", 0xca6bac1b29dbd2a6ull},
        {"add_alpha first pixel", [&] { return add_alpha(c("keyed.png"), c("a4.png"), 0, true, false); },
         "a4.png", 0x5eef0b3b99dbd84ull},
        {"trim_image", [&] { return trim_image(c("framed.png"), c("t0.png")); },
         "t0.png", 0xa1ae917c8459f43bull},
        {"trim_alpha", [&] { return trim_alpha(c("alpha.png"), c("t1.png")); },
         "t1.png", 0xf1c31852914d7d0cull},
        {"trim_image2", [&] { return trim_image2(c("view.png"), c("edge.png"), c("t2.png")) == done; },
         "t2.png", 0x1b2f17faa57ff1f8ull},
        {"make_tileable linear", [&] { return make_tileable(c("view.png"), c("tl.png"), "l"); },
         "tl.png", 0xcb775715722ebcb2ull},
        {"linear shifted copy", [] { return true; },
         "tmp/diagonal.png", 0xceb46a8feda3574eull},
        {"linear mask", [] { return true; },
         "tmp/linear_mask.png", 0xd1417b22b3085692ull},
        {"linear first weights", [] { return true; },
         "tmp/linear_merge1.png", 0x2a331543ac9c13b3ull},
        {"linear second weights", [] { return true; },
         "tmp/linear_merge2.png", 0x62acab0bc8659f3bull},
        {"make_tileable radial", [&] { return make_tileable(c("view.png"), c("tr.png"), "r"); },
         "tr.png", 0x61f6a7ab22e36632ull},
        {"radial mask", [] { return true; },
         "tmp/radial_mask.png", 0xe24c4f39036fa732ull},
        {"radial first weights", [] { return true; },
         "tmp/radial_merge1.png", 0x957f826831a17f42ull},
        {"radial second weights", [] { return true; },
         "tmp/radial_merge2.png", 0x71cfd5bbd2c478d2ull},
        {"adjust_illumination", [&] { return adjust_illumination(c("view.png"), c("il.png")); },
         "il.png", 0xdefb6d119b3102a3ull},
        {"adjust_illumination alpha", [&] { return adjust_illumination(c("alpha.png"), c("il2.png")); },
         "il2.png", 0x543ce090e1453582ull},
        {"test_image row cache", [&] { return test_image(c("view.png"), c("x1.png"), 1); },
         "x1.png", 0x604b5e199e805358ull},
        {"test_image memory", [&] { return test_image(c("view.png"), c("x2.png"), 2); },
         "x2.png", 0x604b5e199e805358ull},
        {"test_image device context", [&] { return test_image(c("view.png"), c("x3.png"), 3); },
         "x3.png", 0x604b5e199e805358ull},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // ASSERT ends the test at the first failing run, since later side-file rows need the files
        // earlier runs leave.
        ASSERT_TRUE(k.run()) << debug_text();
        // substr(3) keeps the slash, so "tmp/diagonal.png" becomes tmp + "/diagonal.png".
        const std::string path = k.output.rfind("tmp/", 0) == 0 ? tmp + k.output.substr(3) : f(k.output);
        const Pic out = ops::read(path);
        ASSERT_GT(out.w, 0) << path;
        // A mismatch prints the computed checksum in the same literal form the table uses.
        EXPECT_EQ(pixel_checksum(out), k.checksum) << std::hex << "0x" << pixel_checksum(out) << "ull";
    }
}

}  // namespace
