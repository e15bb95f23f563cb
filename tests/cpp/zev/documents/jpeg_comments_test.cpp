// JPEG comments: reading and replacing the comment, the written EXIF segment, the segment
// order after a write, pictures that cannot be read, and what the peers read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "documents_fixture.h"
#include "jpeg_test_util.h"
#include "platform/fault.h"
#include "zev/documents/jpeg_comments.h"

using namespace jpegtest;

namespace {

// put stores the bytes under the temporary root and returns the path. bytes_of reads a file back
// whole for byte-exact comparisons.
class JpegComments : public documents_test {
protected:
    std::string put(const std::string& name, const std::string& bytes)
    {
        std::string p = temp.c(name).string();
        zev_test_write_file(p, bytes);
        return p;
    }
    static std::string bytes_of(const std::string& p) { return zev_test_read_file(p); }
};

}  // namespace

TEST_F(JpegComments, CommentsReadBackWithCrLfTabsKeptAndOtherControlsDropped)
{
    std::string p = put("a.jpg", picture_with({jfif_segment()}));
    // A picture with only a JFIF segment has no comment and reads as empty.
    EXPECT_EQ(read_jpeg_comment(p.c_str()), "");
    // The text mixes a bare \n, a tab, a 0x01, a \r\n pair and a byte above 127, so that each
    // conversion rule is exercised in one write.
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "line 1\nline\t2\x01\r\nend \xE9"));
    // On reading, both kinds of line end become \r\n. The tab and the high byte stay, and the 0x01
    // is dropped.
    EXPECT_EQ(read_jpeg_comment(p.c_str()), "line 1\r\nline\t2\r\nend \xE9");

    jpeg_image_info info;
    // The full record shows the same comment with \n line ends and '?' in place of the control
    // byte, along with the frame size and component count of picture_body.
    ASSERT_TRUE(jpeg_process_file(p.c_str(), nullptr, &info, nullptr));
    EXPECT_EQ(info.comment, "line 1\nline\t2?\nend \xE9");  // the record's own form
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 16);
    EXPECT_EQ(info.components, 3);
}

TEST_F(JpegComments, AWriteLeadsWithTheSmallExifSegmentAndPutsANewCommentThird)
{
    std::string dqt_and_rest = picture_body();
    // The 0xED segment is an unknown segment that must survive the rewrite in its place.
    std::string p = put("b.jpg", picture_with({jfif_segment(), segment(0xED, "iptc data")}));
    std::string before = bytes_of(p);
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "camera"));
    std::string after = bytes_of(p);

    // segments_of stops at the start of scan, so this list is EXIF, the 0xED segment, the comment,
    // then the tables.
    auto segs = segments_of(after);
    ASSERT_GE(segs.size(), 4u);
    EXPECT_EQ(segs[0].first, 0xE1);  // the JFIF segment is gone, the EXIF one leads
    EXPECT_EQ(segs[0].second.size(), size_t(EXIF_WRITTEN_SEGMENT_SIZE));
    EXPECT_EQ(segs[1].first, 0xED);
    EXPECT_EQ(segs[2].first, 0xFE);
    // substr(2) skips the two length bytes that segments_of keeps at the front of each payload.
    EXPECT_EQ(segs[2].second.substr(2), "camera");
    // The data after the scan header must be unchanged byte for byte.
    EXPECT_EQ(image_data_of(after), image_data_of(before));
    // After a successful write, no file with ".t" appended may remain beside the picture.
    EXPECT_FALSE(std::filesystem::exists(p + ".t"));
}

TEST_F(JpegComments, ANewCommentNeverGoesBehindTheStartOfTheScan)
{
    // Nothing but the scan after the picture's start: the comment goes before it.
    std::string bare = "\xFF\xD8" + segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "scan bytes\xFF\xD9";
    // This runs once with only SOI and the scan, and once with a JFIF segment before the scan.
    // Three segments in both results show the JFIF segment dropped, leaving EXIF, comment, scan.
    for (const std::string& picture : {bare, "\xFF\xD8" + jfif_segment() + bare.substr(2)}) {
        std::string p = put("bare.jpg", picture);
        ASSERT_TRUE(write_jpeg_comment(p.c_str(), "camera"));
        std::string after = bytes_of(p);
        auto segs = segments_of(after);
        ASSERT_EQ(segs.size(), 3u);
        EXPECT_EQ(segs[1].first, 0xFE);
        EXPECT_EQ(segs[2].first, 0xDA);
        EXPECT_EQ(image_data_of(after), "scan bytes\xFF\xD9");
        EXPECT_EQ(read_jpeg_comment(p.c_str()), "camera");
    }
}

