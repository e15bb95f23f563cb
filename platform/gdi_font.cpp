// Fonts over FreeType: face names mapped to Debian's Liberation fonts, sizes and metrics as
// the Windows font mapper gives them (integer, deterministic), advances and rendered glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/debug.h"
#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

constexpr double PI = 3.14159265358979323846;

// Windows-1252 code points 0x80..0x9F; the rest of the code page is Latin-1.
const uint16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps a code-page byte to the character FreeType looks up: bytes 0x80..0x9F go through the table,
// and every other byte maps to itself.
uint32_t to_unicode(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? CP1252_HIGH[c - 0x80] : c; }

enum class Family { sans, serif, mono, narrow };

struct FaceRule { const char* name; Family family; };
// The faces callers name; any other face goes by its pitch and family (fixed pitch or modern:
// mono, roman: serif, else sans).
const FaceRule FACES[] = {
    {"ms shell dlg", Family::sans}, {"ms shell dlg 2", Family::sans}, {"ms sans serif", Family::sans},
    {"tahoma", Family::sans}, {"segoe ui", Family::sans}, {"arial", Family::sans}, {"system", Family::sans},
    {"liberation sans", Family::sans}, {"liberation sans narrow", Family::narrow},
    {"times new roman", Family::serif}, {"liberation serif", Family::serif},
    {"courier new", Family::mono}, {"courier", Family::mono}, {"liberation mono", Family::mono},
};

// Face names match case-insensitively and exactly. Otherwise the low two bits of lfPitchAndFamily
// give the pitch and the high nibble gives the family.
Family family_of(const LOGFONTA& lf)
{
    std::string n(lf.lfFaceName);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const FaceRule& r : FACES)
        if (n == r.name) return r.family;
    int pitch = lf.lfPitchAndFamily & 3, fam = lf.lfPitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || fam == FF_MODERN) return Family::mono;
    if (fam == FF_ROMAN) return Family::serif;
    return Family::sans;
}

std::string font_dir()
{
    // A non-empty ZEV_FONT_DIR overrides the default directory.
    const char* d = std::getenv("ZEV_FONT_DIR");
    return d && *d ? d : "/usr/share/fonts/truetype/liberation";
}

// Builds names like LiberationSerif-BoldItalic.ttf; narrow sans has its own set of files.
std::string font_file(Family f, bool bold, bool italic)
{
    const char* base = f == Family::serif ? "LiberationSerif" : f == Family::mono ? "LiberationMono"
                     : f == Family::narrow ? "LiberationSansNarrow" : "LiberationSans";
    const char* style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    return font_dir() + "/" + base + "-" + style + ".ttf";
}

// Process-wide FreeType state: the library handle, a sticky init-failure flag, every face opened
// so far by path (failed opens stored as null), and whether the missing-font warning was already
// given.
struct Library {
    FT_Library lib = nullptr;
    bool failed = false;
    std::map<std::string, FT_Face> faces;
    bool warned = false;
};

Library& library()
{
    // Allocated once and never deleted here. A failed init is remembered and not retried.
    static Library* l = new Library();
    if (!l->lib && !l->failed && FT_Init_FreeType(&l->lib) != 0) l->failed = true;
    return *l;
}

FT_Face face_for(const std::string& path)
{
    Library& l = library();
    if (!l.lib) return nullptr;
    auto it = l.faces.find(path);
    if (it != l.faces.end()) return it->second;
    FT_Face face = nullptr;
    // Unscalable files are rejected too. The null result is cached, so each path is opened at most
    // once, and only the first failure across all paths is reported.
    if (FT_New_Face(l.lib, path.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face)) {
        if (face) FT_Done_Face(face);
        face = nullptr;
        if (!l.warned) {
            l.warned = true;
            OutputDebugStringA(("Font file missing or unreadable: " + path + "\n").c_str());
        }
    }
    l.faces[path] = face;
    return face;
}

}  // namespace

