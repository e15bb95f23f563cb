// Dialogs over the window system: message maps and dispatch, modal loops with the driver and
// its defaults, nesting and re-entrancy, modeless self-deletion, focus and default button,
// dialog keys, the virtual clock, and bad templates and handles.
#include "test_support.h"
#include "ui_fixture.h"

namespace {

// Only HoverProbe::proc changes these counters and the fixture never resets them, so the hover
// test's counts of exactly one hover and one leave hold only while that test is their sole writer.
int g_hovers = 0, g_leaves = 0;

// Records every handler it reaches in log, so tests can compare the order of calls; on_check and
// on_ok let a test run its own code inside a command handler.
class TestDialog : public CDialog {
public:
    CString m_text;
    int m_check = 0;
    std::vector<std::string> log;
    std::function<void(TestDialog*)> on_check;
    std::function<void(TestDialog*)> on_ok;

    // InitModalIndirect gets the member's bytes rather than t's, because t is often a temporary
    // such as small_dialog()'s result, which ends when the constructor call does.
    explicit TestDialog(const zev_dialog_template& t) : m_template(t) { InitModalIndirect(m_template.get()); }
    BOOL OnInitDialog() override
    {
        // Logging before the base call makes "init" the first entry, ahead of the edit's first
        // "change".
        log.push_back("init");
        return CDialog::OnInitDialog();
    }
    // Binds edit 100 to m_text and check box 101 to m_check; the base OnOK pulls the controls'
    // values in, and Cancel skips it, which is why a cancelled dialog keeps its old values.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 100, m_text);
        DDX_Check(dx, 101, m_check);
    }
    void OnOK() override
    {
        // When on_ok is set the base OnOK is not called, so no data exchange and no
        // EndDialog(IDOK) happen unless the hook does them itself.
        log.push_back("ok");
        if (on_ok) on_ok(this);
        else CDialog::OnOK();
    }
    void OnCheck()
    {
        log.push_back("check");
        if (on_check) on_check(this);
    }
    void OnEditChange() { log.push_back("change"); }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    // Reached through ON_MESSAGE for WM_APP + 1; the 42 it returns is what SendMessage hands back,
    // and wp is logged to show the order of delivery.
    LRESULT OnApp(WPARAM wp, LPARAM) 
    {
        log.push_back("app " + std::to_string(wp));
        return 42;
    }

    // Declared after the public fields but set in the constructor's initializer list, so it exists
    // before the constructor body hands its bytes on.
    zev_dialog_template m_template;
    DECLARE_MESSAGE_MAP()
};

// Only these four entries reach the test's handlers; IDOK and IDCANCEL fall through to CDialog's
// map, which calls the virtual OnOK override above.
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_BN_CLICKED(101, &TestDialog::OnCheck)
    ON_EN_CHANGE(100, &TestDialog::OnEditChange)
    ON_WM_TIMER()
    ON_MESSAGE(WM_APP + 1, &TestDialog::OnApp)
END_MESSAGE_MAP()

}  // namespace

// With no queued action the modal loop has nothing to do, so it traces "no more actions", ends as
// IDCANCEL and destroys the window before DoModal returns.
TEST_F(UiTest, AnEmptyQueueEndsAModalDialogAsCancelledAfterATraceLine)
{
    TestDialog d(small_dialog());
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.m_hWnd, nullptr);
    bool traced = false;
    // Searches every debug line for the phrase, since other text may share its line.
    for (auto& l : zev_debug_output_lines()) traced |= l.find("no more actions") != std::string::npos;
    EXPECT_TRUE(traced);
    EXPECT_TRUE(has_event("dialog opened: Small"));
    EXPECT_TRUE(has_event("dialog closed: Small"));
}

TEST_F(UiTest, DriverActionsBecomeTheMessagesAUserCauses)
{
    TestDialog d(small_dialog());
    queue("set_text", "100", "hello");
    queue("click", "Check");  // by label, "&" ignored
    queue("click", "OK");
    // Clicking OK runs the base OnOK, whose data exchange copies "hello" and the auto check box's
    // state into the members.
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.m_text, "hello");
    EXPECT_EQ(d.m_check, 1);
    // The edit's initial text and the user's text each give EN_CHANGE; the click gives BN_CLICKED.
    std::vector<std::string> want{"init", "change", "change", "check", "ok"};
    EXPECT_EQ(d.log, want);
}

