// JPEG codec and EXIF reader: peer decodes, resolution from JFIF or EXIF, damaged and hostile data.
#include <gtest/gtest.h>

#include <cstring>

#include "image/raster_exif.h"
#include "image/raster_file.h"
#include "image/raster_image.h"
#include "image/raster_jpg.h"
#include "image_test_util.h"

namespace {

// Builds TIFF-structured EXIF data (after "Exif\0\0") in either byte order.
struct ExifBuilder {
    // When true, every value is written most significant byte first to match an "MM" header; when
    // false, least significant byte first for "II".
    bool motorola;
    // TIFF bytes starting at the byte-order mark; every offset stored in an entry counts from
    // d[0], not from the segment start.
    std::vector<unsigned char> d;
    void u16(size_t at, unsigned v)
    {
        // Growing on demand lets the helpers write in any order; resize fills the gap with zeros.
        if (d.size() < at + 2) d.resize(at + 2);
        if (motorola) { d[at] = (unsigned char)(v >> 8); d[at + 1] = (unsigned char)v; }
        else { d[at] = (unsigned char)v; d[at + 1] = (unsigned char)(v >> 8); }
    }
    void u32(size_t at, uint32_t v)
    {
        if (d.size() < at + 4) d.resize(at + 4);
        // For v = 8, Motorola order gives 00 00 00 08 (i = 0 takes v >> 24) and Intel order gives
        // 08 00 00 00.
        for (int i = 0; i < 4; ++i) d[at + i] = (unsigned char)(motorola ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    // One directory at `at` with entries {tag, format, count, value-or-offset}; next link `next`.
    struct Entry { unsigned tag, format; uint32_t count, value; };
    // Layout is a 2-byte entry count, 12 bytes per entry, then a 4-byte next link, so five entries
    // at 8 end with the link at 8 + 2 + 12 * 5 = 70.
    void dir(size_t at, std::vector<Entry> entries, uint32_t next)
    {
        u16(at, unsigned(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t e = at + 2 + 12 * i;
            u16(e, entries[i].tag);
            u16(e + 2, entries[i].format);
            u32(e + 4, entries[i].count);
            // A lone short sits in the first two bytes of the 4-byte value field, so it is written
            // as u16 plus zero padding; u32 in Motorola order would put it in the last two bytes
            // instead.
            if (entries[i].format == 3 && entries[i].count == 1) { u16(e + 8, entries[i].value); u16(e + 10, 0); }
            else u32(e + 8, entries[i].value);
        }
        u32(at + 2 + 12 * entries.size(), next);
    }
    std::vector<unsigned char> segment() const
    {
        // APP1 marker, a two-byte length filled in below, then the six-byte "Exif\0\0" identifier.
        std::vector<unsigned char> s = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
        s.insert(s.end(), d.begin(), d.end());
        // The JPEG length counts its own two bytes but not the marker: 260 bytes of TIFF data make
        // s 270 long and len 268.
        size_t len = s.size() - 2;
        s[2] = (unsigned char)(len >> 8);
        s[3] = (unsigned char)len;
        return s;
    }
};

// Layout: header at 0 (byte order, 42, first directory at 8), IFD0 at 8 up to 74, the
// sub-directory at 100 up to 142, and the values it points to from 200 on.
ExifBuilder camera_exif(bool motorola, unsigned unit, uint32_t xres)
{
    ExifBuilder b{motorola, {}};
    b.d = {motorola ? (unsigned char)'M' : (unsigned char)'I', motorola ? (unsigned char)'M' : (unsigned char)'I'};
    b.u16(2, 42);
    // First directory offset 8, directly after the 8-byte header.
    b.u32(4, 8);
    // IFD0 at 8: Make, XResolution, YResolution, ResolutionUnit, EXIF sub-directory.
    b.dir(8, {{0x010F, 2, 6, 200}, {0x011A, 5, 1, 210}, {0x011B, 5, 1, 218}, {0x0128, 3, 1, unit},
              {0x8769, 4, 1, 100}},
          0);
    // Sub-directory at 100: ISO 2, user comment, flash.
    b.dir(100, {{0x8827, 3, 1, 2}, {0x9286, 7, 16, 230}, {0x9209, 3, 1, 1}}, 0);
    const char make[] = "Maker";
    // Makes room for the value area up to 260, past the 16-byte comment that ends at 246.
    b.d.resize(260, 0);
    // Six bytes copies "Maker" with its terminating zero, matching the Make entry count of 6.
    memcpy(&b.d[200], make, 6);
    b.u32(210, xres);
    // Rational xres/1 at 210; YResolution at 218 is written the same way.
    b.u32(214, 1);
    b.u32(218, xres);
    b.u32(222, 1);
    // An 8-byte character-code field and then the text padded with spaces; the tests expect the
    // reader to give back "Hello" without the trailing spaces.
    memcpy(&b.d[230], "ASCII\0\0\0Hello   ", 16);
    return b;
}

std::vector<unsigned char> with_segment(std::vector<unsigned char> jpeg, const std::vector<unsigned char>& seg)
{
    // Inserts right after the two SOI bytes, ahead of the encoder's own segments; with nested
    // calls the last segment inserted comes first in the file.
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

}  // namespace

TEST(RasterJpeg, PeerFilesGreyColourAndCmyk)
{
    // The test needs ImageMagick's convert both to make the files and to decode them for
    // comparison.
    REQUIRE_PEER("convert");
    struct Case { const char* name; const char* options; WORD bits; int tolerance; };
    const Case cases[] = {
        {"colour", "-quality 90", 24, 1},
        {"grey", "-colorspace gray -quality 90", 8, 1},
        {"cmyk", "-colorspace cmyk -quality 95", 24, 3},
        {"progressive", "-interlace JPEG", 24, 1},
    };
    // A fixed seed keeps the plasma picture the same on every run.
    std::string base = imgtest::peer_drawn("jbase.png", "-size 64x48 -seed 9 plasma:fractal");
    for (const Case& c : cases) {
        std::string file = imgtest::scratch(std::string("j_") + c.name + ".jpg");
        // Paths are single-quoted so the shell passes them unchanged.
        ASSERT_TRUE(imgtest::run("convert '" + base + "' " + c.options + " '" + file + "'")) << c.name;
        CRasterImage img;
        ASSERT_TRUE(img.Load(file.c_str(), RIMG_FORMAT_JPG)) << c.name << ": " << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), c.bits) << c.name;
        if (c.bits == 8) {
            EXPECT_TRUE(img.IsGrayScale());
        }
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(file, &peer)) << c.name;
        // Compares our decode with the peer's decode of the same file, not with the source
        // picture.
        EXPECT_LE(imgtest::max_diff(imgtest::ours(img), peer), c.tolerance) << c.name;
    }
}

TEST(RasterJpeg, OurFilesDecodeInThePeerWithComponentsAndDensity)
{
    REQUIRE_PEER("convert");
    CRasterImage rgb(50, 30, 24);
    imgtest::fill_pattern(rgb);
    rgb.SetXDPI(150);
    rgb.SetYDPI(150);
    std::string f1 = imgtest::scratch("ours.jpg");
    ASSERT_TRUE(rgb.Save(f1.c_str(), RIMG_FORMAT_JPG));
    imgtest::Rgba peer;
    ASSERT_TRUE(imgtest::peer_decode(f1, &peer));
    EXPECT_GT(imgtest::psnr(imgtest::ours(rgb), peer), 20.0);
    std::vector<unsigned char> bytes = imgtest::read_bytes(f1);
    // JFIF: density unit 1 (dots per inch), 150 x 150.
    ASSERT_GT(bytes.size(), 20u);
    // JFIF APP0 layout: SOI 0-1, marker 2-3, length 4-5, "JFIF\0" 6-10, version 11-12, unit 13, X
    // density 14-15, Y density 16-17.
    EXPECT_EQ(memcmp(&bytes[6], "JFIF", 4), 0);
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ((bytes[14] << 8) | bytes[15], 150);
    CRasterImage back;
    ASSERT_TRUE(back.Load(f1.c_str(), RIMG_FORMAT_JPG));
    EXPECT_EQ(back.GetXDPI(), 150);
    EXPECT_LE(imgtest::max_diff(imgtest::ours(back), peer), 1);

    CRasterImage grey(20, 20, 8);
    grey.SetGrayPalette();
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 20; ++x) grey.SetPixelIndex(x, y, BYTE(x * 12));
    std::vector<unsigned char> g = imgtest::encode(grey, RIMG_FORMAT_JPG);
    CRasterImage gb;
    ASSERT_TRUE(gb.Decode(g.data(), DWORD(g.size()), RIMG_FORMAT_JPG));
    EXPECT_EQ(gb.GetBpp(), 8);
    EXPECT_GT(imgtest::psnr(imgtest::ours(grey), imgtest::ours(gb)), 35.0);

