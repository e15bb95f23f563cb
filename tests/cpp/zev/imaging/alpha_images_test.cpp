// Alpha pictures by an exact key colour, from one picture and from two, with and without trim.
#include <gtest/gtest.h>

#include "operations_fixture.h"
#include "zev/imaging/zev_alpha_images.h"
#include "zev/imaging/zev_bump_maps.h"

namespace {

using ops::Pic;
using ops::Px;
using AlphaImages = OperationsTest;

// The key colour used throughout, as a pixel and as a COLORREF.
const Px key{1, 2, 4};
const COLORREF key_ref = RGB(1, 2, 4);
// The pixel every keyed position is expected to read back as once made transparent.
const Px clear{150, 255, 150, 0};

TEST_F(AlphaImages, ExactKeyBecomesTransparentWhateverTheSourceAlpha)
{
    // Row 0: the key, opaque; (1, 2, 3); the key at alpha 0. Row 1: a colour at alpha 0.
    Pic in(3, 2, {50, 60, 70, 255});
    in.at(0, 0) = Px{1, 2, 4, 255};
    in.at(1, 0) = Px{1, 2, 3, 255};
    in.at(2, 0) = Px{1, 2, 4, 0};
    in.at(0, 1) = Px{9, 9, 9, 0};
    ops::write(f("in.png"), in, true);
    // The top byte of the key value is set here and the key still matches, so only the colour
    // bytes take part.
    ASSERT_TRUE(make_alpha(c("in.png"), c("out.jpg"), false, key_ref | 0xAB000000));
    // The output is checked by its content, not its name.
    EXPECT_TRUE(ops::is_png(f("out.jpg"))) << "PNG whatever the extension";
    Pic out = ops::read(f("out.jpg"));
    ASSERT_EQ(out.w, 3);
    ASSERT_EQ(out.h, 2);
    EXPECT_EQ(out.at(0, 0), clear);
    EXPECT_EQ(out.at(1, 0), (Px{1, 2, 3, 255})) << "matching is exact";
    EXPECT_EQ(out.at(2, 0), clear);
    EXPECT_EQ(out.at(0, 1), (Px{9, 9, 9, 255})) << "source alpha plays no part";
    EXPECT_EQ(out.at(2, 1), (Px{50, 60, 70, 255}));
}

TEST_F(AlphaImages, TrimCutsToTheOpaquePixels)
{
    Pic in(30, 30, key);
    // The only two non-key pixels span columns 10 to 19 and rows 20 to 24, so the trimmed picture
    // is 10 by 5.
    in.at(10, 20) = Px{5, 5, 5};
    in.at(19, 24) = Px{6, 6, 6};
    ops::write(f("in.png"), in);
    ASSERT_TRUE(make_alpha(c("in.png"), c("out.png"), true, key_ref));
    Pic out = ops::read(f("out.png"));
    ASSERT_EQ(out.w, 10);
    ASSERT_EQ(out.h, 5);
    EXPECT_EQ(out.at(0, 0), (Px{5, 5, 5}));
    EXPECT_EQ(out.at(9, 4), (Px{6, 6, 6}));
    EXPECT_EQ(out.at(5, 2), clear) << "key pixels inside the box stay transparent";
    int w = 0, h = 0;
    get_trimmed_image_size(w, h);
    // The size of the last trim is packed as width times 100 plus height: 10 by 5 gives 1005.
    EXPECT_EQ(w * 100 + h, 1005);

    // A picture that is all key colour leaves nothing after trimming, so the call fails, traces a
    // message and writes no file.
    ops::write(f("all_key.png"), Pic(4, 4, key));
    EXPECT_FALSE(make_alpha(c("all_key.png"), c("empty.png"), true, key_ref)) << "nothing to keep";
    EXPECT_TRUE(traced("Cannot save trimmed Alpha Image: " + f("empty.png")));
    EXPECT_FALSE(ops::exists(f("empty.png")));
}

TEST_F(AlphaImages, TwoPicturesMarkTheirDifferences)
{
    Pic first(4, 1, {10, 10, 10}), second(4, 1, {10, 10, 10});
    // Column 2 is the same in both and stays opaque; column 3 is key in both and becomes clear.
    first.at(0, 0) = key;            // key in the first: transparent whatever the second holds
    second.at(0, 0) = Px{70, 70, 70};
    second.at(1, 0) = Px{80, 90, 100};  // differs: the second's colour at alpha 100
    first.at(3, 0) = key;
    second.at(3, 0) = key;
    ops::write(f("a.png"), first);
    ops::write(f("b.png"), second);
    ASSERT_TRUE(make_alpha2(c("a.png"), c("b.png"), c("out.png"), false, key_ref));
    Pic out = ops::read(f("out.png"));
    EXPECT_EQ(out.at(0, 0), clear);
    EXPECT_EQ(out.at(1, 0), (Px{80, 90, 100, 100}));
    EXPECT_EQ(out.at(2, 0), (Px{10, 10, 10, 255}));
    EXPECT_EQ(out.at(3, 0), clear);
    // With trim, columns 1 and 2 remain: the alpha-100 pixel counts as content, so the width is 2.
    ASSERT_TRUE(make_alpha2(c("a.png"), c("b.png"), c("trim.png"), true, key_ref));
    Pic trimmed = ops::read(f("trim.png"));
    EXPECT_EQ(trimmed.w, 2) << "partly transparent pixels count as content";
    EXPECT_EQ(trimmed.at(0, 0), (Px{80, 90, 100, 100}));
}

TEST_F(AlphaImages, Refusals)
{
    // The two inputs differ by one row of height, which is enough to refuse them.
    ops::write(f("a.png"), Pic(100, 80));
    ops::write(f("b.png"), Pic(100, 81));
    EXPECT_FALSE(make_alpha2(c("a.png"), c("b.png"), c("out.png"), false, key_ref));
    EXPECT_TRUE(traced("Cannot create alpha image. Input images are not the same size"));
    EXPECT_FALSE(make_alpha2(c("a.png"), c("none.png"), c("out.png"), false, key_ref));
    EXPECT_TRUE(traced("Could not create load image : " + f("none.png")));
    EXPECT_FALSE(make_alpha(c("none.png"), c("out.png"), true, key_ref));
    EXPECT_FALSE(make_alpha(c("a.png"), c("gone/out.png"), false, key_ref));
    // No refused call may leave an output behind; only the two inputs remain in the folder.
    EXPECT_EQ(ops::files_in(dir), (std::vector<std::string>{"a.png", "b.png"}));
}

}  // namespace