// One face at one size, rotation and rendering mode. Instances from the same file share the
// FT_Face but each owns an FT_Size, along with per-byte caches of advances and glyph bitmaps.
class FontInstance {
public:
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    FontMetrics m;
    double escapement = 0;       // radians
    bool mono = false;
    bool rotated = false;
    std::string face_name;
    int advances[256];
    bool advance_known[256] = {};
    std::map<unsigned char, Glyph> glyphs;
    Glyph scratch;  // a glyph too large to keep

    ~FontInstance()
    {
        if (size) FT_Done_Size(size);
    }

    // The active size and the transform are state of the shared face, so this runs before every
    // glyph load; otherwise a load could use another instance's size or rotation. Returns false
    // when no size exists.
    bool activate()
    {
        if (!size) return false;
        FT_Activate_Size(size);
        if (rotated) {
            FT_Matrix mat;
            // Rotation by the escapement as a 16.16 fixed-point matrix; for example, 90 degrees
            // gives xx 0, xy -65536, yx 65536, yy 0.
            mat.xx = FT_Fixed(std::lround(std::cos(escapement) * 65536));
            mat.xy = FT_Fixed(std::lround(-std::sin(escapement) * 65536));
            mat.yx = FT_Fixed(std::lround(std::sin(escapement) * 65536));
            mat.yy = FT_Fixed(std::lround(std::cos(escapement) * 65536));
            FT_Set_Transform(face, &mat, nullptr);
        } else {
            FT_Set_Transform(face, nullptr, nullptr);
        }
        return true;
    }

    int advance(unsigned char c)
    {
        if (advance_known[c]) return advances[c];
        int a = 0;
        if (activate()) {
            FT_UInt gi = FT_Get_Char_Index(face, to_unicode(c));
            // Uses the unhinted linear advance, given in 16.16 pixels and rounded to whole pixels,
            // so widths do not depend on hinting. A failed load caches 0.
            if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                a = int(std::lround(face->glyph->linearHoriAdvance / 65536.0));
        }
        advances[c] = a;
        advance_known[c] = true;
        return a;
    }

    const Glyph* glyph(unsigned char c)
    {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return &it->second;
        Glyph g;
        if (activate()) {
            FT_UInt gi = FT_Get_Char_Index(face, to_unicode(c));
            // Upright glyphs get light hinting and rotated ones none. Non-antialiased instances
            // render one bit per pixel.
            FT_Int32 flags = FT_LOAD_NO_BITMAP | (rotated ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT);
            if (FT_Load_Glyph(face, gi, flags) == 0 &&
                FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& b = face->glyph->bitmap;
                g.left = face->glyph->bitmap_left;
                g.top = face->glyph->bitmap_top;
                g.width = int(b.width);
                g.rows = int(b.rows);
                // Coverage holds one byte per pixel, row by row with no padding, whatever
                // FreeType's pitch is.
                g.coverage.resize(size_t(g.width) * g.rows);
                // Mono bitmaps are unpacked from bits, high bit first, to 0 or 255: pixel x = 10
                // reads bit 5 of byte 1. A failed load or render leaves an empty glyph, which is
                // cached like any other.
                for (int y = 0; y < g.rows; ++y) {
                    const unsigned char* src = b.buffer + ptrdiff_t(y) * b.pitch;
                    for (int x = 0; x < g.width; ++x)
                        g.coverage[size_t(y) * g.width + x] =
                            b.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : src[x];
                }
            }
        }
        // Huge glyphs (enormous fonts) are drawn from a scratch slot instead of being kept.
        if (g.coverage.size() > (size_t(1) << 16)) {
            // Glyphs over 65536 coverage bytes (e.g. 300×300) are not cached. The returned pointer
            // stays valid only until the next such glyph.
            scratch = std::move(g);
            return &scratch;
        }
        return &glyphs.emplace(c, std::move(g)).first->second;
    }
};

