// The EXIF reader: both byte orders, sub-directories, GPS text and maker's notes, and blocks
// made to mislead it (looping links, mixed byte orders, directories past the end).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/raster_exif.h"
#include "image/raster_file.h"
#include "jpeg_test_util.h"
#include "zev/documents/jpeg_exif.h"

using namespace jpegtest;

namespace {

// Holds the record the parser fills and every message it reported.
struct parsed {
    jpeg_image_info info;
    std::vector<std::string> messages;
};

// Parses the segment from a heap block of exactly its size, so that a read past it is caught
// by the address sanitizer.
parsed parse(const std::string& app1_segment)
{
    parsed out;
    // The +2 skips 0xFF and the marker, so the data starts at the length bytes that
    // parse_exif_segment expects.
    std::vector<BYTE> data(app1_segment.begin() + 2, app1_segment.end());  // from the length bytes
    // The callback gets &out as its context and appends each message in order.
    parse_exif_segment(data.data(), data.size(), out.info,
                       [](void* c, const char* m) { static_cast<parsed*>(c)->messages.push_back(m); }, &out);
    return out;
}

bool has_message(const parsed& p, const std::string& part)
{
    for (const std::string& m : p.messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// A camera's block: make, model, orientation, date, an EXIF directory with exposure values and a
// maker's note, and a GPS directory.
std::string camera_block(bool mm)
{
    tiff_writer t(mm);
    std::string canon_settings, shot_info;
    // This is twenty 16-bit values with the seventeenth set to 17.
    for (int i = 0; i < 20; ++i) canon_settings += t.n16(i == 16 ? 17 : 0);  // ISO code 17: 100
    // Index 7 holds 3 and index 19 holds 250, which the expectations read as white balance 3 and
    // distance 2.5.
    for (int i = 0; i < 20; ++i) shot_info += t.n16(i == 7 ? 3 : i == 19 ? 250 : 0);
    // The values of the last two entries are placeholders. They are patched below once the EXIF
    // and GPS directories have offsets.
    size_t ifd0 = t.directory({{0x010F, 2, 6, ascii("Canon")},
                               {0x0110, 2, 7, ascii("EOS 5D")},
                               {0x0112, 3, 1, t.n16(6)},
                               {0x0132, 2, 20, ascii("2019:05:06 07:08:09")},
                               {0x8769, 4, 1, t.n32(0)},
                               {0x8825, 4, 1, t.n32(0)}});
    // The values give exposure 1/125, aperture 28/10 = 2.8 and focal length 50. The date here is
    // one second later than IFD0's date, so the record keeps the first date met and counts two.
    size_t exif = t.directory({{0x829A, 5, 1, t.rational(1, 125)},
                               {0x829D, 5, 1, t.rational(28, 10)},
                               {0x9003, 2, 20, ascii("2019:05:06 07:08:10")},
                               {0x920A, 5, 1, t.rational(50, 1)},
                               {0x9209, 3, 1, t.n16(1)},
                               {0x927C, 7, 30, std::string(30, '\0')}});
    // Entry 4 of IFD0 is pointed at the EXIF directory.
    t.set_value(ifd0, 4, unsigned(exif));
    size_t notes = t.directory({{1, 3, 20, canon_settings}, {4, 3, 20, shot_info}});
    // The maker's note is 30 bytes, so its value field is a data pointer. Redirecting that pointer
    // makes the note's data the notes directory, and the 30 zero bytes go unread.
    t.set_value(exif, 5, unsigned(notes));
    // 40, 26 and 4632/100 give "N 40d 26m 46.32s". Altitude reference 1 with 350/100 gives
    // "-3.50m".
    size_t gps = t.directory({{1, 2, 2, ascii("N")},
                              {2, 5, 3, t.rational(40, 1) + t.rational(26, 1) + t.rational(4632, 100)},
                              {3, 2, 2, ascii("W")},
                              {4, 5, 3, t.rational(79, 1) + t.rational(58, 1) + t.rational(56, 1)},
                              {5, 1, 1, std::string(1, '\1')},
                              {6, 5, 1, t.rational(350, 100)}});
    t.set_value(ifd0, 5, unsigned(gps));
    return t.segment();
}

}  // namespace

TEST(JpegExif, BothByteOrdersGiveTheSameRecord)
{
    for (bool mm : {false, true}) {
        parsed p = parse(camera_block(mm));
        const jpeg_image_info& i = p.info;
        EXPECT_EQ(i.camera_make, "Canon") << mm;
        EXPECT_EQ(i.camera_model, "EOS 5D");
        EXPECT_EQ(i.orientation, 6);
        EXPECT_EQ(i.date_time, "2019:05:06 07:08:09");  // the first date met
        EXPECT_EQ(i.date_tag_count, 2);
        EXPECT_DOUBLE_EQ(i.exposure_time, 1.0 / 125);
        EXPECT_DOUBLE_EQ(i.aperture, 2.8);
        EXPECT_DOUBLE_EQ(i.focal_length, 50);
        EXPECT_EQ(i.flash, 1);
        EXPECT_EQ(i.iso_equivalent, 100);  // from the maker's note
        EXPECT_EQ(i.white_balance, 3);
        EXPECT_DOUBLE_EQ(i.distance, 2.5);
        EXPECT_EQ(i.gps_latitude, "N 40d 26m 46.32s");
        EXPECT_EQ(i.gps_longitude, "W 79d 58m 56s");
        EXPECT_EQ(i.gps_altitude, "-3.50m");
        // gtest only streams the message when the check fails, so front() is reached only when
        // messages is non-empty.
        EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    }
}

TEST(JpegExif, TheWrittenSegmentReadsBackItsDate)
{
    std::string seg = make_written_exif_segment("2021:12:31 23:59:58");
    ASSERT_EQ(seg.size(), size_t(EXIF_WRITTEN_SEGMENT_SIZE));
    // The segment starts with its length bytes, followed by "Exif", two zero bytes and a
    // little-endian TIFF header.
    EXPECT_EQ(seg.substr(0, 10), std::string("\x00\x86" "Exif\0\0II", 10));
    jpeg_image_info info;
    std::vector<std::string> messages;
    // This parses straight from the string's buffer rather than through parse's exact-size heap
    // copy.
    parse_exif_segment(reinterpret_cast<const BYTE*>(seg.data()), seg.size(), info,
                       [](void* c, const char* m) { static_cast<std::vector<std::string>*>(c)->push_back(m); },
                       &messages);
    EXPECT_EQ(info.date_time, "2021:12:31 23:59:58");
    EXPECT_EQ(info.date_tag_count, 2);
    // The written segment reports its thumbnail as lying at the end.
    EXPECT_TRUE(info.thumbnail_at_end);
    EXPECT_TRUE(messages.empty());
}

TEST(JpegExif, MisleadingBlocksEndWithAMessageAndNeverReadOutside)
{
    struct row {
        const char* name;
        std::string segment;
        const char* message;
    };
    std::vector<row> rows;
    {
        tiff_writer t(false);  // a directory linking to itself, and a sub-directory linking back
        // Offset 8 is where IFD0 starts, right after the 8-byte header. IFD0's sub-directory link
        // and its next link therefore both point back at IFD0.
        size_t ifd0 = t.directory({{0x8769, 4, 1, t.n32(8)}});
        t.set_next(ifd0, unsigned(ifd0));
        rows.push_back({"loop", t.segment(), "read twice (looping offsets)"});
    }
    {
        tiff_writer t(false);  // thousands of entries all pointing at one sub-directory
        // 4000 entries of 12 bytes are 48000 bytes, which is still under the 16-bit segment
        // length. Each entry sends the reader back into the directory it is reading.
        std::vector<tiff_writer::entry> entries(4000, {0x8769, 4, 1, t.n32(8)});
        t.directory(entries);
        rows.push_back({"fan", t.segment(), "read twice (looping offsets)"});
    }
    {
        tiff_writer t(true);  // says Motorola, numbers written in Intel order
        tiff_writer intel(false);
        intel.directory({{0x010F, 2, 6, ascii("Canon")}, {0x8769, 4, 1, intel.n32(8)}});
        // The header says "MM" but keeps the Intel 2A 00. Read big-endian, that is 0x2A00, not 42.
        std::string mixed = "MM" + intel.bytes.substr(2);
        rows.push_back({"mixed", segment(0xE1, std::string("Exif\0\0", 6) + mixed), "Invalid Exif start (1)"});
        // Here the header is correct big-endian, but the directory count 02 00 reads as 512
        // entries. That is too many for the block.
        std::string mixed2 = "MM" + t.n16(42) + t.n32(8) + intel.bytes.substr(8);
        rows.push_back({"mixed2", segment(0xE1, std::string("Exif\0\0", 6) + mixed2), "Illegally sized"});
    }
    {
        tiff_writer t(false);  // 5000 entries claimed in a short block
        t.bytes += t.n16(5000) + std::string(20, '\0');
        rows.push_back({"too_many", t.segment(), "Illegally sized exif subdirectory (5000 entries)"});
    }
    {
        tiff_writer t(false);  // a directory that ends 2 bytes before the data's end: no link read
        // One 12-byte entry is followed by only 2 of the 4 link bytes. This must pass without a
        // message, and the orientation before it is kept.
        t.bytes += t.n16(1) + t.n16(0x0112) + t.n16(3) + t.n32(1) + t.n32(3) + "\xFF\xFF";
        rows.push_back({"short_link", t.segment(), ""});
    }
    {
        tiff_writer t(false);
        // 600 one-byte characters need a pointer, and that pointer runs far past the 8 bytes
        // stored.
        t.directory({{0x010F, 2, 600, std::string(8, 'x')}});  // value pointer past the end
        rows.push_back({"pointer", t.segment(), "Illegal value pointer for tag 010f"});
    }
    {
        tiff_writer t(false);
        // Both rows share this segment. The first entry yields the format message, the second the
        // 0x20000 = 131072 components message.
        t.directory({{0x0112, 13, 1, t.n16(1)}, {0x0112, 3, 0x20000, t.n16(1)}});
        rows.push_back({"format", t.segment(), "Illegal number format 13 for tag 0112"});
        rows.push_back({"components", t.segment(), "Illegal number of components 131072 for tag 0112"});
    }
    {
        tiff_writer t(false);
        size_t ifd0 = t.directory({{0x8825, 4, 1, t.n32(0)}});
        // The GPS link is set far beyond the end of the block.
        t.set_value(ifd0, 0, 0x7FFFFFF0u);
        rows.push_back({"gps_link", t.segment(), "Illegal GPS directory link"});
    }
    {
        tiff_writer t(false);
        size_t ifd0 = t.directory({{0x8825, 4, 1, t.n32(0)}});
        t.set_value(ifd0, 0, unsigned(t.bytes.size()));
        // The GPS directory is placed at the current end. It claims 3 entries but holds only 12
        // bytes.
        t.bytes += t.n16(3) + std::string(12, '\0');
        rows.push_back({"gps_end", t.segment(), "GPS info directory goes past end of exif"});
    }
    {
        tiff_writer t(false);
        // IFD0 at 8 takes 2 + 12 + 4 bytes, so the GPS directory starts at 26. Its one coordinate
        // entry is stored as 16-bit values at 26 + 2 + 12 + 4 = 44.
        t.directory({{0x8825, 4, 1, t.n32(26)}});
        t.bytes += t.n16(1) + t.n16(2) + t.n16(3) + t.n32(3) + t.n32(44) + t.n32(0) + std::string(6, '\0');
        rows.push_back({"gps_format", t.segment(), "Inappropriate format (3) for GPS coordinates!"});
    }
    {
        tiff_writer t(false);
        // Three orientation entries, the first with 9. The two rows expect different messages from
        // this same segment.
        t.directory({{0x0112, 3, 1, t.n16(9)}, {0x0112, 3, 1, t.n16(1)}, {0x0112, 3, 1, t.n16(1)}});
        rows.push_back({"orientation", t.segment(), "Undefined rotation value 9"});
        rows.push_back({"orientation2", t.segment(), "More than two orientation tags!"});
    }
    {
        tiff_writer t(false);
        // Eleven date entries is one over the limit.
        std::vector<tiff_writer::entry> dates(11, {0x0132, 2, 20, ascii("2019:05:06 07:08:09")});
        t.directory(dates);
        rows.push_back({"dates", t.segment(), "More than 10 date fields!  This is nuts"});
    }
    {
        tiff_writer t(false);  // nesting deeper than the limit through distinct directories
        std::vector<size_t> dirs;
        // Seven directories are each linked to the next through their first entry. The last one
        // keeps its zero link.
        for (int i = 0; i < 7; ++i) dirs.push_back(t.directory({{0x8769, 4, 1, t.n32(0)}}));
        for (int i = 0; i + 1 < 7; ++i) t.set_value(dirs[i], 0, unsigned(dirs[i + 1]));
        rows.push_back({"nesting", t.segment(), "Maximum directory nesting exceeded (corrupt exif header)"});
    }
    // The last three rows check the header: an unknown byte-order mark, a misspelt "Exif", and a
    // block holding only the "Exif" prefix.
    rows.push_back({"header", segment(0xE1, "Exif\0\0XX" + std::string(8, '\0')), "Invalid Exif alignment marker."});
    rows.push_back({"not_exif", segment(0xE1, "Exyf\0\0II"), "Incorrect Exif header"});
    rows.push_back({"tiny", segment(0xE1, std::string("Exif\0\0", 6)), "Invalid Exif alignment marker."});

    for (const row& r : rows) {
        parsed p = parse(r.segment);
        // An empty expected message means no message at all may be reported.
        if (*r.message) EXPECT_TRUE(has_message(p, r.message)) << r.name << ": " << (p.messages.empty() ? "" : p.messages[0]);
        else EXPECT_TRUE(p.messages.empty()) << r.name << ": " << p.messages[0];
    }
    // Index 5 is short_link, coming after loop, fan, mixed, mixed2 and too_many. Inserting a row
    // before it shifts this index.
    EXPECT_EQ(parse(rows[5].segment).info.orientation, 3);  // the entry before the short link is read
}

// The raster library's reader and this one share a directory walker but not its rules: the
// raster reader abandons the block at a faulty entry, directory or link and ends loops quietly;
// this one skips the faulty part with a message. The orientation tag (3) shows what was read.
TEST(JpegExif, EachReaderKeepsItsOwnRulesForFaultyDirectories)
{
    struct row {
        const char* name;
        std::string tiff;
        bool raster_exif;
        const char* raster_error;
        int raster_orientation;
        const char* message;  // this reader's first message, "" for none
        int orientation;
    };
    // w is used only for its byte-order helpers. The entries below are little-endian throughout.
    tiff_writer w(false);
    const tiff_writer::entry orientation = {0x0112, 3, 1, w.n16(3)};
    // Returns the bare TIFF bytes. The loop below wraps them for each reader.
    auto structure = [&](const std::vector<tiff_writer::entry>& entries) {
        tiff_writer t(false);
        t.directory(entries);
        return t.bytes;
    };
    std::vector<row> rows;
    rows.push_back({"bad format", structure({{0x0112, 13, 1, w.n16(1)}, orientation}), false,
                    "Illegal format code in EXIF dir", 0, "Illegal number format 13 for tag 0112", 3});
    rows.push_back({"value outside", structure({{0x010F, 2, 600, std::string(8, 'x')}, orientation}), false,
                    "Illegal pointer offset value in EXIF.", 0, "Illegal value pointer for tag 010f", 3});
    rows.push_back({"many values", structure({{0x0112, 3, 0x20000, w.n16(1)}, orientation}), false,
                    "Illegal pointer offset value in EXIF.", 0, "Illegal number of components 131072 for tag 0112", 3});
    {
        // One entry that fits is followed by the end of its directory.
        tiff_writer t(false);  // entries that fit, then 3 or 2 bytes of the 4-byte link
        t.bytes += t.n16(1) + t.n16(0x0112) + t.n16(3) + t.n32(1) + t.n32(3);
        // With 3 of the link bytes present, this reader drops the whole directory, while the
        // raster reader keeps the orientation.
        rows.push_back({"link 1 byte short", t.bytes + "\xFF\xFF\xFF", true, "", 3,
                        "Illegally sized exif subdirectory (1 entries)", 0});
        rows.push_back({"link 2 bytes short", t.bytes + "\xFF\xFF", true, "", 3, "", 3});
        // Only the 8-byte header is kept, followed by a count of 5000 with 20 bytes behind it.
        t.bytes = t.bytes.substr(0, 8) + t.n16(5000) + std::string(20, '\0');
        rows.push_back({"count past the end", t.bytes, false, "Illegally sized directory", 0,
                        "Illegally sized exif subdirectory (5000 entries)", 0});
    }
    {
        tiff_writer t(false);
        size_t ifd0 = t.directory({orientation});
        // IFD0's next link points exactly at the end of the block.
        t.set_next(ifd0, unsigned(t.bytes.size()));
        rows.push_back({"link to the end", t.bytes, false, "Illegal subdirectory link", 3,
                        "Illegally sized exif subdirectory (0 entries)", 3});
        t.set_next(ifd0, unsigned(ifd0));
        rows.push_back({"loop", t.bytes, true, "", 3, "read twice (looping offsets)", 3});
    }
    {
        // Six links deep plus the orientation directory. The raster reader reaches it, while this
        // reader's nesting limit stops first.
        tiff_writer t(false);  // sub-directories six deep, the orientation in the last
        std::vector<size_t> dirs;
        for (int i = 0; i < 6; ++i) dirs.push_back(t.directory({{0x8769, 4, 1, t.n32(0)}}));
        dirs.push_back(t.directory({orientation}));
        for (int i = 0; i < 6; ++i) t.set_value(dirs[i], 0, unsigned(dirs[i + 1]));
        rows.push_back({"six deep", t.bytes, true, "", 3, "Maximum directory nesting exceeded (corrupt exif header)", 0});
    }
    {
        // The sub-directory link is stored as a 16-bit value.
        tiff_writer t(false);  // a sub-directory link held in a 2-byte value
        size_t ifd0 = t.directory({{0x8769, 3, 1, t.n16(0)}});
        // n32 writes little-endian over the value, so the low 16 bits hold the offset. This reader
        // follows the link, while the raster reader does not.
        t.set_value(ifd0, 0, unsigned(t.directory({orientation})));
        rows.push_back({"short link value", t.bytes, true, "", 0, "", 3});
    }

    for (const row& r : rows) {
        // The raster reader needs a stream: SOI, the APP1, and a start of scan with an empty
        // header. This reader gets the APP1 alone.
        std::string app1 = segment(0xE1, std::string("Exif\0\0", 6) + r.tiff);
        std::string stream = "\xFF\xD8" + app1 + "\xFF\xDA" + std::string("\x00\x02", 2);
        CRasterExifReader raster;
        CRasterMemFile f(reinterpret_cast<unsigned char*>(stream.data()), DWORD(stream.size()));
        // Read succeeds in every row. The differences show only in IsExif, the error text and the
        // orientation.
        EXPECT_TRUE(raster.Read(&f)) << r.name;
        EXPECT_EQ(raster.GetRecord()->IsExif, r.raster_exif) << r.name;
        // An empty expected text means the raster reader recorded no error.
        EXPECT_STREQ(raster.GetLastError(), r.raster_error) << r.name;
        EXPECT_EQ(raster.GetRecord()->Orientation, r.raster_orientation) << r.name;

        parsed p = parse(app1);
        if (*r.message) EXPECT_TRUE(has_message(p, r.message)) << r.name << ": " << (p.messages.empty() ? "" : p.messages[0]);
        else EXPECT_TRUE(p.messages.empty()) << r.name << ": " << p.messages[0];
        EXPECT_EQ(p.info.orientation, r.orientation) << r.name;
    }
}
