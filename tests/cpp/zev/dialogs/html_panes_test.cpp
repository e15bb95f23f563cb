// HTML panes: the HTML box's document with the byte-order mark handling and its setting, the
// dialog's HTML message, and the browser view's navigation arguments and "app:" links.
#include "dialogs_fixture.h"

#include "zev/dialogs/zev_html_panes.h"

namespace {

// A view that keeps what its "app:" links asked for.
class recording_view : public cl_html_window {
public:
    using cl_html_window::cl_html_window;
    void on_app_command(const CString& command) override { commands.push_back(command.str()); }
    std::vector<std::string> commands;
};

}  // namespace

class HtmlPanesTest : public DialogTest {
protected:
    cl_html_box* open_box(const std::string& attributes = "")
    {
        dialog = open("test_dlg : dialog { label = \"H%\"; modeless = 1;\n html_box { sid = \"html_box\"; width = 40; height = 6; " +
                      attributes + " }\n}\n");
        return dialog ? dynamic_cast<cl_html_box*>(dialog->get_control("html_box")) : nullptr;
    }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(HtmlPanesTest, TheByteOrderMarkIsDroppedAndNothingElse)
{
    cl_html_box* box = open_box();
    ASSERT_NE(box, nullptr) << debug_text();
    EXPECT_EQ(box->GetSafeHwnd(), box->html.GetSafeHwnd());
    struct row {
        const char* set;
        const char* shown;
    } rows[] = {
        {"\xEF\xBB\xBF<p>Hi</p>", "<p>Hi</p>"},
        {"<p>Hi</p>", "<p>Hi</p>"},
        {"Plain text", "Plain text"},  // no mark: every character stays
        {"\xEF\xBB", "\xEF\xBB"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(box->html.set_html_text(r.set), S_OK);
        CString got;
        EXPECT_EQ(box->html.get_html_text(got), S_OK);
        EXPECT_EQ(got, r.shown) << r.set;
    }
    // A mark the document itself holds is taken off when read.
    box->html.SetDocumentHTML("\xEF\xBB\xBFText");
    CString got;
    box->html.get_html_text(got);
    EXPECT_EQ(got, "Text");
    dlg_html_ctrl unmade;
    EXPECT_EQ(unmade.get_html_text(got), E_NOINTERFACE);
}

TEST_F(HtmlPanesTest, TheDocumentComesOnlyFromTheHtmlMessage)
{
    get_global_variable_array().set_global_String("stest_body", "<b>Hello</b>", 0);
    cl_html_box* box = open_box("global = \"stest_body\";");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_item_text(), "");  // no value exchange on opening
    // Collecting values leaves the global alone, whatever the box holds.
    box->set_item_text("<i>Typed</i>");
    get_global_variable_array().set_global_String("stest_body", "\xEF\xBB\xBF<u>Again</u>", 0);
    dialog->do_getvals(DO_DIALOG_ONLY);
    EXPECT_EQ(global_string("stest_body"), "\xEF\xBB\xBF<u>Again</u>");
    dialog->SendMessage(ZEV_WM_INIT_HTML, 0, 0);
    EXPECT_EQ(box->get_item_text(), "<u>Again</u>");
    EXPECT_TRUE(traced("init_html()"));
}

TEST_F(HtmlPanesTest, TheViewBuildsItsNavigationsAndKeepsAppLinks)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    recording_view view(&host, true);
    ASSERT_TRUE(view.GetSafeHwnd());
    RECT r;
    view.GetWindowRect(&r);
    RECT c;
    host.GetClientRect(&c);
    EXPECT_EQ(r.right - r.left, c.right);
    EXPECT_EQ(view.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(view.GetStyle() & WS_VISIBLE);

    EXPECT_EQ(view.Navigate2("https://example.org/form", 4, "main", "X-A: 1", "a=1&b=2", 0), S_OK);
    ASSERT_EQ(view.zev_requests().size(), 1u);
    const zev_browser_request& sent = view.zev_requests()[0];
    EXPECT_EQ(sent.flags, 4);
    EXPECT_EQ(sent.target_frame, "main");
    EXPECT_EQ(sent.headers, "X-A: 1");
    EXPECT_EQ(std::string(sent.post_data.begin(), sent.post_data.end()), "a=1&b=2");  // length 0: the text's length
    EXPECT_EQ(view.GetLocationURL(), "https://example.org/form");
    view.Navigate2("https://example.org/x", 0, nullptr, nullptr, "abcdef", 3);
    EXPECT_EQ(std::string(view.zev_requests()[1].post_data.begin(), view.zev_requests()[1].post_data.end()), "abc");
    EXPECT_TRUE(view.zev_requests()[1].has_post_data);
    EXPECT_FALSE(view.zev_requests()[0].url.empty());

    // "app:" in any letter case is no navigation: its rest goes to the view's command.
    view.Navigate2("App:open_help?topic=1", 0, nullptr, nullptr, nullptr, 0);
    view.SendMessage(ZEV_UM_USER_SELECT, WPARAM(-1), reinterpret_cast<LPARAM>("APP:close"));
    EXPECT_EQ(view.commands, (std::vector<std::string>{"open_help?topic=1", "close"}));
    EXPECT_EQ(view.GetLocationURL(), "https://example.org/x");
    EXPECT_TRUE(traced("OnDocumentComplete: https://example.org/x"));
    EXPECT_TRUE(traced("END OnDownloadComplete cl_html_window"));
    view.DestroyWindow();
    EXPECT_TRUE(traced("OnDestroy cl_html_window"));
    EXPECT_TRUE(traced("CONSTRUCT cl_html_window"));
}
