// Device contexts: memory, screen and window DCs, object selection, saved states, attributes,
// mapping modes, device capabilities and the window-system hooks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi_internal.h"

namespace zgdi {

namespace {

// Screen geometry and DPI are shared by screen DCs, GetDeviceCaps and the fixed mapping modes.
// `configured` makes the environment variables be read only once, and `surface` holds the screen
// bitmap, which is created on first use.
struct Screen {
    int width = 1920, height = 1080, dpi = 96;
    bool configured = false;
    std::shared_ptr<Bitmap> surface;
};

// Returns the single process-wide Screen. The first call reads ZEV_SCREEN_SIZE as "WxH" and
// ZEV_SCREEN_DPI. A value that fails to parse or is out of range leaves the default in place. For
// example, "1280x720" sets 1280 by 720, while "0x720" or "20000x100" keeps 1920 by 1080.
Screen& screen()
{
    // The object is allocated on first call and never deleted, so every reference handed out stays
    // valid for the life of the process.
    static Screen* s = new Screen();
    if (!s->configured) {
        // The flag is set before the variables are read, so the environment is consulted on the
        // first call only, even when both variables are missing.
        s->configured = true;
        if (const char* v = std::getenv("ZEV_SCREEN_SIZE")) {
            int w = 0, h = 0;
            // Both numbers must parse and each must lie in 1..16384. Otherwise neither width nor
            // height changes.
            if (std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                s->width = w;
                s->height = h;
            }
        }
        if (const char* v = std::getenv("ZEV_SCREEN_DPI")) {
            // atoi gives 0 for non-numeric text, and 0 fails the 48..960 range, so the default of
            // 96 stays.
            int d = std::atoi(v);
            if (d >= 48 && d <= 960) s->dpi = d;
        }
    }
    return *s;
}

// The three window-system callbacks start as null and are installed by zev_gdi_set_window_hooks.
// Each caller tests its own callback for null before using it.
ZevGdiWindowHooks g_hooks{nullptr, nullptr, nullptr};

// Resets every attribute to the DcState defaults and then selects the stock black pen, white
// brush, system font and default palette. Screen, window and memory DCs all start from this state.
void init_state(DcState& st)
{
    st = DcState{};
    st.pen = lookup_as<Pen>(GetStockObject(BLACK_PEN), Kind::pen);
    st.brush = lookup_as<Brush>(GetStockObject(WHITE_BRUSH), Kind::brush);
    st.font = lookup_as<Font>(GetStockObject(SYSTEM_FONT), Kind::font);
    st.palette = lookup_as<Palette>(GetStockObject(DEFAULT_PALETTE), Kind::palette);
}

// Registers the DC in the shared object table and returns the registered handle as an HDC. get_dc
// later resolves that handle back to the DC.
HDC add_dc(std::shared_ptr<Dc> dc) { return reinterpret_cast<HDC>(register_object(std::move(dc))); }

// Stock bitmaps are never marked as selected. They can therefore sit in any number of DCs at once,
// while any other bitmap is refused by a second DC until the first one releases it.
void set_selected(const std::shared_ptr<Bitmap>& bm, Dc* dc)
{
    if (bm && !bm->stock) bm->selected_in = dc;
}

// A screen DC draws on the shared screen bitmap, and its visible area is the whole screen at the
// current size.
HDC make_screen_dc()
{
    auto dc = std::make_shared<Dc>();
    init_state(dc->st);
    dc->type = DcType::screen;
    dc->target = screen_bitmap();
    dc->visible = {0, 0, screen().width, screen().height};
    return add_dc(dc);
}

// A null window gives a screen DC. Otherwise the surface hook supplies the target bitmap, the
// origin and the visible rectangle. The call returns null when no hook is installed or the hook
// reports failure. `whole` is what separates GetWindowDC from GetDC.
HDC make_window_dc(HWND window, bool whole)
{
    if (!window) return make_screen_dc();
    if (!g_hooks.surface) return nullptr;
    ZevWindowSurface s{};
    if (!g_hooks.surface(window, whole, &s)) return nullptr;
    auto dc = std::make_shared<Dc>();
    init_state(dc->st);
    dc->type = DcType::window;
    dc->hwnd = window;
    dc->whole_window = whole;
    dc->target = s.target ? lookup_as<Bitmap>(s.target, Kind::bitmap) : nullptr;
    dc->origin = s.origin;
    dc->visible = s.visible;
    return add_dc(dc);
}

// Fixed modes map `units` logical units to `dpi` device pixels, which is one inch. The viewport y
// extent is negated, so logical y grows upward. At 96 dpi, MM_LOENGLISH gives a window extent of
// 100x100 and a viewport extent of 96x-96. MM_ISOTROPIC starts from the MM_LOMETRIC scale, and any
// other mode gets 1:1.
void fixed_extents(DcState& st, int mode)
{
    int dpi = screen().dpi;
    int units = 0;
    switch (mode) {
    case MM_LOMETRIC: case MM_ISOTROPIC: units = 254; break;
    case MM_HIMETRIC: units = 2540; break;
    case MM_LOENGLISH: units = 100; break;
    case MM_HIENGLISH: units = 1000; break;
    case MM_TWIPS: units = 1440; break;
    default: st.win_ext = {1, 1}; st.vp_ext = {1, 1}; return;
    }
    st.win_ext = {units, units};
    st.vp_ext = {dpi, -dpi};
}

// In the isotropic mode the viewport extent is cut so that both axes have the same scale.
void fix_isotropic(DcState& st)
{
    // Worked example: a window extent of 100x100 and a viewport extent of 200x-50 give xs = 2 and
    // ys = 0.5. Because ys < xs, cx becomes lround(100 * 0.5) = 50, and the viewport extent ends
    // up 50x-50 with its sign kept.
    if (st.map_mode != MM_ISOTROPIC) return;
    double xs = std::fabs(double(st.vp_ext.cx) / st.win_ext.cx);
    double ys = std::fabs(double(st.vp_ext.cy) / st.win_ext.cy);
    if (xs < ys) {
        long v = std::lround(std::fabs(double(st.win_ext.cy) * xs));
        st.vp_ext.cy = LONG(st.vp_ext.cy < 0 ? -v : v);
    } else if (ys < xs) {
        long v = std::lround(std::fabs(double(st.win_ext.cx) * ys));
        st.vp_ext.cx = LONG(st.vp_ext.cx < 0 ? -v : v);
    }
    // Rounding can reduce an extent to zero. The extent is forced to 1 instead, so a zero extent
    // is never stored.
    if (st.vp_ext.cx == 0) st.vp_ext.cx = 1;
    if (st.vp_ext.cy == 0) st.vp_ext.cy = 1;
}

// Only these two modes accept extents from the application. In every other mode, set_extent and
// scale_extent leave the extents alone.
bool free_mode(int m) { return m == MM_ISOTROPIC || m == MM_ANISOTROPIC; }

}  // namespace

// Creates the 32-bit screen bitmap on first use at the current screen size and fills it with the
// desktop colour. If make_bitmap fails, null is returned and the next call tries again.
// zev_screen_configure drops the bitmap when the size changes, so it is rebuilt here.
std::shared_ptr<Bitmap> screen_bitmap()
{
    Screen& s = screen();
    if (!s.surface) {
        s.surface = make_bitmap(s.width, s.height, 32, true);
        if (s.surface) {
            s.surface->stock = true;
            // Registration gives the bitmap a handle, which zev_dc_surface and GetCurrentObject
            // hand out.
            register_object(s.surface);
            s.surface->stock = true;
            // Fill with the desktop colour, as a screen would show it.
            uint32_t v = color_to_pixel(*s.surface, GetSysColor(COLOR_DESKTOP));
            // Rows are filled one at a time through row(y), rather than as a single block of
            // memory.
            for (int y = 0; y < s.height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(s.surface->row(y));
                std::fill(row, row + s.width, v);
            }
        }
    }
    return s.surface;
}

// Every public call resolves its HDC here, asking the object table for Kind::dc. A null result
// makes the caller fail.
std::shared_ptr<Dc> get_dc(HDC dc) { return lookup_as<Dc>(dc, Kind::dc); }

// Both corners are converted and then reordered with min and max. A mirrored mapping, such as the
// y-flip of the fixed modes, therefore still yields left <= right and top <= bottom.
RECT Dc::rect_to_dev(int l, int t, int r, int b) const
{
    POINT a = to_dev_pt(l, t), c = to_dev_pt(r, b);
    RECT out{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return out;
}

// The identity mapping returns the rectangle unchanged. Otherwise the corners are converted in
// double precision, sorted, and clamped with clamp_coord.
RECT Dc::dev_rect_to_log(const RECT& r) const
{
    if (identity()) return r;
    PointD a = to_log(r.left, r.top), c = to_log(r.right, r.bottom);
    RECT out{clamp_coord(std::min(a.x, c.x)), clamp_coord(std::min(a.y, c.y)), clamp_coord(std::max(a.x, c.x)),
             clamp_coord(std::max(a.y, c.y))};
    return out;
}

// The absolute value is taken, so negative extents still give non-negative pixel sizes.
int Dc::dev_width(int logical) const { return clamp_coord(std::fabs(logical * sx())); }
int Dc::dev_height(int logical) const { return clamp_coord(std::fabs(logical * sy())); }

// Builds the drawing target. It holds the bitmap, the offset (ox, oy) from DC device coordinates
// to bitmap pixels, and the clip as device-space rectangles. Memory DCs use the whole bitmap with
// no offset. Screen and window DCs use their origin and visible rectangle. For example, origin
// (100, 50) on a 1920x1080 surface gives bounds {-100, -50, 1820, 1030}, against which the visible
// rectangle is intersected.
Target make_target(const Dc& dc)
{
    Target t;
    Bitmap* bm = dc.surface();
    // With no bitmap, or no pixel memory, the target stays default, and drawing on it does
    // nothing.
    if (!bm || !bm->bits) return t;
    t.bm = bm;
    t.ox = dc.type == DcType::memory ? 0 : dc.origin.x;
    t.oy = dc.type == DcType::memory ? 0 : dc.origin.y;
    RECT vis = dc.type == DcType::memory ? RECT{0, 0, bm->width, bm->height} : dc.visible;
    RECT bounds{-t.ox, -t.oy, bm->width - t.ox, bm->height - t.oy};
    CRect v;
    if (!v.IntersectRect(vis, bounds)) return t;
    // The clip region is ANDed with the visible part, so painting never leaves the visible
    // rectangle or the bitmap.
    if (dc.st.clip) {
        RectSet s = combine(*dc.st.clip, RectSet::of(v), RGN_AND);
        t.clip = std::move(s.rects);
    } else {
        t.clip.push_back(v);
    }
    // `bounds` becomes the bounding box of the clip rectangles. An empty clip leaves it at its
    // default.
    if (!t.clip.empty()) {
        RectSet s;
        s.rects = t.clip;
        t.bounds = s.box();
    }
    return t;
}

}  // namespace zgdi

using namespace zgdi;

// Each argument is applied only if it lies in range; the others keep their current values. When
// the size changes, the screen bitmap is unregistered and dropped, so the next screen_bitmap call
// recreates it. DCs already holding the old bitmap keep their own shared pointer to it.
void zev_screen_configure(int width, int height, int dpi)
{
    Screen& s = screen();
    if (width > 0 && width <= 16384) s.width = width;
    if (height > 0 && height <= 16384) s.height = height;
    if (dpi >= 48 && dpi <= 960) s.dpi = dpi;
    if (s.surface && (s.surface->width != s.width || s.surface->height != s.height)) {
        unregister_object(s.surface->handle);
        s.surface.reset();
    }
}

int zev_screen_width() { return screen().width; }
int zev_screen_height() { return screen().height; }
int zev_screen_dpi() { return screen().dpi; }

void zev_gdi_set_window_hooks(const ZevGdiWindowHooks* hooks)
{
    // A null argument clears all three callbacks.
    g_hooks = hooks ? *hooks : ZevGdiWindowHooks{nullptr, nullptr, nullptr};
}

// Reports the bitmap a DC draws on, and its origin offset. A memory DC always reports (0, 0). The
// origin is written even when no bitmap handle is returned.
HBITMAP zev_dc_surface(HDC hdc, POINT* origin)
{
    auto dc = get_dc(hdc);
    if (!dc) return nullptr;
    Bitmap* bm = dc->surface();
    if (origin) *origin = dc->type == DcType::memory ? POINT{0, 0} : dc->origin;
    if (!bm || !bm->handle) return nullptr;
    return reinterpret_cast<HBITMAP>(bm->handle);
}

HDC CreateCompatibleDC(HDC hdc)
{
    // A null reference DC is allowed. A non-null handle that is not a DC fails.
    if (hdc && !get_dc(hdc)) return nullptr;
    auto dc = std::make_shared<Dc>();
    init_state(dc->st);
    dc->type = DcType::memory;
    dc->st.bitmap = stock_bitmap();
    return add_dc(dc);
}

// Only the name "DISPLAY", compared case-insensitively, is accepted, and it yields a screen DC.
// The driver name takes precedence over the device name.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*)
{
    const char* name = driver ? driver : device;
    if (!name || strcasecmp(name, "DISPLAY") != 0) return nullptr;
    return make_screen_dc();
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    // The selection mark is cleared only when it points at this DC, so that the bitmap can be
    // selected into another DC afterwards.
    if (dc->st.bitmap && dc->st.bitmap->selected_in == dc.get()) dc->st.bitmap->selected_in = nullptr;
    unregister_object(dc->handle);
    return TRUE;
}

HDC GetDC(HWND window) { return make_window_dc(window, false); }
HDC GetWindowDC(HWND window) { return make_window_dc(window, true); }

// Memory DCs are refused here. A window DC must be released with the window it was obtained for,
// while a screen DC accepts any window argument. Returns 1 on success and 0 otherwise.
int ReleaseDC(HWND window, HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc || dc->type == DcType::memory) return 0;
    if (dc->type == DcType::window && dc->hwnd != window) return 0;
    unregister_object(dc->handle);
    return 1;
}

