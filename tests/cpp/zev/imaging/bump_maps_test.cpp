// Bump maps through the tool's stand-in: the command line, the trimmed size it needs, the map
// it writes, and a tool that cannot be started.
#include <gtest/gtest.h>

#include <cstdlib>

#include "operations_fixture.h"
#include "platform/paths.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_trimming.h"

namespace {

using ops::Pic;
using ops::Px;

// SetUp resets the trimmed size to 0 x 0, so each test starts with no size set. TearDown clears
// ZEV_TOOLS_DIR, which AToolThatCannotStartIsFalse sets.
class BumpMaps : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        std::filesystem::create_directories(temp.c("app"));  // the application folder C:\app
        set_trimmed_image_size(0, 0);
    }
    void TearDown() override
    {
        unsetenv("ZEV_TOOLS_DIR");
        OperationsTest::TearDown();
    }
};

// Each path is quoted together with its keyword, so spaces in either path survive; width and
// height go unquoted.
TEST_F(BumpMaps, CommandLineQuotesThePathsBehindTheirKeywords)
{
    EXPECT_STREQ(bump_map_command_line("C:\\Program Files\\Zev\\bumpmap\\ZiroDuzAvav.exe", "C:\\my pics\\in.png",
                                       "D:\\out\\bump map.png", 512, 384)
                     .GetString(),
                 "\"C:\\Program Files\\Zev\\bumpmap\\ZiroDuzAvav.exe\" \"input:C:\\my pics\\in.png\" "
                 "\"bmfile:D:\\out\\bump map.png\" width:512 height:384");
}

// With the trimmed size still at 0 x 0, make_bump_map refuses before launching the tool.
TEST_F(BumpMaps, NeedsTheSizeOfATrimmedPicture)
{
    ops::write(f("pic.png"), Pic(8, 8));
    EXPECT_FALSE(make_bump_map(c("pic.png"), c("bump.png")));
    EXPECT_TRUE(traced("ImageSize not set, save Trimmed Image first."));
    EXPECT_FALSE(traced("EXEC:")) << "the tool is not started";
}

TEST_F(BumpMaps, TheToolWritesAHeightFieldAtTheTrimmedSize)
{
    // A trimmed picture sets the size: 24 x 12.
    Pic framed(30, 20);
    // Only the band x 3..26, y 4..15 is filled, so trimming leaves 24 x 12. The grey ramp rises
    // with x, from 24 to 208.
    for (int y = 4; y < 16; ++y)
        for (int x = 3; x < 27; ++x) framed.at(x, y) = Px{x * 8, x * 8, x * 8};
    ops::write(f("my pics/framed.png"), framed);
    ASSERT_TRUE(trim_image(c("my pics/framed.png"), c("my pics/trimmed.png")));
    ASSERT_TRUE(make_bump_map(c("my pics/trimmed.png"), c("my pics/bump map.png")));
    EXPECT_TRUE(traced("EXEC: \"")) << debug_text();
    Pic bump = ops::read(f("my pics/bump map.png"));
    ASSERT_EQ(bump.w, 24);
    ASSERT_EQ(bump.h, 12);
    int lowest = 255, highest = 0;
    // Along row 6 the map must be grey and non-decreasing left to right, and stretched so it spans
    // 0..255.
    for (int x = 0; x < 24; ++x) {
        const Px p = bump.at(x, 6);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.r, p.b);
        if (x > 0) EXPECT_GE(p.r, bump.at(x - 1, 6).r) << "lighter is higher";
        lowest = std::min(lowest, p.r);
        highest = std::max(highest, p.r);
    }
    EXPECT_EQ(lowest, 0) << "stretched to the full range";
    EXPECT_EQ(highest, 255);

    // The tool's own failure is not seen by the call; it writes nothing.
    EXPECT_TRUE(make_bump_map(c("no such.png"), c("bump2.png")));
    EXPECT_FALSE(ops::exists(f("bump2.png")));
}

TEST_F(BumpMaps, AToolThatCannotStartIsFalse)
{
    // The size is set so the precondition passes. The tools folder is then pointed at an empty
    // directory, so the tool cannot be found.
    set_trimmed_image_size(4, 4);
    ops::write(f("pic.png"), Pic(4, 4));
    const std::string empty = (temp.root / "no_tools").string();
    std::filesystem::create_directories(empty);
    setenv("ZEV_TOOLS_DIR", empty.c_str(), 1);
    EXPECT_FALSE(make_bump_map(c("pic.png"), c("bump.png")));
    EXPECT_TRUE(traced("File Conversion failure. Process could not be started."));
    EXPECT_FALSE(ops::exists(f("bump.png")));
}

TEST_F(BumpMaps, StandInRefusesBadCommandLines)
{
    const char* build = std::getenv("ZEV_BUILD_DIR");
    if (!build) GTEST_SKIP() << "ZEV_BUILD_DIR is not set";
    const std::string tool = std::string(build) + "/tools/ZiroDuzAvav";
    ops::write(f("pic.png"), Pic(5, 5, {10, 10, 10}));
    auto run = [&](const std::string& args) { return std::system(("'" + tool + "' " + args + " 2>/dev/null").c_str()); };
    EXPECT_NE(run("'input:" + f("pic.png") + "' 'bmfile:" + f("a.png") + "' width:0 height:4"), 0);
    EXPECT_NE(run("'input:" + f("pic.png") + "' 'bmfile:" + f("a.png") + "' width:x height:4"), 0);
    EXPECT_NE(run("'input:" + f("missing.png") + "' 'bmfile:" + f("a.png") + "' width:4 height:4"), 0);
    EXPECT_NE(run("'bmfile:" + f("a.png") + "' width:4 height:4"), 0);
    EXPECT_FALSE(ops::exists(f("a.png")));
    // A flat 5 x 5 picture asked for at 3 x 2 gives a 3-wide map.
    EXPECT_EQ(run("'input:" + f("pic.png") + "' 'bmfile:" + f("flat.png") + "' width:3 height:2"), 0);
    Pic flat = ops::read(f("flat.png"));
    ASSERT_EQ(flat.w, 3);
    EXPECT_EQ(flat.at(2, 1), (Px{128, 128, 128})) << "a flat picture gives mid grey";
}

}  // namespace
