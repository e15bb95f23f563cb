// Progressive JPEG files decoded at an eighth from their DC values: the same pixels as libjpeg's
// own eighth-size decode, for every layout, and hostile or short data read within bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "image/raster_file.h"
#include "image/raster_jpg.h"
#include "image_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

// How a test picture is written: the raster's colour space and the file's, each component's
// sampling, the restart interval in MCUs, and the scans of the progressive version.
enum class Scans { simple, separate_dc_in_three_steps, last_bit_of_ac_unsent, dc_only };
struct Layout {
    const char* name;
    J_COLOR_SPACE raster;
    J_COLOR_SPACE stored;
    int sampling[4][2];
    unsigned width, height;
    unsigned restart;
    Scans scans;
    bool from_dc;  // false where libjpeg needs more than the DC values (a component coarser both ways)
};

struct ThrowingErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jump_out(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ThrowingErrors*>(cinfo->err)->jump, 1);
}

void quiet(j_common_ptr) {}

// A raster of smooth and sharp parts, different in every channel.
Bytes raster(unsigned width, unsigned height, int channels)
{
    Bytes px(size_t(width) * height * channels);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                px[(size_t(y) * width + x) * channels + c] =
                    (unsigned char)(x * (3 + c) + y * (5 - c) + ((x * 13) ^ (y * 7 + c * 31)) % 48);
    return px;
}