// Focus starts on the edit, the first tab stop; Enter there presses the default OK, while Tab, Tab
// reaches OK and three Tabs reach Cancel, and Enter then presses the focused button.
TEST_F(UiTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    struct Case {
        std::vector<std::string> keys;
        INT_PTR result;
    } cases[] = {{{"Enter"}, IDOK}, {{"Escape"}, IDCANCEL}, {{"Tab", "Tab", "Enter"}, IDOK}, {{"Tab", "Tab", "Tab", "Enter"}, IDCANCEL}};
    for (auto& c : cases) {
        TestDialog d(small_dialog());
        for (auto& k : c.keys) queue("key", k);
        EXPECT_EQ(d.DoModal(), c.result) << c.keys.size();
        // Clears the driver's queue and events between cases, since the fixture clears them only
        // around each whole test.
        zev_ui_clear();
    }
}

// The click (by id "101" this time) runs OnCheck, whose hook moves the default to Cancel, so the
// following Enter ends the dialog with IDCANCEL instead of IDOK.
TEST_F(UiTest, SetDefIdMovesTheDefaultButton)
{
    TestDialog d(small_dialog());
    d.on_check = [](TestDialog* self) { self->SetDefID(IDCANCEL); };
    queue("click", "101");
    queue("key", "Enter");
    EXPECT_EQ(d.DoModal(), IDCANCEL);
}

// The inner DoModal runs inside the outer click handler and takes the next actions from the same
// queue; the outer loop resumes with the last one.
TEST_F(UiTest, ModalDialogsNestAndEachTakesItsOwnActions)
{
    TestDialog outer(small_dialog("Outer"));
    INT_PTR inner_result = 0;
    std::string inner_text;
    // Captures by reference locals that outlive outer.DoModal; the inner dialog's text is read
    // before the inner object goes out of scope at the lambda's end.
    outer.on_check = [&](TestDialog*) {
        TestDialog inner(small_dialog("Inner"));
        inner_result = inner.DoModal();
        inner_text = inner.m_text.GetString();
    };
    queue("click", "Check");       // outer: opens the inner dialog
    queue("set_text", "100", "in"); // inner
    queue("key", "Enter");         // inner ends with OK
    queue("click", "Cancel");      // outer
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(inner_result, IDOK);
    EXPECT_EQ(inner_text, "in");
    EXPECT_EQ(outer.m_text, "");  // Cancel keeps the outer values
}

// Destroying the window from inside its own click handler makes the modal loop return -1 without
// taking the next action.
TEST_F(UiTest, ADialogThatDestroysItselfInItsOwnCommandEndsTheLoop)
{
    TestDialog d(small_dialog());
    d.on_check = [](TestDialog* self) { self->DestroyWindow(); };
    queue("click", "Check");
    queue("click", "OK");  // never reached: the dialog is gone
    EXPECT_EQ(d.DoModal(), -1);
    EXPECT_EQ(d.m_hWnd, nullptr);
    // The queued OK click is left unconsumed.
    EXPECT_EQ(zev_ui_pending(), 1u);
}

TEST_F(UiTest, EndDialogInsideAHandlerThatGoesOnWorking)
{
    TestDialog d(small_dialog());
    d.on_ok = [](TestDialog* self) {
        // EndDialog only sets DoModal's result; the loop ends after the handler returns.
        self->EndDialog(7);
        self->SetDlgItemText(100, "after");  // the window still exists until the loop ends
    };
    queue("click", "OK");
    EXPECT_EQ(d.DoModal(), 7);
}

