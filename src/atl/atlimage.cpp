// CImage: the DIB section, its device context, pixel access and blits, and loading and saving
// through the raster image library.
#include "atl/atlimage.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/raster_codec_table.h"
#include "image/raster_image.h"
#include "image/raster_png_bands.h"
#include "platform/paths.h"

namespace {

// The extension after the last dot of the file's own name; empty when it has none.
std::string extension_of(const char* file)
{
    // A null name is treated as an empty one, which has no extension.
    std::string name = file ? file : "";
    size_t slash = name.find_last_of("\\/");
    size_t dot = name.rfind('.');
    // A dot before the last slash or backslash belongs to a folder: "a.b/c" gives "", "pic.png"
    // gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return name.substr(dot + 1);
}

}  // namespace

int atl_save_type_of(const char* file)
{
    // Save turns the 0 given for an extension this lookup does not name into E_FAIL, unless the
    // caller passed a type.
    return int(raster_type_of_extension(extension_of(file).c_str(), RIMG_NAME_SAVED));
}

// Every type the codec table names, but the JPEG-2000 family, which the guess finds.
DWORD atl_load_type_of(const char* file)
{
    return raster_type_of_extension(extension_of(file).c_str(), 0, RIMG_NAME_JAS);
}

namespace {

constexpr DWORD tiff_lzw_compression = 5;
constexpr BYTE default_jpeg_quality = 75;

}  // namespace

CImage::~CImage() { Destroy(); }

BOOL CImage::Create(int width, int height, int bits_per_pixel, DWORD flags)
{
    return CreateEx(width, height, bits_per_pixel, BI_RGB, nullptr, flags);
}

BOOL CImage::CreateEx(int width, int height, int bpp, DWORD compression, const DWORD* masks, DWORD flags)
{
    // A second Create on a live image fails rather than replacing its bitmap. The width must be
    // positive, but the height may be negative for a top-down section.
    if (m_bitmap || width <= 0 || height == 0) return FALSE;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return FALSE;
    if (compression != BI_RGB && compression != BI_BITFIELDS) return FALSE;
    if (compression == BI_BITFIELDS && (!masks || (bpp != 16 && bpp != 32))) return FALSE;
    // Zeroed room for the header and a full 256-entry colour table, which also holds the three
    // bit-field masks.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bpp);
    info->bmiHeader.biCompression = compression;
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
    if (compression == BI_BITFIELDS) {
        // BITMAPINFO keeps the three masks where the colour table would begin.
        std::memcpy(table, masks, 3 * sizeof(DWORD));
    } else if (bpp <= 8) {
        // A grey ramp until the caller sets the colour table.
        int n = 1 << bpp;
        info->bmiHeader.biClrUsed = DWORD(n);
        for (int i = 0; i < n; ++i) {
            // For 4 bits, n = 16 and entry 5 gets 5 * 255 / 15 = 85; entry 0 is black and entry 15
            // white.
            BYTE v = BYTE(i * 255 / (n - 1));
            table[i] = RGBQUAD{v, v, v, 0};
        }
    }
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return FALSE;
    // The alpha flag counts only at 32 bits; createAlphaChannel is ignored for any other depth.
    take(bitmap, bpp == 32 && (flags & createAlphaChannel));
    return TRUE;
}

void CImage::take(HBITMAP bitmap, bool alpha)
{
    m_bitmap = bitmap;
    DIBSECTION ds{};
    // The sizes and depth are read back from the created object, so Attach and Create fill the
    // fields the same way.
    int got = GetObjectA(bitmap, sizeof ds, &ds);
    m_width = ds.dsBm.bmWidth;
    m_height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    m_bpp = ds.dsBm.bmBitsPixel;
    int stride = ds.dsBm.bmWidthBytes;
    // True only when GetObjectA filled a whole DIBSECTION and the bitmap has pixel memory.
    m_dib = got == int(sizeof ds) && ds.dsBm.bmBits;
    bool top_down = m_dib && ds.dsBmih.biHeight < 0;
    BYTE* first = static_cast<BYTE*>(ds.dsBm.bmBits);
    if (!first) {
        m_bits = nullptr;
        m_pitch = stride;
    } else if (top_down) {
        m_bits = first;
        m_pitch = stride;
    } else {
        // A bottom-up bitmap keeps its top row last in memory, so m_bits points there and the
        // pitch is negative: with height 10 and stride 40, m_bits is first + 360 and row y starts
        // 40 * y bytes before it.
        m_bits = first + size_t(stride) * size_t(m_height > 0 ? m_height - 1 : 0);
        m_pitch = -stride;
    }
    m_alpha = alpha;
    m_transparent = -1;
}