// The layout written by libjpeg's encoder, sequential or progressive: the same coefficients.
Bytes encode(const Layout& l, bool progressive)
{
    const int channels = l.raster == JCS_GRAYSCALE ? 1 : l.raster == JCS_CMYK ? 4 : 3;
    const Bytes px = raster(l.width, l.height, channels);
    jpeg_compress_struct cinfo;
    ThrowingErrors err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jump_out;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<jpeg_scan_info> script;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = l.width;
    cinfo.image_height = l.height;
    cinfo.input_components = channels;
    cinfo.in_color_space = l.raster;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, l.stored);
    jpeg_set_quality(&cinfo, 80, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = l.sampling[c][0];
        cinfo.comp_info[c].v_samp_factor = l.sampling[c][1];
    }
    cinfo.restart_interval = l.restart;
    if (progressive && l.scans == Scans::simple) jpeg_simple_progression(&cinfo);
    if (progressive && l.scans == Scans::separate_dc_in_three_steps) {
        // Each component's DC values alone in two bits less, its AC values, a bit more each,
        // then the last bit of all of them in one scan.
        const int n = cinfo.num_components;
        for (int c = 0; c < n; ++c) script.push_back({1, {c}, 0, 0, 0, 2});
        for (int c = 0; c < n; ++c) script.push_back({1, {c}, 1, 63, 0, 0});
        for (int c = 0; c < n; ++c) script.push_back({1, {c}, 0, 0, 2, 1});
        script.push_back({n, {0, 1, 2, 3}, 0, 0, 1, 0});
    }
    if (progressive && (l.scans == Scans::last_bit_of_ac_unsent || l.scans == Scans::dc_only)) {
        script.push_back({cinfo.num_components, {0, 1, 2, 3}, 0, 0, 0, 0});
        if (l.scans == Scans::last_bit_of_ac_unsent)
            for (int c = 0; c < cinfo.num_components; ++c) script.push_back({1, {c}, 1, 63, 0, 1});
    }
    if (!script.empty()) {
        cinfo.scan_info = script.data();
        cinfo.num_scans = int(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&px[size_t(cinfo.next_scanline) * l.width * channels]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

// The picture of the bytes shown small (wanted 1 x 1, so at an eighth).
std::unique_ptr<CRasterImageJPG> decode_small(Bytes bytes)
{
    auto img = std::make_unique<CRasterImageJPG>();
    img->SetDecodeBounds({0, 1, 1});
    CRasterMemFile f(bytes.data(), uint32_t(bytes.size()));
    if (!img->Decode(&f)) return nullptr;
    return img;
}

// The rows of two pictures, byte for byte; a message for the first difference, empty when equal.
std::string difference(CRasterImageJPG& a, CRasterImageJPG& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return "sizes differ";
    const size_t row_bytes = size_t(a.GetWidth()) * a.GetBpp() / 8;
    for (DWORD y = 0; y < a.GetHeight(); ++y)
        for (size_t i = 0; i < row_bytes; ++i)
            if (a.GetBits(y)[i] != b.GetBits(y)[i])
                return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " +
                       std::to_string(a.GetBits(y)[i]) + " against " + std::to_string(b.GetBits(y)[i]);
    return "";
}

// The DC step of quantisation table 0 set to `q` (8-bit tables), as a hostile file may hold.
void set_dc_step(Bytes& jpeg, unsigned char q)
{
    for (size_t i = 2; i + 4 < jpeg.size();) {
        const size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == 0xDB && i + 4 + 1 < jpeg.size()) {
            for (size_t t = i + 4; t + 65 <= i + 2 + len; t += 65)
                if (jpeg[t] == 0) jpeg[t + 1] = q;
        }
        if (jpeg[i + 1] == 0xDA) return;
        i += 2 + len;
    }
}

// libjpeg's own eighth-size decode of a grey file, rows from the top; empty when it fails.
Bytes libjpeg_eighth_grey(const Bytes& jpeg, unsigned* width)
{
    jpeg_decompress_struct cinfo;
    ThrowingErrors err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jump_out;
    err.pub.output_message = quiet;
    Bytes out;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    *width = cinfo.output_width;
    out.resize(size_t(cinfo.output_width) * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out[size_t(cinfo.output_scanline) * cinfo.output_width];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Where the first scan's entropy-coded data starts.
size_t first_scan_data(const Bytes& jpeg)
{
    for (size_t i = 2; i + 4 < jpeg.size();) {
        const size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == 0xDA) return i + 2 + len;
        i += 2 + len;
    }
    return jpeg.size();
}

}  // namespace

TEST(RasterJpegDc, EveryLayoutMatchesTheLibrarysEighthToTheBit)
{
    const Layout layouts[] = {
        {"4:4:4", JCS_RGB, JCS_YCbCr, {{1, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"4:2:2", JCS_RGB, JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"4:4:0", JCS_RGB, JCS_YCbCr, {{1, 2}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"4:1:1", JCS_RGB, JCS_YCbCr, {{4, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"4:2:0, left to libjpeg", JCS_RGB, JCS_YCbCr, {{2, 2}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, false},
        {"grey", JCS_GRAYSCALE, JCS_GRAYSCALE, {{1, 1}}, 203, 157, 0, Scans::simple, true},
        {"RGB", JCS_RGB, JCS_RGB, {{1, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"CMYK", JCS_CMYK, JCS_CMYK, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"YCCK", JCS_CMYK, JCS_YCCK, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true},
        {"YCCK 4:2:2", JCS_CMYK, JCS_YCCK, {{2, 1}, {1, 1}, {1, 1}, {2, 1}}, 203, 157, 0, Scans::simple, true},
        {"DC scans apart in three steps", JCS_RGB, JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, 203, 157, 0,
         Scans::separate_dc_in_three_steps, true},
        {"restarts every 3 MCUs", JCS_RGB, JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, 203, 157, 3,
         Scans::separate_dc_in_three_steps, true},
        {"CMYK with restarts", JCS_CMYK, JCS_CMYK, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 99, 61, 5, Scans::simple, true},
        {"multiples of 16", JCS_RGB, JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, 256, 128, 0, Scans::simple, true},
        {"17 x 9", JCS_RGB, JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, 17, 9, 1, Scans::simple, true},
        {"1 x 1", JCS_RGB, JCS_YCbCr, {{1, 1}, {1, 1}, {1, 1}}, 1, 1, 0, Scans::simple, true},
        {"1 x 1 grey", JCS_GRAYSCALE, JCS_GRAYSCALE, {{1, 1}}, 1, 1, 0, Scans::simple, true},
        {"last bit of AC unsent", JCS_RGB, JCS_YCbCr, {{1, 1}, {1, 1}, {1, 1}}, 203, 157, 0,
         Scans::last_bit_of_ac_unsent, true},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        Bytes sequential = encode(l, false), progressive = encode(l, true);
        ASSERT_FALSE(sequential.empty());
        ASSERT_FALSE(progressive.empty());
        // A DC step far larger than the encoder's, as a hostile file may have: the library's
        // output limiter wraps, and so must this reader.
        for (int step : {0, 200}) {
            SCOPED_TRACE(step);
            if (step) {
                set_dc_step(sequential, (unsigned char)step);
                set_dc_step(progressive, (unsigned char)step);
            }
            auto expected = decode_small(sequential), got = decode_small(progressive);
            ASSERT_TRUE(expected && got);
            EXPECT_FALSE(expected->m_from_dc);
            EXPECT_EQ(got->m_from_dc, l.from_dc);
            EXPECT_EQ(got->GetWidth(), (l.width + 7) / 8);
            EXPECT_EQ(got->GetHeight(), (l.height + 7) / 8);
            EXPECT_EQ(difference(*got, *expected), "");
        }
    }
}

// The peers' files: an inverted CMYK file with an APP14 colour marker, made progressive and
// sequential by the transcoder, which keeps the coefficients. ImageMagick's usual CMYK sampling
// has two components coarser both ways, which libjpeg widens by its inverse DCT: left to it.
TEST(RasterJpegDc, PeerCmykFilesMatchTheirSequentialCopies)
{
    REQUIRE_PEER("convert");
    REQUIRE_PEER("jpegtran");
    const std::string base = imgtest::peer_drawn("dcbase.png", "-size 181x133 -seed 3 plasma:fractal");
    struct Case { const char* name; const char* sampling; bool from_dc; };
    for (const Case& c : {Case{"full", "1x1", true}, Case{"coarse", "2x2,1x1,1x1,2x2", false}}) {
        SCOPED_TRACE(c.sampling);
        const std::string cmyk = imgtest::scratch(std::string("dc_cmyk_") + c.name + ".jpg");
        const std::string p = cmyk + ".p.jpg", b = cmyk + ".b.jpg";
        ASSERT_TRUE(imgtest::run("convert '" + base + "' -colorspace cmyk -quality 60 -sampling-factor " + c.sampling +
                                 " '" + cmyk + "'"));
        ASSERT_TRUE(imgtest::run("jpegtran -progressive -outfile '" + p + "' '" + cmyk + "'"));
        ASSERT_TRUE(imgtest::run("jpegtran -outfile '" + b + "' '" + p + "'"));
        auto got = decode_small(imgtest::read_bytes(p)), expected = decode_small(imgtest::read_bytes(b));
        ASSERT_TRUE(got && expected);
        EXPECT_EQ(got->m_from_dc, c.from_dc);
        EXPECT_EQ(got->GetWidth(), 23u);
        EXPECT_EQ(difference(*got, *expected), "");
    }
}

// Larger reductions and sequential files stay with the library. A file of DC scans alone is read
// here too (libjpeg would estimate its missing AC values from the neighbouring blocks, at the
// full cost of a progressive file), so no progressive file costs more than its DC values.
TEST(RasterJpegDc, OnlyTheEighthOfAProgressiveFileIsReadFromTheDcValues)
{
    Layout l = {"4:4:4", JCS_RGB, JCS_YCbCr, {{1, 1}, {1, 1}, {1, 1}}, 203, 157, 0, Scans::simple, true};
    const Bytes progressive = encode(l, true), sequential = encode(l, false);
    l.scans = Scans::dc_only;
    const Bytes dc_only = encode(l, true);
    struct Case { const Bytes* file; DWORD wanted_width, wanted_height; bool from_dc; DWORD width; };
    const Case cases[] = {{&progressive, 1, 1, true, 26}, {&progressive, 26, 20, true, 26},
                          {&progressive, 27, 20, false, 51}, {&progressive, 0, 0, false, 203},
                          {&sequential, 1, 1, false, 26}, {&dc_only, 1, 1, true, 26}};
    for (const Case& c : cases) {
        CRasterImageJPG img;
        img.SetDecodeBounds({0, c.wanted_width, c.wanted_height});
        Bytes copy = *c.file;
        CRasterMemFile f(copy.data(), uint32_t(copy.size()));
        ASSERT_TRUE(img.Decode(&f)) << img.GetLastError();
        EXPECT_EQ(img.m_from_dc, c.from_dc) << c.wanted_width;
        EXPECT_EQ(img.GetWidth(), c.width) << c.wanted_width;
    }
}

// A file cut short anywhere gives what the library gives for it without block smoothing: the
// blocks read so far, the MCU the data stopped in finished from zero bits, the rest untouched.
TEST(RasterJpegDc, ShortFilesGiveTheBlocksReadSoFarAsTheLibraryDoes)
{
    for (unsigned restart : {0u, 4u}) {
        const Layout l = {"grey", JCS_GRAYSCALE, JCS_GRAYSCALE, {{1, 1}}, 150, 90, restart,
                          Scans::separate_dc_in_three_steps, true};
        const Bytes whole = encode(l, true);
        const size_t from = first_scan_data(whole);
        ASSERT_LT(from, whole.size());
        for (size_t n = from; n < whole.size(); n += 3) {
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            unsigned width = 0;
            const Bytes expected = libjpeg_eighth_grey(cut, &width);
            auto got = decode_small(cut);
            ASSERT_TRUE(got) << n;
            ASSERT_TRUE(got->m_from_dc) << n;
            // Cut inside a table between scans, the library gives up; this reader keeps what it read.
            if (expected.empty()) continue;
            ASSERT_EQ(width, got->GetWidth()) << n;
            size_t differing = 0;
            for (DWORD y = 0; y < got->GetHeight(); ++y)
                for (DWORD x = 0; x < width; ++x)
                    differing += got->GetBits(got->GetHeight() - 1 - y)[x] != expected[size_t(y) * width + x];
            EXPECT_EQ(differing, 0u) << "restart " << restart << ", cut at " << n << " of " << whole.size();
        }
    }
}

namespace {

// The marker segments of a file, each from its 0xFF to its end (a scan with its data).
struct Segment { size_t at, end; int marker; };
std::vector<Segment> segments(const Bytes& jpeg)
{
    std::vector<Segment> out;
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xD9) {
        size_t end = i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] == 0xDA)
            while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
                ++end;
        out.push_back({i, end, jpeg[i + 1]});
        i = end;
    }
    return out;
}

// The n-th scan (from 0).
Segment scan(const Bytes& jpeg, int n)
{
    for (const Segment& s : segments(jpeg))
        if (s.marker == 0xDA && n-- == 0) return s;
    return {0, 0, 0};
}

Bytes inserted(Bytes jpeg, size_t at, const Bytes& what)
{
    jpeg.insert(jpeg.begin() + long(at), what.begin(), what.end());
    return jpeg;
}

}  // namespace

// Files edited as a damaged or hostile file may be: what the library refuses is refused, what it
// reads is read to the same pixels (tables and marker checks as the library makes them).
TEST(RasterJpegDc, EditedFilesGiveWhatTheLibraryGives)
{
    const Layout l = {"grey", JCS_GRAYSCALE, JCS_GRAYSCALE, {{1, 1}}, 150, 90, 0, Scans::separate_dc_in_three_steps, true};
    const Bytes good = encode(l, true);
    // Scans: DC first (Al 2), AC, DC refinement (Ah 2, Al 1), DC refinement (Ah 1, Al 0).
    const Segment first = scan(good, 0), second = scan(good, 1), third = scan(good, 2);
    ASSERT_NE(third.at, 0u);
    Bytes all_255 = {0xFF, 0xDB, 0x00, 0x43, 0x00};
    all_255.resize(all_255.size() + 64, 0xFF);
    Bytes sof;
    for (const Segment& s : segments(good))
        if (s.marker == 0xC2) sof.assign(good.begin() + long(s.at), good.begin() + long(s.end));
    const Bytes complete_dc_table = {0xFF, 0xC4, 0x00, 0x15, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    struct Case { const char* what; Bytes file; bool from_dc; };
    const Case cases[] = {
        // A quantisation table is taken when its component's first scan starts.
        {"DQT redefined after the first scan", inserted(good, second.at, all_255), true},
        {"bytes between scans", inserted(good, second.at, {0x12, 0xFF, 0x00, 0x34, 0xFF}), true},
        {"restart marker between scans", inserted(good, second.at, {0xFF, 0xD3}), true},
        // A table is checked only when a scan uses it: refinement scans take none.
        {"bad DC table for the refinement scans", inserted(good, third.at, complete_dc_table), true},
        {"damaged DC data", [&] { Bytes b = good; b[first.end - 20] ^= 0x5A; return b; }(), true},
        {"unknown component in a scan", [&] { Bytes b = good; b[third.at + 5] = 9; return b; }(), false},
        {"refinement that skips a bit", [&] { Bytes b = good; b[third.at + 9] = 0x20; return b; }(), false},
        {"missing DC table", [&] { Bytes b = good; b[first.at + 6] = 0x30; return b; }(), false},
        {"second frame header", inserted(good, second.at, sof), false},
        {"second SOI", inserted(good, second.at, {0xFF, 0xD8}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned width = 0;
        const Bytes expected = libjpeg_eighth_grey(c.file, &width);
        auto got = decode_small(c.file);
        ASSERT_EQ(bool(got), !expected.empty());
        if (!got) continue;
        EXPECT_EQ(got->m_from_dc, c.from_dc);
        ASSERT_EQ(got->GetWidth(), width);
        size_t differing = 0;
        for (DWORD y = 0; y < got->GetHeight(); ++y)
            for (DWORD x = 0; x < width; ++x)
                differing += got->GetBits(got->GetHeight() - 1 - y)[x] != expected[size_t(y) * width + x];
        EXPECT_EQ(differing, 0u);
    }
}

// Thousands of DC scans without data over a large picture, each restarting every MCU: each scan
// ends where its data does, not after going over every MCU of the picture.
TEST(RasterJpegDc, EmptyScansCostNothingEach)
{
    Bytes f = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    f.resize(f.size() + 64, 1);
    const Bytes head = {0xFF, 0xC2, 0x00, 0x0B, 8, 0x10, 0x00, 0x10, 0x00, 1, 1, 0x11, 0,  // 4096 x 4096 grey
                        0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    f.insert(f.end(), head.begin(), head.end());
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 0, 0};
    for (int i = 0; i < 30000; ++i) f.insert(f.end(), sos.begin(), sos.end());
    f.push_back(0xFF);
    f.push_back(0xD9);
    const auto start = std::chrono::steady_clock::now();
    auto got = decode_small(f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->m_from_dc);
    EXPECT_EQ(got->GetWidth(), 512u);
    EXPECT_LT(seconds, 3.0);
}
