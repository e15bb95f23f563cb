// The image object: construction, the DIB block, copying, ghosts and transfer of buffers.
#include "image/raster_image.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/big_blocks.h"

namespace {
// A resolution from a file, kept within what the 32-bit fields hold.
LONG clamp_long(double v)
{
    // Written as negated comparisons so a NaN fails both tests and becomes INT32_MIN rather than
    // reaching the cast.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return LONG(v);
}
}  // namespace

CRasterImage::CRasterImage(DWORD imagetype)
{
    Startup(imagetype);
}

CRasterImage::CRasterImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype)
{
    Startup(imagetype);
    Create(width, height, bpp, imagetype);
}

CRasterImage::CRasterImage(const CRasterImage& src, bool copypixels, bool copyselection, bool copyalpha)
{
    Startup(src.GetType());
    Copy(src, copypixels, copyselection, copyalpha);
}

CRasterImage::~CRasterImage()
{
    Destroy();
}

CRasterImage& CRasterImage::operator=(const CRasterImage& src)
{
    if (this != &src) Copy(src, true, true, true);
    return *this;
}

void CRasterImage::Startup(DWORD imagetype)
{
    // Every buffer pointer starts null, so Destroy and Create can run on a fresh object.
    pDib = nullptr;
    pSelection = nullptr;
    pAlpha = nullptr;
    pLayers = nullptr;
    memset(&head, 0, sizeof(head));
    memset(&info, 0, sizeof(info));
    info.dwType = imagetype;
    info.nQuality = 75;
    info.nAlphaMax = 255;
    // -1 means no transparent index.
    info.nBkgndIndex = -1;
    info.bEnabled = true;
    // 96 dpi gives floor(96 × 10000 / 254 + 0.5) = 3780 pixels per metre.
    SetXDPI(96);
    SetYDPI(96);
}

void CRasterImage::SetLastError(const char* text)
{
    if (!text) text = "";
    // Copying the buffer onto itself would make strncpy read and write the same bytes, so that
    // case returns first.
    if (text == info.szLastError) return;
    strncpy(info.szLastError, text, sizeof(info.szLastError) - 1);
    info.szLastError[sizeof(info.szLastError) - 1] = 0;
}

bool CRasterImage::SizeAllowed(uint64_t width, uint64_t height)
{
    if (!rimg_size_allowed(width, height)) {
        SetLastError("CRasterImage::Create: invalid image size");
        return false;
    }
    // A max_side of 0 means no bound. With 4096, a 5000 × 100 picture is refused before
    // allocation.
    const uint64_t most = decode_bounds.max_side;
    if (most && (width > most || height > most)) {
        char text[128];
        snprintf(text, sizeof text, "Picture of %llu x %llu is larger than the %llu x %llu allowed here",
                 (unsigned long long)width, (unsigned long long)height, (unsigned long long)most,
                 (unsigned long long)most);
        SetLastError(text);
        return false;
    }
    return true;
}

void* CRasterImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype)
{
    // Frees this image's old buffers first; a ghost's shared buffers are not freed.
    Destroy();
    // Sizes come from files: refuse what is empty, negative as a signed size, or too large,
    // before anything is allocated.
    if (!SizeAllowed(width, height)) {
        memset(&head, 0, sizeof(head));
        info.dwEffWidth = 0;
        info.pImage = nullptr;
        return nullptr;
    }
    // Rounds up to the stored depths 1, 4, 8 or 24. For example, 2 becomes 4, and 16 or 32 become
    // 24.
    if (bpp <= 1) bpp = 1;
    else if (bpp <= 4) bpp = 4;
    else if (bpp <= 8) bpp = 8;
    else bpp = 24;

    // Each row is padded to 4 bytes. Width 10 at 24 bits gives (240 + 31) >> 5 = 8 words, which is
    // 32 bytes.
    uint64_t eff = ((uint64_t(width) * bpp + 31) >> 5) << 2;
    uint64_t image_size = eff * height;
    DWORD colors = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
    uint64_t total = sizeof(BITMAPINFOHEADER) + uint64_t(colors) * sizeof(RGBQUAD) + image_size;
    // The block's size must fit the 32-bit fields, such as biSizeImage, that describe it.
    if (total > 0xFFFFFFFFull) {
        SetLastError("CRasterImage::Create: invalid image size");
        return nullptr;
    }

    head.biClrUsed = colors;
    info.dwType = imagetype;
    head.biSize = sizeof(BITMAPINFOHEADER);
    head.biWidth = LONG(width);
    head.biHeight = LONG(height);
    head.biPlanes = 1;
    info.dwEffWidth = DWORD(eff);
    head.biBitCount = WORD(bpp);
    head.biCompression = BI_RGB;
    head.biClrImportant = 0;
    head.biSizeImage = DWORD(image_size);

    // Zeroed, so that rows a decoder never reaches (a short file) hold black, not old heap bytes.
    pDib = big_block_alloc(size_t(total), true);
    if (!pDib) {
        SetLastError("CRasterImage::Create can't allocate memory");
        memset(&head, 0, sizeof(head));
        info.dwEffWidth = 0;
        info.pImage = nullptr;
        return nullptr;
    }
    if (colors) memset(GetPalette(), 0, GetPaletteSize());
    if (pSelection) SelectionDelete();
    if (pAlpha) AlphaDelete();
    // The block starts with a copy of the header, so it can be handed on as a complete DIB.
    memcpy(pDib, &head, sizeof(BITMAPINFOHEADER));
    info.pImage = GetBits(0);
    return pDib;
}

bool CRasterImage::Destroy()
{
    // A ghost frees nothing and returns false, because its buffers belong to the image it copies.
    if (info.pGhost) return false;
    if (pLayers) {
        for (LONG n = 0; n < info.nNumLayers; ++n) delete pLayers[n];
        delete[] pLayers;
        pLayers = nullptr;
    }
    big_block_free(pSelection);
    pSelection = nullptr;
    big_block_free(pAlpha);
    pAlpha = nullptr;
    big_block_free(pDib);
    pDib = nullptr;
    info.pImage = nullptr;
    return true;
}

// A ghost lets go of the buffers it shares instead of freeing them; an owner is left as it is.
void CRasterImage::drop_ghost()
{
    if (!info.pGhost) return;
    pDib = nullptr;
    pSelection = nullptr;
    pAlpha = nullptr;
    pLayers = nullptr;
    info.pGhost = nullptr;
}

void CRasterImage::Copy(const CRasterImage& src, bool copypixels, bool copyselection, bool copyalpha)
{
    if (&src == this) return;
    // A ghost does not own buffers; it becomes an owner of a copy.
    drop_ghost();
    // The copy is an owner, so pGhost is cleared. Destroy inside Create then frees this image's
    // own old buffers.
    CRasterInfo saved = src.info;
    saved.pGhost = nullptr;
    info = saved;
    if (!src.pDib) {
        Destroy();
        memset(&head, 0, sizeof(head));
        info.dwEffWidth = 0;
        info.pImage = nullptr;
        return;
    }
    if (!Create(src.GetWidth(), src.GetHeight(), src.GetBpp(), src.GetType())) return;
    // Create cleared the fields it recomputes; the source's attributes stand.
    head.biXPelsPerMeter = src.head.biXPelsPerMeter;
    head.biYPelsPerMeter = src.head.biYPelsPerMeter;
    head.biClrImportant = src.head.biClrImportant;
    if (copypixels && pDib && src.pDib) {
        memcpy(pDib, src.pDib, GetSize());
    } else {
        // Without pixels, only the palette is copied, and the pixel area stays zeroed.
        SetPalette(src.GetPalette(), 256);
    }
    // Puts this image's header back over the source's one copied in with the block.
    memcpy(pDib, &head, sizeof(head));
    info.pImage = GetBits(0);
    // The selection and alpha planes hold one byte per pixel. If an allocation fails, that plane
    // is left null.
    size_t plane = size_t(GetWidth()) * GetHeight();
    if (copyselection && src.pSelection) {
        pSelection = static_cast<BYTE*>(big_block_alloc(plane));
        if (pSelection) memcpy(pSelection, src.pSelection, plane);
    }
    if (copyalpha && src.pAlpha) {
        pAlpha = static_cast<BYTE*>(big_block_alloc(plane));
        if (pAlpha) memcpy(pAlpha, src.pAlpha, plane);
    }
}