TEST_F(JpegComments, OnlyTheFirstOfTwoCommentsIsKeptAndItIsReplacedInPlace)
{
    // This picture has two comments with a table between them.
    std::string p = put("c.jpg", picture_with({segment(0xFE, "first"), segment(0xDB, std::string(65, '\1')),
                                               segment(0xFE, "second")}));
    EXPECT_EQ(read_jpeg_comment(p.c_str()), "first");
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "new"));
    auto segs = segments_of(bytes_of(p));
    int comments = 0;
    // Counts the 0xFE segments up to the scan.
    for (auto& s : segs)
        if (s.first == 0xFE) ++comments;
    EXPECT_EQ(comments, 1);
    EXPECT_EQ(segs[1].first, 0xFE);  // where the first one stood, behind the new EXIF segment
    EXPECT_EQ(read_jpeg_comment(p.c_str()), "new");
}

TEST_F(JpegComments, LongCommentsAreCutAtTheLimit)
{
    std::string p = put("d.jpg", picture_with({}));
    // This is far over the limit, and the trace reports both the cut length and the original
    // length.
    std::string long_text(70000, 'x');
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), long_text.c_str()));
    auto segs = segments_of(bytes_of(p));
    // segs[2] is the comment. segments_of keeps the length bytes, so its size is the payload plus
    // 2.
    EXPECT_EQ(segs[2].second.size(), size_t(JPEG_MAX_COMMENT) + 2);
    EXPECT_EQ(read_jpeg_comment(p.c_str()).GetLength(), JPEG_MAX_COMMENT - 2);
    EXPECT_TRUE(traced("Truncating comment at 32767 chars from 70000"));

    // A comment segment longer than the limit already in the file reads cut as well.
    std::string q = put("e.jpg", picture_with({segment(0xFE, std::string(60000, 'y'))}));
    EXPECT_EQ(read_jpeg_comment(q.c_str()).GetLength(), JPEG_MAX_COMMENT - 2);
}

TEST_F(JpegComments, ThePicturesDateIsKeptInBothDateTagsOrTheCurrentTimeIsUsed)
{
    // The same date and maker directory is written once little-endian and once big-endian.
    for (bool mm : {false, true}) {
        tiff_writer t(mm);
        t.directory({{0x0132, 2, 20, ascii("2019:05:06 07:08:09")}, {0x010F, 2, 6, ascii("Maker")}});
        std::string p = put(mm ? "mm.jpg" : "ii.jpg", picture_with({t.segment()}));
        // The write replaces the old EXIF block with the small written one. The date is carried
        // over, while the make is not.
        ASSERT_TRUE(write_jpeg_comment(p.c_str(), "x"));
        jpeg_image_info info;
        ASSERT_TRUE(jpeg_process_file(p.c_str(), nullptr, &info, nullptr));
        EXPECT_EQ(info.date_time, "2019:05:06 07:08:09");
        EXPECT_EQ(info.date_tag_count, 2);  // DateTime and DateTimeOriginal
        EXPECT_EQ(info.camera_make, "");    // the rest of the old EXIF data is gone
    }
    // A picture with no EXIF date gets the time of the write.
    std::string p = put("now.jpg", picture_with({}));
    std::time_t start = std::time(nullptr);
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "x"));
    jpeg_image_info info;
    ASSERT_TRUE(jpeg_process_file(p.c_str(), nullptr, &info, nullptr));
    struct tm t {};
    // Only the local year and the positions of the separators are checked, so a clock tick during
    // the write does not change the outcome.
    localtime_r(&start, &t);
    ASSERT_EQ(info.date_time.size(), 19u);
    EXPECT_EQ(std::stoi(info.date_time.substr(0, 4)), t.tm_year + 1900);
    EXPECT_EQ(info.date_time[4], ':');
    EXPECT_EQ(info.date_time[10], ' ');
}

