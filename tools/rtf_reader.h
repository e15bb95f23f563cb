// A small reader of rich-text (RTF) documents for the sign editor's stand-in: paragraphs of runs
// with bold, italic, size and colour, the colour table, alignment, and the common escapes
// (\\ \{ \} \~ \- \_ \'hh \uN \tab \line \emdash ...); groups of other destinations (font
// table, style sheet, information, pictures, "\*" groups) are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Groups nested deeper than this are refused.
constexpr int RTF_MAX_NESTING = 256;
// The default size of text: 12 points, in half points.
constexpr int RTF_DEFAULT_HALF_POINTS = 24;

enum class rtf_align { left, center, right, justify };

struct rtf_run {
    std::string text;  // Windows-1252 bytes
    bool bold = false;
    bool italic = false;
    int half_points = RTF_DEFAULT_HALF_POINTS;
    uint32_t colour = 0;  // COLORREF, red in the low byte
};

struct rtf_paragraph {
    std::vector<rtf_run> runs;
    rtf_align align = rtf_align::left;
};

struct rtf_document {
    std::vector<rtf_paragraph> paragraphs;
    std::vector<uint32_t> colours;  // the colour table; entry 0 is the automatic colour
    std::string error;              // why the text was refused
};

// Reads the document; false (with `error` set) for a text that is not RTF, braces that do not
// match, or groups nested too deep.
bool read_rtf(const std::string& bytes, rtf_document& out);
