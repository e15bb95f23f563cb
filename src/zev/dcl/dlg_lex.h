// The dialog file scanner: turns the bytes of a dialog file into tokens, with the start
// conditions of comments, strings and skipped preprocessor regions. The loader derives from it
// and supplies the input, the end of input, the preprocessor handlers and the error reporting.
#pragma once

#include <string>

#include "platform/cstring.h"
#include "platform/wintypes.h"

// The value of the token last returned.
class cl_dcl_token_value {
public:
    enum { NONE = 0, TEXT = 1, NUMBER = 2 };
    void set_text(const CString& t) { kind = TEXT; text = t; number = 0; }
    void set_number(int n) { kind = NUMBER; text.Empty(); number = n; }
    // The text, handed over (the value is then empty); "LEX STRING NOT SET" when there is none.
    CString take_text();

    UINT kind = NONE;
    CString text;
    int number = 0;
};

// The longest token the scanner takes (names, numbers, directive lines, string seams).
constexpr int DCL_TOKEN_BUFFER_SIZE = 500;

class dlg__scan {
public:
    enum start_condition { NORMAL, COMMENT, LINE_COMMENT, QUOTED, BACKQUOTED, SKIPPING };

    explicit dlg__scan(int buffer_size);
    virtual ~dlg__scan();
    dlg__scan(const dlg__scan&) = delete;
    dlg__scan& operator=(const dlg__scan&) = delete;

    // The next character of the input, 0 to 255, or -1 at its end.
    virtual int dlg_getc();
    // At the end of the input: 0 when another input follows, nonzero at the very end.
    virtual int dlg_wrap();
    virtual void dlg_report(const char* format, ...) ZEV_PRINTF_FORMAT(2, 3);
    // A character that no rule takes.
    virtual void dlg_output(int c);
    // Reports the message and abandons the compile (throws).
    virtual void dlg_fatal(const char* message);

    // Preprocessor lines and names, given the matched text.
    virtual void dlg_include(const CString& matched);
    virtual void dlg_define(const CString& matched);
    // 1 when the name is not defined (the region is then skipped).
    virtual int dlg_ifdef(const CString& matched);
    virtual void dlg_endif();
    // The token of a name or hash name, with its value.
    virtual int dlg_classify_name(const CString& name, cl_dcl_token_value& value);

    // The next token (0 at the end of all input); its value is in `token_value`.
    int dlg_lex();

    // The seam check of continued strings, reported by the parser at help texts.
    void report_seam();

    cl_dcl_token_value token_value;
    int line_number = 1;
    int start = NORMAL;

protected:
    // Forgets what was read ahead (a new input starts).
    void reset_input();

private:
    int peek(int i);
    void consume(int n);
    int match_blanks(int i);
    int match_word(int i, const char* word);
    int match_rest_of_line(int i);
    int match_name(int i);
    int match_include();
    int match_define();
    int match_ifdef();
    int match_quote_seam();
    int match_backquote_seam();
    CString token_text(int n);
    void add_char(char c);
    void check_seam();
    // One character inside a quoted or back-quoted string; true when it ends the string.
    bool scan_string_char(int c, int& token);

    int m_buffer_size;
    std::string m_ahead;    // characters read ahead, from m_first on
    size_t m_first = 0;
    bool m_at_end = false;  // the input gave -1 and nothing after m_ahead is left
    int m_pending_lines = 0;

    // String collector.
    std::string m_collected;
    bool m_seam_pending = false;
    bool m_seam_error = false;
};
