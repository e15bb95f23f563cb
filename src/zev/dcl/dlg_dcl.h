// The dialog language's words: the keyword table, the named constants and the token codes.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

// The scanner's token codes DCL_COMMAND ... DCL_MEMBER (257 to 270) come from the grammar's token
// declarations; other codes are single characters, 0 (DCL_YYEOF) the end of input.
#include "dlg_yacc.tab.h"

// Control types: a control-type keyword's type, and the item's class and window.
constexpr UINT DCL_TYPE_CHECK_BOX = 1;
constexpr UINT DCL_TYPE_COLOR_BOX = 2;
constexpr UINT DCL_TYPE_COLUMN = 3;
constexpr UINT DCL_TYPE_COMBO_BOX = 4;
constexpr UINT DCL_TYPE_DIALOG = 5;
constexpr UINT DCL_TYPE_EDIT_BOX = 6;
constexpr UINT DCL_TYPE_GROUP_COLUMN = 7;
constexpr UINT DCL_TYPE_GROUP_ROW = 8;
constexpr UINT DCL_TYPE_IMAGE_BOX = 9;
constexpr UINT DCL_TYPE_IMAGE_BUTTON = 10;
constexpr UINT DCL_TYPE_INCLUDE = 11;
constexpr UINT DCL_TYPE_LIST_BOX = 12;
constexpr UINT DCL_TYPE_PUSH_BUTTON = 13;
constexpr UINT DCL_TYPE_RADIO_BUTTON = 14;
constexpr UINT DCL_TYPE_RETIREMENT_BUTTON = 15;
constexpr UINT DCL_TYPE_ROW = 16;
constexpr UINT DCL_TYPE_SPACER = 17;
constexpr UINT DCL_TYPE_TEXT = 18;
constexpr UINT DCL_TYPE_VALUE_BOX = 19;
constexpr UINT DCL_TYPE_WINDOW_BOX = 20;
constexpr UINT DCL_TYPE_PLAIN_STATIC = 21;
constexpr UINT DCL_TYPE_TAB_CTRL = 22;
constexpr UINT DCL_TYPE_COLOR_BUTTON = 23;
constexpr UINT DCL_TYPE_LIST_TREE = 24;
constexpr UINT DCL_TYPE_THUMBNAIL_BOX = 25;
constexpr UINT DCL_TYPE_LIST_TREE_NOCHK = 26;
constexpr UINT DCL_TYPE_BUTTON_ROW = 27;
constexpr UINT DCL_TYPE_ICON_BUTTON = 28;
constexpr UINT DCL_TYPE_SLIDER = 29;
constexpr UINT DCL_TYPE_SELECTION_LIST_BOX = 30;
constexpr UINT DCL_TYPE_DATE_BOX = 31;
constexpr UINT DCL_TYPE_TIME_BOX = 32;
constexpr UINT DCL_TYPE_TEXT_BUTTON = 33;
constexpr UINT DCL_TYPE_PROGRESS = 34;
constexpr UINT DCL_TYPE_BUTTON_TAB_CONTROL = 35;
constexpr UINT DCL_TYPE_RICHEDIT_BOX = 36;
constexpr UINT DCL_TYPE_TRANSLATED = 37;
constexpr UINT DCL_TYPE_CMENU = 38;
constexpr UINT DCL_TYPE_HTML_BOX = 39;
constexpr UINT DCL_TYPE_LAST = DCL_TYPE_HTML_BOX;

struct cl_dcl_keyword {
    const char* keyword;
    UINT token_class;
    UINT field;         // record field number, command list index, or 0
    UINT value;         // 1 for `true`
    UINT control_type;  // control-type rows: the type; DCL_TYPE_TRANSLATED marks a translated string attribute
    const char* short_name;
};

// The number of event command lists of every control, one per command keyword (the field of
// a command keyword's row).
constexpr int DCL_COMMAND_LIST_COUNT = 16;

constexpr int DCL_KEYWORD_COUNT = 243;
extern const cl_dcl_keyword dcl_keyword_table[DCL_KEYWORD_COUNT];

// The first row whose keyword equals the name (case-sensitive), or -1.
int find_dcl_keyword(const char* name);

// The named constants of dialog files.
class cl_constant_table : public CMapStringTo<int> {
public:
    cl_constant_table();
    void add_dcl_constants();
};
cl_constant_table& get_dcl_constant_table();

// A token code's name for diagnostics.
CString dcl_token_name(int code);
