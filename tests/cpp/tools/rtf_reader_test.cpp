// The sign editor stand-in's RTF reader: runs with their character state, paragraphs and
// alignment, escapes and skipped destinations, and texts it refuses.
#include <gtest/gtest.h>

#include <string>

#include "rtf_reader.h"

namespace {

// "[b i size colour]text" per run, "|" between paragraphs.
std::string describe(const rtf_document& d)
{
    // Left alignment adds no tag. An empty last paragraph still gets its "|", which is why
    // "line\line two\par\par" ends in "|".
    std::string out;
    for (size_t p = 0; p < d.paragraphs.size(); ++p) {
        if (p) out += "|";
        const rtf_paragraph& para = d.paragraphs[p];
        if (para.align == rtf_align::center) out += "<c>";
        if (para.align == rtf_align::right) out += "<r>";
        for (const rtf_run& r : para.runs) {
            out += "[";
            if (r.bold) out += "b";
            if (r.italic) out += "i";
            // The size appears only when it differs from the default, so "[]" means plain text at
            // the default size.
            if (r.half_points != RTF_DEFAULT_HALF_POINTS) out += std::to_string(r.half_points);
            if (r.colour) {
                char c[16];
                // The value is printed as stored: red 255 from the colour table comes out as
                // #0000ff, so red sits in the low byte. Zero prints nothing.
                std::snprintf(c, sizeof c, "#%06x", unsigned(r.colour));
                out += c;
            }
            out += "]" + r.text;
        }
    }
    return out;
}

std::string read(const std::string& text)
{
    rtf_document d;
    // A refused text returns its error message, so a single string comparison checks either
    // outcome.
    if (!read_rtf(text, d)) return "error: " + d.error;
    return describe(d);
}

}  // namespace

TEST(RtfReader, RunsParagraphsAndEscapes)
{
    struct row {
        const char* rtf;
        const char* expected;
    } rows[] = {
        {R"({\rtf1 plain})", "[]plain"},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs48 Big\par small\fs20 er})", "[48]Big|[48]small[20]er"},
        {R"({\rtf1 \b bold\b0  \i it\i0 {\b grouped} after})", "[b]bold[] [i]it[b]grouped[] after"},
        {R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2 blue\cf0 auto\cf9 none})",
         "[#0000ff]red[#ff0000]blue[]autonone"},
        {R"({\rtf1 \qc centred\par\pard\qr right\par still\par\pard left})", "<c>[]centred|<r>[]right|<r>[]still|[]left"},
        {R"({\rtf1 a\\b\{c\}d\~e\-f\_g\tab h})", "[]a\\b{c}d\xA0" "ef-g\th"},
        {R"({\rtf1 caf\'e9 \u8364? \uc2\u8212xx end \emdash \ldblquote q\rdblquote})", "[]caf\xE9 \x80 \x97 end \x97\x93q\x94"},
        {R"({\rtf1{\*\generator Writer;}{\info{\title T}}{\stylesheet{\s0 Normal;}}{\pict 0123}shown})", "[]shown"},
        {R"({\rtf1 line\line two\par\par})", "[]line|[]two|"},
        {R"({\rtf1 \b\i\fs30\cf1 x\plain y})", "[bi30]x[]y"},
        {"{\\rtf1 a\r\nb}", "[]ab"},
        // Sizes are kept from 1 point to 1638 points (\\fs counts half points).
        {"{\\rtf1 \\fs-5 tiny\\fs99999999999 huge}", "[2]tiny[3276]huge"},
        {"{\\rtf1\\ansi\\fs65534 sign\\fs3276  most\\fs3277  over\\fs1638  half}", "[3276]sign most over[1638] half"},
    };
    // Each row compares the whole description, and a failure shows the RTF that produced it.
    for (const row& r : rows) EXPECT_EQ(read(r.rtf), r.expected) << r.rtf;
}

TEST(RtfReader, TextsThatAreNotWholeRtfAreRefused)
{
    EXPECT_EQ(read("plain text"), "error: not an RTF document (no \"{\\rtf\" at its start)");
    // An empty text fails the same start check as plain text.
    EXPECT_EQ(read(""), "error: not an RTF document (no \"{\\rtf\" at its start)");
    EXPECT_EQ(read("{\\rtf1 open {group"), "error: the document ends inside a group");
    EXPECT_EQ(read("{\\rtf1 x}}"), "[]x");  // what follows the document is not read
    // 300 openings inside the document's own group pass the 256-deep limit.
    EXPECT_EQ(read(std::string("{\\rtf1 ") + std::string(300, '{') + std::string(301, '}')),
              "error: groups nested more than 256 deep");
    // 200 openings stay under the limit and need 201 closings, the last one for the document's own
    // brace.
    EXPECT_EQ(read(std::string("{\\rtf1 ") + std::string(200, '{') + "deep" + std::string(201, '}')), "[]deep");
}
