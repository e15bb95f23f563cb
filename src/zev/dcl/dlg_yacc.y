/* The dialog file grammar, its building actions and its error productions. Its token
   declarations are the one table of the scanner's token codes: each terminal X is DCL_X in the
   generated header, which the scanner and the keyword table use. */
%code requires {
class cl_dcl_loader;
class CString;
struct dlg_semantic_value {
    int row;        /* keyword-table row, or a character code */
    CString* text;  /* a token's text, kept by the loader until the compile ends */
};
}

%code {
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "zev/dcl/dlg_dcl.h"
#include "zev/dcl/dlg_dcl_dialog.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/dcl/dlg_yacc.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_trace.h"

#define YYINITDEPTH DCL_PARSER_STACK_DEPTH
#define YYMAXDEPTH DCL_PARSER_STACK_DEPTH

static int dlg_yylex(DLG_YYSTYPE* value, cl_dcl_loader* loader);
static void dlg_yyerror(cl_dcl_loader* loader, const char* message);

namespace {

int include_row()
{
    static const int row = find_dcl_keyword("INCLUDE");
    return row;
}

int integer_of(const CString* text) { return std::atoi(text ? text->GetString() : ""); }
double real_of(const CString* text) { return std::atof(text ? text->GetString() : ""); }
CString text_of(const CString* text) { return text ? *text : CString(); }
bool keyword_is(int row, const char* word)
{
    return row >= 0 && row < DCL_KEYWORD_COUNT && CString(dcl_keyword_table[row].keyword) == word;
}

void set_quoted_string(cl_dcl_loader* loader, int row, CString text)
{
    if (keyword_is(row, "help_text") || keyword_is(row, "help_additional") || keyword_is(row, "help_tip"))
        loader->dcl_report_seam();
    if (row >= 0 && row < DCL_KEYWORD_COUNT && dcl_keyword_table[row].control_type == DCL_TYPE_TRANSLATED &&
        g_zev_translate)
        text = g_zev_translate(text);
    loader->dcl_set_string(row, text);
}

}  // namespace
}

%expect 1
%define api.pure full
%define api.prefix {dlg_yy}
%define api.token.prefix {DCL_}
%token-table
%define api.value.type {struct dlg_semantic_value}
%parse-param {cl_dcl_loader* loader}
%lex-param {cl_dcl_loader* loader}

%token <text> COMMAND 257
%token <row> COMMAND_VARIABLE 258
%token <row> CONTROL 259
%token <row> DIALOG 260
%token <text> CONSTANT 261
%token <row> INT_VARIABLE 262
%token <row> DOUBLE_VARIABLE 263
%token <text> DOUBLE_CONSTANT 264
%token <text> VARIABLE 265
%token <text> STRING_CONSTANT 266
%token <text> STRING_CONSTANT_SINGLE 267
%token <row> STRING_VARIABLE 268
%token VALUE_TABLE 269
%token <text> MEMBER 270

/* After an error in recovery the lookahead is dropped; a recovery that only follows such a
   drop is no new error statement (it is not reported again). */
%destructor { if (yymsg && std::strncmp(yymsg, "Error: discarding", 17) == 0) loader->recovery_discarded = true; } <*> <>

%start dcl_file

%%

dcl_file
    : item_list
    ;

item_list
    : %empty
    | item_list item
    ;

item
    : block
    | statement
    | missing_semicolon
    | bad_statement ';'
    | bad_statement error
    | bad_statement
    ;

block
    : '{' item_list '}'
        { loader->dlg_error("Unexpected '{}' group. Not preceeded by : dialog or a control name."); }
    | header '{' item_list '}'
        { loader->dcl_end_control(); }
    ;

header
    : CONTROL
        { loader->dcl_start_control($1, ""); }
    | STRING_CONSTANT ':' STRING_CONSTANT
        { loader->dcl_start_prototype(text_of($1), text_of($3), include_row()); }
    | STRING_CONSTANT ':' CONTROL
        { loader->dcl_start_prototype(text_of($1), "", $3); }
    | STRING_CONSTANT ':' DIALOG
        { loader->dcl_start_dialog(text_of($1)); }
    ;