// The memory DC that GetDC made, with the bitmap it held selected out first.
void CImage::drop_dc()
{
    if (!m_dc) return;
    // The original object is put back so that the bitmap is no longer selected into the context
    // being deleted.
    if (m_dc_old) SelectObject(m_dc, m_dc_old);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_dc_old = nullptr;
    // Outstanding GetDC counts are dropped; later ReleaseDC calls return early because m_dc is
    // null.
    m_dc_uses = 0;
}

void CImage::Destroy()
{
    // The context goes first, since a bitmap cannot be deleted while it is selected into a device
    // context.
    drop_dc();
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_bpp = m_pitch = 0;
    m_dib = m_alpha = false;
    m_transparent = -1;
}

void CImage::Attach(HBITMAP bitmap)
{
    Destroy();
    if (bitmap) take(bitmap, false);
}

HBITMAP CImage::Detach()
{
    HBITMAP b = m_bitmap;
    drop_dc();
    // Clearing m_bitmap first keeps Destroy from deleting the handle being returned, while it
    // still resets every other field.
    m_bitmap = nullptr;
    Destroy();
    return b;
}

const void* CImage::GetPixelAddress(int x, int y) const
{
    if (!m_bits) return nullptr;
    // With the signed pitch, y counts from the top row in either orientation. x * bpp / 8 is the
    // byte holding the pixel, so x = 5 at 4 bits is byte 2; x and y are not checked against the
    // image.
    return m_bits + ptrdiff_t(y) * m_pitch + ptrdiff_t(x) * m_bpp / 8;
}

void* CImage::GetPixelAddress(int x, int y)
{
    return const_cast<void*>(static_cast<const CImage*>(this)->GetPixelAddress(x, y));
}

void CImage::GetColorTable(UINT first, UINT count, RGBQUAD* colors) const
{
    // GetDIBColorTable needs the bitmap selected into a context, hence the counted GetDC and
    // ReleaseDC around it.
    HDC dc = GetDC();
    GetDIBColorTable(dc, first, count, colors);
    ReleaseDC();
}

void CImage::SetColorTable(UINT first, UINT count, const RGBQUAD* colors)
{
    HDC dc = GetDC();
    SetDIBColorTable(dc, first, count, colors);
    ReleaseDC();
}

LONG CImage::SetTransparentColor(LONG index)
{
    LONG old = m_transparent;
    // Only stored here; Save hands it to the raster image as its transparent index when it writes
    // an indexed picture.
    m_transparent = index;
    return old;
}

HDC CImage::GetDC() const
{
    if (!m_bitmap) return nullptr;
    if (!m_dc) {
        // Created on first use and shared by nested GetDC calls; the members are mutable so that
        // const methods can do this.
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc) return nullptr;
        m_dc_old = SelectObject(m_dc, m_bitmap);
    }
    ++m_dc_uses;
    return m_dc;
}

void CImage::ReleaseDC() const
{
    if (!m_dc || m_dc_uses <= 0) return;
    // Only the release that brings the count to zero deletes the context: after two GetDC calls,
    // the second ReleaseDC deletes it.
    if (--m_dc_uses > 0) return;
    if (m_dc_old) SelectObject(m_dc, m_dc_old);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_dc_old = nullptr;
}

COLORREF CImage::GetPixel(int x, int y) const
{
    HDC dc = GetDC();
    // Without a bitmap GetDC gives null and the result is CLR_INVALID; ReleaseDC then returns at
    // once.
    COLORREF c = dc ? ::GetPixel(dc, x, y) : CLR_INVALID;
    ReleaseDC();
    return c;
}

