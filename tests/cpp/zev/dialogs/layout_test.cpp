// Layout tables: sizes and positions in dialog units by control type and alignment, skip rules,
// control defaults and radio groups, checked against values computed by hand.
#include "dialogs_fixture.h"
#include "zev/dcl/dlg_layout.h"
#include "zev/dialogs/zev_dialog_controls.h"

namespace {

struct laid_out {
    int x, y, width, height;
};

}  // namespace

class LayoutTest : public DialogTest {
protected:
    // Opens the dialog modeless (laid out, windows made) and returns the item with the sid.
    cl_dialog_item* item(const char* sid)
    {
        for (cl_dialog_item* i : dialog->items)
            if (i && i->dcl_data.sid == sid) return i;
        ADD_FAILURE() << "no item " << sid;
        static cl_dialog_item none("none", 17, nullptr);
        return &none;
    }
    void layout(const std::string& body)
    {
        dialog = open("test_dlg : dialog { label = \"L%\"; modeless = 1;\n" + body + "\n}\n");
        ASSERT_NE(dialog, nullptr) << debug_text();
    }
    static laid_out box(const cl_dialog_item* i) { return {i->x, i->y, i->width, i->height}; }
    cl_dynamic_dialog* dialog = nullptr;
};

static void expect_box(const laid_out& got, const laid_out& want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what << " x";
    EXPECT_EQ(got.y, want.y) << what << " y";
    EXPECT_EQ(got.width, want.width) << what << " width";
    EXPECT_EQ(got.height, want.height) << what << " height";
}

// Leaf sizes without labels: control width 8 + per-type additions, heights in lines of 8.
TEST_F(LayoutTest, ControlSizesByType)
{
    layout(R"(
        check_box { sid = "check"; }
        radio_button { sid = "radio"; }
        push_button { sid = "push"; }
        push_button { sid = "wide"; width = 20; }
        edit_box { sid = "edit"; characters = 10; }
        combo_box { sid = "combo"; value_table "a" = 1; }
        list_box { sid = "list"; value_table "a" = 1; value_table "b" = 2; value_table "c" = 3; }
        thumbnail_box { sid = "thumb"; }
        value_box { sid = "value"; }
        text { sid = "text"; label = "one\ntwo\nthree"; }
        color_box { sid = "color"; }
    )");
    struct row {
        const char* sid;
        int width, height;
    } rows[] = {
        {"check", 16, 9},     // 8 + 8; trunc(floor(1.1 * 8 + 0.49999))
        {"radio", 16, 9},
        {"push", 8, 14},      // 1.7 lines: 13.6 -> 14
        {"wide", 80, 14},     // width 20 x 4
        {"edit", 56, 13},     // 10 x 4 + 8 + 0 + 8; 1.6 lines -> 13
        {"combo", 48, 12},    // 8 characters; 1.5 lines
        {"list", 0, 36},      // 3 entries + 1.5 lines (widened to the column below)
        {"thumb", 96, 64},    // 24 x 4, 8 lines
        {"value", 64, 13},    // 8 characters: 48, + 2 + 7 x 2 spinners
        {"color", 48, 14},    // 8 characters; 1.8 lines
    };
    for (const row& r : rows) {
        cl_dialog_item* i = item(r.sid);
        if (r.width) EXPECT_EQ(i->control_width, r.width) << r.sid;
        EXPECT_EQ(i->control_height, r.height) << r.sid;
    }
    // A text label with two line breaks: 1.1 + 2 x 1.15 = 3.4 lines = 27.
    EXPECT_EQ(item("text")->control_height, 27);
    EXPECT_TRUE(item("text")->dcl_data.multi_line);
}

// Sizes a dialog file gives beyond what a dialog holds are held to its largest length.
TEST_F(LayoutTest, SizesBeyondADialogAreHeldToItsLargestLength)
{
    const int most = DIALOG_UNITS_LIMIT;
    // 8.3e101 lines, and reals and integers far beyond what an int holds, either sign.
    const std::string huge = "83" + std::string(100, '0') + ".0", vast = "1" + std::string(300, '0') + ".5";
    layout("column { sid = \"col\"; imargy = 99999999999;\n"
           "  combo_box { sid = \"combo\"; combo_height = " + huge + "; }\n"
           "  edit_box { sid = \"tall\"; height = " + vast + "; characters = -" + vast + "; }\n"
           "  push_button { sid = \"wide\"; width = " + vast + "; margx = -99999999999; }\n"
           "  value_box { sid = \"value\"; sliders = 2000000000; slider_bar_width = " + vast + "; }\n"
           "}");
    EXPECT_EQ(item("combo")->rect.bottom - item("combo")->rect.top, most);
    EXPECT_EQ(item("tall")->control_height, most);
    EXPECT_EQ(item("wide")->control_width, most);
    EXPECT_EQ(item("value")->control_width, most);
    for (const cl_dialog_item* i : {item("col"), &dialog->dialog_item}) {
        EXPECT_LE(i->width, most);
        EXPECT_LE(i->height, most);
        EXPECT_GE(i->height, 0);
    }
}

