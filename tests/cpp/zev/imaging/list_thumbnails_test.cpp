// The pickers' list pictures: swatches kept off the mask colour, marks, adding and replacing,
// the transparency triangle, and texture thumbnails.
#include <gtest/gtest.h>

#include "imaging_fixture.h"
#include "platform/gdi.h"
#include "platform/imagelist.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_list_thumbnails.h"

namespace {

// Tests how the pickers draw into image lists with draw_color_swatch_bitmap and
// add_thumbnail_to_image_list. SetUp makes a 16 x 16 swatch list and a 32 x 16 thumbnail list,
// both 24-bit with a mask, and TearDown destroys them. pixel reads one picture's point back,
// dropping the top byte so results compare with RGB(), and can report whether the point is masked.
// swatch wraps the long drawing call with the flags the plain cases use.
class ListPictures : public ImagingTest {
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
        thumbs = ImageList_Create(32, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    }
    void TearDown() override
    {
        ImageList_Destroy(list);
        ImageList_Destroy(thumbs);
        ImagingTest::TearDown();
    }
    static COLORREF pixel(HIMAGELIST l, int index, int x, int y, BOOL* transparent = nullptr)
    {
        COLORREF c = CLR_INVALID;
        BOOL t = FALSE;
        EXPECT_TRUE(zev_imagelist_pixel(l, index, x, y, &c, &t));
        if (transparent) *transparent = t;
        return c & 0xFFFFFF;
    }
    void swatch(int index, COLORREF colour, double transparency = 0, double mark = 0, bool framed = false)
    {
        draw_color_swatch_bitmap(nullptr, list, index, 0, 0, colour, transparency, mark, 16, 16, 0, false, false, framed, false);
    }
    HIMAGELIST list = nullptr, thumbs = nullptr;
};

TEST_F(ListPictures, SwatchesStayVisibleAndReplaceByIndex)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    swatch(0, window);
    BOOL transparent = TRUE;
    // The window colour is treated as the mask. A swatch of that colour has its red lowered by one
    // (or set to 1 when red is 0), so it reads as not transparent.
    EXPECT_EQ(pixel(list, 0, 8, 8, &transparent), RGB(GetRValue(window) == 0 ? 1 : GetRValue(window) - 1, GetGValue(window), GetBValue(window)));
    EXPECT_FALSE(transparent) << "a swatch in the window colour would vanish in the list";
    swatch(1, RGB(10, 20, 30), 0, 0, true);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    // The frame shows as a black corner pixel.
    EXPECT_EQ(pixel(list, 1, 0, 0), RGB(0, 0, 0)) << "framed";
    EXPECT_EQ(pixel(list, 1, 8, 8), RGB(10, 20, 30));
    // Drawing at an existing index replaces that picture; an index equal to the count appends one.
    swatch(0, RGB(200, 0, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 2) << "index 0 replaces";
    EXPECT_EQ(pixel(list, 0, 8, 8), RGB(200, 0, 0));
    swatch(2, RGB(0, 0, 200));
    EXPECT_EQ(ImageList_GetImageCount(list), 3) << "index equal to the count adds";

    // Marks are white, or grey on a swatch too light for white.
    swatch(3, RGB(255, 255, 255), 0, 1);
    // (5, 4) lies on the mark: grey on the white swatch, white on the dark blue one.
    EXPECT_EQ(pixel(list, 3, 5, 4), RGB(128, 128, 128));
    swatch(4, RGB(0, 0, 90), 0, 1);
    EXPECT_EQ(pixel(list, 4, 5, 4), RGB(255, 255, 255));
    // Quartered swatches carry a cross; the green mark sits bottom left.
    draw_color_swatch_bitmap(nullptr, list, 5, 0, 0, RGB(0, 0, 90), 0, 0, 16, 16, 0, true, false, false, true);
    // (3, 8) is on the green mark, (8, 3) on the black cross and (12, 3) in the swatch colour.
    EXPECT_EQ(pixel(list, 5, 3, 8), RGB(0, 128, 0));
    EXPECT_EQ(pixel(list, 5, 8, 3), RGB(0, 0, 0));
    EXPECT_EQ(pixel(list, 5, 12, 3), RGB(0, 0, 90));
    // Round swatches and the material-ball shape fill their middle.
    for (bool ball : {false, true}) {
        // The ball shape is passed as 1 in the shape argument, and the round shape through its own
        // flag.
        draw_color_swatch_bitmap(nullptr, list, 6, 0, 0, RGB(0, 0, 90), 0, 0, 16, 16, ball ? 1 : 0, false, !ball, false, false);
        EXPECT_EQ(pixel(list, 6, 8, 5), RGB(0, 0, 90)) << ball;
    }
    // The last picture drawn at index 6 is the ball, whose foot is filled at (7, 10) and outlined
    // at (5, 10).
    EXPECT_EQ(pixel(list, 6, 7, 10), RGB(0, 0, 90)) << "the ball's foot";
    EXPECT_EQ(pixel(list, 6, 5, 10), RGB(0, 0, 0)) << "the foot's outline";
}

TEST_F(ListPictures, TransparencyTriangleShades)
{
    const struct {
        COLORREF colour, shade;
    } cases[] = {{RGB(255, 255, 255), RGB(240, 240, 240)}, {RGB(0, 0, 0), RGB(170, 170, 170)}, {RGB(30, 150, 255), RGB(180, 220, 255)}};
    int index = 0;
    for (const auto& c : cases) {
        swatch(index, c.colour, 0.5);
        // At transparency 0.5 the triangle at (13, 13) shows a lighter shade of the colour, and
        // (15, 8) its grey outline.
        EXPECT_EQ(pixel(list, index, 13, 13), c.shade) << index;
        EXPECT_EQ(pixel(list, index, 15, 8), RGB(128, 128, 128)) << "the outline";
        // Subtracting 1 lowers the red byte: white becomes (254, 255, 255), as the window colour
        // is kept off.
        COLORREF rest = c.colour == (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) ? c.colour - 1 : c.colour;
        EXPECT_EQ(pixel(list, index, 3, 3), rest) << "the rest keeps the colour (off the window colour)";
        ++index;
    }
}

TEST_F(ListPictures, ThumbnailsOfTexturesAndColourBlocks)
{
    // With no pictures, a white colour block is drawn. (5, 8) is inside it, lowered off the mask
    // colour; (0, 5) and (14, 5) are its black edges.
    add_thumbnail_to_image_list(nullptr, nullptr, thumbs, 0, false, RGB(255, 255, 255), 0, 0, 32, 16, 0, 0, 0, 0, 0, nullptr, nullptr);
    ASSERT_EQ(ImageList_GetImageCount(thumbs), 1);
    EXPECT_EQ(pixel(thumbs, 0, 5, 8), RGB(254, 255, 255)) << "white is kept off the mask";
    EXPECT_EQ(pixel(thumbs, 0, 0, 5), RGB(0, 0, 0));
    EXPECT_EQ(pixel(thumbs, 0, 14, 5), RGB(0, 0, 0)) << "the block's right edge";

    cl_ext_image texture(40, 30, 24);
    texture.fill_rect(0, 0, 40, 30, RGB(255, 255, 255));
    texture.fill_rect(0, 0, 15, 30, RGB(0, 90, 0));
    cl_ext_image second(20, 20, 24);
    second.fill_rect(0, 0, 20, 20, RGB(0, 0, 200));
    // Both pictures are cut and scaled in place: the texture drops to 15 wide. The texture fills
    // the left part of the thumbnail (green, then white) and the second picture the right, up to
    // its black frame at x 31.
    add_thumbnail_to_image_list(nullptr, nullptr, thumbs, 0, true, 0, 0, 0, 32, 16, 0, 0, 0, 0, 0, &texture, &second);
    EXPECT_EQ(ImageList_GetImageCount(thumbs), 1);
    EXPECT_EQ(texture.GetWidth(), 15u) << "the pictures are cropped and resampled in place";
    EXPECT_EQ(pixel(thumbs, 0, 3, 7), RGB(0, 90, 0));
    EXPECT_EQ(pixel(thumbs, 0, 12, 7), RGB(254, 255, 255));
    EXPECT_EQ(pixel(thumbs, 0, 24, 7), RGB(0, 0, 200));
    EXPECT_EQ(pixel(thumbs, 0, 31, 7), RGB(0, 0, 0)) << "the second picture's frame";
}

}  // namespace
