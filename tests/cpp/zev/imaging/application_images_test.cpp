// Pictures by application and name: loose file against archive member by time, loose files
// switched off, the fallback chain, archives kept open, and material-style archives.
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>

#include "imaging_fixture.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/imaging/zev_application_images.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

// Two distinct colours, so the pixel at (0, 0) of a loaded picture shows whether it came from a
// loose file or from an archive member.
constexpr COLORREF loose_red = RGB(250, 0, 0);
constexpr COLORREF member_blue = RGB(0, 0, 250);

// Before and after each test, close_zip is called on what zev_image_zip_file returns for "comm"
// and "other". This stops an archive left open by one test from being reused in the next, which
// matters because archives stay open between loads.
class AppImages : public ImagingTest {
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        std::filesystem::create_directories(temp.c("app/appl"));
        for (const char* app : {"comm", "other"}) {
            zev_image_zip_file(app).close_zip();
        }
    }
    void TearDown() override
    {
        for (const char* app : {"comm", "other"}) zev_image_zip_file(app).close_zip();
        ImagingTest::TearDown();
    }
    // Path of a loose picture, app/appl/<app>/images/<name> under the temporary root.
    std::filesystem::path loose(const std::string& app, const std::string& name) const
    {
        return temp.c("app/appl/" + app + "/images/" + name);
    }
    // Default archive path for an application; for example, "other" gives
    // app/appl/other/zip/other_images.zpl.
    std::filesystem::path archive(const std::string& app) const { return temp.c("app/appl/" + app + "/zip/" + app + "_images.zpl"); }
    // Packs the members (name, colour) into the archive; a colour of 1 writes bytes that are no picture.
    void pack(const std::filesystem::path& zip, const std::vector<std::pair<std::string, COLORREF>>& members)
    {
        // The staging folder is emptied and recreated on each call, so pictures from an earlier
        // pack cannot be mistaken for this call's members.
        std::filesystem::path staging = temp.root / "staging";
        std::filesystem::remove_all(staging);
        std::filesystem::create_directories(staging);
        std::filesystem::create_directories(zip.parent_path());
        std::string names;
        for (const auto& [name, colour] : members) {
            if (colour == 1)
                zev_test_write_file(staging / name, "not a picture at all");
            else
                write_picture((staging / name).string(), 4, 3, colour);
            names += " '" + name + "'";
        }
        // The old archive is removed first, because zip adds to an existing archive rather than
        // replacing it, and stale members would stay behind.
        std::filesystem::remove(zip);
        // zip runs from inside the staging folder, so members are stored under their bare names
        // with no folder prefix.
        ASSERT_TRUE(imgtest::run("cd '" + staging.string() + "' && zip -q '" + zip.string() + "'" + names));
    }
    // Sets both access and modification time to now minus the given seconds; for example, age(p,
    // 600) makes p ten minutes old.
    static void age(const std::filesystem::path& p, long seconds)
    {
        time_t t = std::time(nullptr) - seconds;
        struct utimbuf times{t, t};
        ASSERT_EQ(utime(p.c_str(), &times), 0) << p;
    }
    // Written pictures have a single colour, so the first pixel stands for the whole picture.
    static COLORREF colour_of(const cl_ext_image& img)
    {
        RGBQUAD q = img.GetPixelColor(0, 0);
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
};

// The archive is aged 600 seconds and the loose file 60 seconds, so the loose file is newer and
// its red wins. Re-aging the loose file to 6000 seconds makes it older than the archive, and the
// blue member is read instead. That member is stored as "Icon.png" and asked for as "icon.png".
TEST_F(AppImages, NewerLooseFileWinsElseTheArchiveMember)
{
    REQUIRE_PEER("zip");
    pack(archive("other"), {{"Icon.png", member_blue}});
    write_picture(loose("other", "icon.png").string(), 4, 3, loose_red);
    age(archive("other"), 600);
    age(loose("other", "icon.png"), 60);
    cl_ext_image img;
    ASSERT_TRUE(img.load_from_application("other", "icon.png", nullptr));
    EXPECT_EQ(colour_of(img), loose_red);
    age(loose("other", "icon.png"), 6000);
    ASSERT_TRUE(img.load_from_application("other", "icon.png", nullptr));
    EXPECT_EQ(colour_of(img), member_blue) << "members are found without regard to case";
    // A loose file the archive lacks is read after the archive.
    write_picture(loose("other", "only_loose.png").string(), 2, 2, loose_red);
    age(loose("other", "only_loose.png"), 6000);
    ASSERT_TRUE(img.load_from_application("other", "only_loose.png", nullptr));
    EXPECT_EQ(colour_of(img), loose_red);
    // A caller's archive replaces the default one.
    std::filesystem::path own = temp.c("elsewhere/own.zpl");
    pack(own, {{"only_loose.png", member_blue}});
    ASSERT_TRUE(img.load_from_application("other", "only_loose.png", own.string().c_str()));
    EXPECT_EQ(colour_of(img), member_blue);
}

