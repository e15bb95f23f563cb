// The dialog file parser: an LALR(1) parser over the scanner's tokens whose actions build the
// requested dialog through the loader.
#pragma once

class cl_dcl_loader;

class dlg__parse {
public:
    // The stack size is that of the generated tables (200 entries).
    explicit dlg__parse(int stack_size);
    // 0 when the whole input was parsed, 1 when parsing stopped (an unrecoverable error or a
    // stack overflow); the loader judges the compile by its errors.
    int dlg_parse(cl_dcl_loader* scanner);

private:
    int m_stack_size;
};
