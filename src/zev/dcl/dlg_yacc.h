// The dialog file parser: an LALR(1) parser over the scanner's tokens whose actions build the
// requested dialog through the loader.
#pragma once

class cl_dcl_loader;

// The parser's stack depth: deeper nesting reports "Parser stack overflow".
constexpr int DCL_PARSER_STACK_DEPTH = 200;

class dlg__parse {
public:
    // 0 when the whole input was parsed, 1 when parsing stopped (an unrecoverable error or a
    // stack overflow); the loader judges the compile by its errors.
    int dlg_parse(cl_dcl_loader* scanner);
};