statement
    : COMMAND_VARIABLE start_list_1 '{' command_list '}'
        { loader->dcl_end_command_list(); }
    | COMMAND_VARIABLE '=' start_list_2 command ';'
        { loader->dcl_end_command_list(); }
    | VALUE_TABLE '(' CONSTANT ')' STRING_CONSTANT '=' CONSTANT ';'
        { loader->dcl_add_value(text_of($5), integer_of($7), 1, integer_of($3)); }
    | VALUE_TABLE STRING_CONSTANT '=' CONSTANT ';'
        { loader->dcl_add_value(text_of($2), integer_of($4), 0, 0); }
    | STRING_CONSTANT ';'
        { loader->dcl_start_control(include_row(), text_of($1)); loader->dcl_end_control(); }
    | INT_VARIABLE '=' CONSTANT ';'
        { loader->dcl_set_int($1, integer_of($3)); }
    | DOUBLE_VARIABLE '=' CONSTANT ';'
        { loader->dcl_set_double($1, real_of($3)); }
    | DOUBLE_VARIABLE '=' DOUBLE_CONSTANT ';'
        { loader->dcl_set_double($1, real_of($3)); }
    | STRING_VARIABLE '=' CONSTANT ';'
        { loader->dcl_set_string($1, text_of($3)); }
    | STRING_VARIABLE '=' DOUBLE_CONSTANT ';'
        { loader->dcl_set_string($1, text_of($3)); }
    | STRING_VARIABLE '=' STRING_CONSTANT_SINGLE ';'
        { loader->dcl_set_string($1, text_of($3)); }
    | STRING_VARIABLE '=' STRING_CONSTANT MEMBER ';'
        { ZDEVERROR("Member not allowed"); }
    | STRING_VARIABLE '=' STRING_CONSTANT ';'
        { set_quoted_string(loader, $1, text_of($3)); }
    ;

start_list_1
    : %empty
        { loader->dcl_start_command_list($<row>0); }
    ;

start_list_2
    : %empty
        { loader->dcl_start_command_list($<row>-1); }
    ;

missing_semicolon
    : STRING_CONSTANT_SINGLE next_token
        { loader->dlg_error("Missing semicolon after string", text_of($1)); }
    | STRING_CONSTANT next_token
        { loader->dlg_error("Missing semicolon after string", text_of($1)); }
    | CONTROL next_token
        { loader->dlg_error("Missing semicolon"); }
    | INT_VARIABLE '=' CONSTANT next_token
        { loader->dlg_error("Missing semicolon after int constant", text_of($3)); }
    | DOUBLE_VARIABLE '=' CONSTANT next_token
        { loader->dlg_error("Missing semicolon after int value", text_of($3)); }
    | DOUBLE_VARIABLE '=' DOUBLE_CONSTANT next_token
        { loader->dlg_error("Missing semicolon after real value", text_of($3)); }
    | STRING_VARIABLE '=' CONSTANT next_token
        { loader->dlg_error("Missing semicolon after int constant", text_of($3)); }
    | STRING_VARIABLE '=' DOUBLE_CONSTANT next_token
        { loader->dlg_error("Missing semicolon after real constant", text_of($3)); }
    | STRING_VARIABLE '=' STRING_CONSTANT_SINGLE next_token
        { loader->dlg_error("Missing semicolon after translated string", text_of($3)); }
    | STRING_VARIABLE '=' STRING_CONSTANT next_token
        { loader->dlg_error("Missing semicolon after string constant", text_of($3)); }
    ;

next_token
    : DOUBLE_CONSTANT
    | CONSTANT
    | STRING_CONSTANT_SINGLE
    | STRING_CONSTANT
    | CONTROL
    | INT_VARIABLE
    | DOUBLE_VARIABLE
    | STRING_VARIABLE
    ;

bad_statement
    : error
        {
            if (!loader->recovery_discarded) loader->dlg_error("Unknown Syntax error in dialog");
            loader->recovery_discarded = false;
        }
    | VALUE_TABLE '(' filter_value
        { loader->dlg_error("Value table filter must be an integer followed by ')'", text_of($<text>3)); }
    | DOUBLE_VARIABLE '=' STRING_CONSTANT
        { loader->dlg_error("Cannot set this variable to a string. Floating point value expected.", text_of($3)); }
    | INT_VARIABLE '=' DOUBLE_CONSTANT
        { loader->dlg_error("Cannot set this variable to a floating point value. Integer value expected.", text_of($3)); }
    | INT_VARIABLE '=' STRING_CONSTANT
        { loader->dlg_error("Cannot set this variable to a string. Integer value expected.", text_of($3)); }
    | STRING_CONSTANT '=' DOUBLE_CONSTANT
        { loader->dlg_error("Unknown variable to left of '='", text_of($1)); }
    | STRING_CONSTANT '=' STRING_CONSTANT
        { loader->dlg_error("Unknown variable to left of '='", text_of($1)); }
    | STRING_CONSTANT '=' CONSTANT
        { loader->dlg_error("Unknown variable to left of '='", text_of($1)); }
    ;