namespace {

// Every input that changes the resulting instance. Sizes are in 1/64 pixel and escapement is in
// tenths of a degree.
struct Key {
    std::string file;
    long ppem_y, ppem_x, escapement;
    int cell_height;
    bool underline, strikeout, mono;
    bool operator<(const Key& o) const
    {
        return std::tie(file, ppem_y, ppem_x, escapement, cell_height, underline, strikeout, mono) <
               std::tie(o.file, o.ppem_y, o.ppem_x, o.escapement, o.cell_height, o.underline, o.strikeout, o.mono);
    }
};

std::map<Key, std::shared_ptr<FontInstance>>& cache()
{
    static auto* c = new std::map<Key, std::shared_ptr<FontInstance>>();
    return *c;
}

}  // namespace

// Fills lf for a stock font. Values not in the switch, SYSTEM_FONT among them, get the bold,
// 16-unit System face.
void default_logfont(int stock, LOGFONTA& lf)
{
    lf = LOGFONTA{};
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfWeight = FW_NORMAL;
    auto face = [&](const char* n) { std::strncpy(lf.lfFaceName, n, LF_FACESIZE - 1); };
    switch (stock) {
    case DEFAULT_GUI_FONT: face("MS Shell Dlg"); lf.lfHeight = -11; break;
    case ANSI_VAR_FONT: face("MS Sans Serif"); lf.lfHeight = 13; lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; break;
    case ANSI_FIXED_FONT: face("Courier"); lf.lfHeight = 13; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
    case OEM_FIXED_FONT: face("Terminal"); lf.lfHeight = 12; lf.lfCharSet = OEM_CHARSET; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
    case SYSTEM_FIXED_FONT: face("Fixedsys"); lf.lfHeight = 15; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
    default: face("System"); lf.lfHeight = 16; lf.lfWeight = FW_BOLD; lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; break;
    }
}

