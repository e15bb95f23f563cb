// GDI objects: the handle table, stock objects, pens, brushes, fonts, palettes, system colours.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

// Handles are never reused: a destroyed object's handle stays invalid for good.
constexpr uintptr_t HANDLE_BASE = 0x10000;

// Global registry of every live GDI object keyed by handle, plus the lazily built stock objects.
// Stock entries sit in the same map as ordinary objects, so lookup finds both the same way. The
// stock array is indexed by the stock-object constant, and indices with no object stay empty. The
// system-colour brushes are made one per colour index 0..30, only when first asked for.
struct Table {
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    uintptr_t next_serial = 1;
    std::vector<void (*)(uintptr_t)> observers;
    std::shared_ptr<Object> stock[DC_PEN + 1];
    std::shared_ptr<Bitmap> stock_bitmap;
    std::shared_ptr<Brush> sys_brushes[31];
    bool stock_made = false;
};

Table& table()
{
    static Table* t = new Table();  // lives for the process: objects may be released at exit
    return *t;
}

COLORREF g_sys_colors[31] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // desktop
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3-D dark shadow
    RGB(227, 227, 227),  // 3-D light
    RGB(0, 0, 0),        // tool-tip text
    RGB(255, 255, 225),  // tool-tip background
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // hot-tracked item
    RGB(185, 209, 234),  // active caption gradient
    RGB(215, 228, 242),  // inactive caption gradient
    RGB(51, 153, 255),   // menu highlight
    RGB(240, 240, 240),  // menu bar
};

// Packs a fresh serial above HANDLE_BASE with the kind in the low four bits, which lookup checks
// without touching the map. For example, serial 1 with kind value k gives 0x10000 + 0x10 + k. Each
// kind value must stay below 16 to fit. Serials only grow, so a handle is never handed out twice.
uintptr_t make_handle(Kind kind)
{
    Table& t = table();
    return HANDLE_BASE + (t.next_serial++ << 4) + uintptr_t(kind);
}

// Builds and registers an object marked stock: DeleteObject then reports success without removing
// it, and gdi_object_count leaves it out.
template <class T> std::shared_ptr<T> make_stock(Kind kind)
{
    auto o = std::make_shared<T>();
    o->stock = true;
    o->handle = make_handle(kind);
    table().objects[o->handle] = o;
    return o;
}

void make_stock_objects()
{
    Table& t = table();
    // The flag is set before any object is built, so a re-entry through register_object or lookup
    // returns at once instead of building the set twice.
    if (t.stock_made) return;
    t.stock_made = true;
    auto solid = [&](int index, COLORREF c) {
        auto b = make_stock<Brush>(Kind::brush);
        b->color = c;
        t.stock[index] = b;
    };
    solid(WHITE_BRUSH, RGB(255, 255, 255));
    solid(LTGRAY_BRUSH, RGB(192, 192, 192));
    solid(GRAY_BRUSH, RGB(128, 128, 128));
    solid(DKGRAY_BRUSH, RGB(64, 64, 64));
    solid(BLACK_BRUSH, RGB(0, 0, 0));
    {
        auto b = make_stock<Brush>(Kind::brush);
        b->style = BS_NULL;
        t.stock[NULL_BRUSH] = b;
    }
    {
        auto b = make_stock<Brush>(Kind::brush);
        b->dc_brush = true;
        t.stock[DC_BRUSH] = b;
    }
    auto pen = [&](int index, int style, COLORREF c) {
        auto p = make_stock<Pen>(Kind::pen);
        p->style = UINT(style);
        p->color = c;
        t.stock[index] = p;
    };
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    {
        auto p = make_stock<Pen>(Kind::pen);
        p->dc_pen = true;
        t.stock[DC_PEN] = p;
    }
    for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                  SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        auto font = make_stock<Font>(Kind::font);
        default_logfont(f, font->lf);
        t.stock[f] = font;
    }
    {
        auto pal = make_stock<Palette>(Kind::palette);
        // RGBQUAD stores blue, green, red, while PALETTEENTRY stores red, green, blue, flags; the
        // fields are reordered and flags set to zero.
        for (const RGBQUAD& q : default_palette(4)) pal->entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
        t.stock[DEFAULT_PALETTE] = pal;
    }
    {
        // The stock bitmap is registered by hand rather than through register_object, so it is
        // marked stock and gets a handle of the bitmap kind.
        auto bm = make_bitmap(1, 1, 1, true);
        bm->mono = true;
        bm->palette = default_palette(1);
        bm->stock = true;
        bm->handle = make_handle(Kind::bitmap);
        t.objects[bm->handle] = bm;
        t.stock_bitmap = bm;
    }
}

