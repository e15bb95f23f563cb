// Paned dialogs: the window height between the split and the full pane, the lower-pane controls
// of a tab's sub-dialog, the moveable OK button, and the traces of dialogs that cannot be paned.
#include "zev/dialogs/dialogs_fixture.h"
#include "zev/dialogs/zev_dialog_tabs.h"

namespace {

void set_bool(const char* name, bool on)
{
    // The bool global is written as a BYTE at index 0.
    BYTE v = on ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &v, 0);
}

int height_of(CWnd* w)
{
    RECT r;
    w->GetWindowRect(&r);
    return r.bottom - r.top;
}

// The bottom of a control's window below the top of a dialog's window.
int bottom_below(cl_dynamic_dialog* owner, const char* sid, CWnd* top_of)
{
    // Both rectangles are in screen coordinates. Subtracting the dialog's top therefore measures a
    // control of a sub-dialog against the main dialog as well.
    RECT c, d;
    owner->get_control(sid)->GetWindowRect(&c);
    top_of->GetWindowRect(&d);
    return c.bottom - d.top;
}

}  // namespace

class PanedTest : public DialogTest {};

TEST_F(PanedTest, PlainDialogSwitchesBetweenSplitAndFullHeight)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P%"; pane_dialog_global = "btest_pane";
        edit_box { sid = "top"; }
        edit_box { sid = "pane_split"; }
        edit_box { sid = "lower"; } edit_box { sid = "lower2"; } edit_box { sid = "lower3"; }
        edit_box { sid = "pane_bottom"; }
        push_button { sid = "OK_MOVEABLE"; label = "OK"; } })");
    ASSERT_TRUE(d);
    // The expected heights are the bottom of the split or bottom control plus 16. For example, a
    // bottom 100 pixels below the top gives 116.
    int split = bottom_below(d, "pane_split", d) + 16;
    int full = bottom_below(d, "pane_bottom", d) + 16;
    ASSERT_LT(split, full);
    RECT before;
    d->GetWindowRect(&before);

    // With the pane global false, the window takes the split height. Its left, top and width stay
    // the same, and the moveable OK button ends 14 pixels above the window's bottom.
    set_bool("btest_pane", false);
    show_paned_dlg(d, true, "post_init");
    EXPECT_EQ(split, height_of(d));
    RECT after, ok;
    d->GetWindowRect(&after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
    d->get_control("OK_MOVEABLE")->GetWindowRect(&ok);
    EXPECT_EQ(after.bottom - 14, ok.bottom);

    // With the global true the window grows to the full height, and the OK button moves so it
    // stays 14 pixels above the bottom.
    set_bool("btest_pane", true);
    show_paned_dlg(d, false, "toggle");
    EXPECT_EQ(full, height_of(d));
    d->get_control("OK_MOVEABLE")->GetWindowRect(&ok);
    d->GetWindowRect(&after);
    EXPECT_EQ(after.bottom - 14, ok.bottom);
}

TEST_F(PanedTest, DialogsThatCannotBePanedAreTraced)
{
    // This dialog has no pane_dialog_global, so both the dialog path and the sub-dialog path only
    // leave a trace.
    cl_dynamic_dialog* plain = open(R"(test_dlg : dialog { label = "N%"; edit_box { sid = "a"; } })");
    ASSERT_TRUE(plain);
    int h = height_of(plain);
    show_paned_dlg(plain, true, "test");
    EXPECT_TRUE(traced("pane_dialog_global not set for dialog: test_dlg"));
    show_paned_tab_items(plain);
    EXPECT_TRUE(traced("pane_dialog_global not set for sub_dialog: test_dlg"));
    // This one has the global and a split control but no pane_bottom. It is traced as not
    // resizable, and both dialogs keep their heights.
    cl_dynamic_dialog* half = open(R"(test_half : dialog { label = "H%"; pane_dialog_global = "btest_pane";
        edit_box { sid = "pane_split"; } })", "test_half");
    ASSERT_TRUE(half);
    int half_height = height_of(half);
    show_paned_dlg(half, true, "test");
    EXPECT_TRUE(traced("Cannot resize this pane dialog."));
    EXPECT_EQ(h, height_of(plain));
    EXPECT_EQ(half_height, height_of(half));
}

TEST_F(PanedTest, TabSubDialogShowsItsLowerPaneOnlyWhenExpanded)
{
    // The page marks "lower" with do_hide. Every control below pane_split must still follow the
    // pane state.
    write("test", "test_page.dcl", R"(test_page : dialog { label = "page"; modeless = 1; fixed_location = 1;
        pane_dialog_global = "btest_pane";
        edit_box { sid = "top"; }
        edit_box { sid = "pane_split"; }
        edit_box { sid = "lower"; do_hide = 1; }
        edit_box { sid = "lowest"; }
        edit_box { sid = "pane_bottom"; } })");
    // Set before the dialog opens, so the tab dialog and its page start at the split height.
    set_bool("btest_pane", false);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "T%"; pane_dialog_global = "btest_pane";
        tab_ctrl { sid = "subdlg"; width = 200; height = 60;
            init_command { dc_add_tab("Page", "test_page"); dc_start_tab(); } } })");
    ASSERT_TRUE(d);
    cl_tabs_box* tabs = as_tabs_box(d->get_control("subdlg"));
    ASSERT_TRUE(tabs && tabs->sub_dialog);
    cl_dynamic_dialog* page = tabs->sub_dialog;
    // Measured against the main dialog's top, because the page is hosted inside it.
    int split = bottom_below(page, "pane_split", d) + 16;
    int full = bottom_below(page, "pane_bottom", d) + 16;
    EXPECT_EQ(split, height_of(d));
    EXPECT_EQ(height_of(d), height_of(page));  // the pane is as high as its dialog
    EXPECT_TRUE(page->get_control("top")->IsWindowVisible());
    EXPECT_TRUE(page->get_control("pane_split")->IsWindowVisible());
    // Every control below pane_split is hidden while the pane is split.
    for (const char* sid : {"lower", "lowest", "pane_bottom"}) EXPECT_FALSE(page->get_control(sid)->IsWindowVisible()) << sid;

    // Expanding sets the full height, stores it in pane_full_height and shows every lower control,
    // including the do_hide one.
    set_bool("btest_pane", true);
    show_paned_dlg(d, false, "toggle");
    EXPECT_EQ(full, height_of(d));
    EXPECT_EQ(full, d->pane_full_height);
    for (const char* sid : {"lower", "lowest", "pane_bottom"}) EXPECT_TRUE(page->get_control(sid)->IsWindowVisible()) << sid;
    // Without reset the stored heights only grow.
    d->pane_split_height = 1000;
    set_bool("btest_pane", false);
    show_paned_dlg(d, false, "toggle");
    EXPECT_EQ(1000, height_of(d));
    show_paned_dlg(d, true, "toggle");
    EXPECT_EQ(split, height_of(d));
}
