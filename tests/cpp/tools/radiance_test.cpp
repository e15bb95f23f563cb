// The HDR converter stand-in: its Radiance reader against ImageMagick's decode, the files it
// refuses, orientation, tone mapping, and the program's command line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/image_test_util.h"
#include "image/raster_image.h"
#include "radiance_reader.h"

namespace {

using imgtest::scratch;

// Copies every character into a byte vector, including embedded zero bytes, because the string's
// size is used and not a terminator.
std::vector<unsigned char> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

bool read_text(const std::string& text, radiance_picture& pic, std::string& error)
{
    std::vector<unsigned char> d = bytes_of(text);
    // Uses the same side and pixel limits as the ImageMagick test, so the "too large" refusals
    // below are judged against them.
    return read_radiance(d.data(), d.size(), pic, error, RIMG_MAX_SIDE, RIMG_MAX_PIXELS);
}

const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

TEST(Radiance, DecodesWhatImageMagickWroteAsImageMagickDoes)
{
    REQUIRE_PEER("convert");
    // 40 wide: run-length rows; 5 wide: flat rows.
    for (const char* size : {"40x12", "5x3"}) {
        std::string hdr = scratch(std::string("im_") + size + ".hdr");
        // The "!" forces the exact stated size after the quarter turn, so the file has the width
        // and height named in the loop.
        ASSERT_TRUE(imgtest::run(std::string("convert -size ") + size + " gradient:'rgb(255,40,0)'-'rgb(0,90,255)' -rotate 90 -resize " +
                                 size + "! '" + hdr + "'"));
        std::string raw = hdr + ".raw";
        // ImageMagick decodes its own file to raw 32-bit floats, three per pixel, which serve as
        // the reference values.
        ASSERT_TRUE(imgtest::run("convert '" + hdr + "' -set colorspace sRGB -define quantum:format=floating-point -depth 32 rgb:'" + raw + "'"));
        std::vector<unsigned char> file = imgtest::read_bytes(hdr);
        std::vector<unsigned char> peer = imgtest::read_bytes(raw);
        radiance_picture pic;
        std::string error;
        ASSERT_TRUE(read_radiance(file.data(), file.size(), pic, error, RIMG_MAX_SIDE, RIMG_MAX_PIXELS)) << error;
        // Each raw value takes 4 bytes, so 40x12 gives 1440 floats from the reader and a raw file
        // of 5760 bytes.
        ASSERT_EQ(peer.size(), pic.rgb.size() * 4) << size;
        const float* want = reinterpret_cast<const float*>(peer.data());
        // Each value may be off by 1% of the expected value plus 1e-4: an expected 0.5 allows
        // 0.0051, and an expected zero allows only 1e-4.
        for (size_t i = 0; i < pic.rgb.size(); ++i)
            ASSERT_NEAR(pic.rgb[i], want[i], 0.01 * want[i] + 1e-4) << size << " value " << i;
    }
}

TEST(Radiance, RefusesBadFilesWithAReason)
{
    // Starts a run-length row for 8 pixels, as the reason of the +X 9 case shows; several cases
    // append broken run data after it.
    std::string rle_row = std::string("\x02\x02\x00\x08", 4);
    // The two "too large" cases differ: one has a single side of 2,000,000, the other has two
    // sides of 20,000 and so 400,000,000 pixels.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"P6\n1 1\n255\nabc", "not a Radiance picture"},
        {"#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n\x80\x80\x80\x81", "unsupported FORMAT"},
        {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "the header does not end"},
        {header + "-Y 0 +X 4\n", "bad resolution line"},
        {header + "+X 4 -Y 2\n", "bad resolution line"},
        {header + "-Y 2000000 +X 1\n", "too large"},
        {header + "-Y 20000 +X 20000\n", "too large"},
        {"#?RADIANCE\nEXPOSURE=-1\n\n-Y 1 +X 1\n", "bad EXPOSURE"},
        {header + "-Y 1 +X 8\n" + rle_row + std::string("\x85\x10\x84\x10", 4), "a run past the end of the row"},
        {header + "-Y 1 +X 8\n" + rle_row + std::string("\x09", 1) + "123456789", "a run past the end of the row"},
        {header + "-Y 1 +X 8\n" + rle_row + std::string("\x00", 1), "a run past the end of the row"},
        {header + "-Y 1 +X 8\n" + rle_row + std::string("\x88", 1), "the data ends inside a row"},
        {header + "-Y 1 +X 9\n" + std::string("\x02\x02\x00\x08", 4), "run-length row of 8 pixels"},
        {header + "-Y 1 +X 2\n" + std::string("\x01\x01\x01\x02", 4), "a repeat code with nothing to repeat"},
        {header + "-Y 1 +X 2\n" + std::string("\x80\x80\x80\x81\x01\x01\x01\x05", 8), "a run past the end of the row"},
        {header + "-Y 2 +X 2\n" + std::string("\x80\x80\x80\x81\x80\x80\x80\x81", 8), "the data ends inside a row (row 1)"},
    };
    for (const auto& c : cases) {
        radiance_picture pic;
        std::string error;
        EXPECT_FALSE(read_text(c.text, pic, error)) << c.reason;
        // Reasons are matched as substrings, so the last case also checks that "(row 1)" names the
        // row.
        EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted \"" << c.reason << "\", got \"" << error << "\"";
    }
}

