// Tileable textures: the even size, the masks, the blend worked out here, the seams of the
// tiled result, the side files and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "operations_fixture.h"
#include "zev/imaging/zev_tileable_textures.h"

namespace {

using ops::Pic;
using ops::Px;

// Checks make_tileable against results worked out in the test itself, reading back both the output
// picture and the side files the operation leaves behind. SetUp points TEMP at a fresh tmp folder
// under the fixture's root before each test, so side() can find those files and the refusal test
// can see that none were made. TearDown drops the variable before the base fixture cleans up. The
// linear mask and the blend are recomputed pixel by pixel and compared exactly, the seam test
// measures the joins of the tiled result, and the other tests cover the even size, a flat colour
// and the refusals.
class TileableTextures : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        tmp = (temp.root / "tmp").string();
        std::filesystem::create_directories(tmp);
        // Overwrite is 1, so any TEMP already set is replaced and the tests look for side files
        // only in this test's own folder.
        setenv("TEMP", tmp.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TEMP");
        OperationsTest::TearDown();
    }
    // Only builds the path of a side file in the TEMP folder; whether the file exists is left to
    // the caller.
    std::string side(const char* name) const { return tmp + "/" + name; }
    std::string tmp;
};

// The linear mask of the top-left quarter, mirrored, worked out here.
int linear_mask(int x, int y, int w, int h)
{
    // Worked example at 100 x 100: (25, 49) gives qx 25 and qy 49, d = max(25/50, 1/50) = 0.5, so
    // 255 - 127.5 truncates to 127.
    const int hw = w / 2, hh = h / 2;
    // Folds every pixel into the top-left quarter: at w = 10, x = 7 becomes 10 - 1 - 7 = 2, so
    // columns 2 and 7 get the same value.
    const int qx = x < hw ? x : w - 1 - x, qy = y < hh ? y : h - 1 - y;
    // d is the larger of the two relative distances from the middle: 1 at the outer edge, 1/hw
    // next to the middle, so the mask rises in square rings.
    const double d = std::max(double(hw - qx) / hw, double(hh - qy) / hh);
    // The floor of 1 keeps every mask value above zero, so m1 + m2 in the blend is at least 2 and
    // is never a zero divisor; the corner (0, 0) hits that floor.
    return int(std::min(255.0, std::max(1.0, 255 - 255 * d)));
}

// Each channel varies differently with x and y, so a shifted copy differs from the source almost
// everywhere; the modulo keeps every channel in 0..255.
Px texture(int x, int y) { return Px{(x * 37 + y * 11) % 256, (x * x + y) % 256, (y * 23) % 256}; }

TEST_F(TileableTextures, LinearBlendOfThePictureAndItsShiftedCopy)
{
    // The odd 11 x 9 source checks that the operation drops one column and one row to reach even
    // sizes, confirmed by the size asserts below.
    ops::write(f("in.png"), Pic(11, 9).fill(texture));  // used as 10 x 8
    ASSERT_TRUE(make_tileable(c("in.png"), c("out.png"), "l"));
    const int w = 10, h = 8;
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, w);
    ASSERT_EQ(out.h, h);
    Pic mask = ops::read(side("linear_mask.png"));
    Pic shifted = ops::read(side("diagonal.png"));
    Pic first = ops::read(side("linear_merge1.png")), second = ops::read(side("linear_merge2.png"));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // m2 is the mask half a picture away, wrapping: at 10 x 8, (0, 0) pairs with (5, 4),
            // where qx = 4, qy = 3, d = max(1/5, 1/4) = 0.25, so m2 = 191 against m1 = 1.
            const int m1 = linear_mask(x, y, w, h), m2 = linear_mask((x + w / 2) % w, (y + h / 2) % h, w, h);
            ASSERT_EQ(mask.at(x, y).r, m1) << x << "," << y;
            const Px p = texture(x, y), q = texture((x + w / 2) % w, (y + h / 2) % h);
            // The diagonal side file holds the source moved by half the width and height with
            // wraparound, so source pixel p appears at the shifted position.
            ASSERT_EQ(shifted.at((x + w / 2) % w, (y + h / 2) % h), p);
            // Both weighted terms stay doubles and the sum is truncated once, so the expected
            // value is exact; at (0, 0) the shifted copy gets 191 of the 192 parts.
            auto blend = [&](int a, int b) { return int(double(a * m1) / (m1 + m2) + double(b * m2) / (m1 + m2)); };
            ASSERT_EQ(out.at(x, y), (Px{blend(p.r, q.r), blend(p.g, q.g), blend(p.b, q.b)})) << x << "," << y;
            // The merge side files are checked one channel each: the first holds the source's red
            // weighted by m1 in integer arithmetic, the second the shifted red weighted by m2.
            ASSERT_EQ(first.at(x, y).g, p.r * m1 / (m1 + m2));
            ASSERT_EQ(second.at(x, y).b, q.r * m2 / (m1 + m2));
        }
    // Upper-case "R" and the spelled-out "radial" are run here and compared with the linear output
    // below.
    ASSERT_TRUE(make_tileable(c("in.png"), c("out_R.png"), "R"));
    ASSERT_TRUE(make_tileable(c("in.png"), c("out_radial.png"), "radial"));
    EXPECT_EQ(ops::read(f("out_R.png")).px, out.px) << "only \"r\" selects the radial mask";
    EXPECT_EQ(ops::read(f("out_radial.png")).px, out.px);
}

