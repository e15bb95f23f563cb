// The control record: defaults, stores of each width, the moveable defaults carried within a
// load, and the trace of a skip rule given twice.
#include "dcl_fixture.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_ui_hooks.h"

TEST_F(DclTest, FreshRecordDefaults)
{
    cl_dcl_data d;
    EXPECT_EQ(d.is_enabled, 1);
    EXPECT_EQ(d.decimal_places, -1);
    EXPECT_EQ(d.help_toolbar_position, -1);
    EXPECT_EQ(d.sliders, 2);
    EXPECT_EQ(d.tics, 10);
    EXPECT_EQ(d.thumbnail_width, 60);
    EXPECT_EQ(d.thumbnail_height, 60);
    EXPECT_EQ(d.use_value_box, 1);
    EXPECT_EQ(d.slider_on_left, 0);
    EXPECT_EQ(d.max_value, 99999999.0);
    EXPECT_EQ(d.min_value, -99999999.0);
    EXPECT_EQ(d.runtime_int_6, -1);
    EXPECT_EQ(d.runtime_int_7, -1);
    int texts = 0, others = 0;
    for (int n = 1; n <= 198; ++n) {
        dcl_field_kind kind;
        void* f = d.field_address(n, &kind);
        ASSERT_NE(f, nullptr) << n;
        if (kind == DCL_FIELD_TEXT) {
            EXPECT_TRUE(static_cast<CString*>(f)->IsEmpty()) << n;
            ++texts;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(texts + others, 198);
    dcl_field_kind kind;
    EXPECT_EQ(d.field_address(199, &kind), nullptr);
    EXPECT_EQ(kind, DCL_FIELD_NONE);
}

TEST_F(DclTest, EveryAttributeKeywordStoresIntoItsField)
{
    // Each int, real and string keyword, set in a control, changes its own field only.
    for (int row = 0; row < DCL_KEYWORD_COUNT; ++row) {
        const cl_dcl_keyword& k = dcl_keyword_table[row];
        std::string value;
        if (k.token_class == DCL_INT_VARIABLE) value = "7";
        else if (k.token_class == DCL_DOUBLE_VARIABLE) value = "7.5";
        else if (k.token_class == DCL_STRING_VARIABLE) value = "\"seven\"";
        else continue;
        ASSERT_EQ(compile(std::string("test_dlg : dialog { text { ") + k.keyword + " = " + value + "; } }\n"), 0)
            << k.keyword << errors;
        cl_dialog_item* item = dialog->items[1];
        if (k.field > 200) {
            EXPECT_EQ(item->modeless + item->always_on_top + item->minimizable, 7) << k.keyword;
            continue;
        }
        dcl_field_kind kind;
        void* f = item->dcl_data.field_address(int(k.field), &kind);
        switch (kind) {
        case DCL_FIELD_INT: EXPECT_EQ(*static_cast<int*>(f), 7) << k.keyword; break;
        case DCL_FIELD_FLAG: EXPECT_EQ(*static_cast<BYTE*>(f), 7) << k.keyword; break;
        case DCL_FIELD_DOUBLE: EXPECT_EQ(*static_cast<double*>(f), 7.5) << k.keyword; break;
        case DCL_FIELD_TEXT: EXPECT_EQ(*static_cast<CString*>(f), "seven") << k.keyword; break;
        default: ADD_FAILURE() << k.keyword;
        }
    }
}

TEST_F(DclTest, KeywordTableShape)
{
    int counts[300] = {};
    for (const cl_dcl_keyword& k : dcl_keyword_table) ++counts[k.token_class];
    EXPECT_EQ(counts[DCL_COMMAND_VARIABLE], 16);
    EXPECT_EQ(counts[DCL_CONTROL], 36);
    EXPECT_EQ(counts[DCL_DIALOG], 1);
    EXPECT_EQ(counts[DCL_CONSTANT], 2);
    EXPECT_EQ(counts[DCL_INT_VARIABLE], 101);
    EXPECT_EQ(counts[DCL_DOUBLE_VARIABLE], 22);
    EXPECT_EQ(counts[DCL_STRING_VARIABLE], 65);
    EXPECT_EQ(get_dcl_constant_table().GetCount(), 47);
    int value = -1;
    EXPECT_TRUE(get_dcl_constant_table().Lookup("UNIT_DATABASE", value));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(dcl_keyword_table[find_dcl_keyword("alignment")].field, dcl_keyword_table[find_dcl_keyword("align")].field);
    EXPECT_NE(dcl_keyword_table[find_dcl_keyword("skip_if_not_global4")].field,
              dcl_keyword_table[find_dcl_keyword("skip_if_not_global5")].field);
    EXPECT_EQ(dcl_token_name(DCL_VALUE_TABLE), "DCL_VALUE_TABLE");
    EXPECT_EQ(dcl_token_name('{'), "TOKEN: {");
}

TEST_F(DclTest, FlagBytesDoNotClobberEachOther)
{
    EXPECT_EQ(compile("test_dlg : dialog { slider { slider_on_left = 1; use_value_box = 0; } }\n"), 0) << errors;
    EXPECT_EQ(dialog->items[1]->dcl_data.slider_on_left, 1);
    EXPECT_EQ(dialog->items[1]->dcl_data.use_value_box, 0);
    EXPECT_EQ(compile("test_dlg : dialog { slider { use_value_box = 258; } }\n"), 0) << errors;
    EXPECT_EQ(dialog->items[1]->dcl_data.use_value_box, 2);
    EXPECT_EQ(dialog->items[1]->dcl_data.slider_on_left, 0);
}

TEST_F(DclTest, MoveableDefaultsCarryWithinALoad)
{
    EXPECT_EQ(compile("test_dlg : dialog { text { } text { moveable_x = 2.5; moveable_y = 1; } text { } }\n"), 0)
        << errors;
    EXPECT_EQ(dialog->items[1]->dcl_data.moveable_x, 0.0);
    EXPECT_EQ(dialog->items[2]->dcl_data.moveable_x, 2.5);
    EXPECT_EQ(dialog->items[3]->dcl_data.moveable_x, 2.5);
    EXPECT_EQ(dialog->items[3]->dcl_data.moveable_y, 1.0);
    EXPECT_EQ(compile("test_dlg : dialog { text { } }\n"), 0);
    EXPECT_EQ(dialog->items[1]->dcl_data.moveable_x, 0.0);
}

TEST_F(DclTest, SkipRulesKeepTheirOwnTextsAndASecondOneIsTraced)
{
    EXPECT_EQ(compile("test_dlg : dialog { text { skip_if_not_global3 = \"a\"; skip_if_not_global4 = \"b\"; "
                      "skip_if_not_global5 = \"c\"; skip_if_not_global5 = \"d\"; } }\n"),
              0)
        << errors;
    cl_dcl_data& d = dialog->items[1]->dcl_data;
    EXPECT_EQ(d.skip_if_not_global3, "a");
    EXPECT_EQ(d.skip_if_not_global4, "b");
    EXPECT_EQ(d.skip_if_not_global5, "d");
    EXPECT_TRUE(traced("Setting DCL SKIP_IF variable twice: skip_if_not_global5 ('c' and 'd')"));
}

TEST_F(DclTest, DeveloperLinesOfTheParserAreWrittenButNeverShownOrCounted)
{
    static int shown = 0;
    shown = 0;
    g_zev_ui_hooks.error_dialog = [](const cl_error_report&) { return ++shown, 0; };
    const std::string text =
        "test_dlg : dialog { text { label = \"a\".member; skip_if_global = \"x\"; skip_if_global = \"y\"; } }\n";
    for (bool switched_on : {false, true}) {
        g_trace_settings.show_traces_in_release = switched_on;
        zev_debug_output_clear();
        EXPECT_EQ(compile(text), 0) << switched_on << errors;
        EXPECT_EQ(error_count, 0) << switched_on;
        EXPECT_TRUE(traced("*** ERROR: Member not allowed")) << switched_on;
        EXPECT_TRUE(traced("*** ERROR: Setting DCL SKIP_IF variable twice: skip_if_global ('x' and 'y')")) << switched_on;
        EXPECT_EQ(dialog->items[1]->dcl_data.label, "") << "a member is never stored";
    }
    g_zev_ui_hooks.error_dialog = nullptr;
    EXPECT_EQ(shown, 0);
}

TEST_F(DclTest, TranslatedAttributesPassThroughTheLanguageHandler)
{
    g_zev_translate = [](const CString& w) { return CString("T:") + w; };
    EXPECT_EQ(compile("test_dlg : dialog { label = \"x\"; help_tip = \"y\"; tool_tip = \"z\"; value = \"v\"; }\n"), 0);
    g_zev_translate = nullptr;
    cl_dcl_data& d = dialog->dialog_item.dcl_data;
    EXPECT_EQ(d.label, "T:x");
    EXPECT_EQ(d.help_tip, "T:y");
    EXPECT_EQ(d.tool_tip, "z");
    EXPECT_EQ(d.value, "v");
}