void CRasterImage::CopyInfo(const CRasterImage& src)
{
    // Only an image without pixels takes the attributes, so pImage and dwEffWidth cannot disagree
    // with a block.
    if (pDib == nullptr) {
        info = src.info;
        info.pGhost = nullptr;
        info.pImage = nullptr;
        info.dwEffWidth = 0;
    }
}

void CRasterImage::Ghost(const CRasterImage* src)
{
    if (!src) return;
    Destroy();
    head = src->head;
    info = src->info;
    pDib = src->pDib;
    pSelection = src->pSelection;
    pAlpha = src->pAlpha;
    pLayers = src->pLayers;
    // With pGhost set, Destroy and drop_ghost leave the shared buffers alone. They belong to src
    // and are valid only while src keeps them.
    info.pGhost = const_cast<CRasterImage*>(src);
}

bool CRasterImage::Transfer(CRasterImage& from)
{
    if (&from == this) return true;
    // Drops a ghost's shared pointers first so Destroy does not refuse, then frees any owned
    // buffers.
    drop_ghost();
    if (!Destroy()) return false;
    head = from.head;
    info = from.info;
    pDib = from.pDib;
    pSelection = from.pSelection;
    pAlpha = from.pAlpha;
    pLayers = from.pLayers;

    // from is left empty, so its destructor frees nothing that now belongs to this image.
    memset(&from.head, 0, sizeof(from.head));
    memset(&from.info, 0, sizeof(from.info));
    from.pDib = nullptr;
    from.pSelection = nullptr;
    from.pAlpha = nullptr;
    from.pLayers = nullptr;
    return true;
}

void CRasterImage::Clear(BYTE bval)
{
    if (!pDib) return;
    // Fills every row, padding included.
    memset(info.pImage, bval, head.biSizeImage);
}

BYTE* CRasterImage::GetBits(DWORD row)
{
    if (!pDib) return nullptr;
    BYTE* bits = static_cast<BYTE*>(pDib) + head.biSize + GetPaletteSize();
    if (row == 0) return bits;
    // Rows at or past the height give null; row 0 is the start of the pixel area.
    if (row < DWORD(head.biHeight)) return bits + size_t(row) * info.dwEffWidth;
    return nullptr;
}

DWORD CRasterImage::GetSize() const
{
    return head.biSize + head.biSizeImage + GetPaletteSize();
}

BYTE CRasterImage::GetColorType() const
{
    // 4 when an alpha plane exists, otherwise 1 for palette depths and 2 for 24 bits.
    if (pAlpha) return 4;
    return head.biBitCount <= 8 ? 1 : 2;
}

bool CRasterImage::IsInside(long x, long y) const
{
    return x >= 0 && y >= 0 && x < head.biWidth && y < head.biHeight;
}

void CRasterImage::SetXDPI(long dpi)
{
    info.xDPI = clamp_long(dpi);
    head.biXPelsPerMeter = clamp_long(std::floor(double(info.xDPI) * 10000.0 / 254.0 + 0.5));
    // Keeps the header inside the block in step with head.
    if (pDib) static_cast<BITMAPINFOHEADER*>(pDib)->biXPelsPerMeter = head.biXPelsPerMeter;
}

void CRasterImage::SetYDPI(long dpi)
{
    info.yDPI = clamp_long(dpi);
    head.biYPelsPerMeter = clamp_long(std::floor(double(info.yDPI) * 10000.0 / 254.0 + 0.5));
    if (pDib) static_cast<BITMAPINFOHEADER*>(pDib)->biYPelsPerMeter = head.biYPelsPerMeter;
}