    // Palette pictures of 1 and 4 bpp are refused even with a grey palette; only 8 bpp grey and 24
    // bpp are accepted.
    for (DWORD bpp : {1u, 4u}) {
        CRasterImage p(8, 8, bpp);
        p.SetGrayPalette();
        CRasterMemFile f;
        f.Open();
        EXPECT_FALSE(p.Encode(&f, RIMG_FORMAT_JPG)) << bpp;
        EXPECT_STREQ(p.GetLastError(), "JPEG can save only RGB or GreyScale images");
    }
}

TEST(RasterJpeg, ResolutionFromExifBeforeJfif)
{
    CRasterImage img(16, 16, 24);
    imgtest::fill_pattern(img);
    img.SetXDPI(300);
    img.SetYDPI(300);
    std::vector<unsigned char> jpeg = imgtest::encode(img, RIMG_FORMAT_JPG);
    struct Case { bool motorola; unsigned unit; uint32_t xres; long dpi; };
    // Unit 3 is centimetres: 28 * 2.54 = 71.12 gives 71. Unit 2 is inches, kept as 72. Unit 9 is
    // unknown and the test expects 96, not the JFIF 300 written by the encoder.
    const Case cases[] = {{true, 3, 28, 71}, {false, 2, 72, 72}, {true, 9, 72, 96}};
    for (const Case& c : cases) {
        // The EXIF segment goes in front of the encoder's JFIF segment, which still holds 300 dpi.
        std::vector<unsigned char> data = with_segment(jpeg, camera_exif(c.motorola, c.unit, c.xres).segment());
        CRasterImageJPG jpg;
        CRasterMemFile f(data.data(), DWORD(data.size()));
        ASSERT_TRUE(jpg.Decode(&f)) << jpg.GetLastError();
        EXPECT_TRUE(jpg.m_exifinfo.IsExif);
        EXPECT_EQ(jpg.GetXDPI(), c.dpi) << c.unit;
        EXPECT_STREQ(jpg.m_exifinfo.CameraMake, "Maker");
        EXPECT_EQ(jpg.m_exifinfo.ISOequivalent, 400);
        EXPECT_EQ(jpg.m_exifinfo.FlashUsed, 1);
        EXPECT_STREQ(jpg.m_exifinfo.Comments, "Hello");
        // Width comes from the frame header, since the EXIF data built here has no size tags.
        EXPECT_EQ(jpg.m_exifinfo.Width, 16);
    }
}