// Takes a client DC for the window. By default the update area is the whole visible rectangle with
// erasing requested, and the begin_paint hook may change both. The update area, cut to the visible
// rectangle, becomes the DC's clip, so drawing outside it is discarded.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (!paint || !window) return nullptr;
    HDC hdc = GetDC(window);
    if (!hdc) return nullptr;
    auto dc = get_dc(hdc);
    RECT update = dc->visible;
    BOOL erase = TRUE;
    if (g_hooks.begin_paint) g_hooks.begin_paint(window, hdc, &update, &erase);
    CRect clipped;
    // When the rectangles do not overlap, CRect::IntersectRect leaves an empty rectangle, so the
    // clip becomes empty and nothing paints.
    clipped.IntersectRect(update, dc->visible);
    dc->st.clip = RectSet::of(clipped);
    std::memset(paint, 0, sizeof *paint);
    paint->hdc = hdc;
    paint->fErase = erase;
    paint->rcPaint = clipped;
    return hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    // The DC from BeginPaint is released first, and only then is the end_paint hook told that
    // painting is over. ReleaseDC's result is not checked.
    ReleaseDC(window, paint->hdc);
    if (g_hooks.end_paint) g_hooks.end_paint(window);
    return TRUE;
}

HWND WindowFromDC(HDC hdc)
{
    auto dc = get_dc(hdc);
    return dc ? dc->hwnd : nullptr;
}

