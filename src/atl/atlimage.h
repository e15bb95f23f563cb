// CImage: the platform's image class, a DIB section with its own device context, loaded from
// and saved to files through our raster image library, the file format chosen by extension.
//
// Rows are stored bottom-up as Windows stores them: GetBits is the first byte of the top row and
// GetPitch is negative. A 24-bit pixel is blue, green, red; a 32-bit pixel adds a fourth byte,
// which is alpha when the image has an alpha channel.
//
// Load keeps an indexed picture's depth and palette, makes a picture with alpha 32 bits with an
// alpha channel, keeps 24 bits as they are and makes every other depth 32 bits. Transparency
// kept by a palette (a transparent index, or an alpha for each entry) or by one key colour is
// alpha too: such a picture loads as 32 bits with an alpha channel.
// Save writes BMP, JPEG (quality 75), GIF, TIFF (LZW) or PNG; a 32-bit image with an alpha
// channel is written as RGBA PNG or TIFF with straight alpha, any other 32-bit image without
// its fourth byte. An extension none of these has fails and writes nothing.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/winerror.h"

class CRasterImage;

// The raster library's type Save writes for the file's extension; 0 for any other.
int atl_save_type_of(const char* file);
// The type Load tries first for the file's extension; 0 (every decoder) for one it does not name.
DWORD atl_load_type_of(const char* file);

// The file type Save can be asked for in place of the file's extension.
struct zev_image_file_type {
    int code;  // 0 by extension; else the raster library's type number
};
inline constexpr zev_image_file_type GUID_NULL_IMAGE_TYPE{0};
inline constexpr zev_image_file_type ImageFormatBMP{1};
inline constexpr zev_image_file_type ImageFormatGIF{2};
inline constexpr zev_image_file_type ImageFormatJPEG{3};
inline constexpr zev_image_file_type ImageFormatPNG{4};
inline constexpr zev_image_file_type ImageFormatTIFF{6};

class CImage {
public:
    // The flag of Create and CreateEx that gives a 32-bit image an alpha channel.
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage() = default;
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // A new bottom-up DIB section (a negative height makes it top-down). FALSE when the image
    // already holds one, or the size or depth is refused.
    BOOL Create(int width, int height, int bits_per_pixel, DWORD flags = 0);
    BOOL CreateEx(int width, int height, int bits_per_pixel, DWORD compression, const DWORD* masks = nullptr,
                  DWORD flags = 0);
    // Deletes the bitmap (its device context first) and forgets everything.
    void Destroy();
    // Takes over a bitmap; Detach gives it back without deleting it.
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();

    bool IsNull() const { return m_bitmap == nullptr; }
    operator HBITMAP() const { return m_bitmap; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bpp; }
    int GetPitch() const { return m_pitch; }
    void* GetBits() { return m_bits; }
    const void* GetBits() const { return m_bits; }
    const void* GetPixelAddress(int x, int y) const;
    void* GetPixelAddress(int x, int y);
    bool IsDIBSection() const { return m_dib; }
    bool IsIndexed() const { return m_bpp > 0 && m_bpp <= 8; }
    bool HasAlphaChannel() const { return m_alpha; }
    int GetMaxColorTableEntries() const { return IsIndexed() ? 1 << m_bpp : 0; }
    void GetColorTable(UINT first, UINT count, RGBQUAD* colors) const;
    void SetColorTable(UINT first, UINT count, const RGBQUAD* colors);
    // The palette index drawn transparent, -1 for none; returns the one before.
    LONG GetTransparentColor() const { return m_transparent; }
    LONG SetTransparentColor(LONG index);

    // A memory device context with the bitmap selected, counted: every GetDC needs its
    // ReleaseDC, and the last one deletes the context.
    HDC GetDC() const;
    void ReleaseDC() const;

    // Pixels through the device context (the nearest palette entry for indexed images).
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);

    BOOL BitBlt(HDC dest, int x, int y, int width, int height, int xsrc, int ysrc, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dest, int x, int y, int width, int height, DWORD rop = SRCCOPY) const;
    // Draws the whole image into the rectangle, blending by alpha when it has an alpha channel.
    BOOL Draw(HDC dest, int x, int y, int width, int height) const;
    BOOL Draw(HDC dest, int x, int y) const { return Draw(dest, x, y, m_width, m_height); }

    // Reads a picture of any format the raster library decodes. The image must be empty.
    HRESULT Load(const char* file);
    // Reads a file into the raster library's picture as Load does, touching no device object,
    // so that several files can be read side by side. False when it cannot be read.
    static bool Decode(const char* file, CRasterImage& raster);
    // Takes the pixels of a picture Decode read, as Load does. The image must be empty.
    HRESULT Load(CRasterImage& raster);
    // Why the last Load failed (the raster library's own text where it gave one); empty after
    // a load that succeeded.
    const std::string& GetLoadError() const { return m_load_error; }
    HRESULT Save(const char* file, zev_image_file_type type = GUID_NULL_IMAGE_TYPE) const;

private:
    void take(HBITMAP bitmap, bool alpha);
    void drop_dc();

    HBITMAP m_bitmap = nullptr;
    BYTE* m_bits = nullptr;  // the top row
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_pitch = 0;
    bool m_dib = false;
    bool m_alpha = false;
    LONG m_transparent = -1;
    mutable HDC m_dc = nullptr;
    mutable int m_dc_uses = 0;
    mutable HGDIOBJ m_dc_old = nullptr;
    std::string m_load_error;
};