// Converts the integer handle from register_object into the opaque handle type the public
// functions return.
template <class T> HGDIOBJ add(std::shared_ptr<T> obj)
{
    return reinterpret_cast<HGDIOBJ>(register_object(std::move(obj)));
}

}  // namespace

// Stock objects are ensured first, so they hold the earliest serials. Any handle already stored in
// obj is overwritten.
uintptr_t register_object(std::shared_ptr<Object> obj)
{
    make_stock_objects();
    obj->handle = make_handle(obj->kind);
    table().objects[obj->handle] = obj;
    return obj->handle;
}

// An unknown or already deleted handle is ignored. The entry is erased before the observers run,
// so a lookup of the handle from inside an observer already fails.
void unregister_object(uintptr_t handle)
{
    Table& t = table();
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return;
    std::shared_ptr<Object> keep = it->second;  // released after the observers ran
    t.objects.erase(it);
    for (auto* o : t.observers) o(handle);
}

// Registering the same function again has no effect, so each observer runs once per deletion;
// there is no way to remove one.
void add_delete_observer(void (*observer)(uintptr_t))
{
    auto& v = table().observers;
    if (std::find(v.begin(), v.end(), observer) == v.end()) v.push_back(observer);
}

// Values below HANDLE_BASE, including null, are rejected. Kind::none accepts any kind; any other
// kind must match the low nibble before the map is searched. The shared_ptr keeps the object alive
// for the caller even if it is deleted meanwhile.
std::shared_ptr<Object> lookup(HGDIOBJ handle, Kind kind)
{
    make_stock_objects();
    uintptr_t h = reinterpret_cast<uintptr_t>(handle);
    if (h < HANDLE_BASE) return nullptr;
    if (kind != Kind::none && Kind(h & 0xF) != kind) return nullptr;
    Table& t = table();
    auto it = t.objects.find(h);
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<Brush> lookup_brush(HBRUSH h)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Values 1..31 follow the convention of a system colour index plus one, so 6 resolves to the
    // brush for index 5, the window colour.
    if (v >= 1 && v <= 31) return std::static_pointer_cast<Brush>(lookup(GetSysColorBrush(int(v - 1)), Kind::brush));
    return lookup_as<Brush>(h, Kind::brush);
}

std::shared_ptr<Bitmap> stock_bitmap()
{
    make_stock_objects();
    return table().stock_bitmap;
}

// A null palette falls back to the default palette; otherwise entries are turned from
// red-green-blue order into RGBQUAD's blue-green-red.
std::vector<RGBQUAD> palette_of(const Palette* p)
{
    std::vector<RGBQUAD> out;
    if (!p) return default_palette(4);
    for (const PALETTEENTRY& e : p->entries) out.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    return out;
}

std::shared_ptr<Pattern> pattern_from_bitmap(const Bitmap& bm)
{
    // A brush pattern is a tile, not a picture: a few million pixels at most.
    if (int64_t(bm.width) * bm.height > (int64_t(1) << 22)) return nullptr;
    // The limit is 1 << 22 = 4,194,304 pixels, so 2048 by 2048 passes and 2049 by 2048 is refused.
    // The pixels are copied, so the brush does not depend on the bitmap afterwards.
    auto pat = std::make_shared<Pattern>();
    pat->width = bm.width;
    pat->height = bm.height;
    pat->mono = bm.mono;
    size_t n = size_t(bm.width) * size_t(bm.height);
    if (bm.mono) pat->bits.resize(n);
    else pat->colors.resize(n);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            uint32_t v = read_pixel(bm, x, y);
            // Mono tiles keep only bit 0 of each pixel; colour tiles store the converted colour.
            // Both are row-major at y * width + x.
            if (bm.mono) pat->bits[size_t(y) * bm.width + x] = uint8_t(v & 1);
            else pat->colors[size_t(y) * bm.width + x] = pixel_to_color(bm, v);
        }
    return pat;
}

// Counts only non-stock entries, so stock objects and system-colour brushes never appear in the
// total.
int gdi_object_count()
{
    Table& t = table();
    int n = 0;
    for (auto& kv : t.objects)
        if (!kv.second->stock) ++n;
    return n;
}

}  // namespace zgdi

using namespace zgdi;

int zev_gdi_object_count() { return gdi_object_count(); }