TEST_F(TileableTextures, MaskValues)
{
    const struct {
        int x, y, w, h;
        bool radial;
        int value;
    } cases[] = {
        {0, 0, 100, 100, false, 1},
        {49, 49, 100, 100, false, 249},
        {49, 0, 100, 100, false, 1},
        {25, 49, 100, 100, false, int(255 - 255 * (25.0 / 50))},
        // Radial: 164 at the corners whatever the size, highest at the middle.
        {0, 0, 100, 100, true, 164},
        {49, 49, 100, 100, true, 253},
        {0, 0, 640, 48, true, 164},
        {0, 0, 2, 2, true, 164},
        {0, 29, 100, 60, true, int(255 - 255 * 0.5 * std::sqrt(50.0 * 50 / (100 * 100) + 1.0 / (60 * 60)))},
        {49, 29, 100, 60, true, int(255 - 255 * 0.5 * std::sqrt(1.0 / (100 * 100) + 1.0 / (60 * 60)))},
    };
    for (const auto& t : cases)
        EXPECT_EQ(tileable_mask_value(t.x, t.y, t.w, t.h, t.radial), t.value)
            << t.x << "," << t.y << " of " << t.w << " x " << t.h << (t.radial ? " radial" : " linear");
}

// Tiles the output and measures how far the pixels jump where copies meet.
TEST_F(TileableTextures, TiledResultsMeetWithoutASeam)
{
    // A picture that runs from dark on the left to light on the right: laid edge to edge it has
    // a jump of about 250 at every seam.
    const int w = 64, h = 48;
    // Red climbs 4 per column to 252 at x = 63 and green 5 per row to 235 at y = 47, so the raw
    // picture jumps by those amounts where copies meet.
    ops::write(f("ramp.png"), Pic(w, h).fill([](int x, int y) { return Px{x * 4, y * 5, 128}; }));
    // The linear blend; the radial one keeps much of the picture at its border, seam and all.
    ASSERT_TRUE(make_tileable(c("ramp.png"), c("tile.png"), "l"));
    Pic out = ops::read(f("tile.png"));
    double seam = 0;
    // Red difference between the last and first column, where two copies meet side by side.
    for (int y = 0; y < h; ++y) seam += std::abs(out.at(w - 1, y).r - out.at(0, y).r);
    // Green difference between the last and first row, where copies meet one above the other.
    for (int x = 0; x < w; ++x) seam += std::abs(out.at(x, h - 1).g - out.at(x, 0).g);
    // The sums cover w + h = 112 pairs, so the bound is a mean jump of 12, against roughly 250 for
    // the untouched ramp.
    EXPECT_LT(seam / (w + h), 12) << "the mean jump across the seams";
}

TEST_F(TileableTextures, FlatColourStaysAndSideFilesAreWritten)
{
    // Both sizes are odd, so the output must be 100 x 74.
    ops::write(f("flat.png"), Pic(101, 75, {90, 120, 33}));
    ASSERT_TRUE(make_tileable(c("flat.png"), c("out.png"), "r"));
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, 100);
    ASSERT_EQ(out.h, 74);
    // Blending equal colours can lose at most one step to truncation, hence the ranges 89..90 and
    // 32..33; green is not checked.
    for (const Px& p : out.px) {
        ASSERT_GE(p.r, 89);
        ASSERT_LE(p.r, 90);
        ASSERT_GE(p.b, 32);
        ASSERT_LE(p.b, 33);
    }
    // The radial mode names its mask and merge files with the prefix "radial_", while the shifted
    // copy keeps the name diagonal.png.
    for (const char* name : {"diagonal.png", "radial_mask.png", "radial_merge1.png", "radial_merge2.png"})
        EXPECT_TRUE(ops::exists(side(name))) << name;
    // The relative name checks the process's current folder, not the test folder.
    EXPECT_FALSE(ops::exists("radial_merge1.png")) << "nothing in the current folder";
}

TEST_F(TileableTextures, Refusals)
{
    // A picture one pixel wide is refused.
    ops::write(f("thin.png"), Pic(1, 5));
    EXPECT_FALSE(make_tileable(c("thin.png"), c("out.png"), "l"));
    EXPECT_FALSE(make_tileable(c("none.png"), c("out.png"), "l"));
    EXPECT_TRUE(traced("Could not load image: " + f("none.png")));
    // Neither refusal left a side file in the TEMP folder.
    EXPECT_TRUE(ops::files_in(tmp).empty());
    ops::write(f("in.png"), Pic(4, 4));
    // The output folder does not exist, so saving fails.
    EXPECT_FALSE(make_tileable(c("in.png"), c("gone/out.png"), "l"));
    // Only the two source pictures remain: no refusal wrote an output.
    EXPECT_EQ(ops::files_in(dir), (std::vector<std::string>{"in.png", "thin.png"}));
}

}  // namespace
