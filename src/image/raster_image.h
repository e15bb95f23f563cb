// CRasterImage: a device-independent bitmap with palette, alpha plane, selection and codecs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"

class CRasterFile;

// Image type codes: the argument of the constructors, Create, Decode, Encode, Load and Save.
enum : DWORD {
    RIMG_FORMAT_UNKNOWN = 0,
    RIMG_FORMAT_BMP = 1,
    RIMG_FORMAT_GIF = 2,
    RIMG_FORMAT_JPG = 3,
    RIMG_FORMAT_PNG = 4,
    RIMG_FORMAT_ICO = 5,
    RIMG_FORMAT_TIF = 6,
    RIMG_FORMAT_TGA = 7,
    RIMG_FORMAT_PCX = 8,
    RIMG_FORMAT_WBMP = 9,
    RIMG_FORMAT_WMF = 10,
    RIMG_FORMAT_JP2 = 11,
    RIMG_FORMAT_JPC = 12,
    RIMG_FORMAT_PGX = 13,
    RIMG_FORMAT_PNM = 14,
    RIMG_FORMAT_RAS = 15,
    RIMG_MAX_FORMAT = 15,
};

// The largest picture the library makes: width and height each at most this many pixels,
// and width x height at most RIMG_MAX_PIXELS.
constexpr uint32_t RIMG_MAX_SIDE = 1u << 20;
constexpr uint64_t RIMG_MAX_PIXELS = uint64_t(1) << 28;

// True for a size the library makes a picture of: neither side 0 or above RIMG_MAX_SIDE, and
// width x height at most RIMG_MAX_PIXELS. Every reader checks a size from a file with it.
constexpr bool rimg_size_allowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= RIMG_MAX_SIDE && height <= RIMG_MAX_SIDE &&
           width * height <= RIMG_MAX_PIXELS;
}

// What a caller wants of a decode, beyond the general limits: a picture whose header claims a
// side above max_side (0: no such bound) is refused before its pixels are decoded, and a codec
// that can decode at a reduced size (JPEG, JPEG-2000) takes the smallest that still covers
// wanted_width x wanted_height (0 x 0: the full size).
struct CRasterDecodeBounds {
    DWORD max_side = 0;
    DWORD wanted_width = 0;
    DWORD wanted_height = 0;
};

// The attributes of an image that Copy, CopyInfo, Ghost and Transfer carry as a whole.
struct CRasterInfo {
    DWORD dwEffWidth;          // bytes per pixel row
    BYTE* pImage;              // first pixel row inside the DIB block
    class CRasterImage* pGhost;  // the image whose buffers this one shares; null for an owner
    class CRasterImage* pParent; // parent of a layer
    DWORD dwType;
    char szLastError[256];
    LONG nProgress;
    LONG nEscape;
    LONG nBkgndIndex;          // palette index of the transparent colour, -1 none
    RGBQUAD nBkgndColor;       // transparent colour without palette; colour read outside
    BYTE nQuality;             // JPEG quality
    LONG nFrame;
    LONG nNumFrames;
    DWORD dwFrameDelay;
    LONG xDPI;
    LONG yDPI;
    RECT rSelectionBox;
    BYTE nAlphaMax;
    bool bAlphaPaletteEnabled;
    bool bEnabled;
    LONG xOffset;
    LONG yOffset;
    DWORD dwEncodeOption;
    RGBQUAD last_c;            // nearest-colour cache
    BYTE last_c_index;
    bool last_c_isvalid;
    LONG nNumLayers;
    DWORD dwFlags;
};

