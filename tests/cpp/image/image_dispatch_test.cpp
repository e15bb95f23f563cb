// Tests of the decode and encode dispatch: typed and guessed decoding, error texts, files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "image/raster_file.h"
#include "image/raster_image.h"
#include "blank_png.h"
#include "image_test_util.h"

// A PNG file asked for as BMP still loads and reports the PNG type, so a typed decode that fails
// goes on to guess the format. For junk bytes asked for as JPEG, the JPEG reader's own message is
// the one kept.
TEST(RasterDispatch, TypedLoadFallsBackToGuessingAndKeepsItsText)
{
    CRasterImage src(8, 6, 24);
    imgtest::fill_pattern(src);
    std::string png = imgtest::scratch("dispatch.png");
    ASSERT_TRUE(src.Save(png.c_str(), RIMG_FORMAT_PNG));

    CRasterImage img;
    // The BMP type is wrong for this file on purpose: success here, and the PNG type read back
    // below, come only from the guessing step after the typed attempt fails.
    EXPECT_TRUE(img.Load(png.c_str(), RIMG_FORMAT_BMP));
    EXPECT_EQ(img.GetType(), DWORD(RIMG_FORMAT_PNG));
    EXPECT_EQ(img.GetWidth(), 8u);

    std::string junk = imgtest::scratch("junk.jpg");
    imgtest::write_bytes(junk, std::vector<unsigned char>(64, 'x'));
    CRasterImage bad;
    // Sixty-four 'x' bytes match no format, yet the text kept is the JPEG reader's, not the
    // dispatch's generic one.
    EXPECT_FALSE(bad.Load(junk.c_str(), RIMG_FORMAT_JPG));
    EXPECT_NE(std::string(bad.GetLastError()).find("Not a JPEG file"), std::string::npos) << bad.GetLastError();
    // Type 0 asks only for guessing, so nothing format-specific is tried first and the generic
    // dispatch text is what remains.
    EXPECT_FALSE(bad.Load(junk.c_str(), 0));
    EXPECT_STREQ(bad.GetLastError(), "Decode: Unknown or wrong format");
    std::string missing = imgtest::scratch("missing.png");
    EXPECT_FALSE(bad.Load(missing.c_str(), RIMG_FORMAT_PNG));
    // An unopenable path fails before any decoding, with the path appended to the text.
    EXPECT_EQ(std::string(bad.GetLastError()), "Can't open file " + missing);
}

// A stream already moved past leading bytes is guessed from where it stands. A caller's buffer is
// read where it lies, without being changed.
TEST(RasterDispatch, GuessingStartsAtTheStreamPositionAndKeepsTheCallersBuffer)
{
    CRasterImage src(5, 4, 8);
    src.SetGrayPalette();
    src.Clear(200);
    // The 100 filler bytes of 0xEE come before the BMP, so a guess that rewound to offset 0 would
    // see filler instead of the BMP header.
    std::vector<unsigned char> data(100, 0xEE);
    std::vector<unsigned char> bmp = imgtest::encode(src, RIMG_FORMAT_BMP);
    data.insert(data.end(), bmp.begin(), bmp.end());

    CRasterMemFile f(data.data(), DWORD(data.size()));
    // Origin 0 counts from the start, as in the reference model of the memory file.
    f.Seek(100, 0);
    CRasterImage img;
    ASSERT_TRUE(img.Decode(&f, 0));
    EXPECT_EQ(img.GetType(), DWORD(RIMG_FORMAT_BMP));
    // Pixel (4, 3) is the last one of the 5 x 4 picture, so the whole grey-200 picture was
    // decoded.
    EXPECT_EQ(img.GetPixelIndex(4, 3), 200);

    std::vector<unsigned char> copy = bmp;
    CRasterImage img2;
    ASSERT_TRUE(img2.Decode(copy.data(), DWORD(copy.size()), 0));
    EXPECT_EQ(copy, bmp);  // read in place, untouched and not freed (the vector frees it)
}