// The column of three check boxes: margins collapse between neighbours.
TEST_F(LayoutTest, ColumnOfCheckBoxes)
{
    layout(R"(
        column { sid = "col";
            check_box { sid = "a"; } check_box { sid = "b"; } check_box { sid = "c"; }
        }
    )");
    cl_dialog_item* col = item("col");
    EXPECT_EQ(col->width, 22);   // 16 + 3 + 3
    EXPECT_EQ(col->height, 35);  // 2 + 9 + 2 + 9 + 2 + 9 + 2
    // The dialog: inner margins 3 and 2 around a column with outer margins 0.
    EXPECT_EQ(dialog->dialog_item.width, 28);
    EXPECT_EQ(dialog->dialog_item.height, 39);
    expect_box(box(col), {3, 2, 22, 35}, "col");
    expect_box(box(item("a")), {6, 4, 16, 9}, "a");
    expect_box(box(item("b")), {6, 15, 16, 9}, "b");
    expect_box(box(item("c")), {6, 26, 16, 9}, "c");
}

// Alignment inside a column: buttons keep their width ("l", "c", "r"); other controls widen.
TEST_F(LayoutTest, ColumnAlignments)
{
    layout(R"(
        push_button { sid = "wide"; width = 10; }
        push_button { sid = "left"; align = "l"; }
        push_button { sid = "centre"; align = "c"; }
        push_button { sid = "right"; align = "r"; }
        check_box { sid = "check"; }
    )");
    // The dialog is 40 + 3 + 3 = 46 wide inside; every child has 3 on each side.
    EXPECT_EQ(dialog->dialog_item.width, 46);
    EXPECT_EQ(item("left")->x, 3);
    EXPECT_EQ(item("centre")->x, 3 + (46 - 3 - 3 - 8) / 2);
    EXPECT_EQ(item("right")->x, 3 + 46 - 3 - 8);  // the left spacing is not taken off
    EXPECT_EQ(item("check")->width, 40);           // widened to the group less its spacing
    EXPECT_EQ(item("check")->x, 3);
}

// Alignment across a row: "t" top, "b" bottom, anything else centred; buttons keep their height.
TEST_F(LayoutTest, RowAlignments)
{
    layout(R"(
        row { sid = "row";
            push_button { sid = "tall"; height = 3; }
            push_button { sid = "bottom"; align = "b"; }
            push_button { sid = "top"; align = "t"; }
            push_button { sid = "middle"; }
        }
    )");
    cl_dialog_item* row = item("row");
    EXPECT_EQ(row->height, 28);                  // 24 + 2 + 2
    EXPECT_EQ(row->width, 3 + 8 + 3 + 8 + 3 + 8 + 3 + 8 + 3);
    int y = row->y;
    EXPECT_EQ(item("tall")->y, y + 2);
    EXPECT_EQ(item("bottom")->y, y + 2 + (28 - 2 - 14));
    EXPECT_EQ(item("top")->y, y + 2);
    EXPECT_EQ(item("middle")->y, y + 2 + (28 - 2 - 2 - 14) / 2);
    EXPECT_EQ(item("bottom")->x, row->x + 3 + 8 + 3);
}

// Skip rules: a skipped item takes no room; include rules win over skip rules.
TEST_F(LayoutTest, SkipAndIncludeRules)
{
    int one = 1, zero = 0;
    get_global_variable_array().set_global_int("itest_on", &one, 0);
    get_global_variable_array().set_global_int("itest_off", &zero, 0);
    layout(R"(
        check_box { sid = "skipped"; skip_if_global = "itest_on"; }
        check_box { sid = "shown"; skip_if_global = "itest_off"; skip_if_not_global = "itest_on"; }
        check_box { sid = "included"; skip_if_global = "itest_on"; include_if_global = "itest_on"; }
        column { sid = "group"; skip_if_not_global = "itest_off"; check_box { sid = "inside"; } }
        check_box { sid = "fifth"; skip_if_not_global5 = "itest_off"; }
    )");
    EXPECT_TRUE(item("fifth")->skip);  // every one of the five rules counts
    EXPECT_TRUE(item("skipped")->skip);
    EXPECT_EQ(item("skipped")->height, 0);
    EXPECT_FALSE(item("shown")->skip);
    EXPECT_FALSE(item("included")->skip);
    EXPECT_TRUE(item("inside")->skip);
    EXPECT_EQ(item("skipped")->GetSafeHwnd(), nullptr);
    EXPECT_NE(item("shown")->GetSafeHwnd(), nullptr);
}

