// cl_ext_image: loading by name and from memory, saving by extension, rectangle fill, mean
// colours, tinting, the largest size for the quality setting and recolouring for display.
#include "zev_ext_image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "image/raster_codec_table.h"
#include "platform/gdi.h"
#include "platform/small_picture.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_hdr_convert.h"

namespace {

// The channel value that, on all three of red, green and blue, marks a pixel or palette entry as
// the key colour swap_colors replaces.
constexpr BYTE key_grey = 192;
constexpr COLORREF hover_colour = RGB(249, 199, 100);   // swap mode 1
constexpr COLORREF pressed_colour = RGB(248, 210, 150); // swap mode 2
constexpr long traced_pixel = 10;                       // the pixel the alpha modes trace

bool is_key(const RGBQUAD& c) { return c.rgbRed == key_grey && c.rgbGreen == key_grey && c.rgbBlue == key_grey; }

// The HSL lightness of a colour, 0 to 255.
int lightness(int r, int g, int b)
{
    // Half the sum of the largest and smallest channel, rounded half up: for (255, 0, 0) it is
    // (255 * 255 + 255) / 510 = 128.
    int max = std::max({r, g, b}), min = std::min({r, g, b});
    return ((max + min) * 255 + 255) / 510;
}

// The grey of swap mode 3: half way from the darkest channel to white.
RGBQUAD light_grey_of(const RGBQUAD& c)
{
    int min = std::min({c.rgbRed, c.rgbGreen, c.rgbBlue});
    // A darkest channel of 100 gives 255 - 155 * 0.5 = 177.5, truncated to 177; the alpha byte is
    // passed through unchanged.
    BYTE v = BYTE(int(255 - (255 - min) * 0.5));
    return RGBQUAD{v, v, v, c.rgbReserved};
}

}  // namespace

cl_ext_image::cl_ext_image(int width, int height, int bpp) { Create(DWORD(width), DWORD(height), DWORD(bpp), 0); }

// A null name is handed to Load as an empty name instead of a null pointer.
cl_ext_image::cl_ext_image(const char* file) { Load(file ? file : "", 0); }

// Copies the raster image and then the cached means and nominal width, so a copy that is tinted
// uses the means already held instead of summing its pixels again.
cl_ext_image::cl_ext_image(const cl_ext_image& other)
    : CRasterImage(other),
      mean_lightness(other.mean_lightness),
      mean_red(other.mean_red),
      mean_green(other.mean_green),
      mean_blue(other.mean_blue),
      nominal_width(other.nominal_width)
{
}

cl_ext_image& cl_ext_image::operator=(const cl_ext_image& other)
{
    if (this == &other) return *this;
    CRasterImage::operator=(other);
    mean_lightness = other.mean_lightness;
    mean_red = other.mean_red;
    mean_green = other.mean_green;
    mean_blue = other.mean_blue;
    nominal_width = other.nominal_width;
    return *this;
}

// The members start from their defaults and the move assignment then takes over the other's state.
cl_ext_image::cl_ext_image(cl_ext_image&& other) noexcept
{
    *this = std::move(other);
}

cl_ext_image& cl_ext_image::operator=(cl_ext_image&& other) noexcept
{
    if (this == &other) return *this;
    // Transfer works on the base part, so the means and nominal width below are copied and then
    // zeroed on the source by hand.
    CRasterImage::Transfer(other);
    // What Transfer zeroed is set as in a new image.
    other.Startup(0);
    mean_lightness = other.mean_lightness;
    mean_red = other.mean_red;
    mean_green = other.mean_green;
    mean_blue = other.mean_blue;
    nominal_width = other.nominal_width;
    other.mean_lightness = other.mean_red = other.mean_green = other.mean_blue = other.nominal_width = 0;
    return *this;
}

int cl_ext_image::find_type(const CString& extension)
{
    return int(raster_type_of_extension(extension.GetString(), 0, RIMG_NAME_ALIAS));
}

bool cl_ext_image::save_typed(const char* file, int type)
{
    // A name's extension gives the type; when the extension is not known the type stays 0 and the
    // save is refused before any file is touched.
    if (type == 0) type = find_type(get_file_extension(file));
    if (type == 0) return false;
    return Save(file, DWORD(type));
}

