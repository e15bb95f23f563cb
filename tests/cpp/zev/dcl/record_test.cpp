// The control record: its numbered fields and their defaults, stores of each width, the
// moveable defaults carried within a load, and the trace of a skip rule given twice.
#include <iterator>
#include <map>

#include "dcl_fixture.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_ui_hooks.h"

namespace {

size_t field_size(dcl_field_kind kind)
{
    switch (kind) {
    case DCL_FIELD_TEXT: return sizeof(CString);
    case DCL_FIELD_INT: return sizeof(int);
    case DCL_FIELD_DOUBLE: return sizeof(double);
    case DCL_FIELD_FLAG: return sizeof(BYTE);
    case DCL_FIELD_RECT: return sizeof(RECT);
    default: return 0;
    }
}

}  // namespace

TEST_F(DclTest, FieldNumbersNameEachFieldOfTheRecordOnce)
{
    // Numbers 1 to 198 each name a field of their own, inside the record and overlapping no
    // other; the kinds come in these numbers. No other number names a field.
    cl_dcl_data d;
    const char* begin = reinterpret_cast<const char*>(&d);
    const char* end = begin + sizeof d;
    std::map<const char*, std::pair<size_t, int>> spans;  // start -> size, number
    std::map<dcl_field_kind, int> counts;
    for (int n = 1; n <= 198; ++n) {
        dcl_field_kind kind = DCL_FIELD_NONE;
        const char* f = static_cast<const char*>(d.field_address(n, &kind));
        ASSERT_NE(f, nullptr) << n;
        ASSERT_NE(field_size(kind), 0u) << n;
        EXPECT_TRUE(f >= begin && f + field_size(kind) <= end) << n;
        EXPECT_TRUE(spans.emplace(f, std::make_pair(field_size(kind), n)).second) << n << " shares its field";
        ++counts[kind];
    }
    for (auto it = spans.begin(), next = std::next(it); next != spans.end(); ++it, ++next)
        EXPECT_LE(it->first + it->second.first, next->first) << it->second.second << " overlaps " << next->second.second;
    EXPECT_EQ(counts, (std::map<dcl_field_kind, int>{{DCL_FIELD_TEXT, 65},
                                                     {DCL_FIELD_INT, 107},
                                                     {DCL_FIELD_DOUBLE, 22},
                                                     {DCL_FIELD_FLAG, 2},
                                                     {DCL_FIELD_RECT, 2}}));
    for (int n : {-1, 0, 199, DCL_ITEM_FIELD_MODELESS, DCL_ITEM_FIELD_MINIMIZABLE}) {
        dcl_field_kind kind = DCL_FIELD_TEXT;
        EXPECT_EQ(d.field_address(n, &kind), nullptr) << n;
        EXPECT_EQ(kind, DCL_FIELD_NONE) << n;
    }
}

TEST_F(DclTest, AFreshRecordIsEmptyButForItsDefaults)
{
    // Every field reached by its number is empty or zero, but for these.
    cl_dcl_data d;
    const std::map<const void*, double> defaults = {
        {&d.is_enabled, 1},         {&d.decimal_places, -1},       {&d.help_toolbar_position, -1},
        {&d.sliders, 2},            {&d.tics, 10},                 {&d.thumbnail_width, 60},
        {&d.thumbnail_height, 60},  {&d.use_value_box, 1},         {&d.max_value, 99999999.0},
        {&d.min_value, -99999999.0}, {&d.runtime_int_6, -1},       {&d.runtime_int_7, -1},
    };
    size_t defaults_seen = 0;
    for (int n = 1; n <= 198; ++n) {
        dcl_field_kind kind = DCL_FIELD_NONE;
        void* f = d.field_address(n, &kind);
        ASSERT_NE(f, nullptr) << n;
        auto it = defaults.find(f);
        double expected = it == defaults.end() ? 0.0 : it->second;
        defaults_seen += it != defaults.end();
        switch (kind) {
        case DCL_FIELD_TEXT: EXPECT_EQ(*static_cast<CString*>(f), "") << n; break;
        case DCL_FIELD_INT: EXPECT_EQ(*static_cast<int*>(f), expected) << n; break;
        case DCL_FIELD_DOUBLE: EXPECT_EQ(*static_cast<double*>(f), expected) << n; break;
        case DCL_FIELD_FLAG: EXPECT_EQ(*static_cast<BYTE*>(f), expected) << n; break;
        case DCL_FIELD_RECT: {
            const RECT& r = *static_cast<RECT*>(f);
            EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) << n;
            break;
        }
        default: ADD_FAILURE() << n;
        }
    }
    EXPECT_EQ(defaults_seen, defaults.size());  // each default is a numbered field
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