// Styles and classes of the control defaults; radio groups split by a row.
TEST_F(LayoutTest, ControlDefaultsAndRadioGroups)
{
    layout(R"(
        radio_button { sid = "r1"; } radio_button { sid = "r2"; }
        row { radio_button { sid = "r3"; } radio_button { sid = "r4"; } }
        text { sid = "centred"; align = "c"; label = "t"; }
        edit_box { sid = "multi"; multi_line = 1; }
        combo_box { sid = "combo"; combo_height = 5; }
        push_button { sid = "push"; }
    )");
    EXPECT_TRUE(item("r1")->style & 0x20000);
    EXPECT_FALSE(item("r2")->style & 0x20000);
    EXPECT_TRUE(item("r3")->style & 0x20000);
    EXPECT_EQ(item("r2")->radio_first, item("r1"));
    EXPECT_EQ(item("r1")->radio_next, item("r2"));
    EXPECT_EQ(item("r4")->radio_first, item("r3"));
    EXPECT_EQ(item("r2")->radio_next, nullptr);
    EXPECT_EQ(item("centred")->style & 3u, 1u);
    EXPECT_TRUE(item("centred")->style & 0x200);
    EXPECT_EQ(item("multi")->style & 0x201004u, 0x201004u);
    EXPECT_FALSE(item("multi")->style & 0x80);
    EXPECT_EQ(item("combo")->rect.bottom - item("combo")->rect.top, 58);  // 5 x 8 + 18
    EXPECT_EQ(item("push")->window_class_name, "BUTTON");
    EXPECT_EQ(item("multi")->window_class_name, "EDIT");
    EXPECT_EQ(cl_dialog_item::get_window_class_name(0x93), "BUTTON");
    EXPECT_EQ(cl_dialog_item::get_window_class_name(0x99), "");
    EXPECT_EQ(find_control_defaults(DCL_TYPE_DATE_BOX), find_control_defaults(DCL_TYPE_PUSH_BUTTON));
}

// Labels: beside an edit box the control takes the right part; above a combo box the top.
TEST_F(LayoutTest, LabelWindowsBesideAndAbove)
{
    layout(R"(
        edit_box { sid = "edit"; label = "Name"; characters = 10; }
        combo_box { sid = "combo"; label = "Size"; }
    )");
    cl_dialog_item* edit = item("edit");
    ASSERT_NE(edit->label, nullptr);
    EXPECT_EQ(edit->dcl_data.label_position, 1);
    EXPECT_EQ(edit->label->rect_dlu.right, edit->rect.right - 10 * 4 - 4 - 2);
    ASSERT_NE(item("combo")->label, nullptr);
    EXPECT_EQ(item("combo")->label->rect_dlu.bottom, item("combo")->rect.top + 10 - 1);
    EXPECT_EQ(item("combo")->dcl_data.label_position, 2);
}

