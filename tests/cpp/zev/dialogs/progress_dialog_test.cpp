// The progress window once the dialog runtime is up: the application's dialog "zev_progress"
// when it has one, with its message and bar updated; the module's own window when it has none
// or when its dialog does not compile.
#include "dialogs_fixture.h"

#include <filesystem>

#include "zev/base/zev_progress.h"
#include "zev/base/zev_resources.h"

class ProgressDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        zev_start_dialog_runtime();
    }
    void TearDown() override
    {
        zev_close_progress();
        g_zev_progress_loader = zev_progress_loader{};
        DialogTest::TearDown();
    }
};

TEST_F(ProgressDialogTest, TheApplicationsDialogServesWhenItHasOne)
{
    write("zev", "zev_progress.dcl", R"(zev_progress : dialog { label = "Progress %"; modeless = 1;
        text { sid = "smess"; width = 40; }
        progress { sid = "progress"; width = 40; } })");
    EXPECT_FALSE(zev_show_progress(30, "Copying", "first file"));
    cl_dynamic_dialog* d = find_open_dialog("zev_progress");
    ASSERT_NE(d, nullptr) << debug_text();
    EXPECT_EQ(zev_progress_dialog(), d);
    CString caption;
    d->GetWindowText(caption);
    EXPECT_EQ(caption, "Copying");
    EXPECT_EQ(d->get_item_text("smess"), "first file");
    int position = 0;
    d->get_item_check("progress", &position);
    EXPECT_EQ(position, 30);
    EXPECT_FALSE(zev_show_progress(-1, "Copying", "second file"));
    EXPECT_EQ(d->get_item_text("smess"), "second file");
    d->get_item_check("progress", &position);
    EXPECT_EQ(position, 30);

    // Closed by the user: the next call loads it again.
    d->OnCancel();
    EXPECT_EQ(find_open_dialog("zev_progress"), nullptr);
    EXPECT_FALSE(zev_show_progress(60, "Copying", "third file"));
    ASSERT_NE(find_open_dialog("zev_progress"), nullptr);
    EXPECT_EQ(find_open_dialog("zev_progress")->get_item_text("smess"), "third file");
    zev_close_progress();
    EXPECT_EQ(find_open_dialog("zev_progress"), nullptr);
}

TEST_F(ProgressDialogTest, TheModulesOwnWindowServesOtherwise)
{
    struct row {
        const char* file;  // the application's "zev_progress.dcl", none when null
    } rows[] = {{nullptr}, {"zev_progress : dialog { label = \"Progress %\"; modeless = 1; text { sid = \"smess\"; \n"}};
    for (const row& r : rows) {
        std::filesystem::remove(dcl_folder("zev") / "zev_progress.dcl");
        if (r.file) write("zev", "zev_progress.dcl", r.file);
        EXPECT_FALSE(zev_show_progress(40, "Saving", "a file")) << (r.file ? "broken file" : "no file");
        CDialog* own = zev_progress_dialog();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(find_open_dialog("zev_progress"), nullptr);
        EXPECT_EQ(SendMessageA(::GetDlgItem(own->m_hWnd, IDC_ZEV_PROGRESS_BAR), PBM_GETPOS, 0, 0), 40);
        char text[32] = {};
        GetDlgItemTextA(own->m_hWnd, IDC_ZEV_PROGRESS_MESSAGE, text, sizeof text);
        EXPECT_STREQ(text, "a file");
        zev_close_progress();
    }
}
