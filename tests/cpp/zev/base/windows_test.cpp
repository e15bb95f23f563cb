// The module's windows over the headless window system: the error report dialog, the window
// helpers, the Escape check, and the please-wait and progress windows.
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_error_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_progress.h"
#include "zev/base/zev_resources.h"
#include "zev/base/zev_sleep_dialog.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"

namespace {

// Each test starts from no windows, no scripted UI actions or recorded events, empty debug output
// and clipboard, and a started headless window system. TearDown re-registers the common resources,
// because some tests replace dialog templates, and then requires that no window is left open.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_debug_output_clear();
        zev_clipboard_reset();
        zev_start_window_system();
        g_tracing_on = true;
        g_error_suppression_list.RemoveAll();
        g_command_context_text.Empty();
        zev_reset_check_messages();
    }
    void TearDown() override
    {
        zev_close_progress();
        zev_destroy_all_windows();
        zev_ui_clear();
        g_zev_ui_hooks = zev_ui_hooks();
        zev_register_common_resources();
        EXPECT_EQ(zev_window_count(), 0);
    }
    // Scripts one UI action for the headless driver. A value of 0 or more selects the valued form,
    // such as a check box state, while the default of -1 means no value.
    static void queue(const char* kind, const char* target = "", long long value = -1)
    {
        if (value >= 0)
            zev_ui_queue_value(kind, target, value);
        else
            zev_ui_queue(kind, target);
    }
    // Returns the recorded events that start with prefix, with the prefix cut off; rfind(prefix,
    // 0) == 0 is a starts-with test.
    static std::vector<std::string> events(const char* prefix)
    {
        std::vector<std::string> out;
        for (auto& e : zev_ui_events())
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(strlen(prefix)));
        return out;
    }
};

// One place in the source that fails: the suppression list matches it by file and line.
void fail_here(const char* message) { ZERROR("%s", message); }

}  // namespace

// The scripted actions run while the dialog is open: dump, More..., dump, copy, OK. The first dump
// shows the message, the version and the hint to click More. The second dialog drops the hint and
// shows the location followed by the command context. The clipboard text starts with the message
// and location and includes a product line.
TEST_F(Windows, TheErrorReportShowsTheMessageAndItsDetails)
{
    queue("dump");
    queue("click", "More...");
    queue("dump");
    queue("click", "Copy to Clipboard");
    queue("click", "OK");
    g_command_context_text = "    Current dialog: 'd' ('app' 1)\n    command: x";
    fail_here("it broke");
    auto dumps = events("dump: ");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_NE(dumps[0].find("it broke\r\n\r\n    (VER: "), std::string::npos);
    EXPECT_NE(dumps[0].find("Click More to send message to Support."), std::string::npos);
    EXPECT_NE(dumps[1].find("(Error occurred in "), std::string::npos);
    EXPECT_NE(dumps[1].find("Current dialog: 'd'"), std::string::npos);  // the context follows the location
    EXPECT_EQ(dumps[1].find("Click More"), std::string::npos);
    std::string clip = zev_clipboard_text();
    EXPECT_EQ(clip.rfind("it broke\r\n\r\n     (Error occurred in ", 0), 0u) << clip;
    EXPECT_NE(clip.find("Product: "), std::string::npos);
    auto opened = events("dialog opened: ");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find(" Error ("), std::string::npos);
}

// Checking box 12043 in the detailed dialog and then clicking OK adds this place to the
// suppression list. The same place failing again opens no dialog and writes nothing.
TEST_F(Windows, DoNotShowAgainSilencesTheSamePlaceButNotAFatalError)
{
    queue("click", "More...");
    queue("check", "12043", 1);
    queue("click", "OK");
    fail_here("once");
    ASSERT_EQ(g_error_suppression_list.GetSize(), 1);
    // Events and debug output are cleared, so only the second failure's output is checked.
    zev_ui_clear();
    zev_debug_output_clear();
    fail_here("twice");
    EXPECT_TRUE(events("dialog opened: ").empty());
    EXPECT_TRUE(zev_debug_output_lines().empty());
    // The small dialog's OK has no check box and adds nothing.
    zev_ui_clear();
    queue("click", "OK");
    ZERROR("elsewhere");
    EXPECT_EQ(g_error_suppression_list.GetSize(), 1);
}