// Every label fits on one line in the window made for it, in the font it is drawn with: beside
// edit boxes of a labelled column (the longest label sets the column), above a combo box, in a
// text and on a check box; at two screen resolutions and with a larger dialog font.
TEST_F(LayoutTest, LabelsFitTheirWindowsOnOneLine)
{
    struct row {
        int dpi;
        const char* dialog_font;
    } rows[] = {{96, ""}, {144, ""}, {96, "font_size = 11;"}};
    const int check_mark_and_gap = 13 + 4;  // a check box's text starts after its mark
    for (const row& r : rows) {
        zev_screen_configure(1920, 1080, r.dpi);
        dialog = open(std::string("test_dlg : dialog { label = \"L%\"; modeless = 1; ") + r.dialog_font + R"(
            column {
                edit_box { sid = "to"; label = "To"; characters = 60; }
                edit_box { sid = "again"; label = "Repeat your e-mail"; characters = 60; }
                edit_box { sid = "long"; label = "Give the file a new numbered name"; characters = 20; }
            }
            combo_box { sid = "combo"; label = "Always face the camera, whatever happens"; }
            text { sid = "text"; label = "Keep the model's origin and its axes"; }
            check_box { sid = "check"; label = "Include faces of hidden groups"; } })");
        ASSERT_NE(dialog, nullptr) << debug_text();
        for (const char* sid : {"to", "again", "long", "combo", "text", "check"}) {
            cl_dialog_item* i = item(sid);
            CWnd* window = i->label ? static_cast<CWnd*>(i->label) : static_cast<CWnd*>(i);
            ASSERT_TRUE(window->GetSafeHwnd()) << sid;
            CString text;
            window->GetWindowText(text);
            RECT client;
            window->GetClientRect(&client);
            if (i->control_type == DCL_TYPE_CHECK_BOX) client.right -= check_mark_and_gap;
            HDC dc = GetDC(window->GetSafeHwnd());
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(window->SendMessage(WM_GETFONT)));
            SIZE size{};
            GetTextExtentPoint32A(dc, text.GetString(), text.GetLength(), &size);
            SelectObject(dc, old);
            ReleaseDC(window->GetSafeHwnd(), dc);
            EXPECT_LE(size.cx, client.right - client.left) << sid << " \"" << text.str() << "\" at " << r.dpi << " dpi "
                                                            << r.dialog_font;
        }
        dialog->DestroyWindow();
    }
    zev_screen_configure(1920, 1080, 96);
}

// The title: "%VER%" is added unless the label already holds a "%".
TEST_F(LayoutTest, TitleGetsTheVersionUnlessItHasAMacro)
{
    cl_dynamic_dialog* a = open("test_a : dialog { label = \"Alpha \"; modeless = 1; }\n", "test_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->title, "Alpha " + current_application_data.expand_macros("%VER%"));
    cl_dynamic_dialog* b = open("test_b : dialog { label = \"Beta %\"; modeless = 1; }\n", "test_b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title, "Beta %");
}

// The screen's scale factor: dots per inch / 96 rounded down to halves, at least 1.
TEST_F(LayoutTest, ScaleFactorAndDialogFonts)
{
    struct row {
        int dpi;
        double factor;
    } rows[] = {{96, 1.0}, {120, 1.0}, {144, 1.5}, {168, 1.5}, {192, 2.0}, {72, 1.0}};
    for (const row& r : rows) {
        zev_screen_configure(1920, 1080, r.dpi);
        EXPECT_DOUBLE_EQ(get_dpi_factor(), r.factor) << r.dpi;
    }
    zev_screen_configure(1920, 1080, 144);
    cl_dynamic_dialog* big = open("test_big : dialog { label = \"B%\"; modeless = 1; font_size = 10; }\n", "test_big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->font_point_size, 10);
    LOGFONTA lf{};
    big->get_dialog_font()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 24);  // (10 + 6) x 1.5
    zev_screen_configure(1920, 1080, 96);
    cl_dynamic_dialog* plain = open("test_plain : dialog { label = \"P%\"; modeless = 1; }\n", "test_plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->font_point_size, 8);
    plain->get_dialog_font()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 14);
}

TEST_F(LayoutTest, TemplateStylesBySpecialName)
{
    struct row {
        const char* name;
        DWORD style, ex_style;
        bool rpc;
    } rows[] = {
        {"vode_any", 0x10CC0040, 1, false},
        {"lumivex_zwcad_start_rendering", 0x10C80040, 1, false},
        {"zodizodar_settings", 0x10C80040, 0x40, false},
        {"lumivex_background_size", 0x10C80040, 0x40, false},
        {"lumivex_material_params", 0x10C80040, 0x40, false},
        {"kwodll_get_rpc_obj", 0x10CC0040, 1, true},
    };
    for (const row& r : rows) {
        cl_dynamic_dialog d(nullptr, "x", r.name);
        EXPECT_EQ(d.template_style, r.style) << r.name;
        EXPECT_EQ(d.template_ex_style, r.ex_style) << r.name;
        EXPECT_EQ(d.accepts_rpc_drop, r.rpc) << r.name;
    }
    // The template grows to hold each control, 5 beyond its far edges.
    cl_dynamic_dialog d(nullptr, "x", "x_y");
    d.extend_dialog_rect(RECT{10, 10, 50, 20});
    d.extend_dialog_rect(RECT{-5, 2, 30, 60});
    RECT t;
    d.get_template_rect(&t);
    EXPECT_EQ(t.left, -5);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.right, 55);
    EXPECT_EQ(t.bottom, 65);
}
