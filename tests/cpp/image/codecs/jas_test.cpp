// JPEG-2000 and its siblings PGX, PNM and Sun raster: peer files, round trips read by the
// peers, components as frames, precision scaling, the rate option and broken streams.
#include <algorithm>
#include <cstring>

#include "image/raster_jas.h"
#include "codecs_test_util.h"

using namespace codectest;
using imgtest::Rgba;

namespace {

// Runs a command with its own redirections; true when it exited with 0.
bool sh(const std::string& cmd)
{
    // std::system returns 0 only for a command that ran and exited with 0; the appended
    // redirection sends the last command's errors to /dev/null.
    return std::system((cmd + " 2>/dev/null").c_str()) == 0;
}

// A raw 8-bit file of n components, one plane after the other, for the JPEG-2000 peer.
std::string raw_planes(const std::string& name, int w, int h, int n)
{
    // Samples are x * 9 + y * 5 + c * 80 kept to the low byte, plane 0 whole, then plane 1, rows
    // from the top: x 3, y 2 in plane 1 gives 27 + 10 + 80 = 117.
    std::vector<unsigned char> b;
    for (int c = 0; c < n; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.push_back((unsigned char)(x * 9 + y * 5 + c * 80));
    return save_bytes(name, b);
}

// Appends the value high byte first, the order of JPEG 2000 marker segments.
void put16(std::vector<unsigned char>& b, uint32_t v)
{
    b.push_back((unsigned char)(v >> 8));
    b.push_back((unsigned char)v);
}

// Two put16 calls, so 32 bits also go most significant first.
void put32(std::vector<unsigned char>& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// A code stream of one flat 8-bit grey side x side picture in one tile, with `levels` wavelet
// levels and an empty packet per resolution: a few bytes claim a picture of any size. The tile is
// padded to `tile_bytes`; with `tile_levels` >= 0 the tile's own header gives that many levels.
std::vector<unsigned char> flat_code_stream(uint32_t side, int levels, size_t tile_bytes = 0, int tile_levels = -1)
{
    // Coding style segment of length 12: style 0, progression 0, one quality layer, no colour
    // transform, then n decomposition levels, code blocks of 2^(4+2) = 64 samples a side, block
    // style 0 and the reversible 5-3 wavelet.
    auto coding_style = [](std::vector<unsigned char>& b, int n) {
        put16(b, 0xFF52);
        put16(b, 12);
        for (int v : {0, 0, 0, 1, 0, n, 4, 4, 0, 1}) b.push_back((unsigned char)v);  // 64 x 64 blocks, reversible
    };
    std::vector<unsigned char> b, tile;
    // SOC, then SIZ of length 41, that is 38 bytes plus 3 per component, and capabilities 0.
    put16(b, 0xFF4F);
    put16(b, 0xFF51);
    put16(b, 41);
    put16(b, 0);
    // Picture size, picture offset, tile size and tile offset: one tile as large as the picture,
    // at the origin.
    for (uint32_t v : {side, side, 0u, 0u, side, side, 0u, 0u}) put32(b, v);
    // One component, then precision byte 7 (8 bits, unsigned) and sampling 1 by 1.
    for (int v : {0, 1, 7, 1, 1}) b.push_back((unsigned char)v);  // one unsigned 8-bit component
    coding_style(b, levels);
    // QCD of length 3 plus one byte per subband, 3 * levels + 1 subbands, 19 for 5 levels; 0x40
    // means no quantisation with two guard bits, and each byte holds an exponent shifted left by
    // 3: 8 for the lowest band, then 9, 9, 10 per level.
    put16(b, 0xFF5C);
    put16(b, uint32_t(3 + 3 * levels + 1));
    b.push_back(0x40);
    b.push_back(8 << 3);
    for (int i = 0; i < levels; ++i)
        for (int exponent : {9, 9, 10}) b.push_back((unsigned char)(exponent << 3));
    if (tile_levels >= 0) coding_style(tile, tile_levels);
    // The tile holds its own COD when asked, then SOD and one zero byte per resolution, each an
    // empty packet; resize pads with zeros up to tile_bytes when that is larger. Five levels
    // without padding give 2 + 6 = 8 bytes.
    put16(tile, 0xFF93);
    tile.resize(std::max(tile.size() + size_t(tile_levels >= 0 ? tile_levels : levels) + 1, tile_bytes), 0);
    // SOT of length 10: tile 0, a tile-part length counting SOT's own 12 bytes plus the tile, part
    // 0 of 1; EOC follows the tile.
    put16(b, 0xFF90);
    put16(b, 10);
    put16(b, 0);
    put32(b, uint32_t(12 + tile.size()));
    b.push_back(0);
    b.push_back(1);
    b.insert(b.end(), tile.begin(), tile.end());
    put16(b, 0xFFD9);
    return b;
}

// The code stream of a grey side x side picture in the boxes of a JP2 file.
std::vector<unsigned char> in_jp2_boxes(const std::vector<unsigned char>& stream, uint32_t side)
{
    // The 12-byte JP2 signature box, then ftyp with brand jp2, minor version 0 and one compatible
    // brand.
    std::vector<unsigned char> b = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    auto box = [&b](const char* type, uint32_t length) {
        put32(b, length);
        b.insert(b.end(), type, type + 4);
    };
    box("ftyp", 20);
    b.insert(b.end(), {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    // jp2h is 45 bytes: its own 8-byte header, ihdr of 22 and colr of 15.
    box("jp2h", 45);
    box("ihdr", 22);
    // ihdr: height and width, both side, then one component, precision byte 7 (8 bits unsigned),
    // compression type 7, no unknown colour space and no IPR.
    put32(b, side);
    put32(b, side);
    b.insert(b.end(), {0, 1, 7, 7, 0, 0});
    // colr method 1, an enumerated colour space where 17 names greyscale.
    box("colr", 15);
    b.insert(b.end(), {1, 0, 0, 0, 0, 0, 17});  // grey
    // jp2c: 8 bytes of box header plus the whole code stream.
    box("jp2c", uint32_t(8 + stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// Each case makes a source with convert, compresses it with opj_compress at two resolutions, loads
// the result here and expects the source's pixels exactly; names holding jp2 must be typed JP2,
// the others JPC.
TEST(Jas, PeerJpeg2000FilesDecodeLikeThePeer)
{
    REQUIRE_PEER("opj_compress");
    REQUIRE_PEER("convert");
    struct {
        const char* make;  // convert arguments for the peer's input
        const char* src;
        const char* out;
        int bpp;
    } cases[] = {
        {"-size 37x23 plasma:fractal -depth 8", "c.ppm", "c.jp2", 24},
        {"-size 37x23 plasma:fractal -depth 8", "c2.ppm", "c.j2k", 24},
        {"-size 33x21 gradient: -colorspace gray -depth 8", "g.pgm", "g.jp2", 8},
        {"-size 33x21 gradient: -colorspace gray -depth 8", "g2.pgm", "g.j2k", 8},
    };
    for (auto& c : cases) {
        std::string src = imgtest::scratch(c.src), out = imgtest::scratch(c.out);
        ASSERT_TRUE(sh("convert " + std::string(c.make) + " '" + src + "'"));
        ASSERT_TRUE(sh("opj_compress -n 2 -i '" + src + "' -o '" + out + "' >/dev/null")) << c.out;
        CRasterImage img;
        ASSERT_TRUE(img.Load(out.c_str(), 0)) << c.out << ": " << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), c.bpp);
        EXPECT_EQ(img.GetNumFrames(), 1);
        EXPECT_EQ(img.GetType(), std::string(c.out).find("jp2") != std::string::npos ? RIMG_FORMAT_JP2 : RIMG_FORMAT_JPC);
        Rgba peer;
        ASSERT_TRUE(peer_rgba(src, &peer));
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer), 0) << c.out;
    }
}

TEST(Jas, TwelveBitGreyBecomesEightBitColour)
{
    REQUIRE_PEER("opj_compress");
    // A 12-bit PGX with a ramp 0..4095.
    std::string pgx = imgtest::scratch("g12.pgx"), j2k = imgtest::scratch("g12.j2k");
    std::vector<unsigned char> b;
    // Byte order ML, high byte first as the samples below are written, sign +, 12 bits, 64 wide, 4
    // high.
    const char* hdr = "PG ML + 12 64 4\n";
    b.insert(b.end(), hdr, hdr + strlen(hdr));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) {
            // x * 65 runs from 0 up to 4095 at x = 63.
            int v = x * 65;
            b.push_back((unsigned char)(v >> 8));
            b.push_back((unsigned char)v);
        }
    imgtest::write_bytes(pgx, b);
    ASSERT_TRUE(sh("opj_compress -n 2 -i '" + pgx + "' -o '" + j2k + "' >/dev/null"));
    for (const std::string& f : {pgx, j2k}) {
        CRasterImage img;
        // The JPC format value loads both the PGX source and its compressed form, each as 24-bit
        // colour.
        ASSERT_TRUE(img.Load(f.c_str(), RIMG_FORMAT_JPC)) << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), 24);
        for (long x = 0; x < 64; ++x) {
            RGBQUAD c = img.GetPixelColor(x, 0);
            // Rounded v * 255 / 4095: x = 32 gives v = 2080 and (530400 + 2047) / 4095 = 130.
            int want = (x * 65 * 255 + 2047) / 4095;
            EXPECT_EQ(c.rgbRed, want);
            EXPECT_EQ(c.rgbBlue, want);
        }
    }
}

TEST(Jas, ComponentsOtherThanThreeAreFrames)
{
    REQUIRE_PEER("opj_compress");
    std::string raw = raw_planes("two.raw", 10, 8, 2), j2k = imgtest::scratch("two.j2k");
    // -F gives the raw file's width 10, height 8, 2 components, 8 bits, unsigned.
    ASSERT_TRUE(sh("opj_compress -n 2 -i '" + raw + "' -F 10,8,2,8,u -o '" + j2k + "' >/dev/null"));
    std::vector<unsigned char> bytes = imgtest::read_bytes(j2k);
    CRasterImage img;
    img.SetFrame(1);
    ASSERT_TRUE(decode(img, bytes, RIMG_FORMAT_JPC)) << img.GetLastError();
    EXPECT_EQ(img.GetNumFrames(), 2);
    EXPECT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsGrayScale());
    // Frame 1 is the second plane. Row 2 from the top is row 7 - 2 = 5 from the bottom, and x = 3
    // there holds 3 * 9 + 2 * 5 + 80 = 117.
    EXPECT_EQ(img.GetPixelIndex(3, 7 - 2), BYTE(3 * 9 + 2 * 5 + 80));
    img.SetFrame(2);
    // Two components give frames 0 and 1 only.
    EXPECT_FALSE(decode(img, bytes, RIMG_FORMAT_JPC));
    EXPECT_STREQ(img.GetLastError(), "wrong frame!");
}