// A template with an unknown control class makes the error dialog fail to be created. The fallback
// message box is recorded as "title: text" with an empty title.
TEST_F(Windows, AnErrorDialogThatCannotBeMadeFallsBackToAMessageBox)
{
    zev_dialog_template broken(WS_POPUP, 0, 0, 0, 10, 10, "x");
    broken.add_item("NoSuchControl", "", 1, 0, 0, 1, 1, WS_VISIBLE);
    zev_register_dialog_template(IDD_ZEV_ERROR, broken.get(), broken.size());
    fail_here("lost dialog");
    auto boxes = events("message box: ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], ": Cannot load error dialog. zev_common.rc2 is probably not included.\n\nlost dialog");
}

// The title is the application name, and control 12043 exists but is hidden. "\n" in the text
// appears as "\r\n". The copied text adds a blank line and "Product: " with the name. The name is
// restored at the end because it is global.
TEST_F(Windows, TheInformationDialogUsesTheApplicationNameAndHidesTheCheckBox)
{
    CString saved = current_application_data.name;
    current_application_data.name = "Tool";
    queue("dump");
    queue("click", "Copy to Clipboard");
    EXPECT_EQ(show_information_dialog("line 1\nline 2", "", 1), 1);
    auto opened = events("dialog opened: ");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "Tool");
    auto dumps = events("dump: ");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("12043 Button"), std::string::npos);
    EXPECT_NE(dumps[0].find("hidden \"Do not show"), std::string::npos);
    EXPECT_NE(dumps[0].find("\"line 1\r\nline 2\""), std::string::npos);
    EXPECT_EQ(zev_clipboard_text().rfind("line 1\r\nline 2\r\n\r\nProduct: Tool", 0), 0u);
    current_application_data.name = saved;
}

// Global variables are cleared first, so every value checked here was set by the Send Email
// button: subject, body, recipient, an allow-change-sender flag of 1 and an HTML flag of 0.
TEST_F(Windows, SendEmailPutsTheSupportRequestIntoTheEmailSettings)
{
    get_global_variable_array().delete_all();
    queue("click", "More...");
    queue("click", "Send Email");
    ZERROR("mail %s", "again");
    auto text = [](const char* name) { return get_global_String(name, false, 0).str(); };
    EXPECT_NE(text("szev_email_subject").find(" Quorvane Support Request"), std::string::npos);
    std::string body = text("szev_email_body");
    EXPECT_NE(body.find("I received  this Error message while running "), std::string::npos) << body;
    EXPECT_NE(body.find("Error: mail again\r\n\r\n         (Error occurred in "), std::string::npos) << body;
    EXPECT_EQ(text("szev_to_email_address"), current_application_data.support_address.str());
    EXPECT_EQ(get_global_variable_array().get_global_bool("bzev_allow_change_sender", false, 0), 1);
    EXPECT_EQ(get_global_variable_array().get_global_bool("bzev_email_body_is_html", false, 0), 0);
    // No message box says the e-mail dialog is missing: the button opens it (its file is not in
    // this test's application folder, which the dialog loader reports).
    EXPECT_TRUE(events("message box: Send Email: ").empty());
}