class CRasterImage {
public:
    explicit CRasterImage(DWORD imagetype = 0);
    CRasterImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = 0);
    CRasterImage(const CRasterImage& src, bool copypixels = true, bool copyselection = true,
                 bool copyalpha = true);
    virtual ~CRasterImage();
    CRasterImage& operator=(const CRasterImage& src);

    // ---- lifecycle ----
    void* Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = 0);
    bool Destroy();
    void Copy(const CRasterImage& src, bool copypixels = true, bool copyselection = true,
              bool copyalpha = true);
    void CopyInfo(const CRasterImage& src);
    void Ghost(const CRasterImage* src);
    bool Transfer(CRasterImage& from);
    void Clear(BYTE bval = 0);

    BYTE* GetBits(DWORD row = 0);
    DWORD GetSize() const;
    BYTE GetColorType() const;
    bool IsInside(long x, long y) const;
    void SetXDPI(long dpi);
    void SetYDPI(long dpi);

    // ---- accessors ----
    DWORD GetWidth() const { return DWORD(head.biWidth); }
    DWORD GetHeight() const { return DWORD(head.biHeight); }
    WORD GetBpp() const { return head.biBitCount; }
    DWORD GetNumColors() const { return head.biClrUsed; }
    DWORD GetClrImportant() const { return head.biClrImportant; }
    DWORD GetEffWidth() const { return info.dwEffWidth; }
    void* GetDIB() const { return pDib; }
    bool IsValid() const { return pDib != nullptr; }
    bool IsNull() const { return pDib == nullptr; }
    bool IsIndexed() const { return head.biClrUsed != 0; }
    DWORD GetType() const { return info.dwType; }
    const char* GetLastError() const { return info.szLastError; }
    long GetProgress() const { return info.nProgress; }
    void SetProgress(long p) { info.nProgress = LONG(p); }
    long GetEscape() const { return info.nEscape; }
    void SetEscape(long e) { info.nEscape = LONG(e); }
    long GetTransIndex() const { return info.nBkgndIndex; }
    void SetTransIndex(long idx) { info.nBkgndIndex = LONG(idx); }
    bool IsTransparent() const { return info.nBkgndIndex >= 0; }
    void SetTransColor(RGBQUAD rgb)
    {
        rgb.rgbReserved = 0;
        info.nBkgndColor = rgb;
    }
    BYTE GetJpegQuality() const { return info.nQuality; }
    void SetJpegQuality(BYTE q) { info.nQuality = q; }
    long GetFrame() const { return info.nFrame; }
    void SetFrame(long f) { info.nFrame = LONG(f); }
    long GetNumFrames() const { return info.nNumFrames; }
    DWORD GetFrameDelay() const { return info.dwFrameDelay; }
    void SetFrameDelay(DWORD d) { info.dwFrameDelay = d; }
    long GetXDPI() const { return info.xDPI; }
    long GetYDPI() const { return info.yDPI; }
    bool SelectionGetBox(RECT& r) const
    {
        r = info.rSelectionBox;
        return true;
    }
    bool SelectionIsValid() const { return pSelection != nullptr; }
    bool AlphaIsValid() const { return pAlpha != nullptr; }
    BYTE* AlphaGetBits() const { return pAlpha; }
    BYTE AlphaGetMax() const { return info.nAlphaMax; }
    void AlphaSetMax(BYTE m) { info.nAlphaMax = m; }
    bool AlphaPaletteIsEnabled() const { return info.bAlphaPaletteEnabled; }
    void AlphaPaletteEnable(bool enable = true) { info.bAlphaPaletteEnabled = enable; }
    bool IsEnabled() const { return info.bEnabled; }
    void Enable(bool enable = true) { info.bEnabled = enable; }
    void GetOffset(long* x, long* y) const
    {
        if (x) *x = info.xOffset;
        if (y) *y = info.yOffset;
    }
    void SetOffset(long x, long y)
    {
        info.xOffset = LONG(x);
        info.yOffset = LONG(y);
    }
    DWORD GetEncodeOption() const { return info.dwEncodeOption; }
    void SetEncodeOption(DWORD opt) { info.dwEncodeOption = opt; }
    long GetNumLayers() const { return info.nNumLayers; }
    CRasterImage* GetParent() const { return info.pParent; }
    DWORD GetFlags() const { return info.dwFlags; }

    // ---- decoding and encoding ----
    bool Decode(BYTE* buffer, DWORD size, DWORD imagetype);
    bool Decode(FILE* stream, DWORD imagetype);
    bool Decode(CRasterFile* stream, DWORD imagetype);
    bool Encode(FILE* stream, DWORD imagetype);
    bool Encode(CRasterFile* stream, DWORD imagetype);
    bool Load(const char* filename, DWORD imagetype = 0);
    // Writes to a temporary file beside the target and renames it into place: a failed save
    // leaves an existing file as it was.
    bool Save(const char* filename, DWORD imagetype);
    // True means refuse: no stream ("null file handler") or no pixels ("null image!!!").
    bool EncodeSafeCheck(CRasterFile* stream);
    // Whether a codec for the type is compiled into the library.
    static bool IsKnownType(DWORD imagetype);
    static bool CanDecode(DWORD imagetype);
    static bool CanEncode(DWORD imagetype);

    // ---- palette ----
    RGBQUAD* GetPalette() const;
    DWORD GetPaletteSize() const;
    RGBQUAD GetPaletteColor(BYTE idx) const;
    bool GetPaletteColor(BYTE idx, BYTE* r, BYTE* g, BYTE* b) const;
    void SetPalette(RGBQUAD* pPal, DWORD nColors = 256);
    void SetPalette(DWORD n, BYTE* r, BYTE* g = nullptr, BYTE* b = nullptr);
    struct rgb_color { BYTE r, g, b; };
    void SetPalette(rgb_color* rgb, DWORD nColors = 256);
    void SetPaletteColor(BYTE idx, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
    void SetPaletteColor(BYTE idx, RGBQUAD c);
    void SetPaletteColor(BYTE idx, COLORREF cr);
    void SetGrayPalette();
    bool IsGrayScale() const;
    void SwapIndex(BYTE idx1, BYTE idx2);
    bool AlphaPaletteIsValid() const;

    // ---- pixels (y counts from the bottom row) ----
    BYTE GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, BYTE i);
    RGBQUAD GetPixelColor(long x, long y) const;
    void SetPixelColor(long x, long y, RGBQUAD c, bool bSetAlpha = false);
    void SetPixelColor(long x, long y, COLORREF cr);
    BYTE GetNearestIndex(RGBQUAD c);
    RGBQUAD GetTransColor() const;
    void DrawLine(int StartX, int EndX, int StartY, int EndY, RGBQUAD color, bool bSetAlpha = false);
    void DrawLine(int StartX, int EndX, int StartY, int EndY, COLORREF cr);
    // Expands 16- or 32-bit source rows (which may be this image's own pixel area) into the
    // 24-bit image through the channel masks; false for masks it cannot use.
    bool Bitfield2RGB(BYTE* src, DWORD redmask, DWORD greenmask, DWORD bluemask, BYTE bpp);

    // ---- alpha plane and selection ----
    bool AlphaCreate();
    void AlphaDelete();
    BYTE AlphaGet(long x, long y) const;
    void AlphaSet(long x, long y, BYTE level);
    void AlphaSet(BYTE level);
    bool AlphaFlip();
    bool AlphaMirror();
    bool SelectionDelete();

    // ---- colour conversions ----
    static RGBQUAD RGBtoRGBQUAD(COLORREF cr);
    static COLORREF RGBtoBGR(COLORREF c);
    void RGBtoBGR(BYTE* buffer, int length);
    static int CompareColors(const void* elem1, const void* elem2);
    static RGBQUAD RGBtoHSL(RGBQUAD lRGBColor);
    static RGBQUAD HSLtoRGB(RGBQUAD lHSLColor);
    static float HueToRGB(float n1, float n2, float hue);

    // ---- geometry (Crop counts y from the top) ----
    bool Crop(long left, long top, long right, long bottom, CRasterImage* iDst = nullptr);
    bool Crop(const RECT& rect, CRasterImage* iDst = nullptr);
    bool Flip();
    bool Mirror();
    // Mode 0: box average for 24-bit shrinks, else bilinear; 1: nearest pixel; 2: bicubic B-spline.
    bool Resample(long newx, long newy, int mode = 1, CRasterImage* iDst = nullptr);
    bool RotateLeft(CRasterImage* iDst = nullptr);
    bool RotateRight(CRasterImage* iDst = nullptr);
    static float KernelBSpline(float x);

    // ---- device contexts and bitmaps ----
    long Draw(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1, RECT* pClipRect = nullptr);
    long Draw(HDC hdc, const RECT& rect, RECT* pClipRect = nullptr);
    long Draw2(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1);
    long Draw2(HDC hdc, const RECT& rect);
    long Stretch(HDC hdc, long xoffset, long yoffset, long xsize, long ysize);
    long Stretch(HDC hdc, const RECT& rect);
    HBITMAP MakeBitmap(HDC hdc = nullptr);
    void CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal = nullptr);

    // Sets the last-error text (cut to 255 characters).
    void SetLastError(const char* text);

    // The bounds of this image's decodes (see CRasterDecodeBounds); they stay until changed and
    // are not copied with the image.
    void SetDecodeBounds(const CRasterDecodeBounds& bounds) { decode_bounds = bounds; }
    const CRasterDecodeBounds& GetDecodeBounds() const { return decode_bounds; }
    // True for a size a picture may have here: the general limits and the decode bounds; the
    // last-error text says why not.
    bool SizeAllowed(uint64_t width, uint64_t height);

    // The dispatch's side of a decode (see raster_codec_table.h): before, a codec object takes
    // this image's attributes (guessing) or its frame (formats with frames); after, a decoded
    // codec object is moved into this image, or its error text (and frame count) is kept.
    void PrepareCodec(CRasterImage& codec, bool guessing, bool frames) const;
    bool FinishDecode(CRasterImage& codec, bool ok, bool guessing, bool frames);

protected:
    void Startup(DWORD imagetype);
    bool rotate90(CRasterImage* iDst, bool left);
    bool make_blank_like(CRasterImage& dest, long width, long height);
    void drop_ghost();

    void* pDib;
    BITMAPINFOHEADER head;
    CRasterInfo info;
    BYTE* pSelection;
    BYTE* pAlpha;
    CRasterImage** pLayers;
    CRasterDecodeBounds decode_bounds;
};
