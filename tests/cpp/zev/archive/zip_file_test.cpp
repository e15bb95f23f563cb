// cl_zip_file: members by name into memory, the reports and their quiet form, member listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/archive/zev_zip_file.h"
#include "zip/zip_test_support.h"
#include "zev/zev_test_support.h"

using namespace zip_test;

namespace {

// Collects the recorded error reports; tests clear it when they count reports per case.
std::vector<std::string>& g_reports = zev_test_error_messages();

class ZipFile : public ::testing::Test {
protected:
    // Builds the fixtures once for all tests. lib.zpl holds all four files, locked.zip holds
    // big.txt under the password pw, and damaged.zip is plain text.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<zev_temp_folder>("zip_file");
        fs::path src = *dir / "src";
        zev_test_write_file(src / "dialogs" / "Main.dcl", "dialog main {}\n");
        zev_test_write_file(src / "empty.txt", "");
        zev_test_write_file(src / "thumb.png", sample_noise(5000));
        zev_test_write_file(src / "big.txt", sample_text(200000));
        int status = 0;
        run("cd " + quote(src) + " && zip -q -r ../lib.zpl . && zip -q -r -P pw ../locked.zip big.txt", &status);
        ASSERT_EQ(status, 0);
        zev_test_write_file(*dir / "damaged.zip", "this is not an archive at all");
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override
    {
        g_tracing_on = true;
        g_trace_settings = cl_trace_settings();
        // Release-mode traces go to the debug output, which traced() searches; clearing that
        // output drops lines left by earlier tests.
        g_trace_settings.show_traces_in_release = true;  // trace lines and notes are written
        zev_test_record_errors();
        zev_debug_output_clear();
    }
    void TearDown() override
    {
        // Puts the shared globals back so that later tests start from defaults.
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
        g_tracing_on = false;
    }
    static bool traced(const std::string& part) { return zev_test_traced(part); }
    static std::string path(const char* name) { return (*dir / name).string(); }

    // Static, so every test shares one folder; TearDownTestSuite removes it through reset().
    static std::unique_ptr<zev_temp_folder> dir;
};

std::unique_ptr<zev_temp_folder> ZipFile::dir;

std::string member_bytes(const cl_zip_file& z)
{
    // Copies exactly m_length bytes, so an empty member gives "" and zero bytes are kept.
    return std::string(z.m_buffer, z.m_length);
}

}  // namespace

TEST_F(ZipFile, MembersAreFoundByTheirWholePathWithoutRegardToCase)
{
    cl_zip_file z;
    // open_member returns -1 while no archive is open.
    EXPECT_EQ(z.open_member("big.txt", 0, ""), -1);  // nothing open
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    // Matching takes either separator and any case but needs the whole path: "main.dcl" alone
    // fails, and so does the folder entry "dialogs\\".
    struct Case { const char* name; int result; } cases[] = {
        {"dialogs\\main.dcl", 0}, {"DIALOGS/MAIN.DCL", 0}, {"main.dcl", -1}, {"dialogs\\", -1},
        {"big.txt", 0}, {"missing.png", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(z.open_member(c.name, 0, ""), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_NE(z.m_buffer, nullptr);
            // The member name is kept as the caller spelled it, not as the archive stores it.
            EXPECT_EQ(z.m_member_name, c.name);
        } else {
            EXPECT_EQ(z.m_buffer, nullptr);
            EXPECT_EQ(z.m_length, 0u);
        }
    }
    EXPECT_EQ(z.open_member("dialogs/main.dcl", 0, ""), 0);
    EXPECT_EQ(member_bytes(z), "dialog main {}\n");
    EXPECT_EQ(z.open_member("empty.txt", 0, ""), 0);
    EXPECT_NE(z.m_buffer, nullptr);
    EXPECT_EQ(z.m_length, 0u);
    // gtest streams the message only when the check fails, so g_reports[0] is read only when a
    // report exists.
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_TRUE(traced("FindFile: file_name: missing.png, index: -1"));
}

TEST_F(ZipFile, ReopeningDropsTheMemberAndClosingEmptiesTheNames)
{
    cl_zip_file z;
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    ASSERT_EQ(z.open_member("thumb.png", 0, ""), 0);
    EXPECT_EQ(z.m_length, 5000u);
    // Reopening the archive discards the member just read.
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    EXPECT_EQ(z.m_buffer, nullptr);
    EXPECT_EQ(z.m_length, 0u);
    EXPECT_TRUE(z.m_member_name.IsEmpty());
    ASSERT_EQ(z.open_member("thumb.png", 0, ""), 0);
    z.close_zip();
    EXPECT_TRUE(z.m_archive.IsClosed());
    EXPECT_TRUE(z.m_zip_file_name.IsEmpty());
    EXPECT_EQ(z.m_buffer, nullptr);
    z.close_zip();  // twice is harmless
}

TEST_F(ZipFile, MembersAreListedInArchiveOrder)
{
    cl_zip_file z;
    EXPECT_EQ(z.get_member_count(), 0);
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    std::vector<std::string> names;
    // Names come back with backslashes; turning them into "/" lets them match unzip -Z1, which
    // lists one name per line in archive order.
    for (int i = 0; i < z.get_member_count(); ++i) names.push_back(z.get_member_name(i).str());
    std::string peer = run("unzip -Z1 " + quote(*dir / "lib.zpl"));
    std::string ours;
    for (std::string n : names) {
        for (char& c : n) {
            if (c == '\\') c = '/';
        }
        ours += n + "\n";
    }
    EXPECT_EQ(ours, peer);
    // Indexes below zero or at the count give an empty name.
    EXPECT_TRUE(z.get_member_name(-1).IsEmpty());
    EXPECT_TRUE(z.get_member_name(z.get_member_count()).IsEmpty());
}

TEST_F(ZipFile, FailuresAreReportedUnlessQuietAndAlwaysTraced)
{
    struct Case {
        const char* archive;
        const char* member;  // null: the failure is in opening
        const char* password;
        DWORD limit;
        const char* report;  // what the report says
        const char* note;    // what the trace notes (null: nothing)
    } cases[] = {
        {"none.zip", nullptr, "", 0, "Cannot open ZIP file: ", nullptr},
        {"damaged.zip", nullptr, "", 0, "Cannot load archive: ", "Cannot open zip_file. file: "},
        {"locked.zip", "big.txt", "", ZEV_ZIP_MEMBER_LIMIT, "Incorrect password set for the file being decrypted",
         "Cannot extract archive member. file: 0: Incorrect password"},
        {"lib.zpl", "big.txt", "", 1000, "larger than the caller allows", "Cannot extract archive member. file: "},
    };
    // Each case runs both loud and quiet.
    for (int quiet : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.archive) + " quiet " + std::to_string(quiet));
            g_reports.clear();
            zev_debug_output_clear();
            cl_zip_file z;
            // Quiet applies to open_zip only for the opening cases; member cases open loudly and
            // pass quiet to open_member instead.
            int opened = z.open_zip(path(c.archive).c_str(), c.member ? 0 : quiet, "");
            if (c.member) {
                ASSERT_EQ(opened, 0);
                // The limit of 1000 bytes is below big.txt's 200000, which gives "larger than the
                // caller allows".
                EXPECT_EQ(z.open_member(c.member, quiet, c.password, c.limit), -1);
                EXPECT_EQ(z.m_buffer, nullptr);
                EXPECT_FALSE(z.m_archive.IsClosed());  // the archive stays open
            } else {
                EXPECT_EQ(opened, -1);
                EXPECT_TRUE(z.m_archive.IsClosed());
                // The archive name is kept even when opening fails.
                EXPECT_EQ(z.m_zip_file_name, path(c.archive).c_str());
            }
            if (quiet) {
                EXPECT_TRUE(g_reports.empty());
            } else {
                ASSERT_EQ(g_reports.size(), 1u);
                EXPECT_NE(g_reports[0].find(c.report), std::string::npos) << g_reports[0];
            }
            // Notes are checked whether or not the case is quiet, so tracing does not depend on
            // quiet.
            if (c.note) {
                EXPECT_TRUE(traced(c.note));
            }
        }
    }
}