bool cl_ext_image::Load(CString file, int type)
{
    // The extension is told without regard to case; the file itself is opened by the name as
    // given (the platform's file names already match without regard to case).
    if (type == 0) {
        CString lower = file;
        lower.MakeLower();
        // Compared on a lowered copy so "SKY.HDR" also goes to the converter; the name passed on
        // keeps its case.
        if (lower.Right(4) == ".hdr") return convert_hdr_to_image(file, this);
        type = load_type_of(file);
        // An unknown extension is only traced; the load still goes on with type 0.
        if (type == 0) ZNOTE("ext_image.unknown image file type: %s", file.GetString());
    }
    return CRasterImage::Load(file, DWORD(type));
}

// The last four letters name it: a dot and three letters, or "jpeg" (the only four-letter
// everyday name); TGA besides the everyday names.
int cl_ext_image::load_type_of(const CString& file)
{
    // For "scene.tga" the last four are ".tga", the dot is dropped and TGA is returned before the
    // common table is asked; for "photo.jpeg" the four are "jpeg".
    if (file.GetLength() < 4) return 0;
    CString ext = file.Right(4);
    if (ext[0] == '.') ext = ext.Mid(1);
    if (!ext.CompareNoCase("tga")) return RIMG_FORMAT_TGA;
    return int(raster_type_of_extension(ext.GetString(), RIMG_NAME_COMMON));
}

int cl_ext_image::buffer_type_of(const CString& name)
{
    int dot = name.ReverseFind('.');
    // No dot, or a dot as the first character as in ".png", gives 0; for "icons/open.bmp" the text
    // after the last dot, "bmp", is looked up.
    if (dot <= 0) return 0;
    return int(raster_type_of_extension(name.Mid(dot + 1).GetString(), RIMG_NAME_SAVED, RIMG_NAME_ALIAS));
}

void cl_ext_image::load_image_buffer(const BYTE* data, DWORD length, CString name)
{
    // Emptied first, so a null buffer leaves the image empty instead of still holding the previous
    // picture.
    Destroy();
    if (!data) return;
    int type = buffer_type_of(name);
    // The decoders read the buffer and never write to it.
    BYTE* bytes = const_cast<BYTE*>(data);
    if (Decode(bytes, length, DWORD(type))) return;
    // As a file's load: when no other type decodes it either, the named type's reason stays.
    const std::string typed_error = GetLastError();
    // The fallback with RIMG_FORMAT_UNKNOWN runs only when the name gave a type; a second failure
    // empties the image again.
    if (type != 0 && Decode(bytes, length, RIMG_FORMAT_UNKNOWN)) return;
    Destroy();
    SetLastError(typed_error.c_str());
    ZNOTE("Cannot load image: %s", name.GetString());
}

namespace {

// The small-picture bounds on an image for one load.
struct small_picture_bounds {
    // Held for the length of one load: the constructor saves the image's decode bounds and sets
    // the small-picture ones, and the destructor puts the saved ones back on every return path.
    small_picture_bounds(CRasterImage& image, int wanted_width, int wanted_height) : image(image), before(image.GetDecodeBounds())
    {
        // Each wanted side is clamped to 0 up to ZEV_SMALL_PICTURE_MAX_SIDE, so a negative wanted
        // width becomes 0 and one above the maximum side becomes that side.
        image.SetDecodeBounds({ZEV_SMALL_PICTURE_MAX_SIDE, DWORD(std::clamp(wanted_width, 0, int(ZEV_SMALL_PICTURE_MAX_SIDE))),
                               DWORD(std::clamp(wanted_height, 0, int(ZEV_SMALL_PICTURE_MAX_SIDE)))});
    }
    ~small_picture_bounds() { image.SetDecodeBounds(before); }
    CRasterImage& image;
    CRasterDecodeBounds before;
};

}  // namespace

bool cl_ext_image::load_small(CString file, int type, int wanted_width, int wanted_height)
{
    // The bounds must last through Load, so they are held in a named local and not in a temporary
    // that would end with this line.
    small_picture_bounds bounds(*this, wanted_width, wanted_height);
    if (Load(file, type)) return true;
    ZNOTE("Picture not shown: %s: %s", file.GetString(), GetLastError());
    return false;
}