// Checks the exact texts the dispatch sets for unknown types, an image with no pixels, a null file
// and a decode of unknown type.
TEST(RasterDispatch, ErrorTextsOfTheDispatch)
{
    CRasterImage img(4, 4, 24), empty;
    CRasterMemFile f;
    f.Open();
    EXPECT_FALSE(img.Encode(&f, 0));
    EXPECT_STREQ(img.GetLastError(), "Encode: Unknown format");
    EXPECT_FALSE(img.Encode(&f, 16));
    EXPECT_STREQ(img.GetLastError(), "Encode: Unknown format");
    // An image with no pixels is refused with its own text, even for a format that is built.
    EXPECT_FALSE(empty.Encode(&f, RIMG_FORMAT_BMP));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    EXPECT_FALSE(img.Encode(static_cast<CRasterFile*>(nullptr), RIMG_FORMAT_PNG));
    EXPECT_STREQ(img.GetLastError(), "null file handler");
    unsigned char junk[4] = {1, 2, 3, 4};
    // Type 99 names no format and ends with the same text as a guess that matched nothing.
    EXPECT_FALSE(img.Decode(junk, 4, 99));
    EXPECT_STREQ(img.GetLastError(), "Decode: Unknown or wrong format");
    // A failed decode keeps the image as it was.
    EXPECT_TRUE(img.IsValid());
    EXPECT_EQ(img.GetWidth(), 4u);
}

// A type within 1..RIMG_MAX_FORMAT that is not built must give its own failure and never the
// unknown-format text. Encoding only has to differ from it, while decoding must say "Format not
// available".
TEST(RasterDispatch, FormatsNotBuiltAreReportedAsNotAvailable)
{
    CRasterImage img(4, 4, 24);
    for (DWORD type = 1; type <= RIMG_MAX_FORMAT; ++type) {
        if (CRasterImage::CanEncode(type)) continue;
        CRasterMemFile f;
        f.Open();
        EXPECT_FALSE(img.Encode(&f, type));
        EXPECT_STRNE(img.GetLastError(), "Encode: Unknown format") << type;
    }
    for (DWORD type = 1; type <= RIMG_MAX_FORMAT; ++type) {
        if (CRasterImage::CanDecode(type)) continue;
        unsigned char data[16] = {0};
        EXPECT_FALSE(img.Decode(data, sizeof(data), type));
        EXPECT_STREQ(img.GetLastError(), "Decode: Format not available") << type;
    }
    // BMP must be built both ways; the loops above skip every type that is.
    EXPECT_TRUE(CRasterImage::CanDecode(RIMG_FORMAT_BMP) && CRasterImage::CanEncode(RIMG_FORMAT_BMP));
}

// A refused JPEG save leaves the earlier file's bytes as they were. A save into a folder that
// doesn't exist fails with an empty error text.
TEST(RasterDispatch, FailedSaveLeavesTheOldFileAndMissingFolderSetsNoText)
{
    std::string path = imgtest::scratch("keep.jpg");
    CRasterImage good(6, 6, 24);
    imgtest::fill_pattern(good);
    ASSERT_TRUE(good.Save(path.c_str(), RIMG_FORMAT_JPG));
    std::vector<unsigned char> before = imgtest::read_bytes(path);

    CRasterImage palette(6, 6, 8);  // colour palette: JPEG refuses it
    // A red entry in the palette makes it a colour palette rather than grey, which the JPEG writer
    // refuses.
    palette.SetPaletteColor(0, 255, 0, 0);
    EXPECT_FALSE(palette.Save(path.c_str(), RIMG_FORMAT_JPG));
    EXPECT_STREQ(palette.GetLastError(), "JPEG can save only RGB or GreyScale images");
    EXPECT_EQ(imgtest::read_bytes(path), before);

    CRasterImage other(4, 4, 24);
    EXPECT_FALSE(other.Save("/nonexistent/folder/x.bmp", RIMG_FORMAT_BMP));
    EXPECT_STREQ(other.GetLastError(), "");
}