// One round-trip case: output format, grey or colour source, the value given to SetJpegQuality,
// and the scratch file's extension.
struct JasEncodeCase {
    DWORD type;
    bool grey;
    int quality;
    const char* ext;
};

class JasRoundTrip : public ::testing::TestWithParam<JasEncodeCase> {};

// Only quality 100 must give the pixels back exactly; below it PSNR above 30 is required, here and
// in the peer.
TEST_P(JasRoundTrip, ReadsBackHereAndInThePeer)
{
    const JasEncodeCase c = GetParam();
    CRasterImage src;
    if (c.grey) {
        src.Create(45, 31, 8, 0);
        src.SetGrayPalette();
        for (long y = 0; y < 31; ++y)
            for (long x = 0; x < 45; ++x) src.SetPixelIndex(x, y, BYTE(x * 5 + y * 3));
    } else {
        make_rgb(src, 45, 31);
    }
    src.SetJpegQuality(BYTE(c.quality));
    std::vector<unsigned char> bytes = encode(src, c.type);
    ASSERT_FALSE(bytes.empty()) << src.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(decode(back, bytes, c.type)) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), c.grey ? 8 : 24);
    if (c.quality == 100) EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back)), 0);
    else EXPECT_GT(imgtest::psnr(imgtest::ours(src), imgtest::ours(back)), 30);
    // The scratch name carries type, grey or colour and quality, so each case writes its own file.
    std::string path = save_bytes(std::string("enc") + std::to_string(c.type) + (c.grey ? "g" : "c") +
                                      std::to_string(c.quality) + c.ext, bytes);
    Rgba peer;
    if (c.type == RIMG_FORMAT_JP2 || c.type == RIMG_FORMAT_JPC || c.type == RIMG_FORMAT_PGX) {
        if (!imgtest::have_tool("opj_decompress") || !imgtest::have_tool("opj_compress")) return;
        std::string pnm = path + (c.grey ? ".pgm" : ".ppm");
        // The peer reads PGX only as compressor input, so the file is compressed to a code stream
        // and decompressed to PNM.
        if (c.type == RIMG_FORMAT_PGX) {
            // The peer reads PGX as an input of its compressor.
            std::string j = path + ".j2k";
            ASSERT_TRUE(sh("opj_compress -n 2 -i '" + path + "' -o '" + j + "' >/dev/null"));
            ASSERT_TRUE(sh("opj_decompress -i '" + j + "' -o '" + pnm + "' >/dev/null"));
        } else {
            ASSERT_TRUE(sh("opj_decompress -i '" + path + "' -o '" + pnm + "' >/dev/null"));
        }
        ASSERT_TRUE(peer_rgba(pnm, &peer));
    } else {
        // PNM and Sun raster files are read by convert directly.
        if (!imgtest::have_tool("convert")) return;
        ASSERT_TRUE(peer_rgba(path, &peer));
    }
    if (c.quality == 100) EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), peer), 0);
    else EXPECT_GT(imgtest::psnr(imgtest::ours(src), peer), 30);
}