TEST(RasterJpeg, JfifDensityUnits)
{
    CRasterImage img(8, 8, 24);
    std::vector<unsigned char> jpeg = imgtest::encode(img, RIMG_FORMAT_JPG);
    ASSERT_EQ(memcmp(&jpeg[6], "JFIF", 4), 0);
    struct Case { unsigned char unit; unsigned density; long dpi; };
    // Unit 0 is an aspect ratio only: the default resolution stands rather than 1 dot per inch.
    const Case cases[] = {{2, 38, 97}, {1, 300, 300}, {0, 1, 96}};
    for (const Case& c : cases) {
        std::vector<unsigned char> d = jpeg;
        d[13] = c.unit;
        // X and Y density are written together so both axes are checked.
        d[14] = d[16] = (unsigned char)(c.density >> 8);
        d[15] = d[17] = (unsigned char)c.density;
        CRasterImage out;
        ASSERT_TRUE(out.Decode(d.data(), DWORD(d.size()), RIMG_FORMAT_JPG));
        EXPECT_EQ(out.GetXDPI(), c.dpi) << int(c.unit);
        EXPECT_EQ(out.GetYDPI(), c.dpi) << int(c.unit);
    }
}

TEST(RasterExif, SegmentsCommentsAndLimits)
{
    CRasterImage img(8, 8, 24);
    std::vector<unsigned char> jpeg = imgtest::encode(img, RIMG_FORMAT_JPG);
    {
        // The first byte is not 0xFF, so reading stops at once and leaves the zeroed record alone.
        std::vector<unsigned char> not_jpeg = {0x00, 0xD8, 0xFF};
        CRasterExifRecord rec;
        // A record passed in by the caller is zeroed first so the test can see that nothing was
        // written to it.
        memset(&rec, 0, sizeof(rec));
        CRasterExifReader r(&rec);
        CRasterMemFile f(not_jpeg.data(), 3);
        EXPECT_FALSE(r.Read(&f));
        EXPECT_EQ(rec.Height, 0);
    }
    {
        // The length 9 covers seven payload bytes; the test expects "\r" to be dropped and the
        // control byte 1 to become "?".
        std::vector<unsigned char> com1 = {0xFF, 0xFE, 0, 9, 'a', '\r', '\n', 'b', 1, 'c', 'd'};
        std::vector<unsigned char> com2 = {0xFF, 0xFE, 0, 4, 'z', 'z'};
        // This APP1 starts with "http" rather than "Exif", so it must not set IsExif.
        std::vector<unsigned char> xmp = {0xFF, 0xE1, 0, 6, 'h', 't', 't', 'p'};
        // In the file the order is xmp, com1, com2; only com1's text is expected, so the later
        // "zz" comment is not used.
        std::vector<unsigned char> data = with_segment(with_segment(with_segment(jpeg, com2), com1), xmp);
        CRasterExifReader r;
        CRasterMemFile f(data.data(), DWORD(data.size()));
        EXPECT_TRUE(r.Read(&f));
        EXPECT_STREQ(r.GetRecord()->Comments, "a\nb?cd");
        EXPECT_FALSE(r.GetRecord()->IsExif);
        EXPECT_EQ(r.GetRecord()->Width, 8);
    }
    {
        std::vector<unsigned char> data = jpeg;
        std::vector<unsigned char> app = {0xFF, 0xE5, 0, 2};
        // Each APP5 has length 2, which is only the length field, so 25 of them push the section
        // count over the reader's limit.
        for (int i = 0; i < 25; ++i) data = with_segment(data, app);
        CRasterExifReader r;
        CRasterMemFile f(data.data(), DWORD(data.size()));
        EXPECT_FALSE(r.Read(&f));
        EXPECT_STREQ(r.GetLastError(), "Too many sections in jpg file");
    }
}

