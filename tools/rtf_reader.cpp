// The sign editor stand-in's RTF reader: a tokenizer of groups, control words, control symbols
// and text, with the character state kept per group.
#include "rtf_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Destinations whose text is not shown.
const char* const k_skipped_destinations[] = {
    "fonttbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl",
    "footerr", "footerf", "object", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
    "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "fldinst", "filetbl",
    "revtbl", "nonshppict", "bkmkstart", "bkmkend", "footnote", "annotation", "comment"};
// Longest control word and parameter that are read; longer ones are cut.
constexpr size_t RTF_MAX_WORD = 32;
// Digits past the tenth are still read past, but they are not added to the parameter.
constexpr int RTF_MAX_DIGITS = 10;
// Sizes of text a document may ask for (half points): from 1 point to 1638 points, the largest
// a word processor offers; a larger size would only make a picture of a few letters enormous.
constexpr int RTF_MIN_HALF_POINTS = 2;
// 3276 half points, which is 1638 points.
constexpr int RTF_MAX_HALF_POINTS = 2 * 1638;

// The formatting of one group. On '{' it is copied from the enclosing group and on '}' it is
// dropped, so formatting set inside a group ends with it.
struct char_state {
    bool bold = false;
    bool italic = false;
    int half_points = RTF_DEFAULT_HALF_POINTS;
    int colour_index = 0;
    int unicode_skip = 1;
    bool skip = false;        // text of this group is not shown
    // True only in the group that opened \colortbl; run clears it for groups nested inside.
    bool colour_table = false;
};