// The target shrinks to the source's aspect ratio. A 200x100 target with a square source becomes
// 100x100, centred at 50..150 or placed at the left for the exact word "left". It returns false
// and leaves the target unchanged when the ratios already match, when the source has zero width,
// or when the target has zero height.
TEST(WindowHelpers, FitRectToAspect)
{
    struct Case {
        RECT target, source;
        const char* align;
        bool changed;
        RECT result;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 50, 50}, "", true, {50, 0, 150, 100}},
        {{0, 0, 200, 100}, {0, 0, 50, 50}, "left", true, {0, 0, 100, 100}},
        {{0, 0, 200, 100}, {0, 0, 50, 50}, "Left", true, {50, 0, 150, 100}},  // exact case only
        {{0, 0, 100, 200}, {0, 0, 50, 50}, "left", true, {0, 50, 100, 150}},  // height is always centred
        {{0, 0, 100, 50}, {0, 0, 200, 100}, "", false, {0, 0, 100, 50}},
        {{0, 0, 100, 50}, {0, 0, 0, 100}, "", false, {0, 0, 100, 50}},
        {{0, 0, 100, 0}, {0, 0, 10, 10}, "", false, {0, 0, 100, 0}},  // a flat target: no ratio, no division by zero
    };
    for (auto& c : cases) {
        RECT t = c.target;
        EXPECT_EQ(fit_rect_to_aspect(t, c.source, c.align), c.changed);
        EXPECT_TRUE(EqualRect(&t, &c.result)) << t.left << "," << t.top << "," << t.right << "," << t.bottom;
    }
}

// The 2550-pixel width is kept while left moves to 1, so right becomes 2551, and bottom is moved
// to 1079. The grip size is 11 plus the frame width, which is the window width minus the client
// width.
TEST_F(Windows, FitWindowToScreenAndTheGripSize)
{
    zev_dialog_template t(WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 0, 50, 50, "Fit");
    CDialog d;
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    RECT wide{-50, 1000, 2500, 1200};
    fit_window_to_screen(&d, wide);
    EXPECT_EQ(wide.left, 1);  // wider than the screen: one pixel inside its left edge
    EXPECT_EQ(wide.right, 2551);
    EXPECT_EQ(wide.bottom, 1079);
    RECT wr;
    d.GetWindowRect(&wr);
    EXPECT_EQ(wr.left, 1);
    RECT cr;
    d.GetClientRect(&cr);
    EXPECT_EQ(get_size_grip_size(&d), 11 + (wr.right - wr.left) - cr.right);
    d.DestroyWindow();
}

// An empty string returns 0 and leaves the clipboard as it was. With an injected clipboard fault
// the copy returns 0, keeps the old text and traces the error. The null dialog hook stops that
// error from opening a window.
TEST_F(Windows, CopyToClipboard)
{
    zev_clipboard_set_text("before");
    EXPECT_EQ(copy_to_clipboard(""), 0);
    EXPECT_EQ(zev_clipboard_text(), "before");
    EXPECT_EQ(copy_to_clipboard("text"), 1);
    EXPECT_EQ(zev_clipboard_text(), "text");
    g_zev_ui_hooks.error_dialog = nullptr;  // the error is written, not shown
    zev_fault_inject(zev_fault::clipboard);
    EXPECT_EQ(copy_to_clipboard("busy"), 0);
    EXPECT_EQ(zev_clipboard_text(), "text");
    EXPECT_TRUE(zev_test_traced("Cannot open Windows clipboard"));
    zev_fault_clear();
}

// check_messages returns 0 for a null window or an empty queue, and 1 after pumping the posted
// WM_APP. Escape asks a question: "No" continues and the key-up is pumped too (2). "Yes" returns
// -1 and leaves the key-up for the next call. A quit message also returns -1.
TEST_F(Windows, CheckMessagesAsksBeforeStoppingOnEscape)
{
    zev_dialog_template t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50, "Work");
    t.add_item(ZEV_DLG_EDIT, "", 10, 0, 0, 20, 10, WS_VISIBLE | WS_TABSTOP);
    CDialog d;
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    EXPECT_EQ(check_messages(nullptr), 0);
    EXPECT_EQ(check_messages(&d), 0);
    d.PostMessage(WM_APP);
    EXPECT_EQ(check_messages(&d), 1);
    queue("key", "Escape");
    queue("answer", "No");
    EXPECT_EQ(check_messages(&d), 2);  // the key-down asked (No), the key-up was pumped
    queue("key", "Escape");
    queue("answer", "Yes");
    EXPECT_EQ(check_messages(&d), -1);
    EXPECT_EQ(check_messages(&d), 1);  // the key-down went with the answer: only the key-up, no question
    EXPECT_EQ(events("message box: Escape Message: Escape Entered - Do you want to stop processing?").size(), 2u);
    // The application quitting stops the work too.
    PostQuitMessage(0);
    d.PostMessage(WM_APP);
    EXPECT_EQ(check_messages(&d), -1);
    // Drains what is left, including the quit message, so it cannot reach later tests.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    d.DestroyWindow();
}