// With iapgn_use_zpl_only set to 1, loose files are refused for "other" by both image classes, but
// the "test" application still reads its loose file.
TEST_F(AppImages, ArchiveOnlySettingIgnoresLooseFilesExceptForTest)
{
    write_picture(loose("other", "a.png").string(), 4, 3, loose_red);
    write_picture(loose("test", "a.png").string(), 4, 3, loose_red);
    int one = 1;
    get_global_variable_array().set_global_int("iapgn_use_zpl_only", &one, 0);
    cl_ext_image img;
    EXPECT_FALSE(img.load_from_application("other", "a.png", nullptr));
    EXPECT_TRUE(traced("Image not found: other: a.png"));
    EXPECT_TRUE(img.load_from_application("test", "a.png", nullptr));
    cl_fast_image fast;
    EXPECT_FALSE(fast.load_from_application("other", "a.png", "", ""));
    EXPECT_TRUE(fast.load_from_application("test", "a.png", "", ""));
}

// "comm" is searched after the application's own chain. The trace lines show the order: for
// "Varnock", first Varnock, then VosTools, then comm.
TEST_F(AppImages, CommonPicturesServeEveryApplicationAfterTheChain)
{
    REQUIRE_PEER("zip");
    pack(archive("comm"), {{"shared.png", member_blue}});
    cl_ext_image img;
    ASSERT_TRUE(img.load_from_application("other", "shared.png", nullptr));
    EXPECT_EQ(colour_of(img), member_blue);
    EXPECT_TRUE(traced("IMAGE DOES NOT EXIST (yet): "));

    zev_debug_output_clear();
    EXPECT_FALSE(img.load_from_application("Varnock", "nowhere.png", nullptr));
    std::vector<std::string> tried;
    // The text from the last '(' keeps only the application name, such as "(VosTools)".
    for (const std::string& l : zev_debug_output_lines())
        if (l.find("IMAGE DOES NOT EXIST (yet)") != std::string::npos) tried.push_back(l.substr(l.rfind('(')));
    EXPECT_EQ(tried, (std::vector<std::string>{"(Varnock)", "(VosTools)", "(comm)"}));
    EXPECT_TRUE(traced("Image not found: Varnock: nowhere.png"));

    cl_fast_image fast;
    // A loose file in comm also serves the fast image class for another application.
    write_picture(loose("comm", "face.png").string(), 3, 2, loose_red);
    ASSERT_TRUE(fast.load_from_application("other", "face.png", "", ""));
    EXPECT_EQ(fast.GetPixel(0, 0), loose_red);
    EXPECT_FALSE(fast.load_from_application("other", "nowhere.png", "", ""));
    EXPECT_TRUE(traced("Image not found: appl: other image: nowhere.png"));
}

// archives_opened counts openings. Three loads from "other" open its archive once; "third" and
// then "other" again add two more, so the total is 3.
TEST_F(AppImages, ArchivesStayOpenUntilAnotherIsAskedFor)
{
    REQUIRE_PEER("zip");
    pack(archive("other"), {{"a.png", member_blue}, {"b.png", member_blue}});
    pack(archive("third"), {{"c.png", member_blue}});
    cl_ext_image img;
    long before = cl_zip_file::archives_opened();
    for (const char* name : {"a.png", "b.png", "a.png"}) ASSERT_TRUE(img.load_from_application("other", name, nullptr));
    EXPECT_EQ(cl_zip_file::archives_opened() - before, 1);
    ASSERT_TRUE(img.load_from_application("third", "c.png", nullptr));
    ASSERT_TRUE(img.load_from_application("other", "b.png", nullptr));
    EXPECT_EQ(cl_zip_file::archives_opened() - before, 3) << "another application's archive replaces it";
}

// comm holds a good broken.png, but the undecodable member in other ends the search before comm is
// tried.
TEST_F(AppImages, MemberThatDoesNotDecodeEndsTheSearch)
{
    REQUIRE_PEER("zip");
    pack(archive("other"), {{"broken.png", 1}});
    pack(archive("comm"), {{"broken.png", member_blue}});
    cl_ext_image img;
    EXPECT_FALSE(img.load_from_application("other", "broken.png", nullptr));
    EXPECT_TRUE(traced("Image in zip file, but not loaded properly: "));
    EXPECT_FALSE(traced("IMAGE DOES NOT EXIST")) << "the common application is not tried";
}

// The fast class reads members from a caller's archive ending in .MATLSTYLE. A .zpl path is not
// searched, so grain2.png is found only once a loose file exists.
TEST_F(AppImages, FastImagesReadMembersOnlyFromMaterialStyleArchives)
{
    REQUIRE_PEER("zip");
    std::filesystem::path style = temp.c("styles/Wood.MATLSTYLE");
    pack(style, {{"grain.png", member_blue}});
    cl_fast_image fast;
    ASSERT_TRUE(fast.load_from_application("other", "grain.png", style.string().c_str(), ""));
    EXPECT_EQ(fast.GetWidth(), 4);
    EXPECT_EQ(fast.GetPixel(0, 0), member_blue);
    EXPECT_TRUE(traced("zip_file_for_image->length: grain.png"));

    std::filesystem::path plain = temp.c("styles/plain.zpl");
    pack(plain, {{"grain2.png", member_blue}});
    EXPECT_FALSE(fast.load_from_application("other", "grain2.png", plain.string().c_str(), ""));
    write_picture(loose("other", "grain2.png").string(), 2, 2, loose_red);
    ASSERT_TRUE(fast.load_from_application("other", "grain2.png", plain.string().c_str(), ""));
    EXPECT_EQ(fast.GetPixel(0, 0), loose_red);
}

}  // namespace
