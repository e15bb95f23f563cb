// The standard controls: their messages, and the notifications they send to the parent when
// the program changes them and when the user (the driver) does.
#include "ui_fixture.h"

namespace {

// One notice seen by the dialog procedure: the message, the sending control's id, and its
// notification code.
struct Note {
    UINT message;
    int id;
    int code;
};
// Shared by all tests; make clears it after building the dialog, so notices sent while the dialog
// is created are not counted.
std::vector<Note> g_notes;

// Dialog procedure that records notices. WM_COMMAND packs the id into the low word and the code
// into the high word. WM_NOTIFY gives the id in wParam and the code in the NMHDR. Scroll messages
// carry the control in lParam and the code in the low word. It returns FALSE, so default handling
// still runs.
INT_PTR record(HWND, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) g_notes.push_back({m, LOWORD(wp), HIWORD(wp)});
    if (m == WM_NOTIFY) g_notes.push_back({m, int(wp), int(reinterpret_cast<NMHDR*>(lp)->code)});
    if (m == WM_HSCROLL || m == WM_VSCROLL) g_notes.push_back({m, GetDlgCtrlID(reinterpret_cast<HWND>(lp)), LOWORD(wp)});
    return FALSE;
}

// Matches an exact triple anywhere in the list; neither order nor count is checked.
bool noted(UINT message, int id, int code)
{
    for (auto& n : g_notes)
        if (n.message == message && n.id == id && n.code == code) return true;
    return false;
}

class ControlTest : public UiTest {
protected:
    HWND dlg = nullptr;
    // Builds a 200x120 dialog holding the control under test at id (10 unless given) and an edit
    // at id 20, which serves as the second focus target and as a buddy. It returns the control and
    // replaces dlg.
    HWND make(const char* cls, DWORD style, int id = 10)
    {
        zev_dialog_template t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 200, 120, "Controls");
        t.add_item(cls, "", WORD(id), 5, 5, 150, 60, style | WS_VISIBLE | WS_TABSTOP);
        t.add_item(ZEV_DLG_EDIT, "", 20, 5, 70, 40, 12, WS_VISIBLE);
        dlg = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, record, 0);
        g_notes.clear();
        return ::GetDlgItem(dlg, id);
    }
    // Runs the queued actions against the dialog as a modal loop would.
    void drive()
    {
        // Each step hands the driver the next queued action; the check catches an action that
        // destroyed the dialog.
        while (zev_ui_pending()) {
            EXPECT_TRUE(IsWindow(dlg));
            // A modal loop takes the next action for its dialog.
            zui_step();
        }
    }
    void zui_step();
};

}  // namespace

void ControlTest::zui_step() { zui::driver_step(dlg, false); }