TEST(RasterExif, HostileDirectoriesAreRefusedOrCutShort)
{
    CRasterImage img(8, 8, 24);
    std::vector<unsigned char> jpeg = imgtest::encode(img, RIMG_FORMAT_JPG);
    struct Case { const char* what; void (*edit)(ExifBuilder&); const char* error; };
    const Case cases[] = {
        {"loop to itself", [](ExifBuilder& b) { b.u32(8 + 2 + 12 * 5, 8); }, ""},
        {"sub-directory cycle", [](ExifBuilder& b) { b.u32(100 + 2 + 12 * 3, 8); }, ""},
        {"link past the end", [](ExifBuilder& b) { b.u32(8 + 2 + 12 * 5, 0xFFFFFFF0u); }, "Illegal subdirectory link"},
        {"huge count", [](ExifBuilder& b) { b.u32(8 + 2 + 4, 0x40000000u); }, "Illegal pointer offset value in EXIF."},
        {"huge directory", [](ExifBuilder& b) { b.u16(8, 0xFFFF); }, "Illegally sized directory"},
        {"bad format", [](ExifBuilder& b) { b.u16(8 + 2 + 2, 13); }, "Illegal format code in EXIF dir"},
        {"bad first offset", [](ExifBuilder& b) { b.u32(4, 100); }, "Suspicious offset of first IFD value"},
    };
    for (const Case& c : cases) {
        ExifBuilder b = camera_exif(true, 2, 72);
        c.edit(b);
        std::vector<unsigned char> data = with_segment(jpeg, b.segment());
        CRasterExifReader r;
        CRasterMemFile f(data.data(), DWORD(data.size()));
        // The result is not checked: cases without an expected message only need Read to return.
        r.Read(&f);
        if (c.error[0]) {
            EXPECT_STREQ(r.GetLastError(), c.error) << c.what;
        }
        // The picture still decodes whatever its EXIF data holds.
        CRasterImage out;
        EXPECT_TRUE(out.Decode(data.data(), DWORD(data.size()), RIMG_FORMAT_JPG)) << c.what;
    }
    // Short segments: every truncation of the EXIF data.
    std::vector<unsigned char> seg = camera_exif(false, 2, 72).segment();
    // Starts at 4 bytes, the marker and length; each shorter segment gets its length rewritten to
    // n - 2, so the segment is consistent but its TIFF data is cut short.
    for (size_t n = 4; n < seg.size(); ++n) {
        std::vector<unsigned char> s(seg.begin(), seg.begin() + long(n));
        s[2] = (unsigned char)((n - 2) >> 8);
        s[3] = (unsigned char)(n - 2);
        std::vector<unsigned char> data = with_segment(jpeg, s);
        CRasterExifReader r;
        CRasterMemFile f(data.data(), DWORD(data.size()));
        r.Read(&f);
    }
}

