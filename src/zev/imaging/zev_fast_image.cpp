// cl_fast_image: the row cache, pixel access, loading, copying, cropping and depth conversion.
#include "zev/imaging/zev_fast_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zev/base/zev_trace.h"

namespace {

constexpr COLORREF white = 0xFFFFFF;
constexpr BYTE button_grey = 192;

}  // namespace

cl_fast_image::cl_fast_image(int width, int height, int bpp) { Create(width, height, bpp, 0); }

// The cache is cleared before the bitmap is released, so no cached pointer is left once the object
// goes.
cl_fast_image::~cl_fast_image()
{
    clear_cache();
    CImage::Destroy();
}

// Forgets every cached pointer and depth; a bits_per_pixel of 0 is what fast_row takes as the sign
// to set the cache up again.
void cl_fast_image::clear_cache()
{
    base = row = pixel = nullptr;
    bytes_per_pixel = 0;
    current_row = -1;
    stride = 0;
    bits_per_pixel = 0;
    background = white;
}

void cl_fast_image::Destroy()
{
    // The base Destroy runs first and the cache is cleared after, so base does not point into
    // released bits once this returns.
    CImage::Destroy();
    clear_cache();
}

BOOL cl_fast_image::Create(int width, int height, int bpp, DWORD flags)
{
    clear_cache();
    // An uncompressed DIB section; when it fails, reset_pixel_access finds no bitmap and the cache
    // stays empty.
    BOOL ok = CImage::CreateEx(width, height, bpp, BI_RGB, nullptr, flags);
    reset_pixel_access();
    return ok;
}

void cl_fast_image::reset_pixel_access()
{
    if (IsNull()) return;
    current_row = -1;
    base = row = pixel = nullptr;
    bits_per_pixel = GetBPP();
    // Only 24- and 32-bit images get a base pointer; below that base stays null and each pixel
    // call goes through CImage.
    if (bits_per_pixel >= 24) {
        base = static_cast<BYTE*>(GetBits());
        bytes_per_pixel = bits_per_pixel / 8;
        // For a bottom-up bitmap the pitch is negative and GetBits points at the top row, so base
        // + stride * y walks rows from the top in either layout.
        stride = GetPitch();
    }
}

void cl_fast_image::select_row(int y)
{
    if (!base) reset_pixel_access();
    current_row = y;
    row = pixel = base + ptrdiff_t(stride) * y;
}

bool cl_fast_image::fast_row(int y)
{
    // A bitmap whose cache was cleared (bits_per_pixel 0) gets it set up here on first use.
    if (bits_per_pixel == 0 && GetBPP() != 0) reset_pixel_access();
    if (bits_per_pixel < 24 || !base) return false;
    // Moving to another row costs one pointer computation; reads along the same row reuse it.
    if (y != current_row) select_row(y);
    return true;
}

COLORREF cl_fast_image::GetPixel(int x, int y)
{
    if (!inside(x, y)) {
        // One line per image: the pixel loops of the image operations read past small pictures
        // as a matter of course, and a message for every pixel would stop the host.
        if (!m_reported_outside) {
            m_reported_outside = true;
            ZDEVERROR("Error in GetPixel: %d, %d outside %d x %d", x, y, GetWidth(), GetHeight());
        }
        return white;
    }
    if (!fast_row(y)) return CImage::GetPixel(x, y);
    pixel = row + ptrdiff_t(bytes_per_pixel) * x;
    // DIB pixels are stored blue, green, red; RGB puts them back in COLORREF order.
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void cl_fast_image::set_pixel(int x, int y, COLORREF colour)
{
    if (!inside(x, y)) return;
    if (!fast_row(y)) {
        CImage::SetPixel(x, y, colour);
        return;
    }
    pixel = row + ptrdiff_t(bytes_per_pixel) * x;
    pixel[0] = GetBValue(colour);
    pixel[1] = GetGValue(colour);
    pixel[2] = GetRValue(colour);
}

void cl_fast_image::set_pixel_rgb(int x, int y, BYTE red, BYTE green, BYTE blue) { set_pixel(x, y, RGB(red, green, blue)); }

void cl_fast_image::set_pixel_rgbquad(int x, int y, DWORD value)
{
    // Bytes 0 to 2 of the packed value are blue, green and red; its fourth byte is dropped.
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), 0};
    set_pixel(x, y, rgbquad_to_colorref(bytes));
}

BYTE cl_fast_image::get_alpha(int x, int y)
{
    // A read outside the image, below 32 bits or without a cache answers opaque 255.
    if (!inside(x, y) || !fast_row(y) || bits_per_pixel < 32) return 255;
    pixel = row + ptrdiff_t(bytes_per_pixel) * x;
    return pixel[3];
}

void cl_fast_image::set_alpha(int x, int y, BYTE alpha)
{
    if (!inside(x, y) || !fast_row(y) || bits_per_pixel < 32) return;
    pixel = row + ptrdiff_t(bytes_per_pixel) * x;
    pixel[3] = alpha;
}

HRESULT cl_fast_image::Load(const char* file)
{
    // Only a held picture is destroyed; clear_cache runs either way, so nothing cached from before
    // the load is used.
    if (!IsNull() && GetWidth() >= 1) Destroy();
    clear_cache();
    return loaded(CImage::Load(file), file);
}

HRESULT cl_fast_image::load_decoded(CRasterImage& raster, const char* file)
{
    if (!IsNull() && GetWidth() >= 1) Destroy();
    clear_cache();
    return loaded(CImage::Load(raster), file);
}

HRESULT cl_fast_image::loaded(HRESULT hr, const char* file)
{
    if (FAILED(hr)) {
        ZTRACE("Failed to load image: %s", file ? file : "");
        return hr;
    }
    // A picture below 24 bits is converted now, so afterwards the fast path serves every pixel.
    if (GetBPP() < 24) make_high_color();
    reset_pixel_access();
    return hr;
}