// JP2 lossless in colour and grey, JPC lossless, JP2 at 75, grey JPC at 50, grey PGX, and PNM and
// Sun raster in grey and colour.
INSTANTIATE_TEST_SUITE_P(Formats, JasRoundTrip,
                         ::testing::Values(JasEncodeCase{RIMG_FORMAT_JP2, false, 100, ".jp2"},
                                           JasEncodeCase{RIMG_FORMAT_JP2, true, 100, ".jp2"},
                                           JasEncodeCase{RIMG_FORMAT_JPC, false, 100, ".j2k"},
                                           JasEncodeCase{RIMG_FORMAT_JP2, false, 75, ".jp2"},
                                           JasEncodeCase{RIMG_FORMAT_JPC, true, 50, ".j2k"},
                                           JasEncodeCase{RIMG_FORMAT_PGX, true, 100, ".pgx"},
                                           JasEncodeCase{RIMG_FORMAT_PNM, true, 100, ".pgm"},
                                           JasEncodeCase{RIMG_FORMAT_PNM, false, 100, ".ppm"},
                                           JasEncodeCase{RIMG_FORMAT_RAS, true, 100, ".ras"},
                                           JasEncodeCase{RIMG_FORMAT_RAS, false, 100, ".ras"}));

TEST(Jas, LowerQualityMakesSmallerFiles)
{
    CRasterImage src;
    make_rgb(src, 64, 64);
    src.SetJpegQuality(100);
    size_t lossless = encode(src, RIMG_FORMAT_JP2).size();
    src.SetJpegQuality(20);
    size_t fifth = encode(src, RIMG_FORMAT_JP2).size();
    src.SetJpegQuality(5);
    size_t small = encode(src, RIMG_FORMAT_JP2).size();
    EXPECT_LT(fifth, lossless);
    // For the bound below, 64 * 64 * 3 / 5 is 2457 in integer arithmetic, so quality 20 must stay
    // under 2857 bytes.
    EXPECT_LT(small, fifth);
    // The rate is the share of the uncompressed size (64 x 64 x 3 bytes), headers aside.
    EXPECT_LT(fifth, 64u * 64 * 3 / 5 + 400);
}

