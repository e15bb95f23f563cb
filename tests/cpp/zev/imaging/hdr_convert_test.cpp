// HDR pictures through the converter stand-in: the kept thumbnail and when it is remade, the
// thumbnail's shape, the fast-image form, and a converter that cannot run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "imaging_fixture.h"
#include "platform/paths.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_hdr_convert.h"

namespace {

// Runs HDR pictures through cl_ext_image, cl_fast_image and convert_hdr_to_image, and counts the
// converter's runs by the trace line each run writes. SetUp points ZEV_APPDATA at C:\data and TEMP
// at a scratch folder, then writes a 64 x 32 Radiance file an hour old. That age means a thumbnail
// made now is well over a minute newer and is kept. TearDown clears both variables. The helpers
// give the thumbnail and converted-picture paths under the data folder, and set and read
// modification times. The tests move those times about to decide whether the kept thumbnail is
// reused or remade.
class HdrConvert : public ImagingTest {
protected:
    // A flat RGBE file: the left half red, the right half blue (both 1.0), the bottom row green.
    void write_hdr(const std::filesystem::path& p, int w, int h)
    {
        // The header line "-Y h +X w" lists rows from the top, each w pixels wide. The blank line
        // before it ends the header. The pixel data that follows is not run-length coded, at 4
        // bytes per pixel.
        std::string data = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // In RGBE a mantissa of 0x80 with exponent 0x81 gives 128 * 2^(129 - 136) = 1.0.
                // The other two channels stay 0.
                unsigned char px[4] = {0, 0, 0, 0x81};
                // The channel is chosen per pixel: the last row takes green (1); otherwise columns
                // below w / 2 take red (0) and the rest blue (2). For w = 64, columns 0 to 31 are
                // red and 32 to 63 blue.
                px[y == h - 1 ? 1 : x < w / 2 ? 0 : 2] = 0x80;
                data.append(reinterpret_cast<char*>(px), 4);
            }
        zev_test_write_file(p, data);
    }
    // This is the data folder under the ZEV_APPDATA value set in SetUp, in the platform's own path
    // form.
    std::filesystem::path data_folder() const { return std::filesystem::path(zev_os_path("C:\\data\\ZEV")); }
    std::filesystem::path thumbnail(const char* name) const { return data_folder() / "HDRI Thumbnails" / name; }
    std::filesystem::path picture(const char* name) const { return data_folder() / "HDRI Images" / name; }
    static void set_mtime(const std::filesystem::path& p, time_t t)
    {
        // Both the access and modification times are set to t. The ASSERT only leaves this helper,
        // not the calling test.
        struct utimbuf times{t, t};
        ASSERT_EQ(utime(p.c_str(), &times), 0) << p;
    }
    static time_t mtime(const std::filesystem::path& p)
    {
        struct stat st{};
        stat(p.c_str(), &st);
        return st.st_mtime;
    }
    // Counts the runs traced so far; each start of the converter adds one line.
    static int conversions() { return count_traced("CONVERT_HDR PROCESS STARTED"); }
    void SetUp() override
    {
        ImagingTest::SetUp();
        // The loaders find the thumbnail folders from ZEV_APPDATA. TEMP is where the remake marker
        // is looked for.
        setenv("ZEV_APPDATA", "C:\\data", 1);
        setenv("TEMP", (temp.root / "tmp").c_str(), 1);
        std::filesystem::create_directories(temp.root / "tmp");
        hdr = temp.c("skies/Evening Sky.hdr");
        write_hdr(hdr, 64, 32);
        // Backdated by an hour, so the first thumbnail counts as newer by far more than a minute.
        set_mtime(hdr, std::time(nullptr) - 3600);
    }
    void TearDown() override
    {
        unsetenv("ZEV_APPDATA");
        unsetenv("TEMP");
        ImagingTest::TearDown();
    }
    CString hdr_name() const { return CString("C:\\skies\\Evening Sky.hdr"); }
    std::filesystem::path hdr;
};