TEST_F(ControlTest, ListBoxMessages)
{
    HWND h = make("ListBox", LBS_NOTIFY | LBS_SORT);
    // Trace with LBS_SORT, which ignores case: pear→0, apple→0, Banana→1 gives apple, Banana,
    // pear. Inserting kiwi at 1 gives apple, kiwi, Banana, pear (count 4). BANANA is found exactly
    // at 2 and the prefix "pe" at 3. SETCURSEL 9 fails and clears the selection, so the next
    // GETCURSEL gives -1. "pear" is 4 long, index 4 is past the end, and deleting one string
    // leaves 3.
    struct Case {
        UINT msg;
        WPARAM wp;
        const char* text;
        LRESULT want;
    } cases[] = {
        {LB_ADDSTRING, 0, "pear", 0},
        {LB_ADDSTRING, 0, "apple", 0},  // sorted: goes first
        {LB_ADDSTRING, 0, "Banana", 1},
        {LB_INSERTSTRING, 1, "kiwi", 1},  // insert keeps the position asked
        {LB_INSERTSTRING, 99, "bad", LB_ERR},
        {LB_GETCOUNT, 0, nullptr, 4},
        {LB_FINDSTRINGEXACT, WPARAM(-1), "BANANA", 2},
        {LB_FINDSTRING, WPARAM(-1), "pe", 3},
        {LB_FINDSTRINGEXACT, WPARAM(-1), "none", LB_ERR},
        {LB_SETCURSEL, 2, nullptr, 2},
        {LB_GETCURSEL, 0, nullptr, 2},
        {LB_SETCURSEL, 9, nullptr, LB_ERR},
        {LB_GETCURSEL, 0, nullptr, -1},
        {LB_GETTEXTLEN, 3, nullptr, 4},
        {LB_GETTEXTLEN, 4, nullptr, LB_ERR},
        {LB_DELETESTRING, 0, nullptr, 3},
        {LB_GETITEMDATA, 7, nullptr, LB_ERR},
    };
    for (auto& c : cases)
        EXPECT_EQ(SendMessageA(h, c.msg, c.wp, reinterpret_cast<LPARAM>(c.text)), c.want) << std::hex << c.msg << " " << (c.text ? c.text : "");
    // After the delete the list is kiwi, Banana, pear, so the data goes on Banana.
    EXPECT_EQ(SendMessageA(h, LB_SETITEMDATA, 1, 77), 0);
    EXPECT_EQ(SendMessageA(h, LB_GETITEMDATA, 1, 0), 77);
    // The program's changes send nothing; the user's pick sends LBN_SELCHANGE.
    EXPECT_TRUE(g_notes.empty());
    // The user's pick is by text; "pear" is now at index 2.
    queue("select", "10", "pear");
    drive();
    EXPECT_EQ(SendMessageA(h, LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(noted(WM_COMMAND, 10, LBN_SELCHANGE));
}

TEST_F(ControlTest, ComboBoxMessagesAndItsEditField)
{
    HWND h = make("ComboBox", CBS_DROPDOWN);
    for (const char* s : {"one", "two", "three"}) SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageA(h, CB_SETCURSEL, 1, 0), 1);
    char buf[16];
    GetWindowTextA(h, buf, sizeof buf);
    // CB_SETCURSEL copies the item's text into the edit field.
    EXPECT_STREQ(buf, "two");
    queue("set_text", "10", "typed");
    // Typing sends CBN_EDITCHANGE; then the pick sends CBN_SELCHANGE and replaces the typed text
    // with "three".
    queue("select", "10", "three");
    drive();
    EXPECT_TRUE(noted(WM_COMMAND, 10, CBN_EDITCHANGE));
    EXPECT_TRUE(noted(WM_COMMAND, 10, CBN_SELCHANGE));
    GetWindowTextA(h, buf, sizeof buf);
    EXPECT_STREQ(buf, "three");
    // A drop-down list takes only texts of its items.
    HWND list = make("ComboBox", CBS_DROPDOWNLIST, 11);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(SendMessageA(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("zzz")), CB_ERR);
}

TEST_F(ControlTest, ButtonKindsAndClicks)
{
    struct Case {
        DWORD style;
        int after_click;
    } cases[] = {{BS_PUSHBUTTON, 0}, {BS_AUTOCHECKBOX, 1}, {BS_CHECKBOX, 0}, {BS_AUTO3STATE, 1}, {BS_AUTORADIOBUTTON, 1}, {BS_GROUPBOX, 0}};
    for (auto& c : cases) {
        HWND h = make("Button", c.style);
        SetWindowTextA(h, "Press");
        queue("click", "Press");
        drive();
        EXPECT_EQ(SendMessageA(h, BM_GETCHECK, 0, 0), c.after_click) << c.style;
        EXPECT_EQ(noted(WM_COMMAND, 10, BN_CLICKED), c.style != BS_GROUPBOX) << c.style;
        // Each case destroys its dialog, so the next one starts from a fresh dialog.
        DestroyWindow(dlg);
    }
    // A disabled button is not clicked; an indeterminate state needs a three-state button.
    HWND h = make("Button", BS_AUTOCHECKBOX);
    SendMessageA(h, BM_SETCHECK, BST_INDETERMINATE, 0);
    // A two-state check box stores the indeterminate state as checked.
    EXPECT_EQ(SendMessageA(h, BM_GETCHECK, 0, 0), BST_CHECKED);
    EnableWindow(h, FALSE);
    // The queued target may be a caption, as above, or a control id.
    queue("click", "10");
    drive();
    EXPECT_FALSE(noted(WM_COMMAND, 10, BN_CLICKED));
}

TEST_F(ControlTest, AutoRadioButtonsUncheckTheirGroup)
{
    // A starts a group of A, B, C; D's WS_GROUP starts a second group holding only D.
    zev_dialog_template t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100, "Radio");
    t.add_item(ZEV_DLG_BUTTON, "A", 1, 0, 0, 50, 10, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "B", 2, 0, 10, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "C", 3, 0, 20, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "D", 4, 0, 30, 50, 10, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON);
    dlg = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, record, 0);
    CheckDlgButton(dlg, 1, BST_CHECKED);
    CheckDlgButton(dlg, 4, BST_CHECKED);
    queue("click", "C");
    drive();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 3), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 4), 1u);  // another group
    queue_value("check", "B", 1);  // checking one is a click: the group follows
    drive();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 3), 0u);
    // Leaves C, the third button of the group from 1 to 3, checked.
    CheckRadioButton(dlg, 1, 3, 3);
    // DDX_Radio reads the group that starts at the first button.
    CWnd* w = CWnd::FromHandle(dlg);
    CDataExchange dx(w, TRUE);
    int v = -5;
    // With saving set, DDX_Radio overwrites v with the checked button's index in the group: C
    // gives 2.
    DDX_Radio(&dx, 1, v);
    EXPECT_EQ(v, 2);
}

