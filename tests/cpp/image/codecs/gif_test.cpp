// GIF: round trips through the three encoders and the mosaic, peer files (interlace, frames,
// disposal, local tables, transparency) and broken data.
#include <cstring>

#include "image/raster_gif.h"
#include "codecs_test_util.h"

using namespace codectest;
using imgtest::Rgba;

namespace {

// One encoder case: the source's depth (24 builds an RGB picture through make_rgb, any other value
// a palette picture of that depth), the value given to SetEncodeOption, and the picture's width
// and height.
struct GifCase {
    int bpp;
    DWORD option;
    DWORD w, h;
};

class GifRoundTrip : public ::testing::TestWithParam<GifCase> {};

// Encodes the case's picture, decodes it here and expects every pixel back unchanged; when convert
// is present, the same bytes in a scratch file must also give the same pixels in ImageMagick.
TEST_P(GifRoundTrip, DecodesToTheSamePixelsHereAndInThePeer)
{
    const GifCase c = GetParam();
    CRasterImage src;
    if (c.bpp == 24) {
        make_rgb(src, c.w, c.h);
    } else {
        make_indexed(src, c.w, c.h, c.bpp);
    }
    src.SetEncodeOption(c.option);
    std::vector<unsigned char> bytes = encode(src, RIMG_FORMAT_GIF);
    ASSERT_FALSE(bytes.empty()) << src.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(decode(back, bytes, RIMG_FORMAT_GIF)) << back.GetLastError();
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back)), 0);
    // Only palette sources are held to their depth; a 24-bit source is checked by its pixels
    // alone.
    if (c.bpp != 24) {
        EXPECT_EQ(back.GetBpp(), c.bpp);
    }
    if (!imgtest::have_tool("convert")) return;
    // The scratch name carries depth, option and width, so each case writes its own file.
    std::string path = save_bytes("rt" + std::to_string(c.bpp) + "_" + std::to_string(c.option) + "_" +
                                      std::to_string(c.w) + ".gif", bytes);
    // The mosaic is one frame per tile: the peer lays them onto the screen.
    Rgba peer;
    // For the 24-bit mosaic, -coalesce lays each frame onto the screen and -delete 0--2 drops
    // every frame but the last, leaving the whole composed picture; palette cases need no options.
    ASSERT_TRUE(peer_rgba(path, &peer, c.bpp == 24 ? "-coalesce -delete 0--2" : ""));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), peer), 0);
}

// Options 0, 1 and 2 at 8 bits, 0 and 2 at 4 bits, 0 and 1 at 1 bit, three larger pictures that
// need many codes, and one 24-bit mosaic.
INSTANTIATE_TEST_SUITE_P(Encoders, GifRoundTrip,
                         ::testing::Values(GifCase{8, 0, 61, 37}, GifCase{8, 1, 61, 37}, GifCase{8, 2, 61, 37},
                                           GifCase{4, 0, 33, 20}, GifCase{4, 2, 33, 20}, GifCase{1, 0, 17, 9},
                                           GifCase{1, 1, 17, 9}, GifCase{8, 0, 300, 200},
                                           GifCase{8, 2, 700, 400}, GifCase{8, 1, 400, 300},
                                           GifCase{24, 0, 40, 20}));

TEST(Gif, UniformPictureIsSentAsGrowingRuns)
{
    CRasterImage img;
    make_indexed(img, 1000, 1, 8);
    for (long x = 0; x < 1000; ++x) img.SetPixelIndex(x, 0, 3);
    // This first encode runs with the default option, the one expected to send the row as growing
    // runs; option 1 is set only afterwards, for the plain encode.
    std::vector<unsigned char> runs = encode(img, RIMG_FORMAT_GIF);
    img.SetEncodeOption(1);
    std::vector<unsigned char> plain = encode(img, RIMG_FORMAT_GIF);
    // 1000 pixels as runs 1, 2, ... 45 need about 45 codes of at most 9 bits.
    EXPECT_LT(runs.size(), 800u + 100u);
    // Plain codes of at least 9 bits for 1000 pixels need at least 1125 bytes, so the plain file
    // must carry more than 1000 bytes of data.
    EXPECT_GT(plain.size(), 800u + 1000u);
    CRasterImage back;
    ASSERT_TRUE(decode(back, runs, RIMG_FORMAT_GIF));
    // ASSERT_EQ stops at the first wrong pixel instead of reporting up to 1000 failures.
    for (long x = 0; x < 1000; ++x) ASSERT_EQ(back.GetPixelIndex(x, 0), 3);
}