TEST_F(HdrConvert, FirstRequestConvertsAndTheNextUsesTheKeptThumbnail)
{
    cl_ext_image img;
    // No thumbnail exists yet, so this load runs the converter once, writes both PNGs and loads
    // the 64 x 32 result.
    ASSERT_TRUE(img.Load(hdr_name(), 0)) << debug_text();
    EXPECT_EQ(conversions(), 1);
    ASSERT_TRUE(std::filesystem::exists(thumbnail("Evening Sky.png")));
    ASSERT_TRUE(std::filesystem::exists(picture("Evening Sky.png")));
    EXPECT_EQ(img.GetWidth(), 64u);
    EXPECT_EQ(img.GetHeight(), 32u);
    // GetPixelColor counts rows from the bottom. So y 31 is the top row (red left, blue right) and
    // y 0 the green bottom row; a flipped conversion would swap them.
    RGBQUAD top_left = img.GetPixelColor(0, 31), top_right = img.GetPixelColor(63, 31), bottom = img.GetPixelColor(5, 0);
    EXPECT_GT(top_left.rgbRed, 100);
    EXPECT_EQ(top_left.rgbBlue, 0);
    EXPECT_GT(top_right.rgbBlue, 100);
    EXPECT_GT(bottom.rgbGreen, 100) << "the picture stays upright";

    cl_ext_image again;
    // The times are unchanged, so the kept thumbnail is loaded and the count stays at 1.
    ASSERT_TRUE(again.Load(hdr_name(), 0));
    EXPECT_EQ(conversions(), 1) << "the kept thumbnail is loaded";
    EXPECT_EQ(again.GetWidth(), 64u);
}

TEST_F(HdrConvert, StaleThumbnailsAreRemade)
{
    cl_ext_image img;
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    ASSERT_EQ(conversions(), 1);
    const time_t now = std::time(nullptr);
    // A newer HDR file (a minute or more after the thumbnail) remakes it.
    set_mtime(thumbnail("Evening Sky.png"), now - 600);
    set_mtime(hdr, now - 500);
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    EXPECT_EQ(conversions(), 2);
    EXPECT_GE(mtime(thumbnail("Evening Sky.png")), now) << "a remade thumbnail has the current time";
    // Less than a whole minute newer keeps it.
    set_mtime(thumbnail("Evening Sky.png"), now - 600);
    // Here the HDR file is 59 s newer than the thumbnail, under a minute, so the count stays at 2.
    set_mtime(hdr, now - 541);
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    EXPECT_EQ(conversions(), 2);
    // A thumbnail from before the cut-off time is remade.
    set_mtime(hdr, now - 3600);
    set_mtime(thumbnail("Evening Sky.png"), 1400000000);  // 2014
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    EXPECT_EQ(conversions(), 3);
    // While the remake marker exists, every request remakes.
    zev_test_write_file(temp.root / "tmp" / ZEV_HDR_REMAKE_MARKER, "");
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    ASSERT_TRUE(img.Load(hdr_name(), 0));
    // Two loads with the marker present give two conversions: 3 + 2 = 5.
    EXPECT_EQ(conversions(), 5);
    // The fast-image form does not look at the marker, but wants the thumbnail a whole minute
    // after the HDR file.
    cl_fast_image fast;
    // The HDR file is still at now - 3600, so this thumbnail is 3000 s later. The fast form
    // ignores the marker and keeps it.
    set_mtime(thumbnail("Evening Sky.png"), now - 600);
    ASSERT_TRUE(convert_hdr_to_image(hdr_name(), &fast));
    EXPECT_EQ(conversions(), 5);
    // With the HDR file moved to now - 630, the thumbnail is less than a minute after it, so it is
    // remade.
    set_mtime(hdr, now - 630);
    ASSERT_TRUE(convert_hdr_to_image(hdr_name(), &fast));
    EXPECT_EQ(conversions(), 6) << "29 seconds after the HDR file is not a whole minute";
}