TEST_F(UiTest, AModelessDialogDeletesItselfWhenItsWindowGoes)
{
    // Static, so the local struct's destructor can set it without a capture and the test can read
    // it after the object is gone.
    static bool deleted = false;
    struct Modeless : TestDialog {
        using TestDialog::TestDialog;
        ~Modeless() override { deleted = true; }
        // Deletes the C++ object once its window is destroyed, so after the DestroyWindow below d
        // must not be touched.
        void PostNcDestroy() override { delete this; }
    };
    // Reset on every run, since a static keeps its value from any earlier run of this test.
    deleted = false;
    auto* d = new Modeless(small_dialog("Modeless"));
    zev_dialog_template t = small_dialog("Modeless");
    ASSERT_TRUE(d->CreateIndirect(t.get()));
    // The handle is saved because d is deleted when the window goes, and the later checks still
    // need it.
    HWND h = d->m_hWnd;
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(d->log.front(), "init");
    // SendMessage dispatches at once through the message map to OnApp, so its 42 and the log entry
    // are visible right away.
    EXPECT_EQ(SendMessageA(h, WM_APP + 1, 5, 0), 42);
    EXPECT_EQ(d->log.back(), "app 5");
    ::DestroyWindow(h);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(UiTest, PostedMessagesWaitForThePumpInOrder)
{
    TestDialog d(small_dialog());
    zev_dialog_template t = small_dialog();
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    // Posted messages wait in the queue; neither handler has run yet.
    d.PostMessage(WM_APP + 1, 1);
    d.PostMessage(WM_APP + 1, 2);
    EXPECT_EQ(d.log.size(), 2u);  // "init" and the edit's first EN_CHANGE
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) zev_pump_one(m);
    std::vector<std::string> want{"init", "change", "app 1", "app 2"};
    EXPECT_EQ(d.log, want);
    // Posting to a window that is gone fails; its queued messages go with it.
    d.PostMessage(WM_APP + 1, 3);
    d.DestroyWindow();
    // The message posted before DestroyWindow was queued, then removed together with the window.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_APP, 0, 0));
}

TEST_F(UiTest, TimersAndHoverRunOnTheVirtualClock)
{
    TestDialog d(small_dialog());
    zev_dialog_template t = small_dialog();
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    DWORD start = zev_clock_now();
    // A 100 ms timer over 350 ms of virtual time fires at 100, 200 and 300, giving three entries.
    d.SetTimer(1, 100);
    zev_clock_advance(350);
    EXPECT_EQ(zev_clock_now(), start + 350);
    EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "timer 1"), 3);
    d.KillTimer(1);
    // After KillTimer, another second of virtual time adds no entries.
    zev_clock_advance(1000);
    EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "timer 1"), 3);

    // Hover: the notice comes once the pointer has rested for the time asked.
    struct HoverProbe {
        // A static member function can serve as a plain window procedure, which cannot carry
        // state, hence the global counters.
        static LRESULT proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == WM_MOUSEHOVER) ++g_hovers;
            if (m == WM_MOUSELEAVE) ++g_leaves;
            return DefWindowProcA(h, m, wp, lp);
        }
    };
    HWND edit = ::GetDlgItem(d.m_hWnd, 100);
    // The edit's procedure is replaced by HoverProbe::proc, which passes everything to
    // DefWindowProcA, not to the edit's previous procedure.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoverProbe::proc));
    // Asks for a hover notice after 250 ms of rest and a leave notice.
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, edit, 250};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // At 249 ms nothing fires; one more millisecond reaches 250 and gives the single hover.
    zev_clock_advance(249);
    EXPECT_EQ(g_hovers, 0);
    zev_clock_advance(1);
    EXPECT_EQ(g_hovers, 1);
    // A further second gives no second hover: the notice comes once per TrackMouseEvent call.
    zev_clock_advance(1000);
    EXPECT_EQ(g_hovers, 1);
    // Moving the pointer far outside the edit gives the leave notice.
    zev_set_cursor_pos(POINT{-500, -500});
    EXPECT_EQ(g_leaves, 1);
}

