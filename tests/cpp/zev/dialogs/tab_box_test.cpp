// The tab box over a tab control: where its panes go, deleting tabs, the current tab's texts
// when there is none, the user's switch writing the global and running the command, and a box
// without its control.
#include "dialogs_fixture.h"

#include "platform/exceptions.h"
#include "zev/dialogs/zev_dialog_tabs.h"

class TabBoxTest : public DialogTest {
protected:
    cl_tabs_box* open_tabs(const std::string& tabs_attributes)
    {
        dialog = open("test_dlg : dialog { label = \"T%\"; modeless = 1;\n tab_ctrl { sid = \"t\"; width = 100; height = 60; " +
                      tabs_attributes + " }\n}\n");
        return dialog ? as_tabs_box(dialog->get_control("t")) : nullptr;
    }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(TabBoxTest, PanesGoBelowTheTabRow)
{
    cl_tabs_box* tabs = open_tabs("");
    ASSERT_NE(tabs, nullptr) << debug_text();
    ASSERT_TRUE(tabs->add_tab("One", "test_one", "", ""));
    RECT first{};
    ASSERT_TRUE(tabs->SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(tabs->pane_origin.x, 2);
    EXPECT_EQ(tabs->pane_origin.y, first.bottom - first.top + 3);
    // The client-edge and multi-line bits of the record are not given to the control.
    EXPECT_FALSE(tabs->GetStyle() & TCS_MULTILINE);
    EXPECT_FALSE(tabs->GetExStyle() & WS_EX_CLIENTEDGE);
}

TEST_F(TabBoxTest, TabsAreDeletedWithTheirEntries)
{
    cl_tabs_box* tabs = open_tabs("");
    ASSERT_NE(tabs, nullptr);
    for (const char* t : {"A", "B", "C"}) tabs->add_tab(t, CString("test_") + t, "", "");
    tabs->delete_tab(1);
    ASSERT_EQ(tabs->get_tab_count(), 2);
    ASSERT_EQ(tabs->tabs.GetSize(), 2);
    EXPECT_EQ(tabs->tabs[1].name, "test_C");
    tabs->delete_tab(7);  // no such tab: nothing
    EXPECT_EQ(tabs->tabs.GetSize(), 2);
    tabs->set_cur_tab(1);
    EXPECT_EQ(tabs->get_cur_tab_text(), "C");
    int picked = 0;
    tabs->set_item_value(&picked);
    int read = -1;
    tabs->get_item_value(&read);
    EXPECT_EQ(read, 0);
}

TEST_F(TabBoxTest, NoCurrentTabIsAnInvalidArgument)
{
    cl_tabs_box* tabs = open_tabs("");
    ASSERT_NE(tabs, nullptr);
    // The framework throws its exceptions by pointer.
    auto invalid = [](auto read) {
        try {
            read();
        } catch (CInvalidArgException* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(invalid([&] { tabs->get_cur_tab_text(); }));
    EXPECT_TRUE(invalid([&] { tabs->get_cur_tab_name(); }));
    // A box without its control adds nothing.
    cl_tab_ctrl_box bare("bare", DCL_TYPE_TAB_CTRL, nullptr);
    EXPECT_FALSE(bare.add_tab("X", "test_x", "", ""));
    EXPECT_EQ(bare.get_tab_count(), 0);
    EXPECT_EQ(bare.get_cur_tab(), -1);
}

TEST_F(TabBoxTest, TheUsersSwitchWritesTheGlobalAndRunsTheCommand)
{
    cl_tabs_box* tabs = open_tabs("global = \"itest_t\"; max_value = 1; command = dc_test_rec(1, \"switched\");");
    ASSERT_NE(tabs, nullptr);
    for (const char* t : {"A", "B", "C"}) tabs->add_tab(t, CString("test_") + t, "", "");
    tabs->SetFocus();
    tabs->SendMessage(ZEV_UM_USER_SELECT, WPARAM(-1), reinterpret_cast<LPARAM>("C"));
    EXPECT_EQ(tabs->get_cur_tab(), 2);
    // The global keeps to the item's limits.
    EXPECT_EQ(global_int("itest_t"), 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 switched"}));
}