TEST_F(HdrConvert, ThumbnailsAreTwiceAsWideAsHigh)
{
    // 40 x 30 is narrower than twice its height, so the thumbnail must be padded.
    write_hdr(temp.c("skies/narrow.hdr"), 40, 30);
    cl_ext_image img;
    ASSERT_TRUE(img.Load("C:\\skies\\narrow.hdr", 0));
    // The thumbnail becomes 2 * 30 = 60 wide at the same height, while the converted picture keeps
    // the file's 40 columns.
    EXPECT_EQ(img.GetWidth(), 60u);
    EXPECT_EQ(img.GetHeight(), 30u);
    cl_ext_image converted;
    ASSERT_TRUE(converted.Load(picture("narrow.png").c_str(), 0));
    EXPECT_EQ(converted.GetWidth(), 40u);
    // The colour read at a point outside the converted picture is taken as the fill that padding
    // columns 40 to 59 of the thumbnail must show.
    RGBQUAD outside = converted.GetPixelColor(-1, -1);
    for (long y : {0L, 15L, 29L})
        for (long x : {40L, 59L}) {
            RGBQUAD c = img.GetPixelColor(x, y);
            EXPECT_EQ(c.rgbRed, outside.rgbRed);
            EXPECT_EQ(c.rgbGreen, outside.rgbGreen);
            EXPECT_EQ(c.rgbBlue, outside.rgbBlue);
        }

    cl_fast_image fast;
    // The fast form yields the same 60 x 30 shape, with sizes as int.
    ASSERT_TRUE(convert_hdr_to_image("C:\\skies\\narrow.hdr", &fast));
    EXPECT_EQ(fast.GetWidth(), 60);
    EXPECT_EQ(fast.GetHeight(), 30);
    // Unlike cl_ext_image, GetPixel here counts rows from the top: (0, 0) is the red top-left and
    // row 29 the green bottom row.
    EXPECT_GT(GetRValue(fast.GetPixel(0, 0)), 100) << "top-left red, rows from the top";
    EXPECT_GT(GetGValue(fast.GetPixel(0, 29)), 100);
}

TEST_F(HdrConvert, ConverterThatCannotRunOrWritesNothing)
{
    // An empty tools folder leaves no converter to start, so Load fails, the failure is traced and
    // no thumbnail is kept.
    setenv("ZEV_TOOLS_DIR", (temp.root / "no_tools").c_str(), 1);
    std::filesystem::create_directories(temp.root / "no_tools");
    cl_ext_image img;
    EXPECT_FALSE(img.Load(hdr_name(), 0));
    // Unset straight away, so the broken-file case below finds the converter again.
    unsetenv("ZEV_TOOLS_DIR");
    EXPECT_TRUE(traced("Unable to start Pelgrin CONVERT_HDR: \""));
    EXPECT_FALSE(std::filesystem::exists(thumbnail("Evening Sky.png")));

    // A file the converter refuses: it ends without a picture.
    zev_test_write_file(temp.c("skies/broken.hdr"), "#?RADIANCE\n\n-Y 1 +X 1\n");
    // This header has no FORMAT line and no pixel data. The converter runs but leaves no picture,
    // so the load fails and no thumbnail is written.
    cl_ext_image broken;
    EXPECT_FALSE(broken.Load("C:\\skies\\broken.hdr", 0));
    EXPECT_TRUE(traced("Unable to load image Pelgrin HDR image:"));
    EXPECT_FALSE(std::filesystem::exists(thumbnail("broken.png")));
}