// Tab order follows the template: edit 100, check 101, OK, Cancel; tracing, Next goes 100 to 101,
// two Prevs go to 100 then wrap to Cancel, and GotoDlgCtrl goes to OK.
TEST_F(UiTest, FocusMovesWithTabAndNextDlgCtl)
{
    TestDialog d(small_dialog());
    zev_dialog_template t = small_dialog();
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    EXPECT_EQ(GetFocus(), ::GetDlgItem(d.m_hWnd, 100));  // the first tab stop
    d.NextDlgCtrl();
    EXPECT_EQ(GetFocus(), ::GetDlgItem(d.m_hWnd, 101));
    d.PrevDlgCtrl();
    d.PrevDlgCtrl();  // wraps to the last
    EXPECT_EQ(GetFocus(), ::GetDlgItem(d.m_hWnd, IDCANCEL));
    d.GotoDlgCtrl(d.GetDlgItem(IDOK));
    EXPECT_EQ(GetFocus(), ::GetDlgItem(d.m_hWnd, IDOK));
    // A disabled control is skipped.
    ::EnableWindow(::GetDlgItem(d.m_hWnd, IDCANCEL), FALSE);
    // From OK the disabled Cancel is skipped and focus wraps to the edit.
    d.NextDlgCtrl();
    EXPECT_EQ(GetFocus(), ::GetDlgItem(d.m_hWnd, 100));
}

TEST_F(UiTest, BadTemplatesAreRefusedWithoutReadingPastTheirEnd)
{
    zev_dialog_template t = small_dialog();
    zev_template parsed;
    std::string error;
    // A full small_dialog parses into its four items, the second being the check box.
    ASSERT_TRUE(zev_read_dialog_template(t.get(), t.size(), &parsed, &error));
    EXPECT_EQ(parsed.items.size(), 4u);
    EXPECT_EQ(parsed.items[1].class_name, "Button");
    // Every shorter block is refused (the reader stays inside it).
    for (size_t n = 0; n + 2 < t.size(); n += 2) {
        std::vector<BYTE> cut(reinterpret_cast<const BYTE*>(t.get()), reinterpret_cast<const BYTE*>(t.get()) + n);
        EXPECT_FALSE(zev_read_dialog_template(cut.data(), cut.size(), &parsed, &error)) << n;
    }
    // An unknown class code, and a dialog with a control class no one registered.
    zev_dialog_template bad(WS_POPUP, 0, 0, 0, 10, 10, "Bad");
    bad.add_item(0x99, "x", 1, 0, 0, 5, 5, WS_VISIBLE);
    EXPECT_FALSE(zev_read_dialog_template(bad.get(), bad.size(), &parsed, &error));
    // A template that does not parse gives no window.
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, bad.get(), nullptr, nullptr, 0), nullptr);
    zev_dialog_template unknown(WS_POPUP, 0, 0, 0, 10, 10, "Unknown");
    unknown.add_item("NoSuchClass", "x", 1, 0, 0, 5, 5, WS_VISIBLE);
    // This template parses, but its control class is not registered, so creation fails and DoModal
    // returns -1.
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, unknown.get(), nullptr, nullptr, 0), nullptr);
    TestDialog d(unknown);
    EXPECT_EQ(d.DoModal(), -1);
    // Out-of-range sizes are clamped, not trusted.
    zev_dialog_template huge(WS_POPUP, 0, -32768, -32768, -5, 32767, "Huge");
    huge.add_item(ZEV_DLG_STATIC, "x", 1, 32767, 32767, 32767, -32768, WS_VISIBLE);
    HWND h = CreateDialogIndirectParamA(nullptr, huge.get(), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    RECT r;
    GetWindowRect(::GetDlgItem(h, 1), &r);
    EXPECT_GE(r.bottom, r.top);

    // A dialog larger than the screen is painted as far as the screen would show it.
    zev_dialog_template large(WS_POPUP | WS_CAPTION, 0, 0, 0, 5000, 5000, "Large");
    large.add_item(ZEV_DLG_STATIC, "x", 1, 4990, 4990, 10, 10, WS_VISIBLE);
    HWND l = CreateDialogIndirectParamA(nullptr, large.get(), nullptr, nullptr, 0);
    ASSERT_NE(l, nullptr);
    GetWindowRect(l, &r);
    // The window keeps its full template size, more than twice the screen width, while the painted
    // bitmap is cut to the screen's size.
    EXPECT_GT(r.right - r.left, 2 * zev_screen_width());
    HBITMAP shot = zev_ui_paint_to_bitmap(l);
    ASSERT_NE(shot, nullptr);
    BITMAP bm{};
    GetObjectA(shot, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, zev_screen_width());
    EXPECT_EQ(bm.bmHeight, zev_screen_height());
    DeleteObject(shot);
}

