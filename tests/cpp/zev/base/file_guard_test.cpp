// check_file_for_write: the overwrite question, deleting the old file, quiet and loud
// failures, and the retry loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "zev/base/zev_error_report.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"
#include "zev/zev_test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_boxes;
std::vector<std::string>& g_errors = zev_test_error_messages();
// Decides what the next box answers; SetUp resets it to OK and tests replace it, some with side
// effects.
std::function<int()> g_answer;

// Installed as the message-box hook: checks each box offers OK and Cancel, records it as
// title|text, and returns what g_answer gives.
int box(const CString& text, const CString& title, unsigned type, CWnd*)
{
    EXPECT_EQ(ZEV_MB_OKCANCEL, type);
    g_boxes.push_back(title.str() + "|" + text.str());
    return g_answer();
}

class FileGuard : public ::testing::Test {
protected:
    zev_temp_root root{"guard"};
    // Every test starts with tracing on, errors recorded, the box hook set, OK as the answer and
    // an existing out folder; TearDown restores the default hooks.
    void SetUp() override
    {
        g_tracing_on = true;
        zev_test_record_errors();
        g_zev_ui_hooks.message_box = box;
        g_boxes.clear();
        g_answer = [] { return ZEV_IDOK; };
        fs::create_directories(root.c("out"));
    }
    void TearDown() override { g_zev_ui_hooks = zev_ui_hooks(); }
};

// With the third argument 1, an existing file brings the overwrite question: Cancel returns false
// and keeps the file, OK deletes it and returns true.
TEST_F(FileGuard, OverwriteQuestion)
{
    std::ofstream(root.c("out/a.rb")) << "old";
    g_answer = [] { return ZEV_IDCANCEL; };
    EXPECT_FALSE(check_file_for_write("C:\\out\\a.rb", "ruby file", 1, 0, 0));
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ("ruby file file exists|File C:\\out\\a.rb already exists. OK to Overwrite?", g_boxes[0]);
    EXPECT_TRUE(fs::exists(root.c("out/a.rb")));

    g_answer = [] { return ZEV_IDOK; };
    EXPECT_TRUE(check_file_for_write("C:\\out\\a.rb", "ruby file", 1, 0, 0));
    EXPECT_FALSE(fs::exists(root.c("out/a.rb")));

    // Without the question an existing file is deleted; no test file is left behind.
    std::ofstream(root.c("out/b.rb")) << "old";
    // With the question off, the file is deleted without a box, so the count stays at two.
    EXPECT_TRUE(check_file_for_write("C:\\out\\b.rb", "ruby file", 0, 0, 0));
    EXPECT_FALSE(fs::exists(root.c("out/b.rb")));
    EXPECT_EQ(2u, g_boxes.size());
    EXPECT_TRUE(g_errors.empty());
}

// For a missing folder, a last argument of 1 fails without recording an error, 0 records one; with
// retry off no box appears.
TEST_F(FileGuard, FailuresLoudAndQuiet)
{
    EXPECT_FALSE(check_file_for_write("C:\\missing\\a.rb", "ruby file", 0, 0, 1));
    EXPECT_TRUE(g_errors.empty());
    EXPECT_FALSE(check_file_for_write("C:\\missing\\a.rb", "ruby file", 0, 0, 0));
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_EQ("Cannot write to ruby file file: C:\\missing\\a.rb", g_errors[0]);
    EXPECT_TRUE(g_boxes.empty());
}

// With the fourth argument 1, a failed write brings a box and each OK tries again; here the answer
// creates the folder, so one box is enough.
TEST_F(FileGuard, RetryUntilWritableOrCancelled)
{
    // The user frees the folder and retries.
    g_answer = [this] {
        fs::create_directories(root.c("later"));
        return ZEV_IDOK;
    };
    EXPECT_TRUE(check_file_for_write("C:\\later\\a.rb", "ruby file", 0, 1, 0));
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(0u, g_boxes[0].find("Cannot create ruby file file|Cannot write to ruby file file: \n\n'C:\\later\\a.rb'"))
        << g_boxes[0];

    // Two retries that fail, then Cancel.
    g_boxes.clear();
    int answers = 0;
    // OK twice, then Cancel: three boxes, the later two reading Still cannot write, and the cancel
    // is not recorded as an error.
    g_answer = [&answers] { return ++answers < 3 ? ZEV_IDOK : ZEV_IDCANCEL; };
    EXPECT_FALSE(check_file_for_write("C:\\never\\a.rb", "ruby file", 0, 1, 0));
    ASSERT_EQ(3u, g_boxes.size());
    EXPECT_NE(std::string::npos, g_boxes[1].find("Still cannot write to file: \n\n'C:\\never\\a.rb'. ")) << g_boxes[1];
    EXPECT_EQ(g_boxes[1], g_boxes[2]);
    EXPECT_TRUE(g_errors.empty());

    // A box that always answers OK (nobody there) ends after the limit, reported.
    g_boxes.clear();
    // An answer that is always OK stops after zev_write_retry_limit boxes and records one error.
    g_answer = [] { return ZEV_IDOK; };
    EXPECT_FALSE(check_file_for_write("C:\\never\\a.rb", "ruby file", 0, 1, 0));
    EXPECT_EQ(size_t(zev_write_retry_limit), g_boxes.size());
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_EQ("Cannot write to ruby file file: C:\\never\\a.rb", g_errors[0]);
}

}  // namespace