void CImage::SetPixel(int x, int y, COLORREF color)
{
    HDC dc = GetDC();
    if (dc) ::SetPixelV(dc, x, y, color);
    ReleaseDC();
}

BOOL CImage::BitBlt(HDC dest, int x, int y, int width, int height, int xsrc, int ysrc, DWORD rop) const
{
    HDC dc = GetDC();
    BOOL ok = dc ? ::BitBlt(dest, x, y, width, height, dc, xsrc, ysrc, rop) : FALSE;
    ReleaseDC();
    return ok;
}

BOOL CImage::StretchBlt(HDC dest, int x, int y, int width, int height, DWORD rop) const
{
    HDC dc = GetDC();
    // The source is always the whole image, from the stored width and height.
    BOOL ok = dc ? ::StretchBlt(dest, x, y, width, height, dc, 0, 0, m_width, m_height, rop) : FALSE;
    ReleaseDC();
    return ok;
}

BOOL CImage::Draw(HDC dest, int x, int y, int width, int height) const
{
    HDC dc = GetDC();
    if (!dc) return FALSE;
    BOOL ok;
    if (m_alpha) {
        // AC_SRC_ALPHA with a constant alpha of 255 blends by each pixel's own fourth byte.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = ::AlphaBlend(dest, x, y, width, height, dc, 0, 0, m_width, m_height, blend);
    } else {
        ok = ::StretchBlt(dest, x, y, width, height, dc, 0, 0, m_width, m_height, SRCCOPY);
    }
    ReleaseDC();
    return ok;
}

bool CImage::Decode(const char* file, CRasterImage& raster)
{
    if (!file || !*file) return false;
    // The extension only picks the decoder tried first; the load must succeed and leave a valid
    // picture.
    return raster.Load(file, atl_load_type_of(file)) && raster.IsValid();
}

HRESULT CImage::Load(const char* file)
{
    m_load_error.clear();
    // Load never replaces a bitmap: the caller must Destroy a loaded image first.
    if (m_bitmap) m_load_error = "the image is not empty";
    else if (!file || !*file) m_load_error = "no file name";
    if (!m_load_error.empty()) return E_FAIL;
    CRasterImage raster;
    if (!Decode(file, raster)) {
        m_load_error = *raster.GetLastError() ? raster.GetLastError() : "the file could not be decoded";
        return E_FAIL;
    }
    // The second Load does the pixel conversion, the same as for a picture Decode read on its own.
    return Load(raster);
}

