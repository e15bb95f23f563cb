// The zip exception's codes, texts, zlib mapping and message cutting.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/winerror.h"
#include "zip/ZipperException.h"

TEST(ZipperException, CodesHaveTheirTexts)
{
    // Each code listed has a fixed text; codes 100, 113, 114, 501 and 502 take system text instead
    // and are checked in the tests below.
    struct Case { int code; const char* text; } cases[] = {
        {101, "Damaged or not a zip file"},
        {102, "Crc mismatched"},
        {103, "No disk-spanning callback functor set"},
        {104, "Disk change aborted"},
        {105, "Action aborted"},
        {106, "Action aborted safely"},
        {107, "The device selected for the disk spanning archive is non removable"},
        {108, "Limit of the maximum volumes reached"},
        {109, "The filename of the file being added to the archive is too long"},
        {110, "Incorrect password set for the file being decrypted"},
        {111, "During testing found the directory with the size greater than 0"},
        {112, "Internal error"},
        {115, "Cannot create the file for the specified platform"},
        {116, "The central directory was not found in the archive (or you were trying to open not the last disk "
              "of a multi-disk archive)"},
        {500, "Zlib Library error (end of stream)"},
        {503, "Zlib library error (stream error)"},
        {504, "Zlib library error (data error)"},
        {505, "Not enough memory"},
        {506, "Zlib library error (buffer error)"},
        {507, "Zlib library error (version error)"},
    };
    for (const Case& c : cases) {
        // The archive name goes into m_szFileName and is not part of the text.
        CZipperException e(c.code, "x.zip");
        EXPECT_STREQ(e.GetErrorText().GetString(), c.text) << c.code;
        EXPECT_EQ(e.m_szFileName, "x.zip");
    }
}

TEST(ZipperException, ZlibResultsMapToCodes)
{
    struct Case { int zlib; int code; } cases[] = {
        {Z_STREAM_END, 500}, {Z_NEED_DICT, 501}, {Z_ERRNO, 502}, {Z_STREAM_ERROR, 503},
        {Z_DATA_ERROR, 504}, {Z_MEM_ERROR, 505}, {Z_BUF_ERROR, 506}, {Z_VERSION_ERROR, 507}, {42, 100},
    };
    // A zlib result with no mapping, such as 42, falls back to code 100.
    for (const Case& c : cases) EXPECT_EQ(CZipperException::ZlibErrToZip(c.zlib), c.code) << c.zlib;
    try {
        // With true as the third argument, Throw converts the zlib result, so Z_DATA_ERROR arrives
        // as cause 504 rather than as its raw value.
        CZipperException::Throw(Z_DATA_ERROR, "a.zip", true);
        FAIL();
    } catch (CException* e) {
        // Caught through the framework's base, as every catcher does.
        auto* z = dynamic_cast<CZipperException*>(e);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->m_iCause, 504);
        e->Delete();
    }
}

TEST(ZipperException, MessageIsCutToTheBuffer)
{
    CZipperException e(101);
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    // A ten-byte buffer holds nine characters and the terminator, so the cut message is the first
    // nine characters of the text for code 101.
    EXPECT_TRUE(e.GetErrorMessage(buffer, 10));
    EXPECT_STREQ(buffer, "Damaged o");
    // A null buffer or a zero size reports failure.
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 10));
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
}

TEST(ZipperException, SystemTextsFollowTheErrorNumber)
{
    SetLastError(0);
    errno = 0;
    // With both error numbers at zero, the codes whose text depends on them fall back to the
    // generic text.
    EXPECT_STREQ(CZipperException(100).GetErrorText().GetString(), "Unknown error");
    EXPECT_STREQ(CZipperException(501).GetErrorText().GetString(), "Unknown error");
    EXPECT_STREQ(CZipperException(502).GetErrorText().GetString(), "Unknown error");
    errno = ENOENT;
    // Each exception captures errno when it is constructed, so its text still shows ENOENT after
    // errno has been reset.
    CZipperException removing(113);
    errno = EACCES;
    CZipperException renaming(114);
    errno = 0;
    // The number at the throw counts, not a later one.
    EXPECT_STREQ(removing.GetErrorText().GetString(), "Error while removing a file (No such file or directory)");
    EXPECT_STREQ(renaming.GetErrorText().GetString(), "Error while renaming a file (Permission denied)");
    errno = ENOSPC;
    // For code 502 the text is the system text alone, with no lead-in.
    EXPECT_STREQ(CZipperException(502).GetErrorText().GetString(), "No space left on device");
    errno = 0;
}

TEST(ZipperException, SystemLastErrorComesFirst)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    errno = EACCES;
    // The last-error value is preferred over errno; the test checks only the lead-in and that the
    // EACCES text is absent, not the exact wording.
    CZipperException e(113);
    SetLastError(0);
    errno = 0;
    std::string text = e.GetErrorText().GetString();
    EXPECT_EQ(text.find("Error while removing a file ("), 0u) << text;
    EXPECT_EQ(text.back(), ')');
    EXPECT_EQ(text.find("Permission denied"), std::string::npos) << text;
}