// zev_show_progress returns false while nothing asks to stop. A position of -1 leaves the bar at
// 25 but still updates the message, which is also stored in the global scomm_progress_message.
// After the window is destroyed, the next call makes a new one. Escape answered "Yes" makes the
// call return true.
TEST_F(Windows, ProgressWindowUpdatesReopensAndStops)
{
    EXPECT_FALSE(zev_show_progress(25, "Copying", "first"));
    CDialog* d = zev_progress_dialog();
    ASSERT_NE(d, nullptr);
    CString caption;
    d->GetWindowText(caption);
    EXPECT_EQ(caption, "Copying");
    EXPECT_EQ(get_global_String("scomm_progress_message", false, 0), "first");
    HWND bar = ::GetDlgItem(d->m_hWnd, IDC_ZEV_PROGRESS_BAR);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 25);
    EXPECT_FALSE(zev_show_progress(-1, "Copying 2", "second"));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 25);
    char text[32];
    GetDlgItemTextA(d->m_hWnd, IDC_ZEV_PROGRESS_MESSAGE, text, sizeof text);
    EXPECT_STREQ(text, "second");
    // The user closes the window: its object deletes itself, and the next call opens another.
    HWND first = d->m_hWnd;
    ::DestroyWindow(first);
    EXPECT_EQ(zev_progress_dialog(), nullptr);
    EXPECT_FALSE(zev_show_progress(50, "Copying", "again"));
    ASSERT_NE(zev_progress_dialog(), nullptr);
    EXPECT_NE(zev_progress_dialog()->m_hWnd, first);
    queue("key", "Escape");
    queue("answer", "Yes");
    EXPECT_TRUE(zev_show_progress(60, "Copying", "stop?"));
    zev_close_progress();
    EXPECT_EQ(zev_progress_dialog(), nullptr);
    zev_close_progress();  // twice is harmless
}

// The please-wait window shows its title and message, and its bar starts at 2. set_progress moves
// the bar and sets the status text. Leaving the block destroys the object, which closes the
// window.
TEST_F(Windows, PleaseWaitWindow)
{
    {
        cl_sleep_dialog s("Busy", "Reading", nullptr);
        ASSERT_TRUE(IsWindow(s.m_hWnd));
        char buf[32];
        GetWindowTextA(s.m_hWnd, buf, sizeof buf);
        EXPECT_STREQ(buf, "Busy");
        GetDlgItemTextA(s.m_hWnd, IDC_ZEV_SLEEP_MESSAGE, buf, sizeof buf);
        EXPECT_STREQ(buf, "Reading");
        EXPECT_EQ(s.m_progress.SendMessage(PBM_GETPOS), 2);
        s.set_progress(70, "Almost");
        EXPECT_EQ(s.m_progress.SendMessage(PBM_GETPOS), 70);
        GetDlgItemTextA(s.m_hWnd, IDC_ZEV_SLEEP_STATUS, buf, sizeof buf);
        EXPECT_STREQ(buf, "Almost");
    }
    EXPECT_EQ(zev_window_count(), 0);  // the destructor closes it
    // A window that cannot be made leaves an object that does nothing.
    zev_dialog_template broken(WS_POPUP, 0, 0, 0, 10, 10, "x");
    broken.add_item("NoSuchControl", "", 1, 0, 0, 1, 1, WS_VISIBLE);
    // With a template that cannot be built, m_hWnd stays null, set_progress and close do nothing,
    // and the failure is traced.
    zev_register_dialog_template(IDD_ZEV_SLEEP, broken.get(), broken.size());
    g_zev_ui_hooks.error_dialog = nullptr;
    cl_sleep_dialog s("Busy", "x", nullptr);
    EXPECT_EQ(s.m_hWnd, nullptr);
    s.set_progress(5, "y");
    s.close();
    EXPECT_TRUE(zev_test_traced("Cannot create sleep dialog"));
}