HGDIOBJ GetStockObject(int index)
{
    make_stock_objects();
    // Indices inside 0..DC_PEN that name no stock object return null, because their array slot is
    // empty.
    if (index < 0 || index > DC_PEN) return nullptr;
    auto& o = table().stock[index];
    return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto o = lookup(object, Kind::none);
    if (!o) return FALSE;
    // Stock objects report success but stay registered. DCs are refused, and so is a bitmap still
    // selected into a DC.
    if (o->stock) return TRUE;
    if (o->kind == Kind::dc) return FALSE;
    if (o->kind == Kind::bitmap && static_cast<Bitmap*>(o.get())->selected_in) return FALSE;
    unregister_object(o->handle);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto o = lookup(object, Kind::none);
    if (!o) return 0;
    switch (o->kind) {
    // Pens made by ExtCreatePen report OBJ_EXTPEN, and memory DCs report OBJ_MEMDC.
    case Kind::pen: return static_cast<Pen*>(o.get())->extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::brush: return OBJ_BRUSH;
    case Kind::font: return OBJ_FONT;
    case Kind::bitmap: return OBJ_BITMAP;
    case Kind::region: return OBJ_REGION;
    case Kind::palette: return OBJ_PAL;
    case Kind::dc: return static_cast<Dc*>(o.get())->type == DcType::memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
    auto o = lookup(object, Kind::none);
    if (!o || size < 0) return 0;
    // A null buffer returns the size needed. A short buffer fails with 0 unless partial is set, in
    // which case min(size, n) bytes are copied. Only fonts use partial copies.
    auto put = [&](const void* data, int n, bool partial) -> int {
        if (!buffer) return n;
        if (size < n && !partial) return 0;
        int c = std::min(size, n);
        std::memcpy(buffer, data, size_t(c));
        return c;
    };
    switch (o->kind) {
    case Kind::pen: {
        auto* p = static_cast<Pen*>(o.get());
        // The pen width goes in the x field and y stays 0; pens from ExtCreatePen are reported in
        // this same LOGPEN form.
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        return put(&lp, sizeof lp, false);
    }
    case Kind::brush: {
        auto* b = static_cast<Brush*>(o.get());
        // A system-colour brush reports the current system colour rather than the one stored when
        // it was made.
        LOGBRUSH lb{b->style, b->sys_color >= 0 ? GetSysColor(b->sys_color) : b->color, ULONG_PTR(b->hatch)};
        return put(&lb, sizeof lb, false);
    }
    case Kind::font: return put(&static_cast<Font*>(o.get())->lf, sizeof(LOGFONTA), true);
    case Kind::palette: {
        // Only the entry count is written, as a WORD capped at 0xFFFF.
        WORD n = WORD(std::min<size_t>(static_cast<Palette*>(o.get())->entries.size(), 0xFFFF));
        return put(&n, sizeof n, false);
    }
    case Kind::bitmap: {
        auto* bm = static_cast<Bitmap*>(o.get());
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bm->width;
        ds.dsBm.bmHeight = bm->height;
        // Device-dependent bitmaps report rows padded to 16 bits, as GetBitmapBits gives them.
        ds.dsBm.bmWidthBytes = bm->dib ? bm->stride : LONG(((int64_t(bm->width) * bm->bpp + 15) / 16) * 2);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(bm->bpp);
        ds.dsBm.bmBits = bm->dib ? bm->bits : nullptr;
        // A device-dependent bitmap, or a buffer smaller than DIBSECTION, receives only the BITMAP
        // part.
        if (!bm->dib || size < int(sizeof(DIBSECTION))) return put(&ds.dsBm, sizeof(BITMAP), false);
        ds.dsBmih = bm->header;
        // Colour masks are filled in only for 16 and 32 bpp; otherwise they stay zero.
        if (bm->bpp == 16 || bm->bpp == 32) std::memcpy(ds.dsBitfields, bm->masks, sizeof ds.dsBitfields);
        return put(&ds, sizeof ds, false);
    }
    default: return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Styles outside PS_SOLID..PS_INSIDEFRAME are refused, and a negative width becomes 0. For
    // example, width 2 with PS_DASH becomes PS_SOLID, while width 1 keeps the dash.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_shared<Pen>();
    p->width = width < 0 ? 0 : width;
    // Styled lines exist only one pixel wide; a wider styled pen is solid.
    p->style = UINT((p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) ? PS_SOLID : style);
    p->color = color;
    return static_cast<HPEN>(add(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen) return nullptr;
    return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles)
{
    if (!brush) return nullptr;
    int base = int(style & PS_STYLE_MASK);
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (base > PS_ALTERNATE) return nullptr;
    // Cosmetic pens must be exactly 1 wide, and a user style needs 1 to 16 entries and an array.
    // The style entries are checked but not stored.
    if (!geometric && width != 1) return nullptr;
    if (base == PS_USERSTYLE && (style_count == 0 || style_count > 16 || !styles)) return nullptr;
    if (width > DWORD(COORD_LIMIT)) return nullptr;
    auto p = std::make_shared<Pen>();
    p->extended = true;
    p->width = int(width);
    p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    if (brush->lbStyle == BS_NULL) base = PS_NULL;
    // User and alternate styles are not kept: geometric pens draw solid and cosmetic pens draw
    // dotted. A null brush has already turned the style into PS_NULL with colour 0.
    if (base == PS_USERSTYLE || base == PS_ALTERNATE) base = geometric ? PS_SOLID : PS_DOT;
    if (geometric && int(width) > 1 && base >= PS_DASH && base <= PS_DASHDOTDOT) base = PS_SOLID;
    // The type, end-cap and join bits of the requested style are kept; only the base style is
    // replaced.
    p->style = (style & ~PS_STYLE_MASK) | UINT(base);
    return static_cast<HPEN>(add(p));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<Brush>();
    b->color = color;
    return static_cast<HBRUSH>(add(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // Hatch indices outside HS_HORIZONTAL..HS_DIAGCROSS are refused.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return static_cast<HBRUSH>(add(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bm = lookup_as<Bitmap>(bitmap, Kind::bitmap);
    // A bitmap without pixel memory, or one over the tile limit, yields no brush.
    if (!bm || !bm->bits) return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->pattern = pattern_from_bitmap(*bm);
    if (!b->pattern) return nullptr;
    return static_cast<HBRUSH>(add(b));
}

HBRUSH CreateDIBPatternBrushPt(const void* packed_dib, UINT usage)
{
    if (!packed_dib) return nullptr;
    DibView dib;
    if (!parse_dib(static_cast<const BITMAPINFO*>(packed_dib), usage, dib)) return nullptr;
    // The pixels begin header_bytes past the start of the packed DIB. The pattern copies them, so
    // the caller's memory is not needed once this returns.
    auto view = view_dib(dib, static_cast<const uint8_t*>(packed_dib) + dib.header_bytes);
    if (!view) return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_DIBPATTERNPT;
    view->mono = false;  // a DIB's colours come from its own table
    b->pattern = pattern_from_bitmap(*view);
    if (!b->pattern) return nullptr;
    return static_cast<HBRUSH>(add(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // Returns the stock null brush rather than a new one, so deleting it later has no effect.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    // The DIB pointer travels in lbHatch and the colour usage in the low word of lbColor.
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), UINT(brush->lbColor & 0xFFFF));
    default: return nullptr;
    }
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font) return nullptr;
    auto f = std::make_shared<Font>();
    f->lf = *font;
    // The face name is cut at the last byte, so a face with no terminator still ends within the
    // array.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(add(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Nonzero flags become 1. The copy stops one byte short, so the zero-filled last byte of
    // lfFaceName stays as terminator.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strike_out != 0);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // Only version 0x300 is accepted, and an empty palette is refused.
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
    auto p = std::make_shared<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(add(p));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto p = lookup_as<Palette>(palette, Kind::palette);
    if (!p) return 0;
    UINT n = UINT(p->entries.size());
    // A null output buffer asks for the total entry count. With 16 entries, start 10 and count 20,
    // six entries are copied and 6 is returned.
    if (!entries) return n;
    if (start >= n) return 0;
    UINT c = std::min(count, n - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + c, entries);
    return c;
}

DWORD GetSysColor(int index)
{
    // Indices outside 0..30 read as black (0).
    if (index < 0 || index > 30) return 0;
    return g_sys_colors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    // The brush is made once per index and keeps the same handle afterwards. It is a stock brush,
    // so deleting it has no effect.
    if (index < 0 || index > 30) return nullptr;
    make_stock_objects();
    auto& b = table().sys_brushes[index];
    if (!b) {
        b = make_stock<Brush>(Kind::brush);
        b->sys_color = index;
        b->color = g_sys_colors[index];
    }
    return reinterpret_cast<HBRUSH>(b->handle);
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors)
{
    // Indices outside 0..30 are skipped without failing the call. The top byte of each colour is
    // cleared. A count of 0 succeeds even with null arrays.
    if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= 30) g_sys_colors[indexes[i]] = colors[i] & 0xFFFFFF;
    return TRUE;
}
