// Material pictures and values: colour swatches and their triangle, a material file's thumbnail
// (decoded beside ImageMagick) and values in the settings, the texture file kept inside its
// folder, damaged material files, archive members as pictures and the age test of archives.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "image/raster_image.h"
#include "blank_png.h"
#include "materials_fixture.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/materials/zev_material_thumbnails.h"
#include "zev/materials/zev_material_values.h"
#include "zev/materials/zev_select_material_dlg.h"

namespace {

// Helpers for building pictures and material archives and for reading the settings and script
// calls they produce.
class ThumbnailsTest : public MaterialsTest {
protected:
    // A PNG of w x h in one colour (COLORREF), with a different top-left pixel so that
    // orientation shows.
    static std::string png(int w, int h, COLORREF colour)
    {
        // A 24-bit picture filled with one colour. The mark at (0, h-1) is the top-left pixel,
        // since rows count from the bottom.
        CRasterImage img(DWORD(w), DWORD(h), 24, RIMG_FORMAT_PNG);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, colour);
        img.SetPixelColor(0, h - 1, RGB(1, 2, 3));
        // The process id in the file name keeps parallel test processes from sharing the temporary
        // file.
        fs::path p = fs::temp_directory_path() / ("zev_skm_png_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(img.Save(p.c_str(), RIMG_FORMAT_PNG));
        std::string bytes = zev_test_read_file(p);
        fs::remove(p);
        return bytes;
    }
    fs::path skm(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members)
    {
        fs::path p = temp.c("lib") / name;
        zev_test_write_file(p, make_stored_zip(members));
        return p;
    }
    // Keeps the path text as it is; no separators are changed.
    static CString windows(const fs::path& p) { return CString(p.c_str()); }
    static int setting_int(const char* name) { return get_global_variable_array().get_global_int(name, false, 0); }
    static double setting_double(const char* name) { return get_global_variable_array().get_global_double(name, false, 0); }
    static std::string setting_string(const char* name)
    {
        return get_global_variable_array().get_global_String(name, false, 0).str();
    }
    static int ruby_calls(const char* function)
    {
        return count_traced(std::string("RUN_RB_COMMAND(\"") + function + "\")");
    }
};

// Turns the RGBQUAD into a COLORREF, so results compare directly with RGB().
COLORREF pixel(const CRasterImage& img, int x, int y)
{
    RGBQUAD q = img.GetPixelColor(x, y);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST_F(ThumbnailsTest, ColourPicturesAndTheirTriangle)
{
    // A transparency of 0.5 lightens the triangle over red to 255, 170, 170. Opacity 0.85 still
    // shows the triangle and 0.95 does not.
    struct {
        COLORREF colour;
        double transparency;
        COLORREF lower_right;  // at (200, 10), rows from the bottom
    } cases[] = {
        {RGB(255, 0, 0), 0.5, RGB(255, 170, 170)},
        {RGB(255, 255, 255), 0.5, RGB(240, 240, 240)},
        {RGB(0, 90, 30), 0.15, RGB(170, 200, 180)},  // opacity 0.85: the triangle is there
        {RGB(0, 90, 30), 0.05, RGB(0, 90, 30)},      // opacity 0.95: it is not
    };
    for (const auto& c : cases) {
        cl_ext_image img = material_colour_picture(c.colour, c.transparency);
        ASSERT_EQ(img.GetWidth(), 256u);
        ASSERT_EQ(img.GetHeight(), 256u);
        EXPECT_EQ(img.GetBpp(), 24);
        EXPECT_EQ(pixel(img, 200, 10), c.lower_right) << c.transparency;
        EXPECT_EQ(pixel(img, 10, 200), c.colour);
        // (51, 50) keeps the colour and (52, 50) is in the triangle, so the triangle starts two
        // columns right of the diagonal.
        EXPECT_EQ(pixel(img, 51, 50), c.colour);  // x = y + 1 stays
        EXPECT_EQ(pixel(img, 52, 50), c.lower_right);
    }
}

TEST_F(ThumbnailsTest, ColourReferencesTakeTheRowsTransparency)
{
    cl_select_material_dlg dlg(nullptr);
    cl_material_libtree_material m;
    m.opacity = 0.5;
    dlg.m_shown_materials.Add(m);
    // Row 0 lends its opacity of 0.5 to the swatch; row -1 and the missing row 7 give an opaque
    // one.
    EXPECT_EQ(pixel(dlg.get_material_thumbnail("255", false, 0), 200, 10), RGB(255, 170, 170));
    EXPECT_EQ(pixel(dlg.get_material_thumbnail("255", false, -1), 200, 10), RGB(255, 0, 0));
    EXPECT_EQ(pixel(dlg.get_material_thumbnail("255", false, 7), 200, 10), RGB(255, 0, 0));  // no such row

    // The default material name returns the dialog's default swatch unchanged.
    dlg.m_default_swatch.Create(96, 96, 24);
    dlg.m_default_swatch.SetPixelColor(5, 5, RGB(9, 8, 7));
    cl_ext_image swatch = dlg.get_material_thumbnail(DEFAULT_MATERIAL_NAME, false, -1);
    EXPECT_EQ(swatch.GetWidth(), 96u);
    EXPECT_EQ(pixel(swatch, 5, 5), RGB(9, 8, 7));
    // Generic and manufacturer references give no picture.
    EXPECT_FALSE(dlg.get_material_thumbnail("generic:3", false, -1).IsValid());
    EXPECT_FALSE(dlg.get_material_thumbnail("mfgr:3", false, -1).IsValid());
    EXPECT_EQ(ruby_calls("set_material_globals"), 0);  // colours publish nothing
}

TEST_F(ThumbnailsTest, AThumbnailBeyondTheSmallPictureBudgetIsNotDecoded)
{
    // A few kilobytes that claim a picture of 4100 x 4100 for a 66 x 66 cell.
    fs::path file = skm("bomb.skm", {{"doc_thumbnail.png", zev_test_blank_png(4100, 4100)}});
    cl_select_material_dlg dlg(nullptr);
    EXPECT_FALSE(dlg.get_material_thumbnail(windows(file), true, -1).IsValid());
    EXPECT_EQ(count_traced("is larger than the 4096 x 4096 allowed here"), 1);
    // 4096 pixels wide is still decoded, so the limit holds each side up to 4096 inclusive.
    fs::path fits = skm("fits.skm", {{"doc_thumbnail.png", zev_test_blank_png(4096, 66)}});
    EXPECT_EQ(dlg.get_material_thumbnail(windows(fits), true, -1).GetWidth(), 4096u);
}

TEST_F(ThumbnailsTest, TheNamedThumbnailMemberWinsAndDecodesAsImageMagickDoes)
{
    // documentProperties.xml names other.png, so the 12x6 picture is used instead of
    // doc_thumbnail.png.
    fs::path file = skm("oak.skm", {{"documentProperties.xml", "<dp:thumbnail>other.png</dp:thumbnail>"},
                                    {"doc_thumbnail.png", png(8, 8, RGB(0, 0, 255))},
                                    {"other.png", png(12, 6, RGB(0, 200, 0))}});
    cl_select_material_dlg dlg(nullptr);
    cl_ext_image img = dlg.get_material_thumbnail(windows(file), true, -1);
    ASSERT_EQ(img.GetWidth(), 12u);
    ASSERT_EQ(img.GetHeight(), 6u);
    // The thumbnail is also written as CV_THUMB_ followed by the material file's stem and .png.
    fs::path written = temp.root / "temp" / "CV_MATERIAL_IMAGES" / "CV_THUMB_oak.png";
    ASSERT_TRUE(fs::exists(written));
    // ImageMagick's pixels of the written thumbnail, top row first.
    std::string command = "convert '" + written.string() + "' -depth 8 rgb:-";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string rgb;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) rgb.append(buf, n);
    ASSERT_EQ(WEXITSTATUS(::pclose(pipe)), 0);
    ASSERT_EQ(rgb.size(), 12u * 6u * 3u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            size_t at = (size_t(y) * 12 + size_t(x)) * 3;
            // ImageMagick row y is image row 5 - y, because image rows count from the bottom.
            EXPECT_EQ(pixel(img, x, 5 - y), RGB((unsigned char)rgb[at], (unsigned char)rgb[at + 1], (unsigned char)rgb[at + 2]))
                << x << "," << y;
        }
    EXPECT_EQ(ruby_calls("set_material_globals"), 0);  // no values asked for
}

TEST_F(ThumbnailsTest, ValuesOfAMaterialFileGoToTheSettings)
{
    // Colour 200, 100, 50 with transparency 0.25 in use, giving alpha 1 - 0.25 = 0.75, and scales
    // of 24 and 6.
    fs::path file = skm("Brick wall.skm",
                        {{"doc_thumbnail.png", png(8, 8, RGB(10, 20, 30))},
                         {"document.xml", skm_document(200, 100, 50, "Brick wall",
                                                       "useTrans=\"1\" trans=\"0.25\" xScale=\"24\" yScale=\"6\"")}});
    cl_select_material_dlg dlg(nullptr);
    cl_material_libtree_material row;
    dlg.m_shown_materials.Add(row);
    // Reading the file for row 0 writes its values to the settings and renames the row to the
    // document's name.
    cl_ext_image img = dlg.get_material_thumbnail(windows(file), false, 0);
    EXPECT_EQ(img.GetWidth(), 8u);
    EXPECT_EQ(setting_int("iff_material_type"), 0);
    EXPECT_EQ(setting_int("iff_material_red"), 200);
    EXPECT_EQ(setting_int("iff_material_grn"), 100);
    EXPECT_EQ(setting_int("iff_material_blu"), 50);
    EXPECT_EQ(setting_double("rff_material_alpha"), 0.75);
    EXPECT_EQ(setting_double("rff_material_x"), 24.0);
    EXPECT_EQ(setting_double("rff_material_y"), 6.0);
    EXPECT_EQ(setting_double("rff_material_refl"), 0.0);
    EXPECT_EQ(setting_string("sff_material_path"), "color");  // no texture
    EXPECT_EQ(setting_string("sff_material_name"), "Brick wall");
    EXPECT_EQ(std::string(dlg.m_selected_display_name), "Brick wall");
    EXPECT_EQ(std::string(dlg.m_shown_materials[0].name), "Brick wall");
    EXPECT_EQ(std::string(dlg.m_info_line), "Color - RGB: 200, 100, 50");
    // The current and the fallback preview both hold the 8-wide thumbnail.
    EXPECT_EQ(dlg.m_current_preview.GetWidth(), 8u);
    EXPECT_EQ(dlg.m_fallback_preview.GetWidth(), 8u);
    // set_material_globals runs on every read, but place_selected_material waits until the dialog
    // is initialised.
    EXPECT_EQ(ruby_calls("set_material_globals"), 1);
    EXPECT_EQ(ruby_calls("place_selected_material"), 0);  // not initialised yet
    dlg.m_initialised = true;
    dlg.get_material_thumbnail(windows(file), false, 0);
    EXPECT_EQ(ruby_calls("set_material_globals"), 2);
    EXPECT_EQ(ruby_calls("place_selected_material"), 1);
}

TEST_F(ThumbnailsTest, DocumentValuesTable)
{
    struct {
        const char* extra;
        int red;
        double alpha;
        double x_scale;
    } cases[] = {
        {"useTrans=\"0\" trans=\"0.5\"", 200, 1.0, 0},        // transparency not in use
        {"useTrans=\"1\" trans=\"7\"", 200, 0.0, 0},          // beyond 1: fully transparent
        {"useTrans=\"1\" trans=\"-2\" xScale=\"nan\"", 200, 1.0, 0},
        {"xScale=\"\" yScale=\"\"", 200, 1.0, 0},             // empty counts as absent
        {"xScale=\"1e999\"", 200, 1.0, 0},
    };
    for (const auto& c : cases) {
        cl_skm_document_values v = read_skm_document_values(skm_document(200, 0, 0, "M", c.extra));
        cl_skm_numbers n = skm_document_numbers(v);
        EXPECT_EQ(n.red, c.red) << c.extra;
        EXPECT_EQ(1.0 - n.transparency, c.alpha) << c.extra;
        EXPECT_EQ(n.x_scale, c.x_scale) << c.extra;
    }
    // Colour values are clamped to 0..255: 999 and 300 become 255, and -4 becomes 0.
    cl_skm_numbers wide = skm_document_numbers(read_skm_document_values(skm_document(999, -4, 300, "M")));
    EXPECT_EQ(wide.red, 255);
    EXPECT_EQ(wide.green, 0);
    EXPECT_EQ(wide.blue, 255);
    CString value;
    // A value needs an opening quote right after the key and a closing double quote. Either quote
    // may open it, so '12" yields 12.
    EXPECT_FALSE(find_skm_document_value("colorRed=\"12", "colorRed=", false, value));  // never closed
    EXPECT_FALSE(find_skm_document_value("colorRed=", "colorRed=", false, value));      // ends at the key
    EXPECT_TRUE(find_skm_document_value("colorRed='12\"", "colorRed=", false, value));  // any opening quote
    EXPECT_EQ(std::string(value), "12");
    // An unclosed thumbnail tag falls back to the default member name.
    EXPECT_EQ(std::string(skm_thumbnail_member_name("<dp:thumbnail>a.png")), SKM_DEFAULT_THUMBNAIL);
    EXPECT_EQ(std::string(skm_thumbnail_member_name("x<dp:thumbnail>a.png</dp:thumbnail>")), "a.png");
}

TEST_F(ThumbnailsTest, TheTextureIsWrittenInsideThePictureFolder)
{
    // The name in the document holds backslash climbs and a percent sign.
    const std::string name = "..\\..\\Startup\\x%41";  // a name that means to climb out
    fs::path file = skm("evil.skm", {{"doc_thumbnail.png", png(4, 4, RGB(1, 1, 1))},
                                     {"document.xml", "<m type=\"2\" name=\"" + name + "\" colorRed=\"90\" colorGreen=\"60\" colorBlue=\"30\" path=\"wood.png\"/>"},
                                     {"ref\\wood.png", png(4, 4, RGB(200, 200, 200))}});
    cl_select_material_dlg dlg(nullptr);
    dlg.get_material_thumbnail(windows(file), false, -1);
    const fs::path folder = temp.root / "temp" / "CV_MATERIAL_IMAGES";
    // The texture's file name percent-encodes '.', '\' and '%' (as %2e, %5c and %25), so it stays
    // a single name inside the folder.
    const fs::path texture = folder / "%2e%2e%5c%2e%2e%5cStartup%5cx%2541.png";
    EXPECT_TRUE(fs::exists(texture));
    int files = 0;
    // Counts every regular file under the temporary root; a texture written outside the folder
    // would raise the count above 3.
    for (auto& e : fs::recursive_directory_iterator(temp.root)) files += e.is_regular_file();
    EXPECT_EQ(files, 3);  // the material file, its thumbnail and its texture
    EXPECT_TRUE(dlg.m_texture_loaded);
    EXPECT_TRUE(dlg.m_current_preview.IsValid());
    std::string path = setting_string("sff_material_path");
    EXPECT_NE(path.find("CV_MATERIAL_IMAGES\\%2e%2e%5c"), std::string::npos) << path;
    // Type 2: the texture was tinted with the material's colour and saved back.
    CRasterImage saved;
    ASSERT_TRUE(saved.Load(texture.c_str(), RIMG_FORMAT_PNG));
    // The centre pixel differs from the grey member, so the tinted texture was saved over it.
    EXPECT_NE(pixel(saved, 2, 2), RGB(200, 200, 200));
    EXPECT_TRUE(zev_test_traced("set: sff_material_path  "));
    EXPECT_NE(std::string(dlg.m_info_line).find("Texture: "), std::string::npos) << std::string(dlg.m_info_line);
}

TEST_F(ThumbnailsTest, DamagedMaterialFilesGiveNoPictureAndResetValues)
{
    // Covers a non-archive, an empty file, a document without a thumbnail, undecodable members, a
    // truncated PNG, a pipe and a missing file.
    const fs::path lib = temp.c("lib");
    zev_test_write_file(lib / "notzip.skm", "this is no archive");
    zev_test_write_file(lib / "empty.skm", "");
    skm("nothumb.skm", {{"document.xml", skm_document(10, 20, 30, "No thumb")}});
    skm("badxml.skm", {{"doc_thumbnail.png", "not a png at all"}, {"document.xml", std::string("\0\xff<<<\"", 7)}});
    skm("truncated.skm", {{"doc_thumbnail.png", png(8, 8, RGB(5, 5, 5)).substr(0, 40)}});
    ASSERT_EQ(::mkfifo((lib / "pipe.skm").c_str(), 0600), 0);
    // The one good document comes last, so its values are those left in the settings.
    for (const char* name : {"notzip.skm", "empty.skm", "badxml.skm", "truncated.skm", "pipe.skm", "absent.skm", "nothumb.skm"}) {
        cl_select_material_dlg dlg(nullptr);
        cl_ext_image img = dlg.get_material_thumbnail(windows(lib / name), false, -1);
        EXPECT_FALSE(img.IsValid()) << name;
    }
    // The document without a thumbnail still had its values read, and none of the damaged files
    // reported an error.
    EXPECT_EQ(setting_int("iff_material_red"), 10);  // the one good document was read
    EXPECT_TRUE(zev_test_error_messages().empty()) << errors();
}

TEST_F(ThumbnailsTest, ArchiveMembersAsPictures)
{
    fs::path archive = skm("thumbs.zip", {{"a.png", png(5, 3, RGB(9, 9, 9))}, {"bad.png", "no picture"}});
    CRasterImage out;
    // An empty member name, a missing archive, a missing member and an undecodable member each
    // give false.
    EXPECT_FALSE(load_zip_member_image(windows(archive), "", &out, ""));
    EXPECT_FALSE(load_zip_member_image(windows(temp.c("none.zip")), "a.png", &out, ""));
    EXPECT_FALSE(load_zip_member_image(windows(archive), "missing.png", &out, ""));
    EXPECT_FALSE(load_zip_member_image(windows(archive), "bad.png", &out, ""));
    // The archive was opened by the calls above; the two loads that follow, the second with a name
    // in other case, open no further archive.
    long before = cl_zip_file::archives_opened();
    EXPECT_TRUE(load_zip_member_image(windows(archive), "a.png", &out, ""));
    EXPECT_EQ(out.GetWidth(), 5u);
    EXPECT_TRUE(load_zip_member_image(windows(archive), "A.PNG", &out, ""));
    EXPECT_EQ(cl_zip_file::archives_opened(), before);  // the shared reader kept it open
}

TEST_F(ThumbnailsTest, ArchiveAgeAgainstTheMaterialFile)
{
    fs::path archive = temp.c("thumbs.zip"), material = temp.c("oak.skm");
    touch(archive);
    touch(material);
    auto now = fs::file_time_type::clock::now();
    struct {
        int material_seconds;  // relative to the archive
        bool newer;
    } cases[] = {{-60, true}, {0, false}, {60, false}};
    for (const auto& c : cases) {
        fs::last_write_time(archive, now);
        fs::last_write_time(material, now + std::chrono::seconds(c.material_seconds));
        EXPECT_EQ(zip_file_is_newer(windows(archive), windows(material)), c.newer) << c.material_seconds;
    }
    EXPECT_TRUE(zev_test_traced("Newer Material file: "));
    EXPECT_TRUE(zev_test_traced("zip_file_time: "));
    // A missing archive is never newer.
    EXPECT_FALSE(zip_file_is_newer(windows(temp.c("gone.zip")), windows(material)));
}

}  // namespace