TEST_F(JpegComments, WritingTheSameCommentAgainStillRewritesAndReadingChangesNothing)
{
    std::string p = put("f.jpg", picture_with({}));
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "same"));
    // The trace is cleared so that "Modified: " can only come from the second, identical write.
    zev_debug_output_clear();
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "same"));
    EXPECT_TRUE(traced("Modified: "));

    // Reading must leave the bytes, the modification time and the inode as they were. The 20 ms
    // pause makes any rewrite show a different nanosecond time.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    std::string bytes = bytes_of(p);
    usleep(20000);
    EXPECT_EQ(read_jpeg_comment(p.c_str()), "same");
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_EQ(bytes_of(p), bytes);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // An equal inode shows the file was not replaced by a new one.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(JpegComments, PicturesThatCannotBeReadAreLeftExactlyAsTheyWere)
{
    std::string body = picture_body();
    // SOI, one table and EOI, with no scan at all.
    std::string no_scan = "\xFF\xD8" + segment(0xDB, std::string(65, '\1')) + "\xFF\xD9";
    struct row {
        const char* name;
        std::string bytes;
        const char* why;
    } rows[] = {
        {"empty", "", "Not JPEG"},
        {"text", "not a picture at all", "Not JPEG"},
        {"past_end", "\xFF\xD8" + std::string("\xFF\xDB\x40\x00", 4) + "short", "Premature end of file?"},
        {"cut_before_scan", "\xFF\xD8" + segment(0xFE, "c"), "Premature end of file?"},
        {"zero_length", "\xFF\xD8" + std::string("\xFF\xFE\x00\x01", 4) + body, "invalid marker"},
        {"padding", "\xFF\xD8" + std::string(9, '\xFF') + body, "too many padding bytes"},
        {"no_scan", no_scan, "No image in jpeg!"},
    };
    // In each row, the read gives empty text, the write fails, the file stays byte-identical and
    // the trace names the reason. This covers the row whose declared length (0x4000) runs past the
    // few bytes after it, as well as the row whose length of 1 is below the 2 that the length
    // bytes themselves take.
    for (const row& r : rows) {
        zev_debug_output_clear();
        std::string p = put(std::string(r.name) + ".jpg", r.bytes);
        EXPECT_EQ(read_jpeg_comment(p.c_str()), "") << r.name;
        EXPECT_FALSE(write_jpeg_comment(p.c_str(), "new")) << r.name;
        EXPECT_EQ(bytes_of(p), r.bytes) << r.name;
        EXPECT_TRUE(traced(r.why)) << r.name << "\n" << debug_text();
    }

    // A picture whose scan has no end marker is still rewritten with its data as it was.
    std::string open_scan = picture_with({});
    // Dropping the last two bytes removes the end marker, yet the write still goes ahead.
    open_scan.resize(open_scan.size() - 2);
    std::string p = put("open_scan.jpg", open_scan);
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "kept"));
    EXPECT_EQ(image_data_of(bytes_of(p)), image_data_of(open_scan));

    // Not files: a folder, a pipe, a missing path.
    std::filesystem::create_directories(temp.c("folder.jpg"));
    std::string fifo = temp.c("pipe.jpg").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (std::string q : {temp.c("folder.jpg").string(), fifo, temp.c("missing.jpg").string()}) {
        EXPECT_EQ(read_jpeg_comment(q.c_str()), "") << q;
        EXPECT_FALSE(write_jpeg_comment(q.c_str(), "x")) << q;
    }
    // A failed write must not create the missing file.
    EXPECT_FALSE(std::filesystem::exists(temp.c("missing.jpg")));
}

TEST_F(JpegComments, AFailedWriteLeavesThePictureAndNoTemporaryFile)
{
    std::string p = put("g.jpg", picture_with({segment(0xFE, "old")}));
    std::string before = bytes_of(p);
    // The injected fault makes the write fail. It is cleared at once so the following checks run
    // normally.
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(write_jpeg_comment(p.c_str(), "new"));
    zev_fault_clear();
    EXPECT_EQ(bytes_of(p), before);
    // Counting every name that starts with "g.jpg" catches a leftover temporary beside the
    // picture. Only the picture itself may remain.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(temp.c()))
        if (e.path().filename().string().rfind("g.jpg", 0) == 0) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(traced("Could not open file for write"));
}

