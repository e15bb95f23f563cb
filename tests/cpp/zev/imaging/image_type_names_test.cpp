// The image type each loader and saver takes from a file name: the platform image's save and
// load, the shown image's typed save, typed load, buffer decode and loose application picture.
#include <gtest/gtest.h>

#include "atl/atlimage.h"
#include "zev/base/zev_std_files.h"
#include "zev/imaging/zev_ext_image.h"

namespace {

struct NameCase {
    const char* name;
    int atl_save, atl_load, typed_save, typed_load, buffer, loose;
};

// 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 ICO, 6 TIFF, 7 TGA, 8 PCX, 9 WBMP, 10 WMF, 11..15 the
// JPEG-2000 family, PNM and Sun raster; 0 lets every decoder try (or refuses the save).
const NameCase NAMES[] = {
    {"a.bmp", 1, 1, 1, 1, 1, 1},      {"A.BMP", 1, 1, 1, 1, 1, 1},      {"a.dib", 1, 1, 0, 0, 0, 0},
    {"a.jpg", 3, 3, 3, 3, 3, 3},      {"a.JPEG", 3, 3, 3, 3, 3, 0},     {"a.jpe", 3, 3, 0, 0, 0, 0},
    {"a.jfif", 3, 3, 0, 0, 0, 0},     {"a.gif", 2, 2, 2, 2, 2, 0},      {"a.png", 4, 4, 4, 4, 4, 4},
    {"a.tif", 6, 6, 6, 0, 6, 0},      {"a.Tiff", 6, 6, 6, 0, 6, 0},     {"a.ico", 0, 5, 5, 0, 0, 0},
    {"a.tga", 0, 7, 7, 7, 0, 0},      {"a.pcx", 0, 8, 8, 0, 0, 0},      {"a.wbmp", 0, 9, 9, 0, 0, 1},
    {"a.wmf", 0, 10, 10, 0, 0, 0},    {"a.emf", 0, 10, 0, 0, 0, 0},     {"a.jp2", 0, 0, 11, 0, 0, 0},
    {"a.jpc", 0, 0, 12, 0, 0, 0},     {"a.pgx", 0, 0, 13, 0, 0, 0},     {"a.pnm", 0, 0, 14, 0, 0, 0},
    {"a.ras", 0, 0, 15, 0, 0, 0},     {"a.hdr", 0, 0, 0, 0, 0, 0},      {"a.txt", 0, 0, 0, 0, 0, 0},
    {"noext", 0, 0, 0, 0, 0, 0},      {"xpng", 0, 0, 0, 0, 0, 4},       {"xjpeg", 0, 0, 0, 3, 0, 0},
    {"dir.png/file", 0, 0, 0, 0, 0, 0}, {"dir\\x.Png", 4, 4, 4, 4, 4, 4}, {".png", 4, 4, 4, 4, 0, 4},
    {"png", 0, 0, 0, 0, 0, 4},        {"jpeg", 0, 0, 0, 3, 0, 0},       {"a.", 0, 0, 0, 0, 0, 0},         {"a.png.txt", 0, 0, 0, 0, 0, 0},
};

TEST(ImageTypeNames, EachCallerKeepsItsOwnSetOfNames)
{
    for (const NameCase& c : NAMES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(atl_save_type_of(c.name), c.atl_save);
        EXPECT_EQ(int(atl_load_type_of(c.name)), c.atl_load);
        EXPECT_EQ(cl_ext_image::find_type(get_file_extension(c.name)), c.typed_save);
        EXPECT_EQ(cl_ext_image::load_type_of(c.name), c.typed_load);
        EXPECT_EQ(cl_ext_image::buffer_type_of(c.name), c.buffer);
        EXPECT_EQ(cl_ext_image::loose_type_of(c.name), c.loose);
    }
}

}  // namespace
