// The platform image class: DIB layout, device-context pixels, loading depths, and files that
// ImageMagick reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "image/image_test_util.h"
#include "platform/atl/atlimage.h"

namespace {

using imgtest::scratch;

// A smooth gradient, so that JPEG's loss stays small.
void paint(CImage& img)
{
    // For the 17 × 9 picture of the save test, red reaches 16 × 12 = 192 and green 8 × 20 = 160,
    // both within a byte.
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) img.SetPixel(x, y, RGB(x * 12, y * 20, 100));
}

TEST(AtlImage, BottomUpLayoutWithPaddedRowsAndNegativePitch)
{
    CImage img;
    ASSERT_TRUE(img.Create(3, 2, 24));
    EXPECT_FALSE(img.Create(3, 2, 24)) << "a second Create on a full image";
    // Three 24-bit pixels take 9 bytes, padded to 12. The pitch is negative because rows are
    // stored bottom-up and GetBits points at the top one.
    EXPECT_EQ(img.GetPitch(), -12);
    EXPECT_TRUE(img.IsDIBSection());
    img.SetPixel(0, 0, RGB(1, 2, 3));  // top-left: the last stored row
    const BYTE* top = static_cast<const BYTE*>(img.GetBits());
    // Pixels are stored blue, green, red, so RGB(1, 2, 3) reads as 3, 2, 1.
    EXPECT_EQ(top[0], 3);
    EXPECT_EQ(top[1], 2);
    EXPECT_EQ(top[2], 1);
    // The next row down lies one padded row lower in memory.
    EXPECT_EQ(img.GetPixelAddress(0, 1), top - 12);
    EXPECT_EQ(img.GetPixel(0, 0), RGB(1, 2, 3));
    HDC a = img.GetDC();
    // GetDC hands out the same context twice, so each call needs its own ReleaseDC before the
    // context goes away.
    HDC b = img.GetDC();
    EXPECT_EQ(a, b);
    img.ReleaseDC();
    EXPECT_EQ(::GetPixel(a, 0, 0), RGB(1, 2, 3)) << "the context lives until the last release";
    img.ReleaseDC();
    // Destroy returns the object to its empty state.
    img.Destroy();
    EXPECT_TRUE(img.IsNull());
    EXPECT_EQ(img.GetWidth(), 0);
}

TEST(AtlImage, SavedFilesReadBackByImageMagick)
{
    REQUIRE_PEER("convert");
    CImage img;
    ASSERT_TRUE(img.Create(17, 9, 24));
    paint(img);
    const struct {
        const char* name;
        int tolerance;
    } cases[] = {{"a.png", 0}, {"a.bmp", 0}, {"a.tif", 0}, {"a.TIFF", 0}, {"a.jpg", 24}, {"a.gif", 0}};
    for (const auto& c : cases) {
        std::string path = scratch(c.name);
        ASSERT_EQ(img.Save(path.c_str()), S_OK) << c.name;
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(path, &peer)) << c.name;
        ASSERT_EQ(peer.width, 17);
        ASSERT_EQ(peer.height, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x) {
                COLORREF want = img.GetPixel(x, y);
                const unsigned char* p = peer.at(x, y);
                EXPECT_NEAR(p[0], GetRValue(want), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_NEAR(p[1], GetGValue(want), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_NEAR(p[2], GetBValue(want), c.tolerance) << c.name << " " << x << "," << y;
            }
    }
    std::string tiff = scratch("a.tif");
    // identify's %C reports the compression of the TIFF that the loop saved.
    FILE* p = popen(("identify -format '%C' '" + tiff + "'").c_str(), "r");
    char compression[64] = {};
    ASSERT_TRUE(p);
    ASSERT_TRUE(fgets(compression, sizeof compression, p));
    pclose(p);
    EXPECT_STREQ(compression, "LZW");
}

TEST(AtlImage, AlphaIsWrittenOnlyWithTheAlphaChannel)
{
    REQUIRE_PEER("convert");
    for (bool with_alpha : {true, false}) {
        CImage img;
        // Both images are 32-bit; only the flag decides whether the fourth byte counts as alpha.
        ASSERT_TRUE(img.Create(2, 1, 32, with_alpha ? CImage::createAlphaChannel : 0));
        EXPECT_EQ(img.HasAlphaChannel(), with_alpha);
        BYTE* px = static_cast<BYTE*>(img.GetBits());
        // Two pixels in blue, green, red, alpha order: alpha 0, then alpha 128 on red 60.
        const BYTE bytes[8] = {10, 20, 30, 0, 40, 50, 60, 128};
        std::memcpy(px, bytes, 8);
        std::string path = scratch(with_alpha ? "alpha.png" : "opaque.png");
        ASSERT_EQ(img.Save(path.c_str()), S_OK);
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(path, &peer));
        // Without the channel the fourth byte is ignored and the file is opaque.
        EXPECT_EQ(peer.at(0, 0)[3], with_alpha ? 0 : 255);
        EXPECT_EQ(peer.at(1, 0)[3], with_alpha ? 128 : 255);
        EXPECT_EQ(peer.at(1, 0)[0], 60) << "straight, not premultiplied";
        // And back: a picture with alpha loads as 32 bits with the channel.
        CImage back;
        ASSERT_EQ(back.Load(path.c_str()), S_OK);
        // Reloading gives 32 bits only where the file carries alpha; the opaque PNG comes back as
        // 24.
        EXPECT_EQ(back.GetBPP(), with_alpha ? 32 : 24);
        EXPECT_EQ(back.HasAlphaChannel(), with_alpha);
        if (with_alpha) EXPECT_EQ(static_cast<const BYTE*>(back.GetPixelAddress(1, 0))[3], 128);
    }
}

TEST(AtlImage, LoadKeepsIndexedDepthsAndRefusesWhatIsNoPicture)
{
    std::string palette = zev_test_data("image/pal8_red_blue_dot.png").string();
    CImage img;
    // An 8-bit palette PNG keeps its depth and palette instead of being expanded to RGB.
    ASSERT_EQ(img.Load(palette.c_str()), S_OK);
    EXPECT_EQ(img.GetBPP(), 8);
    EXPECT_TRUE(img.IsIndexed());
    EXPECT_EQ(img.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(img.GetPixel(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(img.Load(palette.c_str()), E_FAIL) << "Load needs an empty image";

    std::string junk = scratch("junk.png");
    imgtest::write_bytes(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    // Bytes that are no picture, a missing file and an empty path must all fail and leave the
    // image null.
    for (std::string bad : {junk, scratch("missing.png"), std::string()}) {
        CImage none;
        EXPECT_TRUE(FAILED(none.Load(bad.c_str()))) << bad;
        EXPECT_TRUE(none.IsNull());
    }
}

TEST(AtlImage, UnknownExtensionWritesNothing)
{
    CImage img;
    ASSERT_TRUE(img.Create(2, 2, 24));
    std::string path = scratch("picture.xyz");
    // Without a given type the extension picks the format, and an unknown one fails before any
    // file is created.
    EXPECT_EQ(img.Save(path.c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(img.Save(path.c_str(), ImageFormatPNG), S_OK) << "the type given wins over the extension";
    CImage empty;
    // Saving an image that holds no picture fails.
    EXPECT_EQ(empty.Save(scratch("empty.png").c_str()), E_FAIL);
}

}  // namespace