TEST_F(UiTest, CallsOnADestroyedHandleFailQuietly)
{
    zev_dialog_template t = small_dialog();
    HWND h = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    HWND edit = ::GetDlgItem(h, 100);
    // Destroying the dialog also destroys its child edit, so both handles are dead below.
    ASSERT_TRUE(::DestroyWindow(h));
    RECT r{};
    char buf[8] = "x";
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(::DestroyWindow(h));
    EXPECT_EQ(SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("y")), 0);
    EXPECT_FALSE(SetWindowTextA(h, "x"));
    // Each call returns its failure value; GetWindowTextA also writes an empty string, which is
    // why buf, which began "x", now starts with 0.
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_EQ(::GetDlgItem(h, 100), nullptr);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_FALSE(EndDialog(h, 1));
}

// With nothing queued the first button answers unless an MB_DEFBUTTON flag picks another, so
// MB_YESNOCANCEL with MB_DEFBUTTON3 gives IDCANCEL.
TEST_F(UiTest, MessageBoxesAnswerWithTheQueueOrTheirDefault)
{
    struct Case {
        UINT type;
        const char* answer;  // null: nothing queued
        int result;
    } cases[] = {
        {MB_OK, nullptr, IDOK},
        {MB_OKCANCEL, nullptr, IDOK},
        {MB_YESNO, nullptr, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, nullptr, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, IDCANCEL},
        {MB_YESNO, "No", IDNO},
        {MB_YESNO, "cancel", IDYES},  // not a button of the box: the default answers
        {MB_OKCANCEL, "Cancel", IDCANCEL},
        {MB_RETRYCANCEL, "Retry", IDRETRY},
    };
    for (auto& c : cases) {
        zev_ui_clear();
        if (c.answer) queue("answer", c.answer);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.result) << c.type << " " << (c.answer ? c.answer : "-");
        // An answer is taken from the queue even when it names no button of the box, as the
        // "cancel" case shows.
        EXPECT_EQ(zev_ui_pending(), 0u);
        EXPECT_TRUE(has_event("message box: caption: text"));
    }
    // A queued action of another kind stays for whoever takes it.
    zev_ui_clear();
    queue("click", "OK");
    // The click is not an answer, so the box falls back to its second button, No, and leaves the
    // click queued.
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(zev_ui_pending(), 1u);
}

TEST_F(UiTest, PopupMenusReturnTheQueuedChoiceOrNothing)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 10, "&First");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 11, "Grey");
    menu.AppendMenu(MF_STRING, 12, "Third");
    // With TPM_RETURNCMD and no queued choice, tracking returns 0.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, nullptr), 0);
    queue("menu", "Third");
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 12);
    // "First" matches the label "&First", so the mnemonic marker is ignored when matching.
    queue("menu", "First");
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 10);
    queue("menu", "Grey");  // a greyed item cannot be chosen
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
    // The event lists item labels as given, joined by "|", with "-" for the separator; the count
    // of four includes that separator.
    EXPECT_TRUE(has_event("menu: &First|-|Grey|Third"));
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
}

