// The zip library's small parts: memory file, path splitting, code pages, attributes and times.
#include <gtest/gtest.h>

#include <cstring>

#include "zip/ZipperException.h"
#include "zip/ZipperFileHeader.h"
#include "zip/ZipperMemFile.h"
#include "zip/ZipperPathComponent.h"
#include "zip/ZipperPlatform.h"
#include "zip_test_support.h"

using namespace zip_test;

TEST(ZipperMemFile, ReadsWritesSeeksAndGrows)
{
    // The argument is the growth step; until the first write the file holds no block, so it
    // reports closed.
    CZipperMemFile f(16);
    EXPECT_TRUE(f.IsClosed());
    f.Write("hello", 5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.GetPosition(), 5u);
    // Writing past the end fills the gap with zeros.
    f.Seek(8, CZipperAbstractFile::begin);
    f.Write("!", 1);
    // Position 8 plus one byte gives length 9; bytes 5 to 7 are the gap.
    EXPECT_EQ(f.GetLength(), 9u);
    EXPECT_EQ(std::string(f.GetData(), 9), std::string("hello\0\0\0!", 9));
    char buffer[16];
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buffer, 16), 9u);
    EXPECT_EQ(f.Read(buffer, 16), 0u);
    f.Seek(100, CZipperAbstractFile::begin);  // not bounded
    EXPECT_EQ(f.Read(buffer, 4), 0u);
    // Within the room held, the length and the position both become the new length.
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_EQ(f.GetPosition(), 3u);
    // Beyond it, the file grows and only the length moves.
    f.SetLength(1000);
    EXPECT_EQ(f.GetLength(), 1000u);
    EXPECT_EQ(f.GetPosition(), 3u);
    // Detach hands the block to the caller and leaves the file closed, as if it were new.
    CZipperMemBlock data = f.Detach();
    EXPECT_NE(data.GetData(), nullptr);
    EXPECT_TRUE(f.IsClosed());
}

TEST(ZipperMemFile, LargeFilesGrowInPlaceAndHandTheirBytesOn)
{
    CZipperMemFile f;
    std::string chunk = sample_text(1 << 20);
    // Ten one-megabyte chunks make 10 MiB; the check below reads the last chunk back at offset 9
    // MiB.
    for (int i = 0; i < 10; ++i) f.Write(chunk.data(), UINT(chunk.size()));  // past the mapping size
    ASSERT_EQ(f.GetLength(), 10u << 20);
    EXPECT_EQ(std::string(f.GetData() + (9 << 20), chunk.size()), chunk);
    // Reserving room far beyond the length must keep the bytes already written.
    f.Reserve(64 << 20);
    EXPECT_EQ(std::string(f.GetData(), chunk.size()), chunk);
    CZipperMemBlock block = f.Detach();
    EXPECT_EQ(std::string(block.GetData() + (5 << 20), 100), chunk.substr(0, 100));
    CZipperMemBlock moved = std::move(block);
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_NE(moved.GetData(), nullptr);
}

TEST(ZipperMemFile, BorrowedOrStepLessBufferDoesNotGrow)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    // With a pointer and a size, the file reads the caller's four bytes; writing past them throws
    // memError instead of growing.
    CZipperMemFile borrowed(block, 4);
    char c;
    EXPECT_EQ(borrowed.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    borrowed.SeekToEnd();
    try {
        borrowed.Write("e", 1);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(dynamic_cast<CZipperException*>(e)->m_iCause, CZipperException::memError);
        e->Delete();
    }
    // A step of zero gives no way to grow, so even the first byte is refused.
    CZipperMemFile no_step(0);
    try {
        no_step.Write("e", 1);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(dynamic_cast<CZipperException*>(e)->m_iCause, CZipperException::memError);
        e->Delete();
    }
}