TEST(Radiance, OrientationRepeatsAndExposure)
{
    // Two rows of two pixels (each 128 x 2^(129 - 136) = 1) stored bottom row first (+Y), the
    // second pixel repeated by an old
    // run code; EXPOSURE lines multiply.
    std::string body = "#?RGBE\nEXPOSURE=2\nEXPOSURE=1.5\nFORMAT=32-bit_rle_rgbe\n\n+Y 2 +X 2\n";
    body += std::string("\x80\x00\x00\x81\x01\x01\x01\x01", 8);  // bottom: red, red
    body += std::string("\x00\x00\x80\x81\x00\x80\x00\x81", 8);  // top: blue, green
    radiance_picture pic;
    std::string error;
    ASSERT_TRUE(read_text(body, pic, error)) << error;
    // Each EXPOSURE line multiplies in: 2 × 1.5 gives 3.
    EXPECT_DOUBLE_EQ(pic.exposure, 3.0);
    // Pixels come out top row first, three floats each: top-left 0-2, top-right 3-5, bottom-left
    // 6-8, bottom-right 9-11. The +Y file's second stored row therefore lands first.
    ASSERT_EQ(pic.rgb.size(), 12u);
    EXPECT_FLOAT_EQ(pic.rgb[2], 1.0f);  // top-left blue
    EXPECT_FLOAT_EQ(pic.rgb[4], 1.0f);  // top-right green
    EXPECT_FLOAT_EQ(pic.rgb[6], 1.0f);  // bottom-left red
    EXPECT_FLOAT_EQ(pic.rgb[9], 1.0f);  // bottom-right red, repeated
    EXPECT_EQ(pic.rgb[11], 0.0f);

    // The output follows the same order with bytes, so out[2] is the top-left blue and out[0] is
    // its red, which is zero in the file.
    std::vector<uint8_t> out = tone_map(pic);
    EXPECT_GT(out[2], 100);
    EXPECT_EQ(out[0], 0);
    radiance_picture flat;
    flat.width = 3;
    flat.height = 1;
    // Three pixels, the middle one eight times as bright as its two equal neighbours.
    flat.rgb = {0.5f, 0.5f, 0.5f, 4, 4, 4, 0.5f, 0.5f, 0.5f};
    out = tone_map(flat);
    EXPECT_EQ(out[0], out[6]);
    EXPECT_GT(out[3], out[0]) << "brighter stays brighter";
    EXPECT_LT(out[3], 255) << "and is compressed, not clipped";
}

// Uses ZEV_BUILD_DIR when it is set, else two folders above the running test:
// /b/tests/radiance_test gives /b/tools/LumivexBatch.
std::string stand_in()
{
    const char* build = std::getenv("ZEV_BUILD_DIR");
    if (build) return std::string(build) + "/tools/LumivexBatch";
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() + "/tools/LumivexBatch";
}

TEST(Radiance, TheProgramConvertsAndRefusesWithoutLeavingAFile)
{
    std::filesystem::path dir = imgtest::scratch_dir() / "with blank";
    std::filesystem::create_directories(dir);
    std::string hdr = (dir / "sky map.hdr").string();
    // 30 x 10 in flat rows: five rows of white (1.0) above five of navy (0.5 blue).
    std::string rows;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) rows += y < 5 ? std::string("\x80\x80\x80\x81", 4) : std::string("\x00\x00\x80\x80", 4);
    imgtest::write_bytes(hdr, bytes_of(header + "-Y 10 +X 30\n" + rows));
    std::string png = (dir / "sky map.png").string();
    // Unquoted: the paths come split at their blanks and are joined again.
    ASSERT_EQ(std::system((stand_in() + " CONVERT_HDR: " + hdr + " TO: " + png).c_str()), 0);
    CRasterImage img;
    ASSERT_TRUE(img.Load(png.c_str(), RIMG_FORMAT_PNG));
    EXPECT_EQ(img.GetWidth(), 30u);
    EXPECT_EQ(img.GetHeight(), 10u);
    // The test takes row 9 as the top, so the loaded raster counts rows from the bottom. White
    // carries red and navy carries none.
    RGBQUAD top = img.GetPixelColor(0, 9), bottom = img.GetPixelColor(0, 0);
    EXPECT_GT(top.rgbRed, bottom.rgbRed) << "white at the top, navy at the bottom";

    std::string bad = (dir / "bad.hdr").string();
    imgtest::write_bytes(bad, bytes_of(header + "-Y 1 +X 8\n" + std::string("\x02\x02\x00\x08\x85\x10\x84\x10", 8)));
    std::string fifo = (dir / "pipe.hdr").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Bad pixel data, a named pipe and a missing file must each end with a non-zero status, no
    // PNG, and a message in the captured standard error.
    for (const std::string& input : {bad, fifo, (dir / "missing.hdr").string()}) {
        std::string out = (dir / "never.png").string();
        std::string cmd = "'" + stand_in() + "' CONVERT_HDR: '" + input + "' TO: '" + out + "' 2>'" + out + ".err'";
        int rc = std::system(cmd.c_str());
        EXPECT_NE(rc, 0) << input;
        EXPECT_FALSE(std::filesystem::exists(out)) << input;
        EXPECT_FALSE(imgtest::read_bytes(out + ".err").empty()) << "a message for " << input;
    }
    // CONVERT is not the HDR verb, so the program must fail; its message is discarded.
    EXPECT_NE(std::system((stand_in() + " CONVERT: a TO: b 2>/dev/null").c_str()), 0);
}

}  // namespace