void cl_ext_image::load_small_buffer(const BYTE* data, DWORD length, CString name, int wanted_width, int wanted_height)
{
    small_picture_bounds bounds(*this, wanted_width, wanted_height);
    load_image_buffer(data, length, name);
    // load_image_buffer returns nothing, so failure is read from whether the image now holds a
    // picture.
    if (!IsValid()) ZNOTE("Picture not shown: %s: %s", name.GetString(), GetLastError());
}

void cl_ext_image::fill_rect(int left, int top, int right, int bottom, COLORREF colour)
{
    fill_rect_rgbquad(left, top, right, bottom, RGBtoRGBQUAD(colour));
}

void cl_ext_image::fill_rect_rgbquad(int left, int top, int right, int bottom, RGBQUAD colour)
{
    // Corners are sorted, a rectangle wholly outside is dropped and the rest clipped: with a width
    // of 10, left 20 and right 5 fill x from 5 up to but not including 10.
    if (!IsValid()) return;
    const long w = long(GetWidth()), h = long(GetHeight());
    long x0 = std::min(left, right), x1 = std::max(left, right);
    long y0 = std::min(top, bottom), y1 = std::max(top, bottom);
    if (x1 < 0 || y1 < 0 || x0 >= w || y0 >= h) return;
    x0 = std::max(x0, 0L);
    y0 = std::max(y0, 0L);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (IsIndexed()) {
        // An indexed image takes the nearest palette entry, looked up once for the whole
        // rectangle.
        BYTE index = GetNearestIndex(colour);
        for (long y = y0; y < y1; ++y)
            for (long x = x0; x < x1; ++x) SetPixelIndex(x, y, index);
        return;
    }
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) SetPixelColor(x, y, colour, false);
}