TEST(ZipperPathComponent, SplitsAndJoinsKeepingPrefixes)
{
    // The full path joins the parts with backslashes, so slashes inside the folder stay, while a
    // leading slash comes back as a backslash.
    struct Case { const char* path; const char* prefix; const char* drive; const char* dir; const char* title;
                  const char* ext; const char* full; } cases[] = {
        {"C:\\data\\arch.zip", "", "C:", "data", "arch", "zip", "C:\\data\\arch.zip"},
        {"C:\\arch.zip", "", "C:", "", "arch", "zip", "C:\\arch.zip"},
        {"\\\\?\\UNC\\server\\share\\a.zip", "\\\\?\\UNC\\", "", "server\\share", "a", "zip", "\\\\?\\UNC\\server\\share\\a.zip"},
        {"\\\\?\\unc\\s\\a.zip", "\\\\?\\unc\\", "", "s", "a", "zip", "\\\\?\\unc\\s\\a.zip"},
        {"\\\\?\\C:\\x\\a.tar.gz", "\\\\?\\", "C:", "x", "a.tar", "gz", "\\\\?\\C:\\x\\a.tar.gz"},
        {"\\\\server\\share\\a.zip", "\\\\", "", "server\\share", "a", "zip", "\\\\server\\share\\a.zip"},
        {"/tmp/dir/a.zip", "", "", "\\tmp/dir", "a", "zip", "\\tmp/dir\\a.zip"},
        {"/a.zip", "", "", "\\", "a", "zip", "\\a.zip"},
        {"rel\\noext", "", "", "rel", "noext", "", "rel\\noext"},
        {"a.zip", "", "", "", "a", "zip", "a.zip"},
        // Only a letter makes a drive.
        {"1:x.zip", "", "", "", "1:x", "zip", "1:x.zip"},
        {"1:d\\a.zip", "", "", "1:d", "a", "zip", "1:d\\a.zip"},
    };
    for (const Case& c : cases) {
        CZipperPathComponent pc(c.path);
        // Long-path and UNC lead-ins are split off as the prefix, in the case they were written,
        // and come back unchanged in the full path.
        EXPECT_STREQ(pc.m_szPrefix, c.prefix) << c.path;
        EXPECT_STREQ(pc.m_szDrive, c.drive) << c.path;
        EXPECT_STREQ(pc.m_szDirectory, c.dir) << c.path;
        EXPECT_STREQ(pc.m_szFileTitle, c.title) << c.path;
        EXPECT_STREQ(pc.m_szFileExt, c.ext) << c.path;
        // The title is everything before the last dot, so a.tar.gz gives the title a.tar and the
        // extension gz.
        EXPECT_STREQ(pc.GetFullPath(), c.full) << c.path;
    }
    CZipperPathComponent volume("C:\\data\\arch.zip");
    // Only the extension changes; the drive, the folder and the title stay as they were.
    volume.SetExtension("z01");
    EXPECT_STREQ(volume.GetFullPath(), "C:\\data\\arch.z01");
}

TEST(ZipperPlatform, CodePagesRoundTripAndUnknownsBecomeUnderscores)
{
    char name[] = "Gr\x81n \x84\x94\x9A \xE1 \xC9";  // u-umlaut, a-, o-, U-umlaut, sharp s, a box corner
    // False converts from the OEM page and true converts into it; any byte with no counterpart in
    // the target page becomes an underscore.
    ZipperPlatform::AnsiOem(name, std::strlen(name), false);
    EXPECT_STREQ(name, "Gr\xFCn \xE4\xF6\xDC \xDF _");
    char back[] = "Gr\xFCn \xE4\xF6\xDC \xDF \x80";  // the euro sign has no place in the OEM page
    ZipperPlatform::AnsiOem(back, std::strlen(back), true);
    EXPECT_STREQ(back, "Gr\x81n \x84\x94\x9A \xE1 _");
}