HRESULT CImage::Load(CRasterImage& raster)
{
    m_load_error.clear();
    if (m_bitmap) m_load_error = "the image is not empty";
    else if (!raster.IsValid()) m_load_error = *raster.GetLastError() ? raster.GetLastError() : "no picture";
    if (!m_load_error.empty()) return E_FAIL;
    const int w = int(raster.GetWidth()), h = int(raster.GetHeight());
    const int src_bpp = raster.GetBpp();
    // Transparency the file keeps by palette (an alpha for each entry, or one transparent index)
    // or by one key colour is alpha here as much as an alpha plane is.
    const bool indexed_source = raster.IsIndexed();
    const long trans_index = raster.GetTransIndex();
    const bool palette_alpha = indexed_source && (raster.AlphaPaletteIsEnabled() || trans_index >= 0);
    const bool key_alpha = !indexed_source && src_bpp == 24 && trans_index >= 0;
    const bool alpha = raster.AlphaIsValid() || palette_alpha || key_alpha;
    // For example, an 8-bit picture with a transparent index becomes 32 bits, a plain 8-bit one
    // stays 8, a 16-bit one becomes 32, and a 24-bit one with an alpha plane becomes 32.
    const int bpp = alpha ? 32 : (src_bpp == 1 || src_bpp == 4 || src_bpp == 8 || src_bpp == 24) ? src_bpp : 32;
    // Any Create failure is reported as E_OUTOFMEMORY.
    if (!Create(w, h, bpp, alpha ? createAlphaChannel : 0)) return E_OUTOFMEMORY;
    // The alpha of each palette entry (0 for the transparent index, else the entry's own alpha
    // when the palette's alpha is on, else opaque), and the key colour in DIB byte order.
    BYTE entry_alpha[256];
    for (int i = 0; i < 256; ++i) {
        const BYTE own = raster.AlphaPaletteIsEnabled() && DWORD(i) < raster.GetNumColors()
                             ? raster.GetPaletteColor(BYTE(i)).rgbReserved : BYTE(255);
        // With transparent index 3, entry 3 gets 0 even when the palette gives it an alpha; an
        // index of -1 matches no entry.
        entry_alpha[i] = i == trans_index ? 0 : own;
    }
    const RGBQUAD key = raster.GetTransColor();
    // Both keep their rows bottom-up with the same padding, so indexed and 24-bit rows copy whole.
    const BYTE* alpha_bits = raster.AlphaGetBits();
    for (int row = 0; row < h; ++row) {  // row 0 is the bottom row in both
        const BYTE* src = raster.GetBits(DWORD(row));
        // Row 0 of the raster image is the bottom row, while row 0 counted from m_bits is the top,
        // so raster row r goes to row h - 1 - r.
        BYTE* dst = m_bits + ptrdiff_t(h - 1 - row) * m_pitch;
        if (palette_alpha) {
            for (int x = 0; x < w; ++x, dst += 4) {
                const BYTE i = raster.GetPixelIndex(x, row);
                const RGBQUAD c = raster.GetPaletteColor(i);
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
                // An alpha plane, when the picture has one, wins over the palette's alpha.
                dst[3] = alpha_bits ? alpha_bits[size_t(row) * size_t(w) + size_t(x)] : entry_alpha[i];
            }
            continue;
        }
        if (key_alpha) {
            for (int x = 0; x < w; ++x, src += 3, dst += 4) {
                std::memcpy(dst, src, 3);
                // The key is compared in the DIB's blue, green, red byte order, the order of the
                // source bytes.
                const bool keyed = src[0] == key.rgbBlue && src[1] == key.rgbGreen && src[2] == key.rgbRed;
                dst[3] = alpha_bits ? alpha_bits[size_t(row) * size_t(w) + size_t(x)] : keyed ? 0 : 255;
            }
            continue;
        }
        if (bpp == src_bpp) {
            std::memcpy(dst, src, size_t(raster.GetEffWidth()));
            continue;
        }
        // Reached only for a 24-bit source whose alpha plane made the image 32 bits.
        if (src_bpp == 24) {
            // Colours with their alpha plane: the bytes as they stand.
            const BYTE* a = alpha_bits ? alpha_bits + size_t(row) * size_t(w) : nullptr;
            for (int x = 0; x < w; ++x, src += 3, dst += 4) {
                std::memcpy(dst, src, 3);
                dst[3] = a ? a[x] : 255;
            }
            continue;
        }
        // Every other case, such as a 16-bit source, goes pixel by pixel through the raster
        // library's colour lookup.
        for (int x = 0; x < w; ++x) {
            RGBQUAD c = raster.GetPixelColor(x, row);
            dst[4 * x] = c.rgbBlue;
            dst[4 * x + 1] = c.rgbGreen;
            dst[4 * x + 2] = c.rgbRed;
            dst[4 * x + 3] = alpha_bits ? alpha_bits[size_t(row) * size_t(w) + size_t(x)] : 255;
        }
    }
    // Replaces the grey ramp CreateEx put into an indexed image's colour table.
    if (bpp <= 8) SetColorTable(0, raster.GetNumColors(), raster.GetPalette());
    return S_OK;
}

