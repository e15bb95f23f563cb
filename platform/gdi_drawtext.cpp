// DrawTextA: keyboard prefixes, line breaks, word wrapping, tabs, ellipses, alignment in a
// rectangle, and the measuring form (DT_CALCRECT).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi_internal.h"

using namespace zgdi;

namespace {

// A line ready to draw: the text, the per-character device advances and the index of the
// underlined character within this run (-1 for none). The text and adv members always have the
// same length.
struct Run {
    std::string text;        // characters as drawn (tabs and line breaks turned into blanks)
    std::vector<int> adv;    // device advances
    int mark = -1;           // underlined prefix character
    int width() const
    {
        int w = 0;
        for (int a : adv) w += a;
        return w;
    }
};

// Drops "&" prefixes ("&&" is one "&"); `mark` is where the first prefixed character ends up.
std::string strip_prefixes(const char* s, int n, int& mark)
{
    // For example, "a&bc" gives "abc" with mark 1, and "&&x" gives "&x" with no mark. A lone "&"
    // at the very end is dropped without setting the mark.
    std::string out;
    mark = -1;
    for (int i = 0; i < n; ++i) {
        if (s[i] == '&') {
            if (i + 1 < n && s[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < n) {
                if (mark < 0) mark = int(out.size());
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Settings shared by every run of one call: the font, the extra spacing added to each advance, and
// the tab and single-line choices.
struct Measure {
    FontInstance* f;
    int extra;
    int tab;          // tab stop distance in device pixels, 0 when tabs are not expanded
    bool single;      // line breaks are part of the line (and zero-width)
};

// Advances of [a, b) of `s`, tabs expanded from the line start at `a`.
Run make_run(const Measure& m, const std::string& s, size_t a, size_t b, int mark)
{
    Run r;
    int pos = 0;
    for (size_t i = a; i < b; ++i) {
        char c = s[i];
        int w;
        if (c == '\t' && m.tab > 0) {
            // Moves to the next multiple of tab, counted from the run start. For example, tab 64
            // at pos 10 gives 54. A tab that sits exactly on a stop still advances a full stop
            // (pos 64 gives 64).
            w = (pos / m.tab + 1) * m.tab - pos;
            c = ' ';
        } else if ((c == '\r' || c == '\n') && m.single) {
            w = 0;
            c = ' ';
        } else {
            w = font_advance(*m.f, static_cast<unsigned char>(c)) + m.extra;
        }
        r.text += c;
        r.adv.push_back(w);
        pos += w;
    }
    // mark indexes the whole string, so it is shifted to be relative to a and kept only when it
    // lies inside this run.
    if (mark >= int(a) && mark < int(b)) r.mark = mark - int(a);
    return r;
}

// Keeps the first keep characters with their advances and appends tail, measured with the same
// font and spacing. The mark survives only if it lies in the kept part.
Run truncated(const Measure& m, const Run& r, size_t keep, const std::string& tail)
{
    Run out;
    out.text = r.text.substr(0, keep);
    out.adv.assign(r.adv.begin(), r.adv.begin() + long(keep));
    for (char c : tail) {
        out.text += c;
        out.adv.push_back(font_advance(*m.f, static_cast<unsigned char>(c)) + m.extra);
    }
    out.mark = r.mark >= 0 && size_t(r.mark) < keep ? r.mark : -1;
    return out;
}

// Returns r unchanged when it fits. Otherwise it shortens r so the kept characters plus "..." fit
// within width, cutting at a path separator or a word boundary when those flags ask for it.
Run with_ellipsis(const Measure& m, const Run& r, int width, UINT fmt)
{
    if (r.width() <= width) return r;
    int dots = 3 * (font_advance(*m.f, '.') + m.extra);
    // prefix[k]: the width of the first k characters.
    std::vector<long long> prefix(r.adv.size() + 1, 0);
    for (size_t i = 0; i < r.adv.size(); ++i) prefix[i + 1] = prefix[i] + r.adv[i];
    // Returns the largest k not above limit for which the first k characters plus extra fit within
    // width, or 0 if none fit.
    auto fit = [&](size_t limit, long long extra) {
        size_t k = limit;
        while (k > 0 && prefix[k] + extra > width) --k;
        return k;
    };
    if (fmt & DT_PATH_ELLIPSIS) {
        // The path form keeps everything from the last slash or backslash onward, separator
        // included, and trims what comes before it. For example, "C:\dir\file.txt" keeps
        // "\file.txt" after the dots. It applies only when that tail plus the dots fit; otherwise
        // the end ellipsis below is used.
        size_t sep = r.text.find_last_of("\\/");
        if (sep != std::string::npos && sep > 0) {
            long long tail_w = prefix.back() - prefix[sep];
            if (tail_w + dots <= width) {
                Run out = truncated(m, r, fit(sep, dots + tail_w), "...");
                for (size_t i = sep; i < r.text.size(); ++i) {
                    out.text += r.text[i];
                    out.adv.push_back(r.adv[i]);
                }
                return out;
            }
        }
    }
    size_t k = fit(r.text.size(), dots);
    if (fmt & DT_WORD_ELLIPSIS) {
        // rfind looks at or before k, so the cut moves back to the last blank and drops the partly
        // fitting word. A blank at index 0 is ignored.
        size_t space = r.text.rfind(' ', k);
        if (space != std::string::npos && space > 0) k = space;
    }
    return truncated(m, r, k, "...");
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    auto dc = get_dc(hdc);
    if (!dc || !rect) return 0;
    // A negative length means the text ends at a zero byte; the scan is capped at 16 MiB.
    if (length < 0) length = text ? int(strnlen(text, 1 << 24)) : 0;
    if (length > 0 && !text) return 0;
    auto f = font_for(*dc);
    if (!f) return 0;
    UINT fmt = format;
    int tab_chars = 8;
    if (fmt & DT_TABSTOP) {
        // With DT_TABSTOP, the high byte of the format holds the tab size in characters. Those
        // bits are cleared afterwards so they are not read as other flags.
        tab_chars = int((fmt >> 8) & 0xFF);
        fmt &= ~0xFF00u;
    }
    const FontMetrics& fm = font_metrics(*f);
    bool single = (fmt & DT_SINGLELINE) != 0;
    // Tab stops are tab_chars average character widths apart, e.g. 8 × 7 = 56 device pixels.
    Measure m{f.get(), dc->dev_extra(dc->st.char_extra), (fmt & DT_EXPANDTABS) ? tab_chars * fm.ave_width : 0, single};

    int mark = -1;
    std::string s = (fmt & DT_NOPREFIX) ? std::string(text ? text : "", size_t(length)) : strip_prefixes(text, length, mark);
    if (fmt & DT_HIDEPREFIX) mark = -1;

    RECT box = dc->rect_to_dev(rect->left, rect->top, rect->right, rect->bottom);
    int width = box.right - box.left;
    std::vector<Run> lines;
    if (single) {
        lines.push_back(make_run(m, s, 0, s.size(), mark));
    } else {
        size_t pos = 0;
        // Using <= lets a text that ends in a line break yield a final empty line.
        while (pos <= s.size()) {
            size_t end = s.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = s.size();
            if (fmt & DT_WORDBREAK) {
                // The paragraph is measured once without a mark. The lines it yields are rebuilt
                // from s so the mark, which indexes s, lands on the right line.
                Run para = make_run(m, s, pos, end, -1);
                size_t at = 0, n = para.text.size();
                // An empty paragraph still runs the loop once, so a blank line takes up a line.
                do {
                    size_t start = at, i = at, brk = std::string::npos;
                    int w = 0;
                    for (; i < n; ++i) {
                        // A character that would overflow ends the line, except the first one, so
                        // every line takes at least one character. For example, at width 50 with
                        // advances of 10, "aaa bbb" stops at index 5 and breaks at the blank at 3,
                        // giving "aaa" then "bbb".
                        if (w + para.adv[i] > width && i > start) break;
                        if (para.text[i] == ' ') brk = i;
                        w += para.adv[i];
                    }
                    size_t e = i;
                    if (i < n) {
                        // When no blank after the line start was seen, the line grows to the end
                        // of the word without DT_EDITCONTROL. With DT_EDITCONTROL, the word is cut
                        // where it overflowed.
                        if (brk != std::string::npos && brk > start) e = brk;
                        else if (!(fmt & DT_EDITCONTROL)) {
                            // A word wider than the line stays whole.
                            while (e < n && para.text[e] != ' ') ++e;
                        }
                    }
                    size_t t_end = e;
                    while (t_end > start && para.text[t_end - 1] == ' ' && e < n) --t_end;
                    lines.push_back(make_run(m, s, pos + start, pos + t_end, mark));
                    at = e;
                    while (at < n && para.text[at] == ' ') ++at;
                } while (at < n);
            } else {
                lines.push_back(make_run(m, s, pos, end, mark));
            }
            if (end >= s.size()) break;
            // "\r\n" counts as one break, while "\n\r" counts as two.
            pos = end + ((s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ? 2 : 1);
            if (pos > s.size()) break;
        }
    }
    // Empty text lays out no lines, so its height is 0.
    if (s.empty()) lines.clear();
    if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Run& r : lines) r = with_ellipsis(m, r, width, fmt);

    int lh = fm.height + ((fmt & DT_EXTERNALLEADING) ? fm.external_leading : 0);
    int total_h = lh * int(lines.size());
    int maxw = 0;
    for (const Run& r : lines) maxw = std::max(maxw, r.width());
    int top = box.top;
    // Vertical placement applies only to single-line text; multi-line text always starts at the
    // box top.
    if (single && (fmt & DT_VCENTER)) top = (box.top + box.bottom - total_h) / 2;
    else if (single && (fmt & DT_BOTTOM)) top = box.bottom - total_h;
    double sx = dc->sx(), sy = dc->sy();
    auto log_h = [&](int dev) { return int(std::lround(dev / std::fabs(sy))); };
    if (fmt & DT_CALCRECT) {
        // Device sizes are turned back into logical units with the map scale, and the sign keeps
        // the rectangle growing in the direction the logical axes point. For example, sy -2 and a
        // total height of 40 give bottom = top - 20 and return 20.
        rect->right = rect->left + int(std::lround(maxw / std::fabs(sx))) * (sx < 0 ? -1 : 1);
        rect->bottom = rect->top + log_h(total_h) * (sy < 0 ? -1 : 1);
        return log_h(total_h);
    }
    Target t = make_target(*dc);
    if (!t.empty()) {
        bool clip = !(fmt & DT_NOCLIP);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Run& r = lines[i];
            int w = r.width();
            // Centering uses integer division. A line wider than the box gets a negative offset
            // and starts left of the box.
            int x = (fmt & DT_CENTER) ? box.left + (width - w) / 2 : (fmt & DT_RIGHT) ? box.right - w : box.left;
            int y = top + int(i) * lh;
            // DT_PREFIXONLY draws blanks on a transparent background, so only the prefix underline
            // shows; bk_mode is restored afterwards.
            if (fmt & DT_PREFIXONLY) {
                if (r.mark >= 0) {
                    Dc& d = *dc;
                    int save_mode = d.st.bk_mode;
                    d.st.bk_mode = TRANSPARENT;
                    std::string blanks(r.text.size(), ' ');
                    draw_glyph_run(d, t, *f, x, y + fm.ascent, blanks.data(), int(blanks.size()), r.adv, clip ? &box : nullptr, false, r.mark);
                    d.st.bk_mode = save_mode;
                }
                continue;
            }
            // Glyphs are placed on the baseline, one ascent below the line top. The background
            // argument is true only in OPAQUE mode.
            draw_glyph_run(*dc, t, *f, x, y + fm.ascent, r.text.data(), int(r.text.size()), r.adv, clip ? &box : nullptr,
                           dc->st.bk_mode == OPAQUE, r.mark);
        }
    }
    // Centered or bottom-aligned single lines report the distance from the box top to the text
    // bottom, not the text height.
    if (single && (fmt & (DT_VCENTER | DT_BOTTOM))) return log_h(top + total_h - box.top);
    return log_h(total_h);
}
