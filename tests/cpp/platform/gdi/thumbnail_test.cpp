// The preview picture a file carries: found after other bytes, damaged streams passed over,
// fitted within the asked size.
#include <ctime>
#include <filesystem>

#include "gdi_fixture.h"
#include "platform/gdi_png.h"
#include "platform/shell_thumbnail.h"
#include "blank_png.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A PNG of w x h, red with a blue top-left pixel.
std::string make_png(const zev_temp_root& dir, int w, int h)
{
    // The picture goes through p.png in dir, and each call overwrites that file, before its bytes
    // are returned.
    Canvas c(w, h, RED);
    SetPixel(c.dc, 0, 0, BLUE);
    EXPECT_TRUE(zev_png_save_bitmap(c.bm, (dir / "p.png").c_str()));
    return zev_test_read_file(dir / "p.png");
}

BITMAP size_of(HBITMAP h)
{
    BITMAP bm{};
    GetObjectA(h, sizeof bm, &bm);
    return bm;
}

}  // namespace

TEST(Thumbnail, FindsThePictureAmongOtherBytes)
{
    zev_temp_root dir("thumb");
    std::string png = make_png(dir, 8, 6);
    std::string cut = png.substr(0, png.size() - 20);
    // The length 30 takes the whole first literal, which contains a "\x89PNG" marker with no
    // picture after it. Then come a copy cut 20 bytes short, filler, the complete picture and a
    // trailer. The finder must skip the false marker and the cut copy, and return exactly the
    // complete picture's bytes.
    std::string model = std::string("model header \x89PNG but not one ", 30) + cut + "more data" + png + "trailer";
    EXPECT_EQ(png, zev_find_embedded_png(model.data(), model.size()));
    // A cut picture on its own, empty input and a null pointer all give an empty string.
    EXPECT_EQ("", zev_find_embedded_png(cut.data(), cut.size()));
    EXPECT_EQ("", zev_find_embedded_png("", 0));
    EXPECT_EQ("", zev_find_embedded_png(nullptr, 10));

    zev_test_write_file(dir / "house.skp", model);
    // A requested size of 0 x 0 returns the picture at its own 8 x 6.
    HBITMAP h = zev_extract_file_thumbnail((dir / "house.skp").c_str(), 0, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(8, size_of(h).bmWidth);
    EXPECT_EQ(6, size_of(h).bmHeight);
    DeleteObject(h);
}

TEST(Thumbnail, FittedWithinTheAskedSize)
{
    zev_temp_root dir("thumb");
    std::string png = make_png(dir, 64, 32);
    zev_test_write_file(dir / "m.skp", "head" + png);
    struct {
        int w, h, want_w, want_h;
    } rows[] = {{16, 16, 16, 8}, {128, 128, 64, 32}, {64, 8, 16, 8}, {-1, 10, 64, 32}, {1, 1, 1, 1}};
    for (auto& r : rows) {
        HBITMAP h = zev_extract_file_thumbnail((dir / "m.skp").c_str(), r.w, r.h);
        ASSERT_NE(nullptr, h) << r.w << "x" << r.h;
        EXPECT_EQ(r.want_w, size_of(h).bmWidth) << r.w << "x" << r.h;
        EXPECT_EQ(r.want_h, size_of(h).bmHeight) << r.w << "x" << r.h;
        DeleteObject(h);
    }
}

TEST(Thumbnail, PreviewsBeyondTheSmallPictureBudgetAreNotDecoded)
{
    zev_temp_root dir("thumb");
    // The 4100 x 4100 picture decodes directly, so the extractor's own refusal of it is what is
    // being tested. The 4096 x 64 picture is accepted and shrunk to 64 wide.
    const std::string bomb = zev_test_blank_png(4100, 4100), fits = zev_test_blank_png(4096, 64);
    HBITMAP whole = zev_png_decode(bomb.data(), bomb.size());
    ASSERT_NE(nullptr, whole) << "the picture itself is sound";
    DeleteObject(whole);
    zev_test_write_file(dir / "bomb.skp", "head" + bomb);
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail((dir / "bomb.skp").c_str(), 64, 64));
    zev_test_write_file(dir / "fits.skp", "head" + fits);
    HBITMAP h = zev_extract_file_thumbnail((dir / "fits.skp").c_str(), 64, 64);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(64, size_of(h).bmWidth);
    DeleteObject(h);
}

// A preview whose image data goes on for a gigabyte past its rows (seconds of inflating) costs
// the time of its rows, plain or interlaced.
TEST(Thumbnail, ImageDataPastTheLastRowIsNotInflated)
{
    zev_temp_root dir("thumb");
    for (bool interlaced : {false, true}) {
        zev_test_write_file(dir / "deep.skp", "head" + zev_test_png_with_data_past_its_rows(40, 20, 1024, interlaced) + "tail");
        // std::clock measures processor time, which must stay under 0.2 seconds for both layouts.
        const std::clock_t start = std::clock();
        HBITMAP h = zev_extract_file_thumbnail((dir / "deep.skp").c_str(), 64, 64);
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 0.2) << interlaced;
        ASSERT_NE(nullptr, h) << interlaced;
        EXPECT_EQ(40, size_of(h).bmWidth);
        EXPECT_EQ(20, size_of(h).bmHeight);
        DeleteObject(h);
    }
}

TEST(Thumbnail, FilesWithoutAPicture)
{
    zev_temp_root dir("thumb");
    zev_test_write_file(dir / "empty.skp", "no picture here");
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail((dir / "empty.skp").c_str(), 16, 16));
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail((dir / "missing.skp").c_str(), 16, 16));
    // A well-formed chunk list whose image data does not decode.
    std::string png = make_png(dir, 4, 4);
    // The 8 bytes after the "IDAT" type are the start of that chunk's data. Filling them with 0xFF
    // spoils the compressed stream while the chunk lengths stay intact.
    size_t idat = png.find("IDAT");
    ASSERT_NE(std::string::npos, idat);
    for (size_t i = idat + 4; i < idat + 12; ++i) png[i] = char(0xFF);
    zev_test_write_file(dir / "bad.skp", png);
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail((dir / "bad.skp").c_str(), 16, 16));
    // A null path gives nullptr, the same as a missing file.
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail(nullptr, 16, 16));
}