namespace {

class TipDialog : public CDialog {
public:
    // Treats idFrom as the control's window handle and answers with its id; returning TRUE marks
    // the notice as handled.
    BOOL on_tip(UINT, NMHDR* h, LRESULT*)
    {
        auto* di = reinterpret_cast<NMTTDISPINFOA*>(h);
        // snprintf is bounded by szText's size.
        snprintf(di->szText, sizeof di->szText, "tip of %d", ::GetDlgCtrlID(reinterpret_cast<HWND>(h->idFrom)));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The range 0 to 0xFFFF routes this notice from any id to on_tip.
BEGIN_MESSAGE_MAP(TipDialog, CDialog)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, &TipDialog::on_tip)
END_MESSAGE_MAP()

}  // namespace

TEST_F(UiTest, HoverAsksADialogWithTipsForTheControlsTip)
{
    TipDialog d;
    zev_dialog_template t = small_dialog("Tips");
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    d.ShowWindow(SW_SHOW);
    queue("hover", "Check");
    // driver_step carries out one queued action against the dialog outside any modal loop.
    zui::driver_step(d.m_hWnd, false);
    EXPECT_FALSE(has_event("tip: "));  // tips are off until enabled
    d.EnableToolTips(TRUE);
    queue("hover", "Check");
    zui::driver_step(d.m_hWnd, false);
    // The hovered check box has id 101, hence this text.
    EXPECT_TRUE(has_event("tip: tip of 101"));
}

TEST_F(UiTest, AWindowThatKeepsPostingToItselfCannotHoldAModalLoop)
{
    // WM_INITDIALOG posts WM_APP + 7 and each WM_APP + 7 posts another, so the thread queue never
    // empties while the window lives.
    struct Echo : TestDialog {
        using TestDialog::TestDialog;
        LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
        {
            if (m == WM_APP + 7) PostMessage(WM_APP + 7);
            if (m == WM_INITDIALOG) PostMessage(WM_APP + 7);
            return TestDialog::WindowProc(m, wp, lp);
        }
    } d(small_dialog("Echo"));
    // The loop still ends as IDCANCEL once the driver has no actions, despite the endless posted
    // messages.
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    MSG m;
    // Messages are removed without being dispatched, so WindowProc never runs again and the loop
    // stops when the queue is empty.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

namespace {

// A button that handles its own click (reflected) and draws itself.
class OwnButton : public CButton {
public:
    int clicks = 0, draws = 0;
    // ON_CONTROL_REFLECT sends the click the parent receives back to the button itself.
    void on_clicked() { ++clicks; }
    // Called because the button has BS_OWNERDRAW; it fills the whole item rectangle with a system
    // brush, which is not deleted.
    void DrawItem(LPDRAWITEMSTRUCT d) override
    {
        ++draws;
        FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &OwnButton::on_clicked)
END_MESSAGE_MAP()

// A dialog from an empty template that makes every control itself when it starts, as a
// run-time dialog does.
class RuntimeDialog : public CDialog {
public:
    OwnButton own;
    // One wrapper per entry in classes below; the count 13 must match that array.
    CWnd controls[13];
    std::vector<std::string> notes;
    BOOL OnInitDialog() override
    {
        // Each control gets id 1000 + i and a 12-pixel row 14 pixels below the last, so i = 1, the
        // edit, is 1001 and spans y 19 to 31.
        CDialog::OnInitDialog();
        static const char* const classes[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", "msctls_updown32",
                                              "msctls_trackbar32", "msctls_progress32", "SysTabControl32", "SysTreeView32",
                                              "SysListView32", "SysDateTimePick32"};
        for (int i = 0; i < 13; ++i) {
            RECT r{5, 5 + i * 14, 150, 17 + i * 14};
            // Stops at the first control that cannot be created, leaving the later ones unmade.
            if (!controls[i].CreateEx(0, classes[i], "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, UINT(1000 + i))) return FALSE;
            // Gives each control the dialog's font, which a control created at run time does not
            // get by itself.
            controls[i].SetFont(GetFont());
        }
        RECT r{160, 5, 220, 25};
        own.Create("Own", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, 2000);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override
    {
        // Logs id and notification code before the base routes the command, so notices the button
        // handles by reflection are seen too.
        notes.push_back("command " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
        return CDialog::OnCommand(wp, lp);
    }
    explicit RuntimeDialog(const zev_dialog_template& t) : m_t(t) { InitModalIndirect(m_t.get()); }
    zev_dialog_template m_t;
};

}  // namespace

TEST_F(UiTest, ARunTimeDialogMakesEveryStandardControlItself)
{
    // The template of a run-time dialog holds no items: the dialog makes them.
    zev_dialog_template empty(WS_POPUP | WS_VISIBLE | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 240, 200, "Runtime");
    RuntimeDialog d(empty);
    zev_temp_folder shots("ui_snapshot");
    std::string png = (shots / "runtime.png").string();
    queue("snapshot", png);
    queue("click", "Own");
    queue("set_text", "1001", "typed");
    queue("dump");
    queue("key", "Escape");
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.own.clicks, 1);  // the button took its own click
    EXPECT_EQ(d.own.draws, 1);   // and drew itself in the picture, once
    EXPECT_TRUE(has_event("snapshot: " + png));
    std::string dump;
    // Keeps the last event that starts with "dump: ".
    for (auto& e : zev_ui_events())
        if (e.rfind("dump: ", 0) == 0) dump = e;
    // Windows answer with the class names as registered.
    for (const char* cls : {"Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar", "msctls_updown32", "msctls_trackbar32",
                            "msctls_progress32", "SysTabControl32", "SysTreeView32", "SysListView32", "SysDateTimePick32"})
        EXPECT_NE(dump.find(std::string(" ") + cls + " "), std::string::npos) << cls;
    EXPECT_NE(dump.find("\"typed\""), std::string::npos);
    // The edit's change and the click both came to the dialog (the click went on to the button).
    EXPECT_NE(std::find(d.notes.begin(), d.notes.end(), "command 1001 768"), d.notes.end());
    EXPECT_NE(std::find(d.notes.begin(), d.notes.end(), "command 2000 0"), d.notes.end());
    for (auto& c : d.controls) EXPECT_EQ(c.m_hWnd, nullptr);  // the wrappers let go with the window
}

namespace {

struct MoveWatcher : CWnd {
    int moves = 0;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Counts pointer moves and returns FALSE, so each message still goes on to be dispatched.
        if (msg->message == WM_MOUSEMOVE) ++moves;
        return FALSE;
    }
};

}  // namespace

TEST_F(UiTest, WindowIconsAreSharedPicturesThatTheWindowKeeps)
{
    const COLORREF clear = RGB(255, 0, 255);
    // Registers a 20 by 10 icon under this id whose five left columns are the clear colour and
    // whose other pixels are one fixed colour.
    ASSERT_TRUE(zev_register_painted_icon(MAKEINTRESOURCEA(52100), 20, 10, clear,
                                          [&](int x, int) { return x < 5 ? clear : RGB(10, 20, 30); }));
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(52100));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(52100)), icon);  // one shared handle
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(52101)), nullptr);
    // A second registration under the same id is refused.
    EXPECT_FALSE(zev_register_painted_icon(MAKEINTRESOURCEA(52100), 4, 4, clear, [](int, int) { return 0; }));