TEST(ZipperPlatform, FilesFoldersAndAttributes)
{
    zev_temp_folder dir("zip_platform");
    zev_test_write_file(dir / "f.txt", "x");
    // FileExists answers 1 for a file, -1 for a folder and 0 for a missing path.
    EXPECT_EQ(ZipperPlatform::FileExists((dir / "f.txt").c_str()), 1);
    EXPECT_EQ(ZipperPlatform::FileExists(dir.root.c_str()), -1);
    EXPECT_EQ(ZipperPlatform::FileExists((dir / "none").c_str()), 0);
    EXPECT_TRUE(ZipperPlatform::RenameFile((dir / "f.txt").c_str(), (dir / "g.txt").c_str()));
    EXPECT_TRUE(ZipperPlatform::RemoveFile((dir / "g.txt").c_str()));
    // With false as the second argument, a failed removal returns false; by default it throws,
    // with the system text in the message.
    EXPECT_FALSE(ZipperPlatform::RemoveFile((dir / "g.txt").c_str(), false));
    try {
        ZipperPlatform::RemoveFile((dir / "g.txt").c_str());
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(error_text(e).find("Error while removing a file ("), 0u);
        e->Delete();
    }
    // A path whose folders do not exist still yields a nonzero free space.
    EXPECT_GT(ZipperPlatform::GetDeviceFreeSpace((dir / "no" / "such" / "file").c_str()), 0u);

    // Attributes as this system sees them, from the systems the reader understands.
    struct Case { DWORD attributes; int system; bool folder; } cases[] = {
        {0x41ED0010, 3, true}, {0x81A40000, 3, false}, {0x41ED0000, 3, true},
        {0x10, 0, true}, {0x20, 0, false}, {0x10, 10, true}, {0x10, 6, true},
    };
    // Each attribute word is converted from the given system to this one and then tested for a
    // folder; the same 0x10 counts as a folder under systems 0, 6 and 10.
    for (const Case& c : cases)
        EXPECT_EQ(ZipperPlatform::IsDirectory(ZipperPlatform::ConvertAttributes(c.attributes, c.system, 0)), c.folder)
            << std::hex << c.attributes << " system " << c.system;
    EXPECT_EQ(ZipperPlatform::ConvertAttributes(0x81240020, 3, 0) & 0x01, 0x01u);  // no write bit: read-only
    try {
        // System 18 has no conversion, so platfNotSupp is thrown.
        ZipperPlatform::ConvertAttributes(0x10, 18, 0);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(dynamic_cast<CZipperException*>(e)->m_iCause, CZipperException::platfNotSupp);
        e->Delete();
    }
}

TEST(ZipperFileHeader, FolderTestAndDosTimes)
{
    CZipperFileHeader h;
    // The system sits in the high byte of the made-by version, so 18 << 8 gives system 18 with
    // version zero.
    h.m_uVersionMadeBy = 18 << 8;  // a system whose attributes are not understood
    h.m_uExternalAttr = 0x10;
    h.SetFileName("dir\\");
    EXPECT_TRUE(h.IsFolder());
    h.SetFileName("file");
    EXPECT_FALSE(h.IsFolder());
    h.m_uVersionMadeBy = 0;
    h.m_uExternalAttr = 0;  // no attributes: the name decides
    h.SetFileName("dir/");
    EXPECT_TRUE(h.IsFolder());

    h.m_uModDate = 0x5A21;  // 2025-01-01
    // The DOS time keeps the hours from bit 11, the minutes from bit 5 and the seconds halved in
    // the low five bits: 0x6000 is hour 12, and 7 stands for 14 seconds.
    h.m_uModTime = 0x6000 | (30 << 5) | 7;  // 12:30:14
    time_t t = h.ModificationTime();
    struct tm local;
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_year, 125);
    EXPECT_EQ(local.tm_mon, 0);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_min, 30);
    EXPECT_EQ(local.tm_sec, 14);
    CZipperFileHeader back;
    // Converting back must give the same packed words; this works because the seconds are even.
    back.SetModificationTime(t);
    EXPECT_EQ(back.m_uModDate, h.m_uModDate);
    EXPECT_EQ(back.m_uModTime, h.m_uModTime);
    back.SetModificationTime(0);  // before 1980: the first DOS day
    EXPECT_EQ(back.m_uModDate, (1 << 5) | 1);
    // The fixed part is 30 bytes in the local record and 46 in the central one, plus the 4 bytes
    // of the name dir/.
    EXPECT_EQ(h.RecordSize(true), 30u + 4);
    EXPECT_EQ(h.RecordSize(false), 46u + 4);
}
