// The key-colour alpha with its tolerance setting, the key from the first pixel and the trim.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/base/zev_globals.h"
#include "zev/imaging/zev_key_colour_alpha.h"

namespace {

using ops::Pic;
using ops::Px;

// Tests add_alpha, which clears the alpha of pixels near a key colour. The tolerance is a percent
// held in the global alpha_swap_tolerance_setting, which set_tolerance writes before each call.
// The call can also take its key from the first pixel and trim the output to the box of opaque
// pixels. The output is PNG whatever its extension.
class KeyColourAlpha : public OperationsTest {
protected:
    static void set_tolerance(int percent)
    {
        get_global_variable_array().set_global_int(alpha_swap_tolerance_setting, &percent, 0);
    }
};

TEST_F(KeyColourAlpha, ToleranceInPercentOf255PlusOne)
{
    // Distances from the key (100, 100, 100) in one channel: 0, 1, 2, 13, 14.
    const int offsets[] = {0, 1, 2, 13, 14};
    ops::write(f("in.png"), Pic(5, 1).fill([&](int x, int) { return Px{100, 100 + offsets[x], 100}; }));
    struct Case {
        int percent;
        std::vector<int> alphas;
    } cases[] = {
        {0, {0, 0, 255, 255, 255}},  // t = 1
        {5, {0, 0, 0, 0, 255}},      // t = 5 * 255 / 100 + 1 = 13
        {6, {0, 0, 0, 0, 0}},        // t = 16
        {4, {0, 0, 0, 255, 255}},    // t = 11
        {100, {0, 0, 0, 0, 0}},      // t = 256: every pixel
    };
    // In these cases only green differs from the key, and a pixel is cleared when its offset is at
    // most t. For example, 5% gives t = 13, which clears offset 13 but not 14.
    for (const Case& k : cases) {
        set_tolerance(k.percent);
        // The key is the one passed in, with no trim.
        ASSERT_TRUE(add_alpha(c("in.png"), c("out.bmp"), RGB(100, 100, 100), false, false)) << k.percent;
        EXPECT_TRUE(ops::is_png(f("out.bmp")));
        Pic out = ops::read(f("out.bmp"));
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(out.at(x, 0).a, k.alphas[size_t(x)]) << k.percent << "% at " << x;
            // Only alpha changes; the colour channels are written back unchanged.
            EXPECT_EQ(out.at(x, 0).g, 100 + offsets[x]) << "colours are kept";
        }
    }
}

TEST_F(KeyColourAlpha, KeyFromTheFirstPixelAndTrimToTheOpaquePixels)
{
    set_tolerance(0);
    Pic in(12, 9, {30, 60, 90});
    for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 8; ++x) in.at(x, y) = Px{x, y, 200};
    ops::write(f("in.png"), in);
    // The key comes from the first pixel, (30, 60, 90), so RGB(1, 1, 1) is unused. At tolerance 0
    // the block at x 2 to 8, y 3 to 5 stays opaque, and the trim leaves that 7 x 3 box.
    ASSERT_TRUE(add_alpha(c("in.png"), c("out.png"), RGB(1, 1, 1), true, true));
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, 7) << "the box of what stays visible";
    ASSERT_EQ(out.h, 3);
    EXPECT_EQ(out.at(0, 0), (Px{2, 3, 200, 255}));
    EXPECT_EQ(out.at(6, 2), (Px{8, 5, 200, 255}));

    ops::write(f("no_key.png"), Pic(5, 4, {7, 7, 7}));
    // No pixel matches the key, so nothing is cleared and the trim keeps the whole picture.
    ASSERT_TRUE(add_alpha(c("no_key.png"), c("whole.png"), RGB(200, 0, 0), false, true));
    EXPECT_EQ(ops::read(f("whole.png")).w, 5) << "no key pixel: kept whole";
    // Every pixel matches, so nothing is opaque; the trim keeps the picture whole, all at alpha 0.
    ASSERT_TRUE(add_alpha(c("no_key.png"), c("clear.png"), RGB(7, 7, 7), false, true));
    Pic clear = ops::read(f("clear.png"));
    EXPECT_EQ(clear.w, 5) << "nothing opaque: kept whole";
    EXPECT_EQ(clear.at(4, 3).a, 0);

    EXPECT_FALSE(add_alpha(c("none.png"), c("x.png"), 0, false, false));
    EXPECT_TRUE(traced("Cannot load image: " + f("none.png")));
    EXPECT_FALSE(ops::exists(f("x.png")));
}

}  // namespace