bool cl_fast_image::copy_image(const cl_fast_image& source)
{
    if (source.IsNull() || source.GetWidth() < 1) return false;
    // The empty check comes first, so copying an empty image onto itself still gives false.
    if (&source == this) return true;
    if (!IsNull()) Destroy();
    clear_cache();
    const int w = source.GetWidth(), h = source.GetHeight();
    const int depth = std::max(source.GetBPP(), 24);
    if (!Create(w, h, depth, 0)) return false;
    reset_pixel_access();
    if (source.GetBPP() >= 24) {
        // Same depth, same layout: whole rows carry the colours and, at 32 bits, the alpha bytes.
        const size_t bytes = size_t(w) * size_t(depth / 8);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<BYTE*>(GetPixelAddress(0, y)), source.GetPixelAddress(0, y), bytes);
        return true;
    }
    // Lower depths go through CImage::GetPixel, which resolves palette indices.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set_pixel(x, y, source.CImage::GetPixel(x, y));
    return true;
}

bool cl_fast_image::crop(int x1, int y1, int x2, int y2, cl_fast_image* destination)
{
    if (IsNull()) return false;
    const int w = GetWidth(), h = GetHeight();
    x1 = std::clamp(x1, 0, w);
    x2 = std::clamp(x2, 0, w);
    // y counts from the bottom here and from the top in the bitmap: with a height of 100, y1 10
    // and y2 30 become 90 and 70, so rows 70 to 89 are taken.
    y1 = h - std::clamp(y1, 0, h);
    y2 = h - std::clamp(y2, 0, h);
    if (x1 == x2 || y1 == y2) return false;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    cl_fast_image part;
    if (!part.Create(right - left, bottom - top, GetBPP(), 0)) return false;
    // The colour table is copied so that the indexed part maps its indices to the same colours.
    if (IsIndexed()) {
        std::vector<RGBQUAD> table(static_cast<size_t>(GetMaxColorTableEntries()));
        GetColorTable(0, UINT(table.size()), table.data());
        part.SetColorTable(0, UINT(table.size()), table.data());
    }
    HDC dc = part.GetDC();
    // Draws this image's rectangle into the part's device context at its origin.
    BitBlt(dc, 0, 0, right - left, bottom - top, left, top, SRCCOPY);
    part.ReleaseDC();
    cl_fast_image* target = destination ? destination : this;
    // copy_image replaces the target with the part at 24 bits or more, so cropping with no
    // destination replaces this image.
    return target->copy_image(part);
}

bool cl_fast_image::make_high_color()
{
    if (IsNull() || GetWidth() < 1) return false;
    if (GetBPP() >= 24) return true;
    ZTRACE("MAKE HIGH COLOR: %s", debug_text().GetString());
    const int w = GetWidth(), h = GetHeight();
    cl_fast_image high;
    if (!high.Create(w, h, 24, 0)) return false;
    reset_pixel_access();
    if (IsIndexed() && GetBits()) {
        // Palette pictures (every depth a load leaves below 24 bits): each row's indices are
        // looked up in the colour table directly, as the device context would read them.
        const int bpp = GetBPP(), per_byte = 8 / bpp, mask = (1 << bpp) - 1;
        std::vector<RGBQUAD> table(static_cast<size_t>(GetMaxColorTableEntries()));
        GetColorTable(0, UINT(table.size()), table.data());
        for (int y = 0; y < h; ++y) {
            const BYTE* src = static_cast<const BYTE*>(GetPixelAddress(0, y));
            BYTE* dst = static_cast<BYTE*>(high.GetPixelAddress(0, y));
            for (int x = 0; x < w; ++x) {
                const int shift = (per_byte - 1 - x % per_byte) * bpp;
                const RGBQUAD& c = table[size_t((src[x / per_byte] >> shift) & mask)];
                dst[3 * x] = c.rgbBlue;
                dst[3 * x + 1] = c.rgbGreen;
                dst[3 * x + 2] = c.rgbRed;
            }
        }
    } else {
        // Images without a colour table, such as 16-bit ones, are read pixel by pixel through
        // CImage.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) high.set_pixel(x, y, CImage::GetPixel(x, y));
    }
    // The 24-bit copy then replaces this image's bitmap.
    copy_image(high);
    ZTRACE("AFTER MAKE HIGH COLOR: %s", debug_text().GetString());
    return true;
}

void cl_fast_image::grey_to_button_face()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    reset_pixel_access();
    // Only pixels of exactly (192, 192, 192) change; near greys stay as they are.
    for (int x = 0; x < GetWidth(); ++x)
        for (int y = 0; y < GetHeight(); ++y)
            if (GetPixel(x, y) == RGB(button_grey, button_grey, button_grey))
                set_pixel_rgb(x, y, GetRValue(face), GetGValue(face), GetBValue(face));
}

CString cl_fast_image::debug_text() const
{
    // Only the low 32 bits of each pointer are shown; the BMP and DC fields always print 0.
    auto low32 = [](const void* p) { return unsigned(uintptr_t(p) & 0xFFFFFFFFu); };
    CString text;
    if (IsNull() || GetWidth() < 1)
        text.Format("NOT VALID pbase: %#x pbuf: %#x BMP: %#x DC: %#x", low32(base), low32(pixel), 0u, 0u);
    else
        text.Format("BPP: %d Size: %d,%d pbase: %#x pbuf: %#x BMP: %#x DC: %#x", GetBPP(), GetWidth(), GetHeight(),
                    low32(base), low32(pixel), 0u, 0u);
    return text;
}