// Shown small, the converted picture and its thumbnail (twice as wide as high) are held to the
// budget of a picture shown small by the size in the file's header, before the converter starts.
TEST_F(HdrConvert, PicturesShownSmallAreMeasuredBeforeTheConverterStarts)
{
    // A null header uses SetUp's 64 x 32 file. Narrow headers are measured at their thumbnail
    // shape: 100 x 2049 becomes 4098 x 2049, and 1000 x 3000 becomes 6000 x 3000 even with +X
    // written first. 5000 x 100 is already wide and keeps its size. A header without the blank
    // line, or without the #?RADIANCE start, is refused as not Radiance.
    const struct {
        const char* header;  // null: the picture of SetUp
        const char* refusal;
    } cases[] = {
        {nullptr, nullptr},
        {"#?RADIANCE\n\n-Y 2049 +X 100\n", "Picture of 4098 x 2049 is larger than the 4096 x 4096 allowed here"},
        {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+X 1000 -Y 3000\n", "Picture of 6000 x 3000 is larger than the 4096 x 4096 allowed here"},
        {"#?RADIANCE\n\n-Y 100 +X 5000\n", "Picture of 5000 x 100 is larger than the 4096 x 4096 allowed here"},
        {"#?RADIANCE\n-Y 10 +X 10\n", "Not a Radiance picture: C:\\skies\\odd.hdr"},
        {"P6 10 10 255\n", "Not a Radiance picture: C:\\skies\\odd.hdr"},
    };
    for (const auto& c : cases) {
        if (c.header) zev_test_write_file(temp.c("skies/odd.hdr"), c.header);
        cl_ext_image img;
        // Every case asks for a 64 x 64 showing.
        const bool ok = img.load_small(c.header ? "C:\\skies\\odd.hdr" : hdr_name(), 0, 64, 64);
        EXPECT_EQ(ok, !c.refusal) << (c.header ? c.header : "") << img.GetLastError();
        if (c.refusal) EXPECT_STREQ(img.GetLastError(), c.refusal);
        else EXPECT_EQ(img.GetWidth(), 64u);
    }
    // The refused cases are turned down from the header alone, so only the null case reaches the
    // converter.
    EXPECT_EQ(conversions(), 1) << "only the picture within the budget";
    EXPECT_FALSE(std::filesystem::exists(picture("odd.png")));
}

TEST_F(HdrConvert, LooseHdrPicturesOfAnApplicationAreConverted)
{
    // The fixture sets up application "test" at C:\app, so its loose pictures sit under
    // app/appl/test/images.
    std::filesystem::create_directories(temp.c("app/appl/test/images"));
    write_hdr(temp.c("app/appl/test/images/studio.hdr"), 32, 16);
    // Backdated by an hour, so the thumbnail from the first load is kept for the second.
    set_mtime(temp.c("app/appl/test/images/studio.hdr"), std::time(nullptr) - 3600);
    cl_ext_image img;
    ASSERT_TRUE(img.load_from_application("test", "studio.hdr", nullptr)) << debug_text();
    EXPECT_EQ(img.GetWidth(), 32u);
    EXPECT_TRUE(traced("load_from_application: test: studio.hdr"));
    cl_fast_image fast;
    ASSERT_TRUE(fast.load_from_application("test", "studio.hdr", "", ""));
    EXPECT_EQ(fast.GetWidth(), 32);
    // Both loaders share the thumbnail in the data folder, so only one conversion runs.
    EXPECT_EQ(conversions(), 1) << "the second form finds the kept thumbnail";
}

TEST(HdrCommandLine, EveryPathIsQuoted)
{
    // All three paths are wrapped in double quotes because they may hold spaces. CONVERT_HDR: and
    // TO: separate the source from the target.
    EXPECT_EQ(hdr_converter_command_line("C:\\Program Files\\x\\LumivexBatch.exe", "C:\\my skies\\a.hdr", "C:\\d\\HDRI Images\\a.png"),
              CString("\"C:\\Program Files\\x\\LumivexBatch.exe\" CONVERT_HDR: \"C:\\my skies\\a.hdr\" TO: \"C:\\d\\HDRI Images\\a.png\""));
}

}  // namespace