TEST(Jas, PeerPnmAndSunRasterFiles)
{
    REQUIRE_PEER("convert");
    struct {
        const char* name;
        const char* make;
    } cases[] = {
        {"p1.pbm", "-size 33x21 pattern:checkerboard -monochrome -compress none"},
        {"p4.pbm", "-size 33x21 pattern:checkerboard -monochrome"},
        {"p2.pgm", "-size 33x21 gradient: -colorspace gray -depth 8 -compress none"},
        {"p5.pgm", "-size 33x21 gradient: -colorspace gray -depth 8"},
        {"p5_16.pgm", "-size 33x21 gradient: -colorspace gray -depth 16"},
        {"p3.ppm", "-size 37x23 plasma:fractal -depth 8 -compress none"},
        {"p6.ppm", "-size 37x23 plasma:fractal -depth 8"},
        {"rgb.ras", "-size 37x23 plasma:fractal -depth 8"},
        {"pal.ras", "-size 40x20 plasma:fractal -colors 60 -type palette"},
        {"mono.ras", "-size 33x21 pattern:checkerboard -monochrome"},
        {"grey.ras", "-size 33x21 gradient: -type grayscale"},
    };
    for (auto& c : cases) {
        std::string path = imgtest::scratch(c.name);
        ASSERT_TRUE(sh("convert " + std::string(c.make) + " '" + path + "'")) << c.name;
        CRasterImage img;
        ASSERT_TRUE(img.Load(path.c_str(), 0)) << c.name << ": " << img.GetLastError();
        EXPECT_EQ(img.GetType(), std::string(c.name).find(".ras") != std::string::npos ? RIMG_FORMAT_RAS : RIMG_FORMAT_PNM);
        Rgba peer;
        ASSERT_TRUE(peer_rgba(path, &peer)) << c.name;
        EXPECT_LE(imgtest::max_diff(imgtest::ours(img), peer), 1) << c.name;
    }
}

