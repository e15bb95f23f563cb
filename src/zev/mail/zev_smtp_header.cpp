// Header lines and body encoding of the SMTP client.
#include "zev_smtp_header.h"

#include <cstdio>

#include "zev_base64.h"
#include "zev_smtp_error.h"

namespace {

// Indexed by tm_mon, 0 for January.
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Bytes of text in one encoded word: its base64 form stays within the word's 75 characters.
constexpr size_t ENCODED_WORD_BYTES = 45;
// Where a folded header line is broken before it grows past the line length.
constexpr size_t HEADER_FOLD_LENGTH = 900;

bool is_plain_ascii(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

// Characters a word of a display name may hold without quotes.
bool is_atom_char(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // The space is in this set, so a name of several plain words, e.g. John Smith, is written
    // without quotes.
    return std::string_view("!#$%&'*+-/=?^_`{|}~ ").find(char(c)) != std::string_view::npos;
}

// Encoded words of the text, in pieces that keep whole UTF-8 characters together.
std::vector<std::string> encoded_words(std::string_view text)
{
    // Text that is not valid UTF-8 is labelled ISO-8859-1, in which every byte is a character.
    bool utf8 = smtp_is_utf8(text);
    std::string prefix = utf8 ? "=?UTF-8?B?" : "=?ISO-8859-1?B?";
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        size_t n = std::min(ENCODED_WORD_BYTES, text.size() - i);
        if (utf8)
            while (n > 1 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
        words.push_back(prefix + zev_base64_encode(text.substr(i, n)) + "?=");
        i += n;
    }
    return words;
}

}  // namespace

void smtp_check_header_value(std::string_view value)
{
    // The view is built with length 3 because a literal ending in "\0" would otherwise stop before
    // the zero byte.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw ECSmtp(SMTP_LINE_BREAK_IN_HEADER, std::string(value.substr(0, 80)));
}

std::string smtp_date_line(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    // tm_gmtoff is in seconds east of UTC; 3600 gives 60 minutes and "+0100", -19800 gives 330
    // minutes and "-0530".
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[80];
    std::snprintf(text, sizeof text, "Date: %d %s %d %02d:%02d:%02d %c%02ld%02ld", local.tm_mday,
                  month_names[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 60, offset % 60);
    return text;
}

bool smtp_is_utf8(std::string_view text)
{
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        // These bounds refuse overlong forms (after E0 and F0), the surrogate range (after ED) and
        // code points past U+10FFFF (after F4); C0 and C1 fall through to the refusal.
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else
            return false;
        // Checks that the bytes the lead byte announces are present: a lone E2 at the end has
        // extra 2 but 0 bytes after it, so the text is refused.
        if (extra > n - i - 1) return false;
        unsigned char second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

std::string smtp_display_name(std::string_view name)
{
    // Any byte outside printable ASCII forces encoded words; they are joined by spaces, which mail
    // readers drop between adjacent encoded words.
    if (!is_plain_ascii(name)) {
        std::string out;
        for (const std::string& w : encoded_words(name)) out += (out.empty() ? "" : " ") + w;
        return out;
    }
    bool atoms = true;
    for (unsigned char c : name) atoms = atoms && is_atom_char(c);
    if (atoms) return std::string(name);
    // Quoted form: each double quote and backslash gets a backslash before it, so a name like A
    // "B" becomes "A \"B\"".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string smtp_address_list(std::string_view start, const std::vector<std::pair<std::string, std::string>>& list)
{
    std::string out;
    // The header's own start counts toward the first line; after a fold, 1 stands for the leading
    // space.
    size_t line_length = start.size();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string entry = smtp_display_name(list[i].first) + "<" + list[i].second + ">";
        if (i > 0) {
            out += ',';
            ++line_length;
            // The first entry is never folded; a later one goes to a new line when the comma plus
            // the entry would pass 900 characters, e.g. at 880 an entry of 30 folds.
            if (line_length + entry.size() > HEADER_FOLD_LENGTH) {
                out += "\r\n ";
                line_length = 1;
            }
        }
        out += entry;
        line_length += entry.size();
    }
    return out;
}

std::string smtp_subject_line(std::string_view subject)
{
    // Plain subjects up to 900 characters go as they stand; longer or non-ASCII ones become
    // encoded words, the first after "Subject: " and each other on its own folded line.
    if (is_plain_ascii(subject) && subject.size() <= HEADER_FOLD_LENGTH) return "Subject: " + std::string(subject);
    std::string out = "Subject:";
    for (const std::string& w : encoded_words(subject)) out += (out == "Subject:" ? " " : "\r\n ") + w;
    return out;
}

smtp_body_encoding smtp_choose_body_encoding(const std::vector<std::string>& lines)
{
    smtp_body_encoding e;
    bool plain = true, utf8 = true;
    for (const std::string& line : lines) {
        // Lines over 998 bytes, bytes at or above 128, and NUL, CR or LF cannot go as 7bit, so any
        // of them switches the whole body to quoted-printable.
        if (line.size() > SMTP_MAX_LINE_LENGTH) plain = false;
        for (unsigned char c : line)
            if (c >= 128 || c == 0 || c == '\r' || c == '\n') plain = false;
        // Every line must be valid UTF-8 for the charset to be UTF-8; "é" in UTF-8 gives
        // quoted-printable UTF-8, a lone E9 byte gives ISO-8859-1.
        if (utf8 && !smtp_is_utf8(line)) utf8 = false;
    }
    if (!plain) {
        e.quoted_printable = true;
        e.charset = utf8 ? "UTF-8" : "ISO-8859-1";
    }
    return e;
}

void smtp_quoted_printable_line(std::string_view line, std::vector<std::string>& out)
{
    // Lines of at most 76 characters, as the encoding asks.
    constexpr size_t QP_LINE = 76;
    static const char hex[] = "0123456789ABCDEF";
    std::string current;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        bool last = i + 1 == line.size();
        std::string piece;
        // Space and tab go as they stand except at the line's end, where they become =20 or =09,
        // because whitespace at the end of a line may be stripped in transit.
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece.assign(1, char(c));
        } else {
            piece = "=";
            piece += hex[c >> 4];
            piece += hex[c & 15];
        }
        // A line is closed at 75 characters so that the "=" of its soft break makes 76; an escape
        // such as =C3 is never split across lines.
        if (current.size() + piece.size() > QP_LINE - 1) {
            out.push_back(current + "=");
            current.clear();
        }
        current += piece;
    }
    // An empty input line still gives one empty output line, so blank lines of the body are kept.
    out.push_back(current);
}

void smtp_append_data_line(std::string& out, std::string_view line)
{
    // Dot-stuffing: a line "." alone would end DATA, so it goes as ".." and the server removes the
    // first dot.
    if (!line.empty() && line[0] == '.') out += '.';
    out.append(line);
    out += "\r\n";
}