// The picture is allocated only when its data could fill it: the tightest encoding of a large
// uniform picture decodes, the same data under a claim of a far larger frame is refused.
TEST(Gif, FrameLargerThanItsDataCanFillIsRefused)
{
    CRasterImage img;
    // Four million pixels of one index give about the least data such a frame can have, and it
    // must still decode.
    make_indexed(img, 2000, 2000, 8);
    img.Clear(3);
    std::vector<unsigned char> runs = encode(img, RIMG_FORMAT_GIF);
    CRasterImage back;
    ASSERT_TRUE(decode(back, runs, RIMG_FORMAT_GIF)) << back.GetLastError();
    EXPECT_EQ(back.GetPixelIndex(1999, 1999), 3);

    // The descriptor follows the 13-byte header, 256 table entries of 3 bytes and the 8-byte
    // control block, at 789; the check on ',' guards the offsets written below.
    const size_t desc = 13 + 768 + 8;
    ASSERT_EQ(runs[desc], ',');
    for (size_t at : {size_t(6), desc + 5}) {  // the screen's size, then the frame's
        // Sizes are little-endian, width then height: low byte 0x80 and high byte 0x3E give 0x3E80
        // = 16000. The screen's size sits at bytes 6 to 9, the frame's 5 bytes into its
        // descriptor, after left and top.
        runs[at] = runs[at + 2] = 0x80;        // 16000 by 16000
        runs[at + 1] = runs[at + 3] = 0x3E;
    }
    // 16000 x 16000 is 64 times the pixels of 2000 x 2000, with the same data behind it.
    EXPECT_FALSE(decode(back, runs, RIMG_FORMAT_GIF));
    EXPECT_STREQ(back.GetLastError(), "GIF frame larger than its data can fill");
}

TEST(Gif, MosaicOf40By20IsSixTiles)
{
    CRasterImage img;
    make_rgb(img, 40, 20);
    std::vector<unsigned char> b = encode(img, RIMG_FORMAT_GIF);
    CRasterImage back;
    ASSERT_TRUE(decode(back, b, RIMG_FORMAT_GIF));
    // A 24-bit source is written as a mosaic, six frames for 40 x 20; the decoder reports the
    // frames yet gives back one 24-bit picture equal to the source.
    EXPECT_EQ(back.GetNumFrames(), 6);
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), imgtest::ours(back)), 0);
}

TEST(Gif, TransparentIndexIsWrittenInTheControlBlock)
{
    CRasterImage img;
    make_indexed(img, 8, 8, 8);
    // The same image is encoded with index 5 and then with -1, so the second pass checks that flag
    // and index are cleared again and that decode reports -1.
    for (int bkg : {5, -1}) {
        img.SetTransIndex(bkg);
        std::vector<unsigned char> b = encode(img, RIMG_FORMAT_GIF);
        // The control block comes right after the 13-byte header and the 768-byte table; its byte
        // 3 holds the flags, whose low bit marks transparency, and byte 6 the transparent index.
        size_t at = 13 + 768;
        ASSERT_GT(b.size(), at + 8);
        EXPECT_EQ(b[at], '!');
        EXPECT_EQ(b[at + 1], 0xF9);
        EXPECT_EQ(b[at + 3] & 1, bkg >= 0 ? 1 : 0);
        EXPECT_EQ(b[at + 6], bkg >= 0 ? 5 : 0);
        CRasterImage back;
        ASSERT_TRUE(decode(back, b, RIMG_FORMAT_GIF));
        EXPECT_EQ(back.GetTransIndex(), bkg);
    }
}