TEST(Jas, RefusedImagesAndBrokenStreams)
{
    CRasterImage rgb;
    make_rgb(rgb, 8, 8);
    // A refused encode gives empty bytes and leaves its message in the source image's last error.
    EXPECT_TRUE(encode(rgb, RIMG_FORMAT_PGX).empty());
    EXPECT_STREQ(rgb.GetLastError(), "PGX can save only GrayScale images");
    CRasterImage pal;
    make_indexed(pal, 8, 8, 8);
    EXPECT_TRUE(encode(pal, RIMG_FORMAT_JP2).empty());
    EXPECT_STREQ(pal.GetLastError(), "JasPer can save only RGB or GrayScale images");

    rgb.SetJpegQuality(100);
    std::vector<unsigned char> good = encode(rgb, RIMG_FORMAT_JPC);
    ASSERT_GT(good.size(), 60u);
    // Stderr is captured across the prefixes and the broken size fields below and must stay empty.
    testing::internal::CaptureStderr();
    // Every third prefix length from 0; the results are ignored.
    for (size_t n = 0; n < good.size(); n += 3) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + long(n));
        CRasterImage img;
        decode(img, cut, RIMG_FORMAT_JPC);
    }
    // The size marker: width equal to the offset (0 wide), and a precision of 32 bits.
    std::vector<unsigned char> zero = good, deep = good;
    // In SIZ the width is bytes 8 to 11 and the horizontal offset 16 to 19; copying the offset
    // over the width leaves a picture 0 wide.
    memcpy(&zero[8], &zero[16], 4);
    deep[40 + 0] = 0x1F;
    CRasterImage a, b;
    EXPECT_FALSE(decode(a, zero, RIMG_FORMAT_JPC));
    EXPECT_FALSE(decode(b, deep, RIMG_FORMAT_JPC));
    // The zero-width stream must also leave a non-empty message.
    EXPECT_NE(a.GetLastError()[0], 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Headers that claim more than the data holds.
    for (std::string s : {std::string("P5\n60000 60000\n255\n\x01\x02"), std::string("P3\n6231 23312\n1\n1 231 231"),
                          std::string("P1\n60000 60000\n0101"), std::string("P2\n3 1\n255\n7 9"),
                          std::string("PG ML + 8 50000 50000\n\x01"),
                          std::string("\x59\xA6\x6A\x95\0\0\x40\0\0\0\x40\0\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0", 32)}) {
        // Each header claims more samples than follow it; the PNM format value also reads PGX and
        // Sun raster, as the last test shows.
        CRasterImage img;
        EXPECT_FALSE(decode(img, std::vector<unsigned char>(s.begin(), s.end()), RIMG_FORMAT_PNM));
    }
    // A flat picture compresses to a few hundred bytes: one of a million samples decodes, the
    // same stream claiming 16384 by 16384 is refused before anything is allocated for it.
    CRasterImage flat;
    // A 1024 x 1024 grey picture, all at 77.
    flat.Create(1024, 1024, 8, 0);
    flat.SetGrayPalette();
    flat.Clear(77);
    std::vector<unsigned char> small = encode(flat, RIMG_FORMAT_JPC);
    ASSERT_LT(small.size(), 1024u);
    CRasterImage back;
    ASSERT_TRUE(decode(back, small, RIMG_FORMAT_JPC)) << back.GetLastError();
    EXPECT_EQ(back.GetPixelIndex(1023, 1023), 77);
    // Byte 3 ends the SIZ marker right after SOC, which fixes the offsets: picture width at 8,
    // height at 12, tile width at 24, tile height at 28.
    ASSERT_EQ(small[3], 0x51);
    // Copied before the sizes change, so it keeps the 1024 x 1024 picture.
    std::vector<unsigned char> tiny_tiles = small;
    for (size_t at : {8, 12, 24, 28}) {  // the picture's width and height, and the tile's
        // 0x00004000, high byte first, is 16384, written for picture and tile alike.
        const unsigned char side[4] = {0, 0, 0x40, 0};
        memcpy(&small[at], side, 4);
    }
    EXPECT_FALSE(decode(back, small, RIMG_FORMAT_JPC));
    EXPECT_STREQ(back.GetLastError(), "error: image data too short for the size it claims");
    // Tiles of 4 by 4: every one of them would need a part of its own in the data.
    for (size_t at : {24, 28}) {
        // Tiles of 4 x 4 on the unchanged 1024 x 1024 picture make 256 x 256 = 65536 tiles.
        const unsigned char side[4] = {0, 0, 0, 4};
        memcpy(&tiny_tiles[at], side, 4);
    }
    EXPECT_FALSE(decode(back, tiny_tiles, RIMG_FORMAT_JPC));
    EXPECT_STREQ(back.GetLastError(), "error: more tiles than the data can hold");

    // Plain files that hold just enough: a digit per bit, numbers with one blank between them.
    for (std::string s : {std::string("P1\n3 1\n010"), std::string("P2\n2 1\n255\n7 9"), std::string("P3 1 1 255 1 2 3")}) {
        // Each holds exactly the samples its header asks for and must decode.
        CRasterImage img;
        EXPECT_TRUE(decode(img, std::vector<unsigned char>(s.begin(), s.end()), RIMG_FORMAT_PNM)) << s;
    }
}