TEST_F(ZipFile, PasswordsOpenEncryptedMembersAndAreNeverWrittenOut)
{
    cl_zip_file z;
    // The password given to open_zip serves members opened with an empty password.
    ASSERT_EQ(z.open_zip(path("locked.zip").c_str(), 0, "pw"), 0);
    ASSERT_EQ(z.open_member("big.txt", 0, ""), 0);
    EXPECT_EQ(member_bytes(z), sample_text(200000));
    // A wrong password fails the member, and it must not appear in any trace line.
    ASSERT_EQ(z.open_member("big.txt", 1, "wrong-one"), -1);
    EXPECT_FALSE(traced("wrong-one"));
    ASSERT_EQ(z.open_member("big.txt", 1, "pw"), 0);
    // An archive without encrypted members reads the same with an empty password.
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    EXPECT_EQ(z.open_member("big.txt", 0, ""), 0);
}

TEST_F(ZipFile, MemberThatYieldsNothingIsTracedWithItsReasonButNotReported)
{
    cl_zip_file z;
    ASSERT_EQ(z.open_zip(path("lib.zpl").c_str(), 0, ""), 0);
    // Even with quiet 0, a folder entry yields -1 without a report; the reason appears only in the
    // trace.
    EXPECT_EQ(z.open_member("dialogs/", 0, ""), -1);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_TRUE(traced("Archive member not extracted: dialogs/ in " + path("lib.zpl") + ": it is a folder"));
}

// A split archive without a middle volume: the member that crosses it fails with its report,
// and the archive stays open, so the members whose volumes are there still open.
TEST_F(ZipFile, MissingMiddleVolumeFailsOnlyTheMemberThatCrossesIt)
{
    fs::path src = *dir / "split_src";
    zev_test_write_file(src / "first.txt", "first member\n");
    zev_test_write_file(src / "noise.bin", sample_noise(200000, 7));
    zev_test_write_file(src / "last.txt", "last member\n");
    fs::path out = *dir / "split";
    fs::create_directories(out);
    int status = 0;
    // Split into 64k volumes; the check for split.z03 below ensures split.z02 is a middle volume
    // before it is removed.
    run("cd " + quote(src) + " && zip -q -s 64k " + quote(out / "split.zip") + " first.txt noise.bin last.txt", &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(out / "split.z03"));
    fs::remove(out / "split.z02");

    cl_zip_file z;
    ASSERT_EQ(z.open_zip((out / "split.zip").c_str(), 0, ""), 0);
    EXPECT_EQ(z.open_member("noise.bin", 0, ""), -1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("Cannot extract archive member"), std::string::npos) << g_reports[0];
    // The count is still 3, so the member list stays readable without the middle volume.
    EXPECT_EQ(z.get_member_count(), 3);
    ASSERT_EQ(z.open_member("first.txt", 0, ""), 0);
    EXPECT_EQ(member_bytes(z), "first member\n");
    ASSERT_EQ(z.open_member("LAST.TXT", 0, ""), 0);
    EXPECT_EQ(member_bytes(z), "last member\n");
    // A quiet failure adds no report, so the count stays at the one from the loud failure.
    EXPECT_EQ(z.open_member("noise.bin", 1, ""), -1);
    ASSERT_EQ(z.open_member("first.txt", 0, ""), 0);
    EXPECT_EQ(g_reports.size(), 1u);
}