TEST(RasterJpeg, DamagedAndTruncatedFiles)
{
    CRasterImage img(240, 160, 24);
    imgtest::fill_pattern(img);
    std::vector<unsigned char> jpeg = imgtest::encode(img, RIMG_FORMAT_JPG);
    // A stream that ends early still gives a picture (the rest left black).
    CRasterImage part;
    // Two thirds of the stream still has to decode, with the full width taken from the frame
    // header.
    EXPECT_TRUE(part.Decode(jpeg.data(), DWORD(jpeg.size() * 2 / 3), RIMG_FORMAT_JPG)) << part.GetLastError();
    EXPECT_EQ(part.GetWidth(), 240u);
    // Every eleventh prefix length is tried; the results are ignored, since these only need to
    // return.
    for (size_t n = 0; n < jpeg.size(); n += 11) {
        CRasterImage out;
        out.Decode(jpeg.data(), DWORD(n), RIMG_FORMAT_JPG);
    }
    CRasterImage empty;
    unsigned char none[1] = {0};
    // Zero bytes must fail and leave a non-empty error message.
    EXPECT_FALSE(empty.Decode(none, 0, RIMG_FORMAT_JPG));
    EXPECT_NE(empty.GetLastError()[0], 0);
    CRasterImageJPG stopped;
    // With the escape flag already set, decoding is expected to stop and report "Cancelled".
    stopped.SetEscape(1);
    CRasterMemFile f(jpeg.data(), DWORD(jpeg.size()));
    EXPECT_FALSE(stopped.Decode(&f));
    EXPECT_STREQ(stopped.GetLastError(), "Cancelled");
}

// A picture is allocated only when the data could fill it: a flat picture of two million pixels
// decodes from its few kilobytes, the same data claiming 16000 by 16000 is refused.
TEST(RasterJpeg, HeadersClaimingMoreThanTheDataHoldsAreRefused)
{
    CRasterImage flat(2000, 1000, 24);
    // A flat mid-grey picture compresses to a few kilobytes, which is the point of the test.
    flat.Clear(0x80);
    std::vector<unsigned char> jpeg = imgtest::encode(flat, RIMG_FORMAT_JPG);
    CRasterImage back;
    ASSERT_TRUE(back.Decode(jpeg.data(), DWORD(jpeg.size()), RIMG_FORMAT_JPG)) << back.GetLastError();
    EXPECT_EQ(back.GetWidth(), 2000u);
    size_t sof = 2;
    // Walks the segments from just after SOI, skipping marker plus length (the length counts its
    // own two bytes) until the baseline SOF0 marker.
    while (sof + 4 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
        sof += 2 + ((jpeg[sof + 2] << 8) | jpeg[sof + 3]);
    ASSERT_LT(sof + 9, jpeg.size());
    const unsigned char side[4] = {0x3E, 0x80, 0x3E, 0x80};  // height and width 16000
    // SOF0 holds marker 2 bytes, length 2, precision 1, then height and width, so the sizes start
    // at offset 5.
    std::copy(side, side + 4, jpeg.begin() + long(sof) + 5);
    EXPECT_FALSE(back.Decode(jpeg.data(), DWORD(jpeg.size()), RIMG_FORMAT_JPG));
    EXPECT_STREQ(back.GetLastError(), "JPEG data too short for the picture it claims");
}