TEST(Jas, DecodeBoundsRefuseFromTheHeaderAndReduceToTheWantedSize)
{
    // 16384 x 16384 is within the general limits, and 70 KB of data may claim it.
    const std::vector<unsigned char> bomb = flat_code_stream(16384, 5, 70000), flat = flat_code_stream(64, 5),
                                     tile_levels = flat_code_stream(64, 5, 0, 0);
    // Bounds are {side, width, height}: the side is checked against the header, as the 4096 x 4096
    // of the refusal shows, and a wanted size picks the smallest reduction still covering it. The
    // 16384 stream can shrink by 2^5 = 32 to 512; for 64, a quarter gives 16 >= 10 while an eighth
    // gives 8; 17 wide needs 32; 1 x 1 stops at 2 x 2 where five levels end; a tile whose own COD
    // has 0 levels is read at full size.
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
        CRasterDecodeBounds bounds;
        DWORD width, height;  // 0 x 0: refused
    } cases[] = {
        {"code stream over the side", bomb, {4096, 0, 0}, 0, 0},
        {"JP2 file over the side", in_jp2_boxes(bomb, 16384), {4096, 0, 0}, 0, 0},
        {"a 32nd covers 64 x 64", bomb, {0, 64, 64}, 512, 512},
        {"within the side", in_jp2_boxes(flat, 64), {64, 0, 0}, 64, 64},
        {"a quarter covers 10 x 10", flat, {0, 10, 10}, 16, 16},
        {"a half covers 17 wide", flat, {0, 17, 1}, 32, 32},
        {"as far as the resolutions go", flat, {0, 1, 1}, 2, 2},
        {"a tile with fewer resolutions is read whole", tile_levels, {0, 10, 10}, 64, 64},
    };
    for (const auto& c : cases) {
        CRasterImage img;
        img.SetDecodeBounds(c.bounds);
        const bool ok = decode(img, c.bytes, RIMG_FORMAT_JP2);
        EXPECT_EQ(ok, c.width != 0) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(img.GetWidth(), c.width) << c.what;
        EXPECT_EQ(img.GetHeight(), c.height) << c.what;
        // Empty packets leave every coefficient zero, and the level shift of an unsigned 8-bit
        // component adds 2^7 = 128 to each sample. The only refused cases are the two over the
        // 4096 side.
        if (ok) EXPECT_EQ(img.GetPixelIndex(0, 0), 128) << c.what;
        else EXPECT_STREQ(img.GetLastError(), "Picture of 16384 x 16384 is larger than the 4096 x 4096 allowed here");
    }
}