TEST_F(ControlTest, EditTextSelectionAndReadOnly)
{
    HWND h = make("Edit", ES_AUTOHSCROLL);
    SetWindowTextA(h, "hello world");
    // Unlike the list box, an edit reports EN_CHANGE even when the program sets its text.
    EXPECT_TRUE(noted(WM_COMMAND, 10, EN_CHANGE));
    SendMessageA(h, EM_SETSEL, 6, 11);
    DWORD a = 0, b = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(b, 11u);
    // The selection 6..11 of "hello world" is "world".
    SendMessageA(h, WM_COPY, 0, 0);
    EXPECT_EQ(zev_clipboard_text(), "world");
    SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
    char buf[32];
    GetWindowTextA(h, buf, sizeof buf);
    EXPECT_STREQ(buf, "hello there");
    SendMessageA(h, EM_SETSEL, 0, 99);  // past the end: to the end
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // 11 is the length of "hello there".
    EXPECT_EQ(b, 11u);
    // The user cannot type into a read-only edit; the program still can set it.
    SendMessageA(h, EM_SETREADONLY, TRUE, 0);
    // Clearing here means only the user's attempt can add an EN_CHANGE.
    g_notes.clear();
    queue("set_text", "10", "user");
    drive();
    GetWindowTextA(h, buf, sizeof buf);
    EXPECT_STREQ(buf, "hello there");
    EXPECT_FALSE(noted(WM_COMMAND, 10, EN_CHANGE));
    // Focus changes are told to the parent.
    SetFocus(::GetDlgItem(dlg, 20));
    SetFocus(h);
    SetFocus(::GetDlgItem(dlg, 20));
    EXPECT_TRUE(noted(WM_COMMAND, 10, EN_SETFOCUS));
    EXPECT_TRUE(noted(WM_COMMAND, 10, EN_KILLFOCUS));
}

TEST_F(ControlTest, ProgressRangesAndPositions)
{
    HWND h = make(PROGRESS_CLASSA, PBS_SMOOTH);
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        int pos_after;
    } cases[] = {
        {PBM_SETPOS, 50, 0, 50},
        {PBM_SETPOS, 500, 0, 100},  // clamped to the range
        {PBM_SETRANGE32, 0, 1000, 100},
        {PBM_SETPOS, 700, 0, 700},
        {PBM_SETRANGE, 0, MAKELPARAM(10, 20), 20},
        {PBM_SETPOS, WPARAM(-5), 0, 10},
        {PBM_DELTAPOS, 3, 0, 13},
    };
    for (auto& c : cases) {
        SendMessageA(h, c.msg, c.wp, c.lp);
        EXPECT_EQ(SendMessageA(h, PBM_GETPOS, 0, 0), c.pos_after) << std::hex << c.msg;
    }
}

