// Drawing a rich-text document into a PNG through the platform layer's device contexts, whose
// text is rendered by FreeType with Debian's Liberation fonts.
#include "rtf_picture.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_png.h"

namespace {

// Spaces a tab stands for.
constexpr int RTF_TAB_SPACES = 4;
// With RTF_PICTURE_DPI at 192, a size of N half points becomes N * 192 / 144 pixels, so the
// default 24 half points gives a font 32 pixels tall.
constexpr int POINTS_PER_INCH = 72;

// Holds one font for each distinct size, weight and slant; colour is not part of the key because
// it is set per run with SetTextColor. The destructor deletes every font when write_rtf_picture
// returns.
struct font_cache {
    std::map<std::tuple<int, bool, bool>, HFONT> fonts;
    ~font_cache()
    {
        for (auto& f : fonts) DeleteObject(f.second);
    }
    HFONT get(const rtf_run& r)
    {
        auto key = std::make_tuple(r.half_points, r.bold, r.italic);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        // Integer division rounds down, and the lower bound of 1 keeps the smallest sizes
        // drawable. The height is negated for CreateFontA, which in GDI asks for a character
        // height rather than a cell height.
        int pixels = std::max(1, r.half_points * RTF_PICTURE_DPI / (2 * POINTS_PER_INCH));
        HFONT f = CreateFontA(-pixels, 0, 0, 0, r.bold ? FW_BOLD : FW_NORMAL, r.italic, 0, 0, ANSI_CHARSET, 0, 0, 0,
                              VARIABLE_PITCH | FF_SWISS, "Liberation Sans");
        // The result of CreateFontA is stored whether or not it succeeded, so each key is created
        // once.
        fonts[key] = f;
        return f;
    }
};

// Each tab becomes RTF_TAB_SPACES spaces, so "a\tb" is measured and drawn as "a    b". Both passes
// call this, so measured and drawn widths agree.
std::string expand_tabs(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\t') out.append(RTF_TAB_SPACES, ' ');
        else out += c;
    }
    return out;
}

// One paragraph's line: the summed width of its runs, and the largest ascent and descent of their
// fonts. Its height is ascent plus descent.
struct placed_line {
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

}  // namespace

bool write_rtf_picture(const rtf_document& document, uint32_t background, const std::string& png_path,
                       std::string& error)
{
    // A memory context used first to measure text before any bitmap exists, then to draw into the
    // bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        error = "cannot make a drawing surface";
        return false;
    }
    font_cache fonts;
    rtf_run plain;
    // Filled by the measuring pass and read by the drawing pass, index for index with the
    // paragraphs.
    std::vector<placed_line> lines(document.paragraphs.size());
    int width = 0, height = 0;
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        const rtf_paragraph& p = document.paragraphs[i];
        placed_line& line = lines[i];
        std::vector<rtf_run> runs = p.runs;
        if (runs.empty()) runs.push_back(plain);  // an empty paragraph keeps the height of plain text
        for (const rtf_run& r : runs) {
            SelectObject(dc, fonts.get(r));
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            line.ascent = std::max(line.ascent, int(tm.tmAscent));
            line.descent = std::max(line.descent, int(tm.tmDescent));
            std::string text = expand_tabs(r.text);
            SIZE size{0, 0};
            // An empty run adds no width, but its font still sets the line's height above.
            if (!text.empty()) GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
            line.width += size.cx;
        }
        width = std::max(width, line.width);
        height += line.ascent + line.descent;
    }
    // Adds the margin on both sides, then clamps between 1 and RTF_PICTURE_MAX_SIDE; text beyond
    // that size is cut off. A document with no text gives a 32 x 32 picture.
    width = std::clamp(width + 2 * RTF_PICTURE_MARGIN, 1, RTF_PICTURE_MAX_SIDE);
    height = std::clamp(height + 2 * RTF_PICTURE_MARGIN, 1, RTF_PICTURE_MAX_SIDE);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes a top-down bitmap, so row 0 is the top, matching how `top` grows.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        DeleteDC(dc);
        error = "cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(COLORREF(background & 0xFFFFFF));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    // Baseline alignment lets runs of different sizes on one line share the baseline at top +
    // ascent.
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);

    int top = RTF_PICTURE_MARGIN;
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        const rtf_paragraph& p = document.paragraphs[i];
        const placed_line& line = lines[i];
        int x = RTF_PICTURE_MARGIN;
        // The spare width of this line; it is 0 for the widest line. Justified paragraphs are
        // placed like left ones. For example, a width of 200 with a line of 100 leaves a room of
        // 68, so a centred line starts at x 16 + 34 = 50.
        int room = width - 2 * RTF_PICTURE_MARGIN - line.width;
        if (p.align == rtf_align::center) x += room / 2;
        else if (p.align == rtf_align::right) x += room;
        int baseline = top + line.ascent;
        for (const rtf_run& r : p.runs) {
            std::string text = expand_tabs(r.text);
            if (text.empty()) continue;
            SelectObject(dc, fonts.get(r));
            SetTextColor(dc, COLORREF(r.colour & 0xFFFFFF));
            TextOutA(dc, x, baseline, text.data(), int(text.size()));
            SIZE size{0, 0};
            GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
            x += size.cx;
        }
        top += line.ascent + line.descent;
        // Once the picture's clamped height is reached, later paragraphs could not be seen, so
        // drawing stops.
        if (top >= height) break;
    }
    // The bitmap is taken out of the context before the context is deleted, so it can then be
    // saved and deleted on its own.
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    bool saved = zev_png_save_bitmap(bitmap, png_path.c_str());
    DeleteObject(bitmap);
    if (!saved) error = "cannot write the picture " + png_path;
    return saved;
}