TEST_F(JpegComments, PeersReadWhatIsWrittenAndTheModuleReadsTheirs)
{
    std::string p = put("peer.jpg", picture_with({jfif_segment()}));
    std::string original = p + ".orig.jpg";
    std::filesystem::copy_file(p, original);
    ASSERT_TRUE(write_jpeg_comment(p.c_str(), "*@Zyn;View:\n*@Zyn;Persp: 1\n"));

    // rdjpgcom prints the comment followed by one extra line end.
    EXPECT_EQ(run_output("rdjpgcom '" + p + "'"), "*@Zyn;View:\n*@Zyn;Persp: 1\n\n");
    std::string dates = run_output("exiftool -s -s -s -DateTimeOriginal -ModifyDate '" + p + "'");
    // Two 19-character dates, each with a newline, make 40 bytes. The written segment carries the
    // same date in both tags.
    EXPECT_EQ(dates.size(), 40u) << dates;
    EXPECT_EQ(dates.substr(0, 19), dates.substr(20, 19));
    EXPECT_EQ(run_output("exiftool -b -Comment '" + p + "'"), "*@Zyn;View:\n*@Zyn;Persp: 1\n");
    // The pixels are those of the original.
    EXPECT_EQ(run_output("compare -metric AE '" + original + "' '" + p + "' null: 2>&1"), "0");

    std::string q = temp.c("wr.jpg").string();
    // wrjpgcom writes the new picture to stdout, which is redirected to q.
    ASSERT_EQ(std::system(("wrjpgcom -replace -comment 'from the peer' '" + original + "' > '" + q + "'").c_str()), 0);
    EXPECT_EQ(read_jpeg_comment(q.c_str()), "from the peer");
}

TEST_F(JpegComments, ExifWrittenByThePeerInEitherByteOrderIsRead)
{
    for (const char* order : {"II", "MM"}) {
        std::string p = put(std::string(order) + ".jpg", picture_with({jfif_segment()}));
        std::string cmd = std::string("exiftool -q -overwrite_original -ExifByteOrder=") + order +
                          " -Make=Canon -Model='EOS 5D' -Orientation#=6 -DateTimeOriginal='2019:05:06 07:08:09'"
                          " -GPSLatitude=40.4462 -GPSLatitudeRef=N -GPSAltitude=12.5 -FNumber=2.8"
                          " -ExposureTime=0.008 -ISO=400 '" + p + "'";
        // exiftool writes a full EXIF block in the chosen byte order into the JFIF-only picture.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        jpeg_image_info info;
        ASSERT_TRUE(jpeg_process_file(p.c_str(), nullptr, &info, nullptr));
        EXPECT_EQ(info.camera_make, "Canon") << order;
        EXPECT_EQ(info.camera_model, "EOS 5D");
        EXPECT_EQ(info.orientation, 6);
        EXPECT_EQ(info.date_time, "2019:05:06 07:08:09");
        EXPECT_DOUBLE_EQ(info.aperture, 2.8);
        EXPECT_DOUBLE_EQ(info.exposure_time, 0.008);
        EXPECT_EQ(info.iso_equivalent, 400);
        // Only degrees and minutes are compared.
        EXPECT_EQ(info.gps_latitude.substr(0, 9), "N 40d 26m");
        // The first character holds the sign. Above sea level it is a space, against "-3.50m" for
        // the below-sea-level altitude in the EXIF tests.
        EXPECT_EQ(info.gps_altitude, " 12.50m");
        // The date survives the module's own write.
        ASSERT_TRUE(write_jpeg_comment(p.c_str(), "c"));
        // The date from the peer's block is carried into the module's small EXIF segment.
        EXPECT_EQ(run_output("exiftool -s -s -s -DateTimeOriginal '" + p + "'"), "2019:05:06 07:08:09\n");
    }
}