TEST(Jas, AReducedDecodeMatchesThePeers)
{
    REQUIRE_PEER("opj_decompress");
    CRasterImage src;
    make_rgb(src, 400, 200);
    src.SetJpegQuality(100);
    const std::vector<unsigned char> bytes = encode(src, RIMG_FORMAT_JP2);
    const std::string path = save_bytes("reduced.jp2", bytes), ppm = path + ".ppm";
    // -r 2 makes opj_decompress drop two resolution levels: 400 x 200 becomes 100 x 50.
    ASSERT_TRUE(sh("opj_decompress -r 2 -i '" + path + "' -o '" + ppm + "' >/dev/null"));
    CRasterImage img;
    // Wanted 50 x 50: a quarter gives 100 x 50, which covers it, while an eighth would give 25
    // high, so the decode stops where the peer does.
    img.SetDecodeBounds({0, 50, 50});
    ASSERT_TRUE(decode(img, bytes, RIMG_FORMAT_JP2)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 100u);
    EXPECT_EQ(img.GetHeight(), 50u);
    Rgba peer;
    ASSERT_TRUE(peer_rgba(ppm, &peer));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer), 0);
}

}  // namespace

TEST(Jas, EachWayAFileCanBeWrongSaysWhy)
{
    // A Sun raster header: magic, width, height, depth, length, type, map type, map length.
    auto ras = [](uint32_t w, uint32_t h, uint32_t depth, uint32_t maplen) {
        std::string s;
        for (uint32_t v : {0x59A66A95u, w, h, depth, 0u, 1u, maplen ? 1u : 0u, maplen})
            for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The Sun raster header is eight 32-bit words written high byte first, with type 1 and map
    // type 1 only when a map length is given. A 4 x 4 8-bit picture needs 16 pixel bytes and gets
    // 1; 1 << 21 is 2097152 pixels wide.
    struct {
        std::string bytes;
        const char* error;  // after "error: cannot load image data: "
    } cases[] = {
        {"hello, world", "not a JPEG-2000, PGX, PNM or Sun raster file"},
        {"PG XY + 8 2 2\n1234", "PGX byte order neither ML nor LM"},
        {"PG ML + 20 2 2\n12345678", "PGX precision outside 1 to 16 bits"},
        {"PG ML + 8 2 2\n\x01", "PGX file truncated in its samples"},
        {"PG ML + 8 2 2", "PGX file truncated in its header"},
        {"P2\n2 1\n70000\n1 2", "PNM maximum sample value above 65535"},
        {"P5\n60000 60000\n255\n\x01\x02", "PNM file truncated in its samples"},
        {"P2\n2 1\n255\n7 x", "PNM plain sample missing or not a number"},
        {ras(4, 4, 4, 0), "Sun raster depth not 1, 8, 24 or 32 bits"},
        {ras(4, 4, 8, 6) + "\x01\x02", "Sun raster file truncated in its colour map"},
        {ras(4, 4, 8, 0) + "\x01", "Sun raster file truncated in its pixels"},
        {ras(1u << 21, 1, 8, 0), "Sun raster picture over the size limit"},
    };
    // Every input goes through the PNM format value, and each message must follow the common
    // prefix the loop adds.
    for (auto& c : cases) {
        CRasterImage img;
        EXPECT_FALSE(decode(img, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()), RIMG_FORMAT_PNM)) << c.error;
        EXPECT_EQ(std::string(img.GetLastError()), std::string("error: cannot load image data: ") + c.error);
    }
}