void cl_ext_image::compute_mean_colours(bool force)
{
    // A mean lightness of 0 counts as not yet computed, so an all-black picture is summed again on
    // each call; an empty or invalid image keeps its old means.
    if ((mean_lightness != 0 && !force) || !IsValid() || GetWidth() < 1 || GetHeight() < 1) return;
    // 64-bit sums: 255 times the pixels of a large picture does not fit 32 bits.
    uint64_t red = 0, green = 0, blue = 0, light = 0;
    const long w = long(GetWidth()), h = long(GetHeight());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            RGBQUAD c = GetPixelColor(x, y);
            red += c.rgbRed;
            green += c.rgbGreen;
            blue += c.rgbBlue;
            light += uint64_t(lightness(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    // Each sum is divided as an integer before the conversion to double: a sum of 7 over 2 pixels
    // gives a mean of 3, not 3.5.
    const uint64_t n = uint64_t(w) * uint64_t(h);
    mean_red = double(red / n);
    mean_green = double(green / n);
    mean_blue = double(blue / n);
    mean_lightness = double(light / n);
}

RGBQUAD cl_ext_image::colorize_pixel(RGBQUAD p, COLORREF colour, int mode) const
{
    const double kr = GetRValue(colour), kg = GetGValue(colour), kb = GetBValue(colour);
    RGBQUAD out = p;
    // Modes other than 0 work on lightness: lp is read from the rgbBlue field of the pixel's HSL
    // form, and m is the image's mean lightness.
    if (mode != 0) {
        const double m = mean_lightness;
        const double lp = RGBtoHSL(p).rgbBlue;
        RGBQUAD c_hsl = RGBtoHSL(RGBtoRGBQUAD(colour));
        // Light images (mean above 192) and pixels darker than the mean take the tint colour
        // scaled down: m 128, lp 64 and colour (200, 100, 50) give f 0.5 and (100, 50, 25).
        if (m > 192 || m > lp) {
            const double f = m > 192 ? lp / 255 : lp / m;
            out.rgbRed = BYTE(int(kr * f));
            out.rgbGreen = BYTE(int(kg * f));
            out.rgbBlue = BYTE(int(kb * f));
        } else {
            const double lc = c_hsl.rgbBlue;
            RGBQUAD hsl = c_hsl;
            // Keeps the tint's HSL form and moves its lightness toward white: m 128, lc 100 and lp
            // 200 give 255 - 55 / 127 * 155, about 187.9, truncated to 187; here m is at most 192,
            // so the divisor is never 0.
            hsl.rgbBlue = BYTE(int(255 - (255 - lp) / (255 - m) * (255 - lc)));
            RGBQUAD rgb = HSLtoRGB(hsl);
            out.rgbRed = rgb.rgbRed;
            out.rgbGreen = rgb.rgbGreen;
            out.rgbBlue = rgb.rgbBlue;
        }
        return out;
    }
    // Mode 0 works per channel against that channel's mean: below it the tint channel is scaled by
    // v / m (m 100, k 50 and v 50 give 25); from the mean up, m to 255 maps onto k to 255, and a
    // mean of 255 returns 255 at once, keeping the divisor off zero.
    auto channel = [](double v, double m, double k) {
        if (m > v) return BYTE(int(k / m * v));
        if (m == 255) return BYTE(255);
        return BYTE(int(255 - (255 - v) / (255 - m) * (255 - k)));
    };
    out.rgbRed = channel(p.rgbRed, mean_red, kr);
    out.rgbGreen = channel(p.rgbGreen, mean_green, kg);
    out.rgbBlue = channel(p.rgbBlue, mean_blue, kb);
    return out;
}

void cl_ext_image::colorize(COLORREF colour, int keep_size, int mode)
{
    if (!IsValid()) return;
    // Shrinks first; compute_mean_colours(false) then keeps means already held and sums the pixels
    // only when there are none.
    if (!keep_size) set_max_size(nominal_width);
    compute_mean_colours(false);
    // A palette image is tinted through its colour table alone, so its pixel indices stay as they
    // are.
    if (IsIndexed()) {
        RGBQUAD* pal = GetPalette();
        for (DWORD i = 0; pal && i < GetNumColors(); ++i) {
            BYTE reserved = pal[i].rgbReserved;
            pal[i] = colorize_pixel(pal[i], colour, mode);
            pal[i].rgbReserved = reserved;
        }
    } else {
        const long w = long(GetWidth()), h = long(GetHeight());
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) SetPixelColor(x, y, colorize_pixel(GetPixelColor(x, y), colour, mode), false);
    }
    // Forced afterwards so the means describe the tinted picture; a later tint of the same image
    // is measured against these.
    compute_mean_colours(true);
}

void cl_ext_image::set_max_size(double width)
{
    if (!IsValid()) return;
    if (width <= 0) {
        ZNOTE("SET_MAX_SIZE: width not set");
        return;
    }
    // The quality setting picks the pixels per unit of width: 0 gives 20, 1 gives 40 and 2 gives
    // 80, so a width of 40 allows 800, 1600 or 3200 pixels; 3 leaves the image as it is.
    const int quality = get_global_variable_array().get_global_int("iroof_image_quality", true, 0);
    long w;
    switch (quality) {
    case 0: w = long(width * 800 / 40); break;
    case 1: w = long(width * 1600 / 40); break;
    case 2: w = long(width * 3200 / 40); break;
    case 3: return;
    default: w = 0; break;
    }
    // An image already within the limit is left alone.
    if (long(GetWidth()) <= w) return;
    // The height keeps the aspect ratio in 64-bit arithmetic: 1600 x 1200 shrunk to 800 wide gives
    // 1200 * 800 / 1600 = 600.
    const long new_height = long(int64_t(GetHeight()) * w / int64_t(GetWidth()));
    // An image below 24 bits is first copied pixel by pixel into a 24-bit image that then replaces
    // it; the means are zeroed so the next compute_mean_colours sums the new pixels.
    if (GetBpp() < 24) {
        CRasterImage high(GetWidth(), GetHeight(), 24, GetType());
        if (!high.IsValid()) return;
        for (long y = 0; y < long(GetHeight()); ++y)
            for (long x = 0; x < long(GetWidth()); ++x) high.SetPixelColor(x, y, GetPixelColor(x, y), false);
        CRasterImage::Transfer(high);
        mean_lightness = mean_red = mean_green = mean_blue = 0;
    }
    Resample(w, new_height, 0);
}

void cl_ext_image::swap_colors(int mode)
{
    if (!IsValid()) return;
    COLORREF display;
    // Modes 1 and 2 use the fixed hover and pressed colours, 4 to 6 the global display colour, and
    // every other mode, 3 included, the dialog face colour.
    switch (mode) {
    case 1: display = hover_colour; break;
    case 2: display = pressed_colour; break;
    case 4: case 5: case 6:
        display = get_global_variable_array().get_global_COLORREF("calpha_display_color", true, 0);
        break;
    default: display = GetSysColor(COLOR_BTNFACE); break;
    }
    const RGBQUAD d = RGBtoRGBQUAD(display);
    const long w = long(GetWidth()), h = long(GetHeight());
    RGBQUAD* pal = IsIndexed() ? GetPalette() : nullptr;
    const DWORD colours = pal ? GetNumColors() : 0;
    // Mode 3 turns each colour except the key grey into its light grey and the key grey into the
    // display colour; a palette image changes only its table.
    if (mode == 3) {
        if (pal) {
            // Built from d's fields so that the entry keeps its own reserved byte.
            for (DWORD i = 0; i < colours; ++i) pal[i] = is_key(pal[i]) ? RGBQUAD{d.rgbBlue, d.rgbGreen, d.rgbRed, pal[i].rgbReserved} : light_grey_of(pal[i]);
            return;
        }
        for (long x = 0; x < w; ++x)
            for (long y = 0; y < h; ++y) {
                RGBQUAD c = GetPixelColor(x, y);
                SetPixelColor(x, y, is_key(c) ? d : light_grey_of(c), false);
            }
        return;
    }
    const bool alpha_mode = mode >= 4 && mode <= 6;
    // Outside the alpha modes, a display colour equal to the key grey would change nothing, so the
    // pixels are not visited.
    if (!alpha_mode && (display & 0xFFFFFF) == ZEV_ICON_KEY_COLOR) return;
    if (pal) {
        for (DWORD i = 0; i < colours; ++i)
            if (is_key(pal[i])) pal[i] = RGBQUAD{d.rgbBlue, d.rgbGreen, d.rgbRed, pal[i].rgbReserved};
        return;
    }
    // Alpha handling applies only when the image has a valid alpha channel; otherwise the alpha
    // modes fall through to the key-grey swap like the others.
    const bool with_alpha = alpha_mode && AlphaIsValid();
    for (long x = 0; x < w; ++x)
        for (long y = 0; y < h; ++y) {
            RGBQUAD c = GetPixelColor(x, y);
            // One trace line per call, at pixel (10, 10), so the alpha state can be checked
            // without a line for every pixel.
            if (alpha_mode && x == traced_pixel && y == traced_pixel)
                ZTRACE("%ld, %ld: AlphaIsValid: %d AlphaGet(xx,yy): %d rgb.rgbReserved: %d RGBQ: %#x", x, y,
                       AlphaIsValid() ? 1 : 0, AlphaGet(x, y), c.rgbReserved,
                       unsigned(c.rgbBlue | c.rgbGreen << 8 | c.rgbRed << 16 | unsigned(c.rgbReserved) << 24));
            if (with_alpha) {
                const int a = AlphaGet(x, y);
                // Mode 4 blends partly transparent pixels over the display colour by their alpha:
                // a channel of 200 over 100 at alpha 128 gives (25600 + 12700) / 255 = 150.
                if (mode == 4 && a > 0 && a < 255) {
                    RGBQUAD m{BYTE((c.rgbBlue * a + d.rgbBlue * (255 - a)) / 255),
                              BYTE((c.rgbGreen * a + d.rgbGreen * (255 - a)) / 255),
                              BYTE((c.rgbRed * a + d.rgbRed * (255 - a)) / 255), 0};
                    SetPixelColor(x, y, m, false);
                    continue;
                }
                // Fully transparent pixels, and in mode 6 those below alpha 128, become the
                // display colour and are made opaque; mode 5 changes only the fully transparent
                // ones here.
                if (a == 0 || (mode == 6 && a < 128)) {
                    SetPixelColor(x, y, d, false);
                    AlphaSet(x, y, 255);
                    continue;
                }
            }
            // Each pixel not handled above still has the key grey replaced by the display colour.
            if (is_key(c)) SetPixelColor(x, y, d, false);
        }
}