// The Windows-1252 byte of a Unicode code point; '?' when it has none.
char to_cp1252(long code)
{
    if (code < 0) code += 65536;  // \u takes a signed 16-bit number
    // Printable ASCII and Latin-1 keep their byte. Control codes, code points 0x80 to 0x9F, and
    // anything not in the table below become '?'.
    if ((code >= 0x20 && code < 0x80) || (code >= 0xA0 && code < 0x100)) return char(code);
    static const struct {
        uint16_t code;
        unsigned char byte;
    } high[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
                {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
                {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
                {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
                {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    for (const auto& h : high)
        if (h.code == code) return char(h.byte);
    return '?';
}

// Returns -1 for a character that is not a hex digit, so an incomplete \' escape is dropped.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the bytes in one pass. It keeps a stack of group states and writes paragraphs, runs and
// colours straight into the caller's document.
class reader {
public:
    reader(const std::string& bytes, rtf_document& out) : m_in(bytes), m_doc(out) {}

    bool run()
    {
        // The output is reset, and entry 0 exists so that \cf0 and any colour set before a table
        // resolve to 0.
        m_doc = rtf_document();
        m_doc.colours.push_back(0);
        if (m_in.compare(0, 5, "{\\rtf") != 0) return fail("not an RTF document (no \"{\\rtf\" at its start)");
        m_doc.paragraphs.emplace_back();
        m_states.push_back(char_state());
        while (m_at < m_in.size()) {
            char c = m_in[m_at++];
            switch (c) {
            case '{':
                // The state stack starts with one base entry, so the check before the push allows
                // 256 real groups and refuses the 257th.
                if (int(m_states.size()) > RTF_MAX_NESTING) return fail("groups nested more than 256 deep");
                m_states.push_back(m_states.back());
                m_states.back().colour_table = false;
                m_group_start = true;
                break;
            case '}':
                if (m_states.size() <= 1) return fail("a '}' without its '{'");
                // A table's last entry without a closing ';' counts only if it set a colour. If
                // the table ends up empty, entry 0 is put back.
                if (m_states.back().colour_table) {
                    end_colour(false);
                    if (m_doc.colours.empty()) m_doc.colours.push_back(0);
                }
                m_states.pop_back();
                m_group_start = false;
                // Closing the outer {\rtf group ends reading; any bytes after it are ignored.
                if (m_states.size() == 1) m_closed = true;
                break;
            case '\\':
                control();
                m_group_start = false;
                break;
            // Raw line breaks are not text. Only \par and similar words, or a backslash before a
            // line break, start a paragraph.
            case '\r':
            case '\n':
                break;
            case ';':
                // Inside a colour table a ';' ends an entry; everywhere else it is an ordinary
                // character.
                if (m_states.back().colour_table) {
                    end_colour(true);
                    break;
                }
                [[fallthrough]];
            default:
                m_group_start = false;
                text(c);
                break;
            }
            if (m_closed) break;
        }
        if (!m_closed) return fail("the document ends inside a group");
        // A last empty paragraph (after the final \par) shows nothing.
        if (m_doc.paragraphs.size() > 1 && m_doc.paragraphs.back().runs.empty()) m_doc.paragraphs.pop_back();
        return true;
    }

private:
    // Paragraphs are cleared so a caller sees no partial text; the colour table may keep what was
    // read.
    bool fail(const char* why)
    {
        m_doc.paragraphs.clear();
        m_doc.error = why;
        return false;
    }

    char_state& state() { return m_states.back(); }

    void text(char c)
    {
        if (m_pending_skip > 0) {
            --m_pending_skip;
            return;
        }
        const char_state& s = state();
        if (s.skip || s.colour_table) return;
        // A colour index past the end of the table gives 0.
        uint32_t colour = s.colour_index >= 0 && size_t(s.colour_index) < m_doc.colours.size() ? m_doc.colours[size_t(s.colour_index)] : 0;
        std::vector<rtf_run>& runs = m_doc.paragraphs.back().runs;
        // A new run starts whenever any attribute differs from the last run's, so "a{\b b}c" gives
        // three runs, while adjacent text of one style merges.
        if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
            runs.back().half_points != s.half_points || runs.back().colour != colour) {
            rtf_run r;
            r.bold = s.bold;
            r.italic = s.italic;
            r.half_points = s.half_points;
            r.colour = colour;
            runs.push_back(r);
        }
        runs.back().text += c;
    }

    void paragraph()
    {
        // Paragraph breaks inside skipped destinations are ignored.
        if (state().skip) return;
        // Alignment carries over to the new paragraph until \pard or another \q word changes it.
        rtf_align align = m_doc.paragraphs.back().align;
        m_doc.paragraphs.emplace_back();
        m_doc.paragraphs.back().align = align;
    }

    // One entry of the colour table ends: its colour, or the automatic colour (0) for an entry
    // without one. At the table's closing brace only an entry with a colour counts.
    void end_colour(bool at_semicolon)
    {
        // Packed as COLORREF with red in the low byte: \red255\green128\blue0; gives 0x0080FF. A
        // bare ';' with no colour words adds 0.
        if (m_colour_seen || at_semicolon) m_doc.colours.push_back(uint32_t(m_red) | uint32_t(m_green) << 8 | uint32_t(m_blue) << 16);
        m_colour_seen = false;
        m_red = m_green = m_blue = 0;
    }

    void control()
    {
        // A backslash as the very last byte is ignored.
        if (m_at >= m_in.size()) return;
        char c = m_in[m_at];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_at;
            symbol(c);
            return;
        }
        std::string word;
        while (m_at < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_at]))) {
            // Every letter is consumed, but only the first RTF_MAX_WORD letters are kept, so an
            // overlong word matches nothing.
            if (word.size() < RTF_MAX_WORD) word += m_in[m_at];
            ++m_at;
        }
        bool has_param = false, negative = false;
        long param = 0;
        if (m_at < m_in.size() && m_in[m_at] == '-') {
            negative = true;
            ++m_at;
        }
        int digits = 0;
        while (m_at < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_at]))) {
            if (digits++ < RTF_MAX_DIGITS) param = param * 10 + (m_in[m_at] - '0');
            has_param = true;
            ++m_at;
        }
        if (negative) param = -param;
        // One space after a control word is its delimiter and is not text.
        if (m_at < m_in.size() && m_in[m_at] == ' ') ++m_at;
        word_action(word, has_param, param);
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': text(c); break;
        case '~': text(char(0xA0)); break;
        case '_': text('-'); break;
        case '-': break;  // an optional hyphen
        case '*':
            // \* marks a group as skipped only as the group's first token. run clears
            // m_group_start after this call, so a later destination word in the group is not
            // checked.
            if (m_group_start) state().skip = true;
            break;
        case '\'': {
            // Both hex digits must be present; otherwise nothing is emitted, and the characters
            // that follow are read as ordinary text.
            int high = m_at < m_in.size() ? hex_value(m_in[m_at]) : -1;
            int low = m_at + 1 < m_in.size() ? hex_value(m_in[m_at + 1]) : -1;
            if (high >= 0 && low >= 0) {
                m_at += 2;
                text(char(high * 16 + low));
            }
            break;
        }
        case '\r':
        // A backslash followed by a line break acts like \par.
        case '\n': paragraph(); break;
        default: break;
        }
    }

    void word_action(const std::string& w, bool has_param, long param)
    {
        char_state& s = state();
        // A destination name only counts as the first word of a group: {\fonttbl ...} is skipped,
        // but \fonttbl in the middle of a group is not.
        if (m_group_start) {
            for (const char* skipped : k_skipped_destinations)
                if (w == skipped) s.skip = true;
            if (w == "colortbl") {
                s.colour_table = true;
                // The table restarts the colours at index 0, so its first entry, usually just ';',
                // becomes the automatic colour.
                m_doc.colours.clear();
            }
        }
        m_group_start = false;
        if (w == "par" || w == "line" || w == "sect" || w == "page") paragraph();
        else if (w == "pard") m_doc.paragraphs.back().align = rtf_align::left;
        else if (w == "plain") {
            bool skip = s.skip, table = s.colour_table;
            int uc = s.unicode_skip;
            s = char_state();
            s.skip = skip;
            s.colour_table = table;
            s.unicode_skip = uc;
        } else if (w == "b") s.bold = !has_param || param != 0;
        else if (w == "i") s.italic = !has_param || param != 0;
        else if (w == "fs" && has_param) s.half_points = int(std::clamp<long>(param, RTF_MIN_HALF_POINTS, RTF_MAX_HALF_POINTS));
        else if (w == "cf" && has_param) s.colour_index = int(std::clamp<long>(param, 0, 65535));
        else if (w == "ql") m_doc.paragraphs.back().align = rtf_align::left;
        else if (w == "qc") m_doc.paragraphs.back().align = rtf_align::center;
        else if (w == "qr") m_doc.paragraphs.back().align = rtf_align::right;
        else if (w == "qj") m_doc.paragraphs.back().align = rtf_align::justify;
        else if (w == "tab") text('\t');
        else if (w == "emdash") text(char(0x97));
        else if (w == "endash") text(char(0x96));
        else if (w == "bullet") text(char(0x95));
        else if (w == "lquote") text(char(0x91));
        else if (w == "rquote") text(char(0x92));
        else if (w == "ldblquote") text(char(0x93));
        else if (w == "rdblquote") text(char(0x94));
        else if (w == "emspace" || w == "enspace" || w == "qmspace") text(' ');
        else if (w == "uc" && has_param) s.unicode_skip = int(std::clamp<long>(param, 0, 16));
        else if (w == "u" && has_param) {
            text(to_cp1252(param));
            // Set after the character is emitted, so the next unicode_skip text characters are
            // treated as fallback and dropped.
            m_pending_skip = s.unicode_skip;
        } else if (s.colour_table && has_param) {
            // Colour words count only inside the colour table, with their values clamped to 0
            // through 255.
            int v = int(std::clamp<long>(param, 0, 255));
            if (w == "red") m_red = v, m_colour_seen = true;
            else if (w == "green") m_green = v, m_colour_seen = true;
            else if (w == "blue") m_blue = v, m_colour_seen = true;
        }
    }

    // A reference to the caller's bytes, so they must outlive the reader; read_rtf uses the reader
    // within a single expression.
    const std::string& m_in;
    rtf_document& m_doc;
    size_t m_at = 0;
    std::vector<char_state> m_states;
    bool m_group_start = false;
    bool m_closed = false;
    int m_pending_skip = 0;
    bool m_colour_seen = false;
    int m_red = 0, m_green = 0, m_blue = 0;
};

}  // namespace

// The reader writes into `out` directly, so on failure `out` holds the error and no paragraphs.
bool read_rtf(const std::string& bytes, rtf_document& out) { return reader(bytes, out).run(); }