// Peer files, each frame compared with the peer's own decode of that frame.
TEST(Gif, PeerFilesDecodeLikeThePeer)
{
    REQUIRE_PEER("convert");
    struct PeerCase {
        const char* name;
        const char* make;  // convert arguments before the output name
        int frames;
    };
    // Each case is built by convert with the given arguments and names the frame count the file
    // must hold; local.gif joins two pictures with their own colour counts into two frames.
    const PeerCase cases[] = {
        {"interlaced.gif", "-size 53x41 plasma:fractal -colors 200 -interlace GIF", 1},
        {"grey16.gif", "-size 30x20 gradient: -colors 16", 1},
        {"twocolour.gif", "-size 30x21 pattern:checkerboard -monochrome", 1},
        {"local.gif", "-size 20x10 xc:red -size 20x10 xc:blue +append -colors 4 -size 40x10 gradient:green-yellow "
                      "-colors 32 -adjoin", 2},
        {"transparent.gif", "-size 24x24 xc:none -fill red -draw 'circle 12,12 12,4' -colors 20", 1},
    };
    for (const PeerCase& c : cases) {
        std::string path = imgtest::scratch(c.name);
        ASSERT_TRUE(imgtest::run(std::string("convert ") + c.make + " '" + path + "'")) << c.name;
        std::vector<unsigned char> bytes = imgtest::read_bytes(path);
        for (int f = 0; f < c.frames; ++f) {
            CRasterImage img;
            // The frame is chosen before decode, so each frame is read into a fresh image.
            img.SetFrame(f);
            ASSERT_TRUE(decode(img, bytes, RIMG_FORMAT_GIF)) << c.name << " " << img.GetLastError();
            EXPECT_EQ(img.GetNumFrames(), c.frames) << c.name;
            Rgba peer;
            // The "[f]" suffix makes ImageMagick read frame f alone.
            ASSERT_TRUE(peer_rgba(path + "[" + std::to_string(f) + "]", &peer, ""));
            Rgba mine = imgtest::ours(img);
            // The peer gives pixels of the transparent index alpha 0, so the same is set here. The
            // Rgba buffer runs from the top row while GetPixelIndex counts rows from the bottom,
            // hence height - 1 - y.
            if (img.GetTransIndex() >= 0)
                for (size_t i = 0; i < mine.px.size(); i += 4) {
                    long x = long(i / 4) % mine.width, y = long(i / 4) / mine.width;
                    if (img.GetPixelIndex(x, mine.height - 1 - y) == img.GetTransIndex()) mine.px[i + 3] = 0;
                }
            EXPECT_EQ(imgtest::max_diff(mine, peer, true), 0) << c.name << " frame " << f;
        }
        CRasterImage past;
        // Frames count from 0, so c.frames is one past the last and must fail.
        past.SetFrame(c.frames);
        EXPECT_FALSE(decode(past, bytes, RIMG_FORMAT_GIF)) << c.name;
    }
}

TEST(Gif, AnimationWithDisposalOneBuildsOnTheLastFrame)
{
    REQUIRE_PEER("convert");
    std::string path = imgtest::scratch("anim.gif");
    // A white 30 x 20 screen, then a red 10 x 5 frame at (4, 6) and a blue 6 x 6 frame at (20,
    // 10), with disposal None so each frame stays under the next.
    ASSERT_TRUE(imgtest::run("convert -dispose None -size 30x20 xc:white -colors 8 "
                             "\\( -size 10x5 xc:red -colors 2 -repage +4+6 \\) "
                             "\\( -size 6x6 xc:blue -colors 2 -repage +20+10 \\) '" + path + "'"));
    std::vector<unsigned char> bytes = imgtest::read_bytes(path);
    CRasterImage img;
    img.SetFrame(2);
    // Frame 2 must come back at the screen's full width of 30, holding the white ground and the
    // red block as well as the blue one.
    ASSERT_TRUE(decode(img, bytes, RIMG_FORMAT_GIF)) << img.GetLastError();
    EXPECT_EQ(img.GetNumFrames(), 3);
    ASSERT_EQ(img.GetWidth(), 30u);
    Rgba peer;
    // -coalesce composes every frame onto the screen and -delete 0-1 keeps only the third, the one
    // frame 2 should equal.
    ASSERT_TRUE(peer_rgba(path, &peer, "-coalesce -delete 0-1"));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer), 0);
}

