// The dialog language's words: the keyword table, the named constants and the token codes.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

// Token codes of the scanner (the parser's terminals); other codes are single characters.
enum dcl_token_code {
    DCL_TOKEN_END = 0,
    DCL_COMMAND = 257,
    DCL_COMMAND_VARIABLE = 258,
    DCL_CONTROL = 259,
    DCL_DIALOG = 260,
    DCL_CONSTANT = 261,
    DCL_INT_VARIABLE = 262,
    DCL_DOUBLE_VARIABLE = 263,
    DCL_DOUBLE_CONSTANT = 264,
    DCL_VARIABLE = 265,
    DCL_STRING_CONSTANT = 266,
    DCL_STRING_CONSTANT_SINGLE = 267,
    DCL_STRING_VARIABLE = 268,
    DCL_VALUE_TABLE = 269,
    DCL_MEMBER = 270,
};

struct cl_dcl_keyword {
    const char* keyword;
    UINT token_class;
    UINT field;         // record field number, command list index, or 0
    UINT value;         // 1 for `true`
    UINT control_type;  // control-type rows: the type; 37 marks a translated string attribute
    const char* short_name;
};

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