std::shared_ptr<FontInstance> font_for_logfont(const LOGFONTA& lf, double hscale, double wscale)
{
    // FW_SEMIBOLD (600) and heavier selects the bold file.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    Family fam = family_of(lf);
    std::string file = font_file(fam, bold, lf.lfItalic != 0);
    FT_Face face = face_for(file);
    // When the styled file cannot be opened, the regular file of the same family is used.
    if (!face && (bold || lf.lfItalic)) {
        file = font_file(fam, false, false);
        face = face_for(file);
    }
    if (!face) return nullptr;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double upem = face->units_per_EM;
    // Vertical extents come from the OS/2 usWin metrics. Without that table FreeType's ascender
    // and descender are used, and a zero total falls back to 0.9 and 0.2 em.
    double win_asc = os2 ? os2->usWinAscent : face->ascender;
    double win_desc = os2 ? os2->usWinDescent : -face->descender;
    if (win_asc + win_desc <= 0) { win_asc = upem * 0.9; win_desc = upem * 0.2; }

    // Heights are logical: negative is the em size, positive the cell height, 0 a default.
    double h = lf.lfHeight == 0 ? 16.0 : std::fabs(double(lf.lfHeight)) * std::fabs(hscale);
    h = std::clamp(h, 1.0, 2048.0);  // larger than any screen; keeps glyph rendering bounded
    bool cell = lf.lfHeight >= 0;
    // A cell height includes internal leading, so the em is scaled by em over the
    // ascent-plus-descent extent: e.g. h 16, upem 2048 and extent 2500 give ppem 13.1. A negative
    // height is the em itself.
    double ppem = cell ? h * upem / (win_asc + win_desc) : h;
    int cell_height = cell ? int(std::lround(h)) : 0;
    double avg_units = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    double ppem_x = ppem;
    if (lf.lfWidth != 0) {
        double w = std::clamp(std::fabs(double(lf.lfWidth)) * std::fabs(wscale), 1.0, 2048.0);
        // The horizontal em is chosen so that xAvgCharWidth comes out at w; e.g. w 7, upem 2048
        // and an average of 1000 give 14.3.
        ppem_x = w * upem / avg_units;
    }
    // Escapement folds into (-3600, 3600) because % keeps the sign.
    long esc = lf.lfEscapement % 3600;
    Key key{file, std::lround(ppem * 64), std::lround(ppem_x * 64), esc, cell_height, lf.lfUnderline != 0,
            lf.lfStrikeOut != 0, lf.lfQuality == NONANTIALIASED_QUALITY};
    auto& c = cache();
    auto it = c.find(key);
    if (it != c.end()) return it->second;
    // Reaching 64 entries empties the whole cache; instances already handed out stay alive through
    // their shared_ptr.
    if (c.size() >= 64) c.clear();

    auto f = std::make_shared<FontInstance>();
    f->face = face;
    if (FT_New_Size(face, &f->size) != 0) {
        f->size = nullptr;
        return nullptr;
    }
    FT_Activate_Size(f->size);
    // At 72 dpi a point equals a pixel, so the 26.6 key values set the pixel size directly. On
    // failure, f is released and its destructor frees the size.
    if (FT_Set_Char_Size(face, FT_F26Dot6(key.ppem_x), FT_F26Dot6(key.ppem_y), 72, 72) != 0) return nullptr;
    f->escapement = esc * PI / 1800.0;
    f->rotated = esc != 0;
    f->mono = key.mono;
    f->face_name = lf.lfFaceName[0] ? lf.lfFaceName : (std::string(face->family_name ? face->family_name : ""));
    double k = ppem / upem;
    FontMetrics& m = f->m;
    m.ascent = int(std::lround(win_asc * k));
    // For a cell height, the descent absorbs rounding so that ascent plus descent equals the
    // requested cell exactly.
    m.descent = cell ? std::max(0, cell_height - m.ascent) : int(std::lround(win_desc * k));
    m.height = m.ascent + m.descent;
    // Internal leading is the part of the cell above the em, clamped at 0.
    m.internal_leading = std::max(0, m.height - int(std::lround(ppem)));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        // External leading is the hhea line spacing (gap plus ascender minus the negative
        // descender) beyond the usWin extent, clamped at 0.
        double gap = hhea->Line_Gap + hhea->Ascender - hhea->Descender - (win_asc + win_desc);
        m.external_leading = std::max(0, int(std::lround(gap * k)));
    }
    double kx = ppem_x / upem;
    m.ave_width = std::max(1, int(std::lround(avg_units * kx)));
    m.max_width = std::max(1, int(std::lround(face->max_advance_width * kx)));
    m.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
    m.italic = lf.lfItalic != 0;
    m.underline = lf.lfUnderline != 0;
    m.strikeout = lf.lfStrikeOut != 0;
    m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
    m.family = fam == Family::serif ? FF_ROMAN : fam == Family::mono ? FF_MODERN : FF_SWISS;
    m.underline_thickness = std::max(1, int(std::lround(face->underline_thickness * k)));
    // FreeType gives the underline position as negative below the baseline. It is flipped to a
    // distance below, at least 1.
    m.underline_pos = std::max(1, int(std::lround(-face->underline_position * k)));
    if (os2) {
        m.strikeout_thickness = std::max(1, int(std::lround(os2->yStrikeoutSize * k)));
        m.strikeout_pos = std::max(1, int(std::lround(os2->yStrikeoutPosition * k)));
    } else {
        // Without OS/2, only the position is derived (a third of the ascent); the thickness is
        // left as it is.
        m.strikeout_pos = std::max(1, m.ascent / 3);
    }
    c[key] = f;
    return f;
}

std::shared_ptr<FontInstance> font_for(const Dc& dc)
{
    const Font* font = dc.st.font.get();
    LOGFONTA lf;
    if (font) lf = font->lf;
    else default_logfont(SYSTEM_FONT, lf);
    // Heights are scaled by the DC's vertical scale and widths by its horizontal one.
    return font_for_logfont(lf, dc.sy(), dc.sx());
}

const FontMetrics& font_metrics(const FontInstance& f) { return f.m; }
int font_advance(FontInstance& f, unsigned char c) { return f.advance(c); }
const Glyph* font_glyph(FontInstance& f, unsigned char c) { return f.glyph(c); }
double font_escapement(const FontInstance& f) { return f.escapement; }
const char* font_face_name(const FontInstance& f) { return f.face_name.c_str(); }

}  // namespace zgdi