HRESULT CImage::Save(const char* file, zev_image_file_type type) const
{
    if (!m_bitmap || !m_bits || !file) return E_FAIL;
    // A type the caller gives wins over the file's extension.
    int code = type.code ? type.code : atl_save_type_of(file);
    if (!code) return E_FAIL;
    const int w = m_width, h = m_height;
    // PNG from 24 or 32 bits skips the raster image and encodes straight from these rows, so the
    // later PNG paths see only indexed and 16-bit images.
    if (code == RIMG_FORMAT_PNG && (m_bpp == 24 || m_bpp == 32)) {
        // Straight from the rows to the file, the bands encoded side by side.
        raster_png_picture picture;
        picture.width = w;
        picture.height = h;
        picture.alpha = m_bpp == 32 && m_alpha;
        const BYTE* bits = m_bits;
        const int pitch = m_pitch, step = m_bpp / 8;
        const bool alpha = picture.alpha;
        // The lambda takes copies of the row start and pitch, so y counts from the top; each
        // pixel's blue and red are swapped into the R, G, B order written.
        picture.row = [bits, pitch, step, w, alpha](int y, uint8_t* out) {
            const BYTE* src = bits + ptrdiff_t(y) * pitch;
            if (alpha) {
                for (int x = 0; x < w; ++x, src += 4, out += 4) {
                    out[0] = src[2];
                    out[1] = src[1];
                    out[2] = src[0];
                    out[3] = src[3];
                }
            } else {
                for (int x = 0; x < w; ++x, src += step, out += 3) {
                    out[0] = src[2];
                    out[1] = src[1];
                    out[2] = src[0];
                }
            }
        };
        return zev_write_file_atomic_with(file, [&picture](FILE* f) { return raster_png_write_bands(f, picture); })
                   ? S_OK : E_FAIL;
    }
    // JPEG takes no palette, so an indexed image is written to it at 24 bits.
    const bool indexed = IsIndexed() && code != RIMG_FORMAT_JPG;
    // Since 32-bit PNG has already returned above, this keeps alpha only for TIFF; BMP, GIF and
    // JPEG drop the fourth byte.
    const bool keep_alpha = m_bpp == 32 && m_alpha && (code == RIMG_FORMAT_PNG || code == RIMG_FORMAT_TIF);
    CRasterImage raster;
    if (!raster.Create(DWORD(w), DWORD(h), indexed ? DWORD(m_bpp) : 24, DWORD(code))) return E_OUTOFMEMORY;
    if (indexed) {
        // The whole table of 2^bpp entries, e.g. 256 at 8 bits, whether or not all are used.
        std::vector<RGBQUAD> table(size_t(1) << m_bpp);
        GetColorTable(0, UINT(table.size()), table.data());
        raster.SetPalette(table.data(), DWORD(table.size()));
        if (m_transparent >= 0) raster.SetTransIndex(m_transparent);
    }
    if (keep_alpha && !raster.AlphaCreate()) return E_OUTOFMEMORY;
    BYTE* alpha_bits = raster.AlphaGetBits();
    for (int row = 0; row < h; ++row) {  // row 0 is the bottom row in the raster image
        // The mirror of Load's mapping: raster row r comes from image row h - 1 - r.
        const BYTE* src = m_bits + ptrdiff_t(h - 1 - row) * m_pitch;
        BYTE* dst = raster.GetBits(DWORD(row));
        if (indexed || m_bpp == 24) {
            // Indexed and 24-bit rows have the same bytes and padding on both sides, so they are
            // copied whole.
            std::memcpy(dst, src, size_t(raster.GetEffWidth()));
        } else if (m_bpp == 32) {
            for (int x = 0; x < w; ++x) {
                std::memcpy(dst + 3 * x, src + 4 * x, 3);
                if (alpha_bits) alpha_bits[size_t(row) * size_t(w) + size_t(x)] = src[4 * x + 3];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                // Other depths, such as 16 bits, are read one pixel at a time through the device
                // context.
                COLORREF c = GetPixel(x, h - 1 - row);
                dst[3 * x] = GetBValue(c);
                dst[3 * x + 1] = GetGValue(c);
                dst[3 * x + 2] = GetRValue(c);
            }
        }
    }
    if (code == RIMG_FORMAT_JPG) raster.SetJpegQuality(default_jpeg_quality);
    if (code == RIMG_FORMAT_TIF) raster.SetEncodeOption(tiff_lzw_compression);
    return raster.Save(file, DWORD(code)) ? S_OK : E_FAIL;
}