namespace {

// A GIF whose screen is width x height with one 1 x 1 frame of its own colour table, which
// lays the frames onto a true-colour picture of the whole screen; a comment pads the file to
// as much data as could fill that screen.
std::vector<unsigned char> gif_screen_of_one_pixel(unsigned width, unsigned height, size_t pad)
{
    // Signature, then width and height each as two bytes, low byte first. The packed byte 0 gives
    // no global colour table, and '!' 0xFE opens the comment.
    std::vector<unsigned char> g = {'G', 'I', 'F', '8', '9', 'a', BYTE(width), BYTE(width >> 8), BYTE(height),
                                    BYTE(height >> 8), 0, 0, 0, '!', 0xFE};
    // One 255-byte sub-block per whole 255 bytes of pad. For example, a pad of 61000 gives 239
    // blocks, or 60945 bytes; any remainder is dropped.
    for (size_t i = 0; i < pad / 255; ++i) {
        g.push_back(255);
        g.insert(g.end(), 255, 'x');
    }
    // The frame: a table of two colours, then clear, pixel 0 and end in three-bit codes.
    g.insert(g.end(), {0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 255, 0, 0, 0, 0, 255, 2, 2, 0x44, 0x01, 0, ';'});
    return g;
}

// An icon file of one image that is a PNG picture.
std::vector<unsigned char> icon_of_png(const std::string& png)
{
    // Header of one icon entry, then that entry's data size and its offset of 22. That is the
    // 6-byte header plus one 16-byte entry, so the PNG follows directly.
    std::vector<unsigned char> ico = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    // Each value goes out as four bytes, lowest first.
    for (uint32_t v : {uint32_t(png.size()), uint32_t(22)})
        for (int i = 0; i < 4; ++i) ico.push_back(BYTE(v >> (8 * i)));
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

}  // namespace

TEST(RasterDispatch, DecodeBoundsRefuseLargePicturesAndReduceJpegs)
{
    // The wide picture, at 4100 x 8, is over a 4096 limit in width alone.
    CRasterImage wide(4100, 8, 24), photo(400, 200, 24);
    imgtest::fill_pattern(wide);
    imgtest::fill_pattern(photo);
    const std::string png = zev_test_blank_png(4100, 4100);
    const std::vector<unsigned char> png_bytes(png.begin(), png.end()), wide_jpeg = imgtest::encode(wide, RIMG_FORMAT_JPG),
                                     jpeg = imgtest::encode(photo, RIMG_FORMAT_JPG),
                                     screen = gif_screen_of_one_pixel(12000, 12000, 61000),
                                     small_screen = gif_screen_of_one_pixel(300, 200, 1000), icon = icon_of_png(png);
    // The first bound is the longest side allowed, where 0 means none. The other two are a wanted
    // size: a JPEG is reduced to the smallest of a half, a quarter or an eighth that still covers
    // it. For example, 400 x 200 at an eighth is 50 x 25, which covers 30 x 10 but not 50 x 50, so
    // that case gets a quarter, 100 x 50.
    struct {
        const char* what;
        const std::vector<unsigned char>& bytes;
        DWORD type;
        CRasterDecodeBounds bounds;
        DWORD width, height;  // 0 x 0: refused
    } cases[] = {
        {"PNG without bounds", png_bytes, RIMG_FORMAT_PNG, {0, 0, 0}, 4100, 4100},
        {"PNG over the side", png_bytes, RIMG_FORMAT_PNG, {4096, 0, 0}, 0, 0},
        {"PNG guessed", png_bytes, RIMG_FORMAT_UNKNOWN, {4096, 0, 0}, 0, 0},
        {"JPEG over the side", wide_jpeg, RIMG_FORMAT_JPG, {4096, 0, 0}, 0, 0},
        {"JPEG within", wide_jpeg, RIMG_FORMAT_JPG, {4100, 0, 0}, 4100, 8},
        {"JPEG at its size", jpeg, RIMG_FORMAT_JPG, {0, 0, 0}, 400, 200},
        {"a quarter covers 50 x 50", jpeg, RIMG_FORMAT_JPG, {0, 50, 50}, 100, 50},
        {"an eighth covers 30 x 10", jpeg, RIMG_FORMAT_JPG, {0, 30, 10}, 50, 25},
        {"a half covers 101 wide", jpeg, RIMG_FORMAT_JPG, {0, 101, 1}, 200, 100},
        {"nothing smaller covers 300", jpeg, RIMG_FORMAT_JPG, {4096, 300, 100}, 400, 200},
        // The pictures a picture is made of, or holds, are held to its bounds.
        {"GIF screen over the side", screen, RIMG_FORMAT_GIF, {4096, 64, 64}, 0, 0},
        {"GIF screen within", small_screen, RIMG_FORMAT_GIF, {4096, 64, 64}, 300, 200},
        {"icon of a PNG over the side", icon, RIMG_FORMAT_ICO, {4096, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        CRasterImage img;
        img.SetDecodeBounds(c.bounds);
        const bool ok = imgtest::decode(img, c.bytes, c.type);
        // The decode succeeds exactly when a size is expected, and a refusal leaves the image
        // empty at 0 x 0.
        EXPECT_EQ(ok, c.width != 0) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(img.GetWidth(), c.width) << c.what;
        EXPECT_EQ(img.GetHeight(), c.height) << c.what;
        // A guessed decode that fails may end with the generic dispatch text, so only typed
        // refusals must name the bound.
        if (!ok && c.type != RIMG_FORMAT_UNKNOWN)
            EXPECT_NE(std::string(img.GetLastError()).find("allowed here"), std::string::npos) << img.GetLastError();
    }
}