filter_value
    : STRING_CONSTANT { $<text>$ = $1; }
    | STRING_CONSTANT_SINGLE { $<text>$ = $1; }
    | DOUBLE_CONSTANT { $<text>$ = $1; }
    | CONSTANT { $<text>$ = $1; }
    ;

command_list
    : command ';'
    | command_list command ';'
    ;

command
    : STRING_CONSTANT
        {
            if (loader->dialog && !loader->dialog->commands_ready())
                ZTRACE_KIND(8, 0, "command_table not initialized - run: add_dialog_commands");
            loader->dlg_error("Unknown dialog command. Either command is in quotes, or command is not defined.",
                              text_of($1));
        }
    | '!' start_print parameter
        { loader->dcl_end_command(); }
    | VARIABLE '=' COMMAND start_assigned '(' parameter_list ')'
        { loader->dcl_end_command(); }
    | COMMAND start_plain '(' parameter_list ')'
        { loader->dcl_end_command(); }
    ;

start_print
    : %empty
        { loader->dcl_start_command("dc_print", ""); }
    ;

start_assigned
    : %empty
        { loader->dcl_start_command(text_of($<text>0), text_of($<text>-2)); }
    ;

start_plain
    : %empty
        { loader->dcl_start_command(text_of($<text>0), ""); }
    ;

parameter_list
    : %empty
    | parameter
    | parameter_list ',' parameter
    ;

parameter
    : VARIABLE
        { loader->dcl_add_parameter(text_of($1), 2); }
    | DOUBLE_CONSTANT
        { loader->dcl_add_parameter(text_of($1), 1); }
    | CONSTANT
        { loader->dcl_add_parameter(text_of($1), 1); }
    | STRING_CONSTANT
        { loader->dcl_add_parameter(text_of($1), 1); }
    ;

%%

static int dlg_yylex(DLG_YYSTYPE* value, cl_dcl_loader* loader)
{
    int token = loader->dlg_lex();
    value->row = 0;
    value->text = nullptr;
    if (loader->token_value.kind == cl_dcl_token_value::TEXT)
        value->text = loader->keep_text(loader->token_value.take_text());
    else
        value->row = loader->token_value.number;
    loader->last_token = token;
    loader->last_token_row = value->row;
    loader->last_token_text = value->text;
    return token;
}

// The token the parser stopped at, as a syntax error's trace shows it: "the end of the input",
// a character ("';'") or a token's name with its text or keyword ("DCL_INT_VARIABLE 'width'").
static CString shown_token(const cl_dcl_loader* loader)
{
    const int code = loader->last_token;
    if (code == DCL_YYEOF) return "the end of the input";
    if (code < 256) return std::isprint(code) ? zev_format("'%c'", char(code)) : zev_format("character %d", code);
    CString name = CString("DCL_") + yytname[YYTRANSLATE(code)];
    const int row = loader->last_token_row;
    if (loader->last_token_text) return zev_format("%s '%s'", name.GetString(), loader->last_token_text->GetString());
    if (code != DCL_VALUE_TABLE && row >= 0 && row < DCL_KEYWORD_COUNT)
        return zev_format("%s '%s'", name.GetString(), dcl_keyword_table[row].keyword);
    return name;
}

static void dlg_yyerror(cl_dcl_loader* loader, const char* message)
{
    loader->recovery_discarded = false;
    if (CString(message) == "memory exhausted") {
        loader->dlg_report("Parser stack overflow");
    } else {
        loader->trace_syntax_error(shown_token(loader));
        loader->dlg_report("Syntax error");
    }
}

CString dcl_token_name(int code)
{
    // The named tokens are this grammar's terminals; a variable and a member show as characters.
    if (code > 256 && code <= YYMAXUTOK && code != DCL_VARIABLE && code != DCL_MEMBER) {
        yysymbol_kind_t symbol = YYTRANSLATE(code);
        if (symbol != YYSYMBOL_YYUNDEF) return CString("DCL_") + yytname[symbol];
    }
    return zev_format("TOKEN: %c", char(code));
}

int dlg__parse::dlg_parse(cl_dcl_loader* scanner)
{
    if (!scanner) return 1;
    return dlg_yyparse(scanner) == 0 ? 0 : 1;
}
