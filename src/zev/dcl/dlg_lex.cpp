// The dialog file scanner: the rules of each start condition, longest match first, over a
// small read-ahead buffer; the string collector with its continuation seams.
#include "dlg_lex.h"
#include "dlg_dcl.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace {

// Only space and tab count as blanks; a line feed is handled separately, so the blank-matching
// helpers never cross a line.
bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_name_char(int c) { return is_letter(c) || is_digit(c); }

}  // namespace

// Hands the text over and resets the value to NONE, so a second call without a new set_text
// returns the placeholder string.
CString cl_dcl_token_value::take_text()
{
    if (kind != TEXT) return "LEX STRING NOT SET";
    CString out = std::move(text);
    text.Empty();
    kind = NONE;
    return out;
}

dlg__scan::dlg__scan(int buffer_size) : m_buffer_size(buffer_size) {}

dlg__scan::~dlg__scan() = default;

int dlg__scan::dlg_getc() { return 0; }

// At the end of input, 1 tells dlg_lex that no further input follows, so it returns 0.
int dlg__scan::dlg_wrap() { return 1; }

// The line number prefix is left out while line_number is 0; each report ends with a line feed.
void dlg__scan::dlg_report(const char* format, ...)
{
    if (line_number != 0) std::fprintf(stderr, "%d: ", line_number);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void dlg__scan::dlg_output(int c) { std::fputc(c, stdout); }

// The message is reported before the throw, so it reaches stderr whatever the catcher does with
// the exception.
void dlg__scan::dlg_fatal(const char* message)
{
    dlg_report("%s", message);
    throw std::runtime_error(message);
}

void dlg__scan::dlg_include(const CString&) {}
void dlg__scan::dlg_define(const CString&) {}
// Returning 1 means the region is skipped, so with these handlers every #ifdef region is skipped
// until its #else or #endif.
int dlg__scan::dlg_ifdef(const CString&) { return 1; }
void dlg__scan::dlg_endif() {}

// This classifier makes every name, hash names included, a string constant whose text is the name.
int dlg__scan::dlg_classify_name(const CString& name, cl_dcl_token_value& value)
{
    value.set_text(name);
    return DCL_STRING_CONSTANT;
}

// Only the read-ahead is reset; line_number, the pending line count and the string collector are
// kept.
void dlg__scan::reset_input()
{
    m_ahead.clear();
    m_first = 0;
    m_at_end = false;
}

// The character at position i of the current token, reading more input as needed; -1 past
// the end of the input. A token may not reach the buffer's size.
int dlg__scan::peek(int i)
{
    // m_ahead.size() - m_first is the count of characters read but not consumed; more are read
    // until position i exists. With a buffer size of 500, peek(500) is fatal, so no token can
    // reach 500 characters.
    while (m_ahead.size() - m_first <= size_t(i)) {
        if (m_at_end) return -1;
        if (i >= m_buffer_size) dlg_fatal("Token buffer overflow");
        int c = dlg_getc();
        if (c < 0) {
            m_at_end = true;
            return -1;
        }
        m_ahead.push_back(char(c));
    }
    // The cast keeps bytes above 127 in 128 to 255, so they never collide with the -1 end marker.
    return static_cast<unsigned char>(m_ahead[m_first + size_t(i)]);
}

// Takes the first n characters as the finished token; its line feeds count at the next token.
void dlg__scan::consume(int n)
{
    // Line feeds are only counted here; dlg_lex adds them to line_number at the start of the next
    // token, so reports made while a token is scanned carry the line it started on.
    for (int k = 0; k < n; ++k)
        if (m_ahead[m_first + size_t(k)] == '\n') ++m_pending_lines;
    m_first += size_t(n);
    // The consumed prefix is dropped when nothing is left, or once it passes 4096 characters,
    // which bounds the buffer without erasing on every token.
    if (m_first == m_ahead.size()) {
        m_ahead.clear();
        m_first = 0;
    } else if (m_first > 4096) {
        m_ahead.erase(0, m_first);
        m_first = 0;
    }
}

// Must be taken before consume, which moves m_first past the token.
CString dlg__scan::token_text(int n) { return CString(m_ahead.substr(m_first, size_t(n))); }

int dlg__scan::match_blanks(int i)
{
    while (is_blank(peek(i))) ++i;
    return i;
}

// Position after the word at i, or -1.
int dlg__scan::match_word(int i, const char* word)
{
    // At the end of input peek gives -1, which never equals a character of the word, so a
    // truncated word fails.
    for (; *word; ++word, ++i)
        if (peek(i) != static_cast<unsigned char>(*word)) return -1;
    return i;
}

// From i: any characters but a line feed, then the line feed; the position after it, or -1.
int dlg__scan::match_rest_of_line(int i)
{
    // A line with no line feed before the end of input does not match, so a directive on an
    // unterminated last line is not taken as one.
    for (;;) {
        int c = peek(i);
        if (c < 0) return -1;
        ++i;
        if (c == '\n') return i;
    }
}

int dlg__scan::match_name(int i)
{
    if (!is_letter(peek(i))) return -1;
    ++i;
    while (is_name_char(peek(i))) ++i;
    return i;
}

// Position 0 is the '#', and blanks may come between it and the word. The length includes the
// closing quote, e.g. #include "a.dcl" gives 16; an empty name, or a character other than letters,
// digits, underscore, dot or space, fails with 0.
int dlg__scan::match_include()
{
    int i = match_word(match_blanks(1), "include");
    if (i < 0) return 0;
    i = match_blanks(i);
    if (peek(i) != '"') return 0;
    int n = 0;
    ++i;
    for (;; ++i, ++n) {
        int c = peek(i);
        if (c == '"') return n > 0 ? i + 1 : 0;
        if (!(is_name_char(c) || c == '.' || c == ' ')) return 0;
    }
}

// The match ends after the defined name; the rest of the line is scanned as ordinary tokens.
int dlg__scan::match_define()
{
    int i = match_word(match_blanks(1), "define");
    if (i < 0) return 0;
    i = match_blanks(i);
    if (!is_name_char(peek(i))) return 0;
    while (is_name_char(peek(i))) ++i;
    return i;
}

int dlg__scan::match_ifdef()
{
    // Unlike include and define, "ifdef" must follow the '#' directly, with no blanks between.
    int i = match_word(0, "#ifdef");
    if (i < 0) return 0;
    i = match_name(match_blanks(i));
    return i < 0 ? 0 : i;
}

// A double quote, blanks, then a line feed, or "//" to the line's end, or "+", blanks and
// "//" to the line's end; then blanks and a double quote. Its length, or 0.
int dlg__scan::match_quote_seam()
{
    // Position 0 is the closing quote. For example "abc" + // note, a line feed, blanks and "def"
    // join into one string abcdef.
    int i = match_blanks(1);
    int c = peek(i);
    if (c == '+') {
        i = match_blanks(i + 1);
        c = peek(i);
        if (c != '/') return 0;
    }
    if (c == '/') {
        if (peek(i + 1) != '/') return 0;
        i = match_rest_of_line(i + 2);
        if (i < 0) return 0;
    } else if (c == '\n') {
        ++i;
    } else {
        return 0;
    }
    i = match_blanks(i);
    return peek(i) == '"' ? i + 1 : 0;
}

// A backquote, blanks, an optional "+" with blanks, a line feed, blanks and a backquote.
int dlg__scan::match_backquote_seam()
{
    int i = match_blanks(1);
    if (peek(i) == '+') i = match_blanks(i + 1);
    if (peek(i) != '\n') return 0;
    i = match_blanks(i + 1);
    return peek(i) == '`' ? i + 1 : 0;
}

// After a seam the first character must be a space, tab or backslash; any other character marks a
// seam error, reported later by report_seam.
void dlg__scan::add_char(char c)
{
    m_collected.push_back(c);
    if (m_seam_pending && !(c == ' ' || c == '\t' || c == '\\')) m_seam_error = true;
    m_seam_pending = false;
}

// If the text before the seam already ends in a blank or the two characters \n, the next line
// needs no leading blank; texts shorter than two characters are not checked.
void dlg__scan::check_seam()
{
    size_t n = m_collected.size();
    if (n < 2) return;
    char last = m_collected[n - 1];
    if (last == ' ' || last == '\t') return;
    if (m_collected[n - 2] == '\\' && last == 'n') return;
    m_seam_pending = true;
}

void dlg__scan::report_seam()
{
    if (!m_seam_error) return;
    m_seam_error = false;
    dlg_report("Continued quoted string does not contain a new line or space on additional line.");
}

// One character inside a quoted or back-quoted string; true when it ends the string, with the
// token in `token`.
bool dlg__scan::scan_string_char(int c, int& token)
{
    switch (start) {
    case QUOTED:
        // Only a backslash before a quote is an escape; any other backslash is collected with the
        // character after it.
        if (c == '\\' && peek(1) == '"') {
            add_char('"');
            consume(2);
        } else if (c == '"') {
            int n = match_quote_seam();
            if (n > 0) {
                check_seam();
                consume(n);
            } else {
                consume(1);
                m_seam_pending = false;
                start = NORMAL;
                // The collector is cleared after the move so the next string starts empty whatever
                // the moved-from state is.
                token_value.set_text(CString(std::move(m_collected)));
                m_collected.clear();
                token = DCL_STRING_CONSTANT;
                return true;
            }
        } else if (c == '\n') {
            dlg_report("Unterminated quoted string - missing \"");
            m_collected.clear();
            start = NORMAL;
            consume(1);
        } else {
            add_char(char(c));
            consume(1);
        }
        return false;

    case BACKQUOTED:
        if (c == '\n') {
            dlg_report("Unterminated quote - missing '");
            m_collected.clear();
            start = NORMAL;
            consume(1);
        } else if (c == '`') {
            int n = match_backquote_seam();
            if (n > 0) {
                consume(n);
            } else {
                // A back-quoted token keeps both backquotes in its text; the opening one is added
                // when the string starts.
                add_char('`');
                consume(1);
                m_seam_pending = false;
                start = NORMAL;
                token_value.set_text(CString(std::move(m_collected)));
                m_collected.clear();
                token = DCL_STRING_CONSTANT_SINGLE;
                return true;
            }
        } else {
            add_char(char(c));
            consume(1);
        }
        return false;

    default:
        return false;
    }
}

int dlg__scan::dlg_lex()
{
    for (;;) {
        line_number += m_pending_lines;
        m_pending_lines = 0;

        int c = peek(0);
        if (c < 0) {
            // Another input follows: clearing m_at_end lets peek read again.
            if (dlg_wrap()) return 0;
            m_at_end = false;
            continue;
        }

        switch (start) {
        case COMMENT:
            if (c == '*' && peek(1) == '/') {
                consume(2);
                start = NORMAL;
            } else {
                consume(1);
            }
            continue;

        case LINE_COMMENT:
            consume(1);
            if (c == '\n') start = NORMAL;
            continue;

        case SKIPPING:
            // Nested #ifdef lines are not counted, so the first #else or #endif ends the skipped
            // region. Skipped line feeds still go to dlg_output.
            if (c == '#') {
                int n = match_word(0, "#else");
                if (n > 0) n = match_rest_of_line(n);
                if (n > 0) {
                    consume(n);
                    start = NORMAL;
                    continue;
                }
                n = match_word(0, "#endif");
                if (n > 0) n = match_rest_of_line(n);
                if (n > 0) {
                    consume(n);
                    dlg_endif();
                    start = NORMAL;
                    continue;
                }
            } else if (c == '\n') {
                dlg_output(c);
            }
            consume(1);
            continue;

        case QUOTED:
        case BACKQUOTED: {
            int token = 0;
            if (scan_string_char(c, token)) return token;
            continue;
        }

        default:
            break;
        }

        // NORMAL
        if (c == '\n' || is_blank(c)) {
            // A run of blanks makes no token, so a long run is taken in parts.
            int n = 1;
            while (n < 256 && is_blank(peek(n))) ++n;
            consume(n);
            continue;
        }
        if (c == '/' && (peek(1) == '*' || peek(1) == '/')) {
            start = peek(1) == '*' ? COMMENT : LINE_COMMENT;
            consume(2);
            continue;
        }
        if (c == '"') {
            m_collected.clear();
            m_seam_pending = false;
            start = QUOTED;
            consume(1);
            continue;
        }
        if (c == '`') {
            m_collected.clear();
            m_seam_pending = false;
            add_char('`');
            start = BACKQUOTED;
            consume(1);
            continue;
        }
        if (c == '#') {
            // The candidates in rule order; the longest wins, the earlier on a tie.
            int lengths[6];
            lengths[0] = match_include();
            lengths[1] = match_define();
            lengths[2] = match_ifdef();
            int n = match_word(0, "#else");
            // std::max turns -1, no line feed before the end, into 0, meaning no match.
            lengths[3] = n > 0 ? std::max(0, match_rest_of_line(n)) : 0;
            n = match_word(0, "#endif");
            lengths[4] = n > 0 ? std::max(0, match_rest_of_line(n)) : 0;
            // The hash name length counts from the '#', which stays in the token text.
            lengths[5] = std::max(0, match_name(1));
            int best = -1;
            for (int r = 0; r < 6; ++r)
                if (lengths[r] > 0 && (best < 0 || lengths[r] > lengths[best])) best = r;
            // A '#' that matches no rule is returned as a character token.
            if (best < 0) {
                consume(1);
                token_value.set_number('#');
                return '#';
            }
            int length = lengths[best];
            CString matched = token_text(length);
            consume(length);
            switch (best) {
            case 0: dlg_include(matched); continue;
            case 1: dlg_define(matched); continue;
            case 2:
                // A zero from dlg_ifdef means the name is defined, so the region is scanned
                // normally.
                if (dlg_ifdef(matched)) start = SKIPPING;
                continue;
            case 3: start = SKIPPING; continue;
            case 4: dlg_endif(); continue;
            default: return dlg_classify_name(matched, token_value);
            }
        }
        if (is_letter(c)) {
            int n = match_name(0);
            CString name = token_text(n);
            consume(n);
            // value_table is checked before classification, so it is always its own token.
            if (name == "value_table") {
                token_value.set_number(0);
                return DCL_VALUE_TABLE;
            }
            return dlg_classify_name(name, token_value);
        }
        // The member token's text includes the leading dot.
        if (c == '.' && is_letter(peek(1))) {
            int n = match_name(1);
            token_value.set_text(token_text(n));
            consume(n);
            return DCL_MEMBER;
        }
        // Any number of leading minus signs may precede the digits, and a fraction needs a digit
        // after the dot. For example -1.5 and .5 give double constants, --3 a constant with text
        // --3, 3. a constant 3 with the dot left for the next token, and a lone - or . falls
        // through to a character token.
        if (c == '-' || is_digit(c) || c == '.') {
            int i = 0;
            while (peek(i) == '-') ++i;
            int digits_start = i;
            while (is_digit(peek(i))) ++i;
            int integer_end = i;
            if (peek(i) == '.' && is_digit(peek(i + 1))) {
                i += 2;
                while (is_digit(peek(i))) ++i;
                token_value.set_text(token_text(i));
                consume(i);
                return DCL_DOUBLE_CONSTANT;
            }
            if (integer_end > digits_start) {
                token_value.set_text(token_text(integer_end));
                consume(integer_end);
                return DCL_CONSTANT;
            }
        }
        // A zero byte is consumed and reported but produces no token.
        if (c == 0) {
            consume(1);
            dlg_report("Zero byte in dialog file");
            continue;
        }
        // Any other character is returned as its own code, also stored as the token's number.
        consume(1);
        token_value.set_number(c);
        return c;
    }
}