    ICONINFO info{};
    // GetIconInfo returns new colour and mask bitmaps, which the caller must delete, as done
    // below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    EXPECT_EQ(GetPixel(dc, 12, 5), RGB(10, 20, 30));
    SelectObject(dc, info.hbmMask);
    // Column 2 lies in the clear part, so its mask pixel is set; column 12 is opaque, so its mask
    // pixel is black.
    EXPECT_NE(GetPixel(dc, 2, 5), RGB(0, 0, 0));  // clear pixels are set in the mask
    EXPECT_EQ(GetPixel(dc, 12, 5), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(0x1234), &info));

    CDialog d;
    zev_dialog_template t = small_dialog("Icons");
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    EXPECT_EQ(zev_ui_dump(d.m_hWnd).find("icon "), std::string::npos);
    // SetIcon returns the previous icon of that size, here none.
    EXPECT_EQ(d.SetIcon(icon, TRUE), nullptr);
    EXPECT_EQ(d.GetIcon(TRUE), icon);
    EXPECT_EQ(d.GetIcon(FALSE), nullptr);
    EXPECT_EQ(HICON(d.SendMessage(WM_GETICON, ICON_SMALL2)), icon);  // the big one stands in
    EXPECT_EQ(d.SetIcon(nullptr, TRUE), icon);                         // the old one comes back
    d.SetIcon(icon, FALSE);
    // With the big icon removed and the small one set, the dump reports only the small icon's
    // size.
    EXPECT_NE(zev_ui_dump(d.m_hWnd).find("\nicon big none, small 20x10\n"), std::string::npos);
}

TEST_F(UiTest, ThePointerMovesThroughTheFrameworksPreTranslateChain)
{
    CDialog d;
    zev_dialog_template t = small_dialog("Moves");
    ASSERT_TRUE(d.CreateIndirect(t.get()));
    d.ShowWindow(SW_SHOW);
    MoveWatcher check;
    // Attaches the watcher to the check box so its PreTranslateMessage sees messages sent to that
    // control.
    ASSERT_TRUE(check.SubclassDlgItem(101, &d));
    queue("hover", "Check");
    zui::driver_step(d.m_hWnd, false);
    EXPECT_EQ(check.moves, 1);
    // Detaches the wrapper while the control still exists, before check goes out of scope.
    check.UnsubclassWindow();
}