// Without an application object, the active window is the parent, and there is none when no
// windows exist.
TEST_F(Windows, WithoutTheApplicationObjectTheActiveWindowIsTheParent)
{
    EXPECT_EQ(get_parent_window(), nullptr);  // no windows at all
    zev_dialog_template host(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 100, 100, "model.skp - SketchUp Pro");
    HWND h = CreateDialogIndirectParamA(nullptr, host.get(), nullptr, nullptr, 0);
    zev_dialog_template other(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 100, 100, "Other");
    HWND o = CreateDialogIndirectParamA(nullptr, other.get(), nullptr, nullptr, 0);
    SetActiveWindow(o);
    CWnd* p = get_parent_window();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_hWnd, o);
    DestroyWindow(h);
    DestroyWindow(o);
}

// With cl_skp_dll_app alive, the parent is the window whose caption has the host form, even though
// another window is active.
TEST_F(Windows, WithTheApplicationObjectTheHostWindowIsTheParent)
{
    cl_skp_dll_app app;
    zev_dialog_template host(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 100, 100, "model.skp - SketchUp Pro");
    HWND h = CreateDialogIndirectParamA(nullptr, host.get(), nullptr, nullptr, 0);
    zev_dialog_template other(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 100, 100, "Other");
    HWND o = CreateDialogIndirectParamA(nullptr, other.get(), nullptr, nullptr, 0);
    SetActiveWindow(o);  // the active window does not count: the host is looked for
    CWnd* p = get_parent_window();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_hWnd, h);
    DestroyWindow(h);
    DestroyWindow(o);
}

// The grip is drawn on a memory bitmap pre-filled with RGB(1, 2, 3), so untouched pixels can be
// told apart. Along the row two pixels above the bottom, starting 19 from the right edge, the
// pattern repeats every 4 pixels: white, shadow, shadow, untouched. Offsets 0, 4 and 8 are white,
// and 1-2 and 10 are shadow.
TEST_F(Windows, TheSizeGripIsThreeWhiteAndSixShadowLines)
{
    zev_dialog_template t(WS_POPUP, 0, 0, 0, 60, 60, "Grip");  // no frame: the window is its client area
    CDialog d;
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    RECT r;
    d.GetClientRect(&r);
    // A bitmap of the client size stands in for the window's surface.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap b;
    b.CreateBitmap(r.right, r.bottom, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(&r, RGB(1, 2, 3));
    draw_size_grip_fixed(&d, &dc);
    RECT wr;
    d.GetWindowRect(&wr);
    // The window has no frame, so its rectangle in client coordinates ends at the client's
    // bottom-right corner.
    d.ScreenToClient(&wr);
    int x0 = wr.right - 19, y = wr.bottom - 2;
    struct Case {
        int k;
        COLORREF color;
    } cases[] = {{0, RGB(255, 255, 255)}, {1, GetSysColor(COLOR_BTNSHADOW)}, {2, GetSysColor(COLOR_BTNSHADOW)},
                 {3, RGB(1, 2, 3)},       {4, RGB(255, 255, 255)},          {8, RGB(255, 255, 255)}, {10, GetSysColor(COLOR_BTNSHADOW)}};
    // Checks that the sampled row lies inside the bitmap, so GetPixel reads drawn pixels.
    ASSERT_LT(y, r.bottom);
    for (auto& c : cases) EXPECT_EQ(dc.GetPixel(x0 + c.k, y), c.color) << c.k;
    // The old bitmap is selected back before the window and bitmap go away.
    dc.SelectObject(old);
    d.DestroyWindow();
}