TEST_F(ControlTest, TrackbarMovesSendScrollNotices)
{
    HWND h = make(TRACKBAR_CLASSA, TBS_AUTOTICKS);
    SendMessageA(h, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
    // 80 is clamped to the maximum of 50; the program's changes send no scroll notice.
    SendMessageA(h, TBM_SETPOS, TRUE, 80);
    EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 50);
    EXPECT_TRUE(g_notes.empty());
    queue_value("select", "10", 20);
    drive();
    EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 20);
    // With no TBS_VERT, the trackbar reports through WM_HSCROLL: a thumb position, then the end of
    // tracking.
    EXPECT_TRUE(noted(WM_HSCROLL, 10, TB_THUMBPOSITION));
    EXPECT_TRUE(noted(WM_HSCROLL, 10, TB_ENDTRACK));
}

TEST_F(ControlTest, UpDownWithBuddyAndWrap)
{
    HWND h = make(UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_WRAP | UDS_ARROWKEYS);
    HWND buddy = ::GetDlgItem(dlg, 20);
    SendMessageA(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageA(h, UDM_SETRANGE32, 0, 3);
    // With UDS_SETBUDDYINT, the position is written into the buddy edit as text.
    SendMessageA(h, UDM_SETPOS32, 0, 3);
    char buf[8];
    GetWindowTextA(buddy, buf, sizeof buf);
    EXPECT_STREQ(buf, "3");
    // At the maximum of 3, UDS_WRAP takes the position to 0. The parent hears UDN_DELTAPOS first
    // and then a vertical scroll notice.
    SendMessageA(h, WM_KEYDOWN, VK_UP, 0);  // wraps to the low end
    EXPECT_EQ(SendMessageA(h, UDM_GETPOS32, 0, 0), 0);
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(UDN_DELTAPOS)));
    EXPECT_TRUE(noted(WM_VSCROLL, 10, SB_THUMBPOSITION));
}

TEST_F(ControlTest, TabSelectionNotifiesOnlyForTheUser)
{
    HWND h = make(WC_TABCONTROLA, 0);
    CTabCtrl tab;
    // The control is attached only for the test and detached at the end, so the wrapper's
    // destructor leaves the dialog's window alone.
    tab.Attach(h);
    EXPECT_EQ(tab.InsertItem(0, "First"), 0);
    EXPECT_EQ(tab.InsertItem(1, "Second"), 1);
    EXPECT_EQ(tab.GetCurSel(), 0);
    // A selection set by the program sends nothing; only the user's pick sends TCN_SELCHANGING and
    // TCN_SELCHANGE.
    tab.SetCurSel(1);
    EXPECT_TRUE(g_notes.empty());
    queue("select", "10", "First");
    drive();
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(TCN_SELCHANGING)));
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(TCN_SELCHANGE)));
    RECT r{};
    EXPECT_TRUE(tab.GetItemRect(0, &r));
    EXPECT_GT(r.bottom - r.top, 0);
    EXPECT_FALSE(tab.GetItemRect(5, &r));
    EXPECT_TRUE(tab.DeleteItem(0));
    EXPECT_EQ(tab.GetItemCount(), 1);
    tab.Detach();
}