// A one-frame GIF of 2 x 2 pixels with a global table of `n` entries (entry i grey 10 * i) and
// optionally a graphic control block naming index 1 transparent.
std::vector<unsigned char> tiny_gif(int n, bool transparent)
{
    // bits is the smallest value with 2 << bits >= n, and the table written holds 2 << bits
    // entries: n = 4 gives bits 1 and 4 entries, 16 gives 3 and 16, 32 gives 4 and 32. The packed
    // byte sets the table flag 0x80 with bits as its size field.
    int bits = 0;
    while ((2 << bits) < n) ++bits;
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, BYTE(0x80 | bits), 0, 0};
    for (int i = 0; i < (2 << bits); ++i) b.insert(b.end(), {BYTE(10 * i), BYTE(10 * i), BYTE(10 * i)});
    // Control block of size 4: flags 1 (transparency), delay 0, transparent index 1, then its
    // terminator.
    if (transparent) b.insert(b.end(), {'!', 0xF9, 4, 1, 0, 0, 1, 0});
    // Pixels 0, 1, 1, 0 as plain codes of 3 bits (code size 2): clear, 0, 1, 1, 0, end.
    b.insert(b.end(), {',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 2});
    // The descriptor above places the frame at (0, 0), 2 x 2, with no local table and no
    // interlace; its last byte is the minimum code size 2, so clear is 4, end is 5 and new entries
    // start at 6.
    uint32_t acc = 0;
    int nb = 0;
    std::vector<unsigned char> data;
    int width = 3;
    unsigned codes[] = {4, 0, 1, 1, 0, 5};
    // Codes are packed from the low bit up: three codes of 3 bits make 9 bits (one byte out, 1
    // left), three of 4 bits add 12 (one more byte, 5 left), and the partial byte after the loop
    // makes 3 data bytes.
    for (int k = 0; k < 6; ++k) {
        acc |= codes[k] << nb;
        nb += width;
        // The decoder widens once its next slot (6 + entries) reaches 8.
        if (k == 2) width = 4;
        while (nb >= 8) {
            data.push_back(BYTE(acc));
            acc >>= 8;
            nb -= 8;
        }
    }
    if (nb) data.push_back(BYTE(acc));
    // One sub-block: its length byte, 3 here, then the data.
    b.push_back(BYTE(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The block terminator 0, then the trailer ';'.
    b.insert(b.end(), {0, ';'});
    return b;
}

TEST(Gif, DepthAndPaletteFollowTheTable)
{
    struct {
        int entries;
        bool transparent;
        int bpp;
        DWORD colours;
    } cases[] = {{2, false, 1, 2}, {4, false, 4, 16}, {16, true, 4, 16}, {32, false, 8, 256}, {32, true, 8, 256}};
    for (auto c : cases) {
        CRasterImage img;
        ASSERT_TRUE(decode(img, tiny_gif(c.entries, c.transparent), RIMG_FORMAT_GIF)) << c.entries;
        EXPECT_EQ(img.GetBpp(), c.bpp) << c.entries;
        // Pixels are sent top row first, 0 1 then 1 0, while GetPixelIndex counts rows from the
        // bottom: (0, 0) and (1, 0) read the bottom row 1 0, and (1, 1) the top row's second
        // pixel, 1.
        EXPECT_EQ(img.GetPixelIndex(1, 1), 1);
        EXPECT_EQ(img.GetPixelIndex(0, 0), 1);
        EXPECT_EQ(img.GetPixelIndex(1, 0), 0);
        EXPECT_EQ(img.GetTransIndex(), c.transparent ? 1 : -1);
        if (c.bpp == 8) {
            // A transparent picture offers 256 entries, those past the file's table white;
            // otherwise only the file's entries are set.
            RGBQUAD last = img.GetPaletteColor(200);
            EXPECT_EQ(last.rgbRed, c.transparent ? 255 : 0) << c.entries;
            // Entry 31 is grey 10 * 31 = 310, which BYTE keeps as 310 & 255 = 54.
            EXPECT_EQ(img.GetPaletteColor(31).rgbRed, 310 & 255);
        }
    }
}

TEST(Gif, InterlacedRowsLandInPassOrder)
{
    // Row y of a 1 x 20 frame holds the value y: the stored order is 0, 8, 16, 4, 12, ...
    CRasterImage img;
    // Index y goes to GetPixelIndex row 19 - y, so the top row holds 0 and the bottom 19, over a
    // grey palette of 256 entries.
    img.Create(1, 20, 8, 0);
    for (int i = 0; i < 256; ++i) img.SetPaletteColor(BYTE(i), BYTE(i), BYTE(i), BYTE(i));
    for (long y = 0; y < 20; ++y) img.SetPixelIndex(0, 19 - y, BYTE(y));
    img.SetEncodeOption(1);
    std::vector<unsigned char> b = encode(img, RIMG_FORMAT_GIF);
    // Rewrite the stored rows in interlaced order and set the interlace flag.
    const int order[] = {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
    // GIF interlace stores every 8th row from 0, every 8th from 4, every 4th from 2, then the odd
    // rows; order[i] is the picture row that the i-th stored row belongs to.
    CRasterImage inter;
    inter.Create(1, 20, 8, 0);
    inter.SetPalette(img.GetPalette(), 256);
    // Stored row i, counted from the top, gets the value order[i], so a decoder that places it at
    // row order[i] leaves row y holding y.
    for (int i = 0; i < 20; ++i) inter.SetPixelIndex(0, 19 - i, BYTE(order[i]));
    inter.SetEncodeOption(1);
    b = encode(inter, RIMG_FORMAT_GIF);
    // The descriptor sits at 789 as above; its byte 9 is the packed field, where 0x40 is the
    // interlace flag.
    size_t desc = 13 + 768 + 8;
    ASSERT_EQ(b[desc], ',');
    b[desc + 9] |= 0x40;
    CRasterImage back;
    ASSERT_TRUE(decode(back, b, RIMG_FORMAT_GIF));
    for (long y = 0; y < 20; ++y) EXPECT_EQ(back.GetPixelIndex(0, 19 - y), y);
}

TEST(Gif, EachWayAFileCanBeWrongSaysWhy)
{
    const std::vector<unsigned char> good = tiny_gif(4, false);  // 13 header, 12 table, 22 frame, ';'
    auto cut = [&](size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + long(n)); };
    // The 4-entry file has its screen size at bytes 6 to 9, its table at 13 to 24 and its
    // descriptor from 25, with width at 30 and height at 32: cut(25) keeps header and table,
    // cut(20) ends inside the table, cut(30) inside the descriptor, cut(6) leaves only the
    // signature.
    std::vector<unsigned char> no_image = cut(25);
    no_image.push_back(';');
    // A 65535 x 65535 screen and frame: more pixels than the library makes.
    std::vector<unsigned char> huge = good;
    // Screen and frame, width and height, all 0xFFFF; the expected error then comes from
    // CRasterImage::Create rather than from the GIF reader.
    for (size_t at : {6, 8, 13 + 12 + 5, 13 + 12 + 7}) huge[at] = huge[at + 1] = 0xFF;
    // A PNG signature and the start of its first chunk: 14 bytes, longer than a GIF header, so the
    // refusal is by signature and not by length.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
        long frame;
        const char* error;
    } cases[] = {
        {"another format", png, 0, "Not a GIF file"},
        {"a bare signature", cut(6), 0, "Not a GIF file: shorter than a GIF header"},
        {"cut in the global table", cut(20), 0, "GIF file truncated in the global colour table"},
        {"cut in the descriptor", cut(30), 0, "GIF file truncated in an image descriptor"},
        {"no frame at all", no_image, 0, "GIF file holds no image"},
        {"a frame past the last", good, 3, "GIF frame 3 not in the file (1 frames)"},
        {"over the size limit", huge, 0, "CRasterImage::Create: invalid image size"},
    };
    for (auto& c : cases) {
        CRasterImage img;
        img.SetFrame(c.frame);
        EXPECT_FALSE(decode(img, c.bytes, RIMG_FORMAT_GIF)) << c.what;
        EXPECT_STREQ(img.GetLastError(), c.error) << c.what;
    }
}

TEST(Gif, BrokenDataNeverCrashes)
{
    CRasterImage src;
    make_indexed(src, 40, 30, 8);
    src.SetEncodeOption(2);
    std::vector<unsigned char> good = encode(src, RIMG_FORMAT_GIF);
    // Every prefix decodes or fails cleanly.
    for (size_t n = 0; n < good.size(); n += 7) {
        // Every 7th prefix length from 0; the result is ignored, only a crash would fail here.
        std::vector<unsigned char> cut(good.begin(), good.begin() + long(n));
        CRasterImage img;
        decode(img, cut, RIMG_FORMAT_GIF);
    }
    // Codes past the table, a code size out of range, a frame larger than the screen.
    std::vector<unsigned char> bad = good;
    // 799 + 10 is the minimum code size byte after the descriptor; from data + 2 up to 198 bytes
    // become 0xFF, while the last two bytes, terminator and trailer, are kept.
    size_t data = 13 + 768 + 8 + 10;
    for (size_t i = data + 2; i < bad.size() - 2 && i < data + 200; ++i) bad[i] = 0xFF;
    CRasterImage img;
    // Codes that name no entry still give a picture: decode returns true.
    EXPECT_TRUE(decode(img, bad, RIMG_FORMAT_GIF));
    bad = good;
    // A minimum code size of 12 is also expected to decode.
    bad[data] = 12;
    EXPECT_TRUE(decode(img, bad, RIMG_FORMAT_GIF));
    bad = good;
    bad[13 + 768 + 8 + 5] = 0xFF;  // frame width 0xFF28 on a 40-pixel screen
    EXPECT_FALSE(decode(img, bad, RIMG_FORMAT_GIF));
}

}  // namespace
