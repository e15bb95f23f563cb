// Every operation of two or more pictures, given pictures of unequal sizes: the sizes are
// compared before a pixel is written, so a refusal writes nothing and a larger or smaller
// picture that the operation may take is read only where it has pixels.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "operations_fixture.h"
#include "zev/imaging/zev_alpha_images.h"
#include "zev/imaging/zev_alpha_merge.h"
#include "zev/imaging/zev_edge_merging.h"
#include "zev/imaging/zev_pass_merging.h"
#include "zev/imaging/zev_reference_trim.h"
#include "zev/imaging/zev_shadow_merging.h"

namespace {

using ops::Pic;
using ops::Px;

// Runs each operation that takes two or more pictures against pictures of unequal sizes, from a
// table of cases. Each case names the pictures to write and their sizes, a call that runs the
// operation, the result expected and, for a refusal, a text that must appear in the trace. The
// loop wipes the folder, writes the pictures filled by content(), and runs the call twice. It then
// checks either the trace and that only the inputs remain, or that out.png exists. The shorthands
// name the three results, and as_result maps the bool returned by some operations onto them.
constexpr zev_image_result done = zev_image_result::done, failed = zev_image_result::failed,
                           mismatch = zev_image_result::size_mismatch;
// Operations that return a bool can only map to done or failed, so their refusals expect failed
// rather than mismatch.
zev_image_result as_result(bool ok) { return ok ? done : failed; }

// Content everywhere, and a top-left pixel of its own (the reference's ground colour).
Px content(int x, int y) { return x + y == 0 ? Px{255, 255, 255} : Px{(x * 37 + y * 11) % 200, (y * 53) % 256, 0}; }

// Width and height of a picture a case writes.
struct size {
    int w, h;
};

// Adds the shadow merge's option set and a short call for it to the operations fixture.
class UnequalSizes : public OperationsTest {
protected:
    // The shadow merge's options over the files base, shadow, edge, mask and p1 of the folder.
    zev_shadow_options shadow_options(int area_mask, bool patterns) const
    {
        zev_shadow_options o;
        o.base_image_name = c("base.png");
        o.shadow_image_name = c("shadow.png");
        o.edge_image_name = c("edge.png");
        o.shadow_mask_image_name = c("mask.png");
        o.pattern_image_name1 = c("p1.png");
        // The cases pass 0 when no mask file is written and 1 or 2 when mask.png exists.
        o.soft_shadow_area_mask = area_mask;
        o.use_pattern_image = patterns;
        o.pattern_repeat_mode = 2;
        o.pattern_scale = 1;
        o.shadow_opacity = 100;
        o.shadow_invert_mode = 2;
        o.use_criss_cross_shadows = true;
        return o;
    }
    zev_image_result shadows(int area_mask, bool patterns = false)
    {
        // The folder goes in with a trailing slash, while the options name the files inside it.
        return merge_shadows((dir + "/").c_str(), shadow_options(area_mask, patterns), c("out.png"));
    }
};

TEST_F(UnequalSizes, RefusedBeforeAnyPixelIsWrittenOrReadWhereThePicturesHaveIt)
{
    // Each size differs from n by one row or column, except small at 3 x 2.
    const size n{9, 7}, shorter{9, 6}, taller{9, 8}, narrower{8, 7}, wider{10, 7}, small{3, 2};
    const struct {
        const char* what;
        std::map<std::string, size> pictures;
        // The lambdas capture by reference, so they can call the fixture's shadows() and c() when
        // the loop runs them.
        std::function<zev_image_result()> run;
        zev_image_result result;
        const char* message;  // traced for a refusal
    } cases[] = {
        {"shadows: a shorter shadow pass through the area mask",
         {{"base.png", n}, {"shadow.png", shorter}, {"edge.png", n}, {"mask.png", n}},
         [&] { return shadows(1); }, mismatch, "Image sizes do not match"},
        {"shadows: a taller shadow pass through the area mask",
         {{"base.png", n}, {"shadow.png", taller}, {"edge.png", n}, {"mask.png", n}},
         [&] { return shadows(2); }, mismatch, "Image sizes do not match"},
        {"shadows: a shorter shadow pass", {{"base.png", n}, {"shadow.png", shorter}, {"edge.png", n}},
         [&] { return shadows(0); }, mismatch, "Image sizes do not match"},
        {"shadows: a narrower shadow pass", {{"base.png", n}, {"shadow.png", narrower}, {"edge.png", n}, {"mask.png", n}},
         [&] { return shadows(1); }, mismatch, "You cannot reuse Soft Shadows"},
        {"shadows: a shorter mask", {{"base.png", n}, {"shadow.png", n}, {"edge.png", n}, {"mask.png", shorter}},
         [&] { return shadows(1); }, mismatch, "Image sizes do not match."},
        {"shadows: a wider mask", {{"base.png", n}, {"shadow.png", n}, {"edge.png", n}, {"mask.png", wider}},
         [&] { return shadows(1); }, mismatch, "Image sizes do not match."},
        {"shadows: a shorter edge pass", {{"base.png", n}, {"shadow.png", n}, {"edge.png", shorter}},
         [&] { return shadows(0); }, mismatch, "the edge image is 9 x 6"},
        {"shadows: a taller mask and larger edge pass, small patterns",
         {{"base.png", n}, {"shadow.png", n}, {"edge.png", {12, 9}}, {"mask.png", taller}, {"p1.png", small}},
         [&] { return shadows(1, true); }, done, nullptr},
        {"edges: a shorter edge pass", {{"a.png", n}, {"b.png", shorter}},
         [&] { return merge_edges(c("a.png"), c("b.png"), c("out.png"), 0.5, 0); }, mismatch, "Image sizes do not match"},
        {"edges: a larger edge pass", {{"a.png", n}, {"b.png", {12, 9}}},
         [&] { return merge_edges(c("a.png"), c("b.png"), c("out.png"), 0.5, 1); }, done, nullptr},
        {"combine: a shorter second picture", {{"a.png", n}, {"b.png", shorter}},
         [&] { return combine_images("MERGE_SHADOW", c("a.png"), c("b.png"), c("out.png")); }, mismatch,
         "Image sizes do not match"},
        {"combine: a wider second picture", {{"a.png", n}, {"b.png", wider}},
         [&] { return combine_images("AVERAGE", c("a.png"), c("b.png"), c("out.png")); }, mismatch,
         "Image sizes do not match"},
        {"series: a shorter second picture", {{"Shadow000.png", n}, {"Shadow001.png", shorter}},
         [&] { return merge_images(dir.c_str(), 2, c("out.png")); }, mismatch, "Image sizes do not match"},
        {"series: a wider third picture", {{"Shadow000.png", n}, {"Shadow001.png", n}, {"Shadow002.png", wider}},
         [&] { return merge_images(dir.c_str(), 3, c("out.png")); }, mismatch, "Image sizes do not match"},
        {"alpha merge: a smaller upper picture", {{"a.png", n}, {"b.png", small}},
         [&] { return as_result(merge_alpha_image(c("a.png"), c("b.png"), c("out.png"))); }, done, nullptr},
        {"alpha merge: a larger upper picture", {{"a.png", small}, {"b.png", n}},
         [&] { return as_result(merge_alpha_image(c("a.png"), c("b.png"), c("out.png"))); }, done, nullptr},
        {"alpha from two: a shorter second picture", {{"a.png", n}, {"b.png", shorter}},
         [&] { return as_result(make_alpha2(c("a.png"), c("b.png"), c("out.png"), true, 0)); }, failed,
         "Input images are not the same size"},
        {"alpha from two: a wider second picture", {{"a.png", n}, {"b.png", wider}},
         [&] { return as_result(make_alpha2(c("a.png"), c("b.png"), c("out.png"), false, 0)); }, failed,
         "Input images are not the same size"},
        {"trim by reference: a reference beyond the picture", {{"a.png", small}, {"b.png", n}},
         [&] { return trim_image2(c("a.png"), c("b.png"), c("out.png")); }, mismatch, "Image sizes do not match"},
        {"trim by reference: a smaller reference", {{"a.png", n}, {"b.png", small}},
         [&] { return trim_image2(c("a.png"), c("b.png"), c("out.png")); }, done, nullptr},
    };
    for (const auto& k : cases) {
        // Wiping the folder keeps files from the previous case out of this case's file count.
        std::filesystem::remove_all(dir);
        for (const auto& [name, s] : k.pictures) ops::write(f(name), Pic(s.w, s.h).fill(content));
        // Clearing the debug output means traced() and debug_text() see only this case's messages.
        zev_debug_output_clear();
        EXPECT_EQ(k.run(), k.result) << k.what << "\n" << debug_text();
        // Again: a heap harmed by the first run fails here if not before.
        EXPECT_EQ(k.run(), k.result) << k.what;
        if (k.message) {
            EXPECT_TRUE(traced(k.message)) << k.what << "\n" << debug_text();
            // The folder holds exactly the pictures written, so the refusal left no output or
            // partial file.
            EXPECT_EQ(ops::files_in(dir).size(), k.pictures.size()) << k.what << ": nothing written";
        } else {
            // Accepted cases include inputs larger than the base (edge 12 x 9) and smaller ones
            // (small 3 x 2), and each must still write out.png.
            EXPECT_TRUE(ops::exists(f("out.png"))) << k.what;
        }
    }
}

}  // namespace