TEST_F(ControlTest, TreeSortedInsertNavigationAndSelection)
{
    HWND h = make(WC_TREEVIEWA, TVS_HASLINES);
    CTreeCtrl tree;
    tree.Attach(h);
    HTREEITEM root = tree.InsertItem("root");
    // TVI_SORT places pear and then apple in order, TVI_LAST puts zoo at the end, and TVI_FIRST
    // puts fig in front, giving fig, apple, pear, zoo.
    tree.InsertItem("pear", root, TVI_SORT);
    HTREEITEM apple = tree.InsertItem("apple", root, TVI_SORT);
    tree.InsertItem("zoo", root, TVI_LAST);
    tree.InsertItem("fig", root, TVI_FIRST);
    std::vector<std::string> order;
    for (HTREEITEM i = tree.GetChildItem(root); i; i = tree.GetNextSiblingItem(i)) order.push_back(tree.GetItemText(i).GetString());
    std::vector<std::string> want{"fig", "apple", "pear", "zoo"};
    EXPECT_EQ(order, want);
    tree.SetItemData(apple, 99);
    EXPECT_EQ(tree.GetItemData(apple), 99u);
    EXPECT_EQ(tree.GetParentItem(apple), root);
    EXPECT_TRUE(tree.SelectItem(apple));
    EXPECT_EQ(tree.GetSelectedItem(), apple);
    // Unlike the tab control, a selection made by the program still sends TVN_SELCHANGED.
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(TVN_SELCHANGED)));
    g_notes.clear();
    // The user's pick names an item by its path from the root.
    queue("select", "10", "root/zoo");
    drive();
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), "zoo");
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(NM_CLICK)));
    // A hit test on the first row finds the root's label.
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(30, 5), &flags), root);
    EXPECT_TRUE(flags & TVHT_ONITEM);
    // Deleting the root removes all its children and clears the selection.
    EXPECT_TRUE(tree.DeleteItem(root));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.SelectItem(apple));  // a deleted item is no item
    tree.Detach();
}

TEST_F(ControlTest, ListViewSelectionAndHitTest)
{
    HWND h = make(WC_LISTVIEWA, LVS_ICON | LVS_SINGLESEL);
    CListCtrl list;
    list.Attach(h);
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(1, "b"), 1);
    // An index past the end appends the item, here at 2.
    EXPECT_EQ(list.InsertItem(9, "c"), 2);
    // Searching from -1 starts at the first item.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    queue("select", "10", "b");
    drive();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(LVN_ITEMCHANGED)));
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(NM_CLICK)));
    RECT r{};
    ASSERT_TRUE(list.GetItemRect(2, &r, LVIR_BOUNDS));
    EXPECT_EQ(list.HitTest(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), 2);
    EXPECT_EQ(list.GetBkColor(), GetSysColor(COLOR_WINDOW));
    list.Detach();
}

TEST_F(ControlTest, DateTimeRefusesImpossibleDates)
{
    HWND h = make(DATETIMEPICK_CLASSA, DTS_LONGDATEFORMAT);
    // SYSTEMTIME's fields run year, month, day of week, day: 29 February 2024 is a leap day, but
    // 30 February 2023 is refused and the stored date stays the 29th.
    SYSTEMTIME st{2024, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_TRUE(SendMessageA(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessageA(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    SYSTEMTIME out{};
    EXPECT_EQ(SendMessageA(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out)), GDT_VALID);
    EXPECT_EQ(out.wDay, 29);
    // Month 13 is refused and the next queued text is applied.
    queue("set_text", "10", "2025-13-01");
    queue("set_text", "10", "2025-12-24");
    drive();
    SendMessageA(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out));
    EXPECT_EQ(out.wMonth, 12);
    EXPECT_EQ(out.wDay, 24);
    EXPECT_TRUE(noted(WM_NOTIFY, 10, int(DTN_DATETIMECHANGE)));
}

TEST_F(ControlTest, ToolTipsAskTheirOwnerForText)
{
    HWND button = make("Button", BS_PUSHBUTTON);
    // The owner answers TTN_NEEDTEXTA by copying the tip into the request's buffer; any other
    // notice is left unhandled.
    struct Owner : CWnd {
        BOOL OnNotify(WPARAM, LPARAM lp, LRESULT*) override
        {
            auto* di = reinterpret_cast<NMTTDISPINFOA*>(lp);
            if (di->hdr.code != TTN_NEEDTEXTA) return FALSE;
            strcpy(di->szText, "the tip");
            return TRUE;
        }
    } owner;
    owner.SubclassWindow(dlg);
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    ASSERT_TRUE(tip.AddTool(CWnd::FromHandle(button)));
    EXPECT_EQ(tip.GetToolCount(), 1);
    MSG m{button, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    // A relayed mouse move over the tool makes the tip ask its owner for text, and the driver
    // records what it shows.
    tip.RelayEvent(&m);
    EXPECT_TRUE(has_event("tip: the tip"));
    tip.DestroyWindow();
    // The dialog gets its own procedure back before the local owner goes out of scope.
    owner.UnsubclassWindow();
}
