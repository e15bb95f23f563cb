// The preview picture a file carries: found after other bytes, damaged streams passed over,
// fitted within the asked size.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gdi_fixture.h"
#include "platform/gdi_png.h"
#include "platform/shell_thumbnail.h"

namespace fs = std::filesystem;

namespace {

struct ThumbDir {
    fs::path path = fs::temp_directory_path() / ("zev_thumb_" + std::to_string(::getpid()));
    ThumbDir() { fs::create_directories(path); }
    ~ThumbDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::string read_all(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PNG of w x h, red with a blue top-left pixel.
std::string make_png(const ThumbDir& dir, int w, int h)
{
    Canvas c(w, h, kRed);
    SetPixel(c.dc, 0, 0, kBlue);
    EXPECT_TRUE(zev_png_save_bitmap(c.bm, dir.file("p.png").c_str()));
    return read_all(dir.file("p.png"));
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
    ThumbDir dir;
    std::string png = make_png(dir, 8, 6);
    std::string cut = png.substr(0, png.size() - 20);
    std::string model = std::string("model header \x89PNG but not one ", 30) + cut + "more data" + png + "trailer";
    EXPECT_EQ(png, zev_find_embedded_png(model.data(), model.size()));
    EXPECT_EQ("", zev_find_embedded_png(cut.data(), cut.size()));
    EXPECT_EQ("", zev_find_embedded_png("", 0));
    EXPECT_EQ("", zev_find_embedded_png(nullptr, 10));

    std::ofstream(dir.file("house.skp"), std::ios::binary) << model;
    HBITMAP h = zev_extract_file_thumbnail(dir.file("house.skp").c_str(), 0, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(8, size_of(h).bmWidth);
    EXPECT_EQ(6, size_of(h).bmHeight);
    DeleteObject(h);
}

TEST(Thumbnail, FittedWithinTheAskedSize)
{
    ThumbDir dir;
    std::string png = make_png(dir, 64, 32);
    std::ofstream(dir.file("m.skp"), std::ios::binary) << "head" << png;
    struct {
        int w, h, want_w, want_h;
    } rows[] = {{16, 16, 16, 8}, {128, 128, 64, 32}, {64, 8, 16, 8}, {-1, 10, 64, 32}, {1, 1, 1, 1}};
    for (auto& r : rows) {
        HBITMAP h = zev_extract_file_thumbnail(dir.file("m.skp").c_str(), r.w, r.h);
        ASSERT_NE(nullptr, h) << r.w << "x" << r.h;
        EXPECT_EQ(r.want_w, size_of(h).bmWidth) << r.w << "x" << r.h;
        EXPECT_EQ(r.want_h, size_of(h).bmHeight) << r.w << "x" << r.h;
        DeleteObject(h);
    }
}

TEST(Thumbnail, FilesWithoutAPicture)
{
    ThumbDir dir;
    std::ofstream(dir.file("empty.skp"), std::ios::binary) << "no picture here";
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail(dir.file("empty.skp").c_str(), 16, 16));
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail(dir.file("missing.skp").c_str(), 16, 16));
    // A well-formed chunk list whose image data does not decode.
    std::string png = make_png(dir, 4, 4);
    size_t idat = png.find("IDAT");
    ASSERT_NE(std::string::npos, idat);
    for (size_t i = idat + 4; i < idat + 12; ++i) png[i] = char(0xFF);
    std::ofstream(dir.file("bad.skp"), std::ios::binary) << png;
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail(dir.file("bad.skp").c_str(), 16, 16));
    EXPECT_EQ(nullptr, zev_extract_file_thumbnail(nullptr, 16, 16));
}