// Pens, brushes and fonts replace the current object and return the previous handle. A region is
// copied into the clip by SelectClipRgn, and its region-type code is returned instead of a handle.
// Bitmaps are accepted only by memory DCs. Palettes and any other kind fall to the default case
// and return null, so SelectPalette is the route for palettes.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = get_dc(hdc);
    auto o = lookup(object, Kind::none);
    if (!dc || !o) return nullptr;
    DcState& st = dc->st;
    switch (o->kind) {
    case Kind::pen: {
        auto old = st.pen;
        st.pen = std::static_pointer_cast<Pen>(o);
        return reinterpret_cast<HGDIOBJ>(old->handle);
    }
    case Kind::brush: {
        auto old = st.brush;
        st.brush = std::static_pointer_cast<Brush>(o);
        return reinterpret_cast<HGDIOBJ>(old->handle);
    }
    case Kind::font: {
        auto old = st.font;
        st.font = std::static_pointer_cast<Font>(o);
        return reinterpret_cast<HGDIOBJ>(old->handle);
    }
    case Kind::region: {
        int r = SelectClipRgn(hdc, static_cast<HRGN>(object));
        // ERROR turns into HGDI_ERROR. Any other result code is returned cast to a handle.
        return r == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(intptr_t(r));
    }
    case Kind::bitmap: {
        if (dc->type != DcType::memory) return nullptr;
        auto bm = std::static_pointer_cast<Bitmap>(o);
        // A bitmap belongs to one DC at a time, so selecting one that is marked for another DC
        // fails and leaves this DC unchanged.
        if (bm->selected_in && bm->selected_in != dc.get()) return nullptr;
        auto old = st.bitmap;
        // The previous bitmap is unmarked before the new one is marked, so it becomes free for
        // other DCs.
        if (old && old->selected_in == dc.get()) old->selected_in = nullptr;
        st.bitmap = bm;
        set_selected(bm, dc.get());
        return old ? reinterpret_cast<HGDIOBJ>(old->handle) : nullptr;
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = get_dc(hdc);
    if (!dc) return nullptr;
    Object* o = nullptr;
    switch (type) {
    // OBJ_PEN and OBJ_EXTPEN share the single pen slot. OBJ_BITMAP reports surface(), which covers
    // screen and window DCs too. Unknown types yield null.
    case OBJ_PEN: case OBJ_EXTPEN: o = dc->st.pen.get(); break;
    case OBJ_BRUSH: o = dc->st.brush.get(); break;
    case OBJ_FONT: o = dc->st.font.get(); break;
    case OBJ_PAL: o = dc->st.palette.get(); break;
    case OBJ_BITMAP: o = dc->surface(); break;
    }
    return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

// The third argument is ignored.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL)
{
    auto dc = get_dc(hdc);
    auto p = lookup_as<Palette>(palette, Kind::palette);
    if (!dc || !p) return nullptr;
    auto old = dc->st.palette;
    dc->st.palette = p;
    return old ? reinterpret_cast<HPALETTE>(old->handle) : nullptr;
}

UINT RealizePalette(HDC hdc)
{
    // The screen has true colour: every entry maps without changing a system palette.
    auto dc = get_dc(hdc);
    if (!dc) return GDI_ERROR;
    // Reports the number of entries in the selected palette as realized, or 0 when no palette is
    // selected.
    return dc->st.palette ? UINT(dc->st.palette->entries.size()) : 0;
}

// Every valid DC reports the screen's values, whatever its type. Sizes in millimetres come from
// pixels * 25.4 / dpi, so 1920 pixels at 96 dpi gives 508 mm. Unknown indexes return 0.
int GetDeviceCaps(HDC hdc, int index)
{
    if (!get_dc(hdc)) return 0;
    Screen& s = screen();
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return int(std::lround(s.width * 25.4 / s.dpi));
    case VERTSIZE: return int(std::lround(s.height * 25.4 / s.dpi));
    case HORZRES: case DESKTOPHORZRES: return s.width;
    case VERTRES: case DESKTOPVERTRES: return s.height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0x1FF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7E08;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return s.dpi;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 1;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default: return 0;
    }
}

// Pushes a copy of the attribute state and returns the new depth, which is 1 for the first save.
// The path is kept on the Dc itself and is not part of the saved state. At 4096 saved states the
// call fails with 0.
int SaveDC(HDC hdc)
{
    auto dc = get_dc(hdc);
    if (!dc) return 0;
    if (dc->saved.size() >= 4096) return 0;
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

// A positive `saved` names an absolute level, and a negative one counts back from the top. With 3
// states saved, -1 means level 3 and -3 means level 1, while -4 gives 0 and fails. The chosen
// state and everything above it are removed.
BOOL RestoreDC(HDC hdc, int saved)
{
    auto dc = get_dc(hdc);
    if (!dc || saved == 0) return FALSE;
    int n = int(dc->saved.size());
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    // The state is copied out before resize destroys its entry.
    DcState st = dc->saved[size_t(level - 1)];
    dc->saved.resize(size_t(level - 1));
    // For memory DCs, the saved bitmap comes back only if no other DC has selected it since.
    // Otherwise the current bitmap stays, and the selection marks are moved to match.
    if (dc->type == DcType::memory && st.bitmap != dc->st.bitmap) {
        if (st.bitmap && st.bitmap->selected_in && st.bitmap->selected_in != dc.get()) st.bitmap = dc->st.bitmap;
        else {
            if (dc->st.bitmap && dc->st.bitmap->selected_in == dc.get()) dc->st.bitmap->selected_in = nullptr;
            set_selected(st.bitmap, dc.get());
        }
    }
    dc->st = std::move(st);
    return TRUE;
}

// Generates a getter and setter pair for one DcState field. The getter returns `invalid` for an
// unknown DC. The setter also returns `invalid` when `check`, which tests the new value `v`, is
// false, and it then leaves the field unchanged. Otherwise it stores `v` and returns the previous
// value. For example, SetBkMode(hdc, 5) returns 0 and changes nothing.
#define DC_ATTR(Type, GetName, SetName, field, invalid, check)        \
    Type GetName(HDC hdc)                                              \
    {                                                                  \
        auto dc = get_dc(hdc);                                         \
        return dc ? Type(dc->st.field) : Type(invalid);                \
    }                                                                  \
    Type SetName(HDC hdc, Type v)                                      \
    {                                                                  \
        auto dc = get_dc(hdc);                                         \
        if (!dc || !(check)) return Type(invalid);                     \
        Type old = Type(dc->st.field);                                 \
        dc->st.field = v;                                              \
        return old;                                                    \
    }

DC_ATTR(COLORREF, GetTextColor, SetTextColor, text, CLR_INVALID, true)
DC_ATTR(COLORREF, GetBkColor, SetBkColor, bk, CLR_INVALID, true)
DC_ATTR(int, GetBkMode, SetBkMode, bk_mode, 0, v == TRANSPARENT || v == OPAQUE)
DC_ATTR(int, GetROP2, SetROP2, rop2, 0, v >= R2_BLACK && v <= R2_WHITE)
DC_ATTR(int, GetStretchBltMode, SetStretchBltMode, stretch_mode, 0, v >= BLACKONWHITE && v <= HALFTONE)
DC_ATTR(int, GetPolyFillMode, SetPolyFillMode, fill_mode, 0, v == ALTERNATE || v == WINDING)
DC_ATTR(UINT, GetTextAlign, SetTextAlign, align, GDI_ERROR, true)
DC_ATTR(int, GetArcDirection, SetArcDirection, arc_direction, 0, v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE)
DC_ATTR(int, GetTextCharacterExtra, SetTextCharacterExtra, char_extra, 0x80000000, v > -COORD_LIMIT && v < COORD_LIMIT)

COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    // The DC pen and DC brush colours accept any COLORREF and return the previous value, or
    // CLR_INVALID for a bad DC.
    auto dc = get_dc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.dc_brush_color;
    dc->st.dc_brush_color = color;
    return old;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    auto dc = get_dc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.dc_pen_color;
    dc->st.dc_pen_color = color;
    return old;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    // The previous origin is reported before it is overwritten. The new value is stored as given,
    // without clamping.
    if (old) *old = dc->st.brush_org;
    dc->st.brush_org = {x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT org)
{
    auto dc = get_dc(hdc);
    if (!dc || !org) return FALSE;
    *org = dc->st.brush_org;
    return TRUE;
}

// Modes outside MM_TEXT..MM_ANISOTROPIC fail with 0. Switching to MM_ANISOTROPIC keeps the current
// extents. Every other mode, including MM_ISOTROPIC, resets them through fixed_extents. Origins
// are not touched, and the previous mode is returned.
int SetMapMode(HDC hdc, int mode)
{
    auto dc = get_dc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->st.map_mode;
    if (mode != MM_ANISOTROPIC) fixed_extents(dc->st, mode);
    dc->st.map_mode = mode;
    return old;
}

int GetMapMode(HDC hdc)
{
    auto dc = get_dc(hdc);
    return dc ? dc->st.map_mode : 0;
}

namespace {

// Shared by the Set and Offset calls for both origins, with the field chosen by a member pointer.
// The old value is reported first. In offset mode the arguments are added to it, so (10, 20)
// offset by (5, -5) becomes (15, 15). The result is clamped.
BOOL set_point(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    POINT& p = dc->st.*field;
    if (old) *old = p;
    if (offset) { x += p.x; y += p.y; }
    p = {clamp_coord(x), clamp_coord(y)};
    return TRUE;
}

BOOL get_point(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    auto dc = get_dc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

BOOL set_extent(HDC hdc, SIZE DcState::*field, int x, int y, SIZE* old)
{
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    SIZE& e = dc->st.*field;
    if (old) *old = e;
    // In fixed modes the call succeeds and reports the old extent, but ignores the new one.
    if (!free_mode(dc->st.map_mode)) return TRUE;  // fixed modes keep their extents
    // A zero component fails and leaves the extent as it was.
    if (x == 0 || y == 0) return FALSE;
    e = {x, y};
    // In isotropic mode, setting either extent recomputes the viewport extent so that both axes
    // keep one scale.
    fix_isotropic(dc->st);
    return TRUE;
}

BOOL get_extent(HDC hdc, SIZE DcState::*field, SIZE* out)
{
    auto dc = get_dc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

BOOL scale_extent(HDC hdc, SIZE DcState::*field, int xnum, int xden, int ynum, int yden, SIZE* old)
{
    auto dc = get_dc(hdc);
    if (!dc || xden == 0 || yden == 0) return FALSE;
    SIZE& e = dc->st.*field;
    if (old) *old = e;
    if (!free_mode(dc->st.map_mode)) return TRUE;
    // Each axis becomes old * num / den in 64-bit arithmetic, truncated toward zero, so 100 * 2 /
    // 3 gives 66. A zero result, or one beyond COORD_LIMIT, fails without changing the extent.
    long long x = (long long)e.cx * xnum / xden, y = (long long)e.cy * ynum / yden;
    if (x == 0 || y == 0 || std::llabs(x) > COORD_LIMIT || std::llabs(y) > COORD_LIMIT) return FALSE;
    e = {LONG(x), LONG(y)};
    fix_isotropic(dc->st);
    return TRUE;
}

}  // namespace

// Thin wrappers that choose the origin or extent field through a member pointer.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return set_point(hdc, &DcState::win_org, x, y, old, false); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) { return get_point(hdc, &DcState::win_org, org); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return set_point(hdc, &DcState::vp_org, x, y, old, false); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) { return get_point(hdc, &DcState::vp_org, org); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return set_point(hdc, &DcState::win_org, dx, dy, old, true); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return set_point(hdc, &DcState::vp_org, dx, dy, old, true); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) { return set_extent(hdc, &DcState::win_ext, x, y, old); }
BOOL GetWindowExtEx(HDC hdc, SIZE* ext) { return get_extent(hdc, &DcState::win_ext, ext); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) { return set_extent(hdc, &DcState::vp_ext, x, y, old); }
BOOL GetViewportExtEx(HDC hdc, SIZE* ext) { return get_extent(hdc, &DcState::vp_ext, ext); }
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old) { return scale_extent(hdc, &DcState::win_ext, xn, xd, yn, yd, old); }
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* old) { return scale_extent(hdc, &DcState::vp_ext, xn, xd, yn, yd, old); }

BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    auto dc = get_dc(hdc);
    // A count of 0 succeeds even with null points. The points are converted in place and each
    // result is clamped.
    if (!dc || count < 0 || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) {
        PointD p = dc->to_log(points[i].x, points[i].y);
        points[i] = {clamp_coord(p.x), clamp_coord(p.y)};
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    auto dc = get_dc(hdc);
    if (!dc || count < 0 || (count > 0 && !points)) return FALSE;
    // to_dev_pt already returns integer device points, so no extra clamping is done here.
    for (int i = 0; i < count; ++i) points[i] = dc->to_dev_pt(points[i].x, points[i].y);
    return TRUE;
}
