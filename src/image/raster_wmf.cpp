// The WMF codec: placeable and enhanced metafiles sized for the screen, played by our record
// player onto a bitmap filled with the window colour, and copied into a 24-bit image.
#include "image/raster_wmf.h"

#include <cstring>
#include <vector>

#include "image/raster_metafile.h"
#include "platform/gdi.h"

namespace {

// Little-endian readers for the metafile headers. s16 reads the same two bytes as a signed value,
// so bytes FF FF give -1.
uint16_t u16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t s16(const BYTE* p) { return int16_t(u16(p)); }
uint32_t u32(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// The first four bytes of a placeable header must equal this value, or CheckPlaceableHeader
// refuses the file.
constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7;
// The largest width or height in pixels that Decode creates. ShrinkToLimit scales the other side
// by the same ratio.
constexpr long LIMIT = 4000;

// A metafile read into memory, with the picture's size in screen pixels and what maps its
// coordinates onto that size.
struct Metafile {
    // Decode uses this to choose between the mapping-mode path with raster_play_wmf and the
    // raster_play_emf path.
    bool placeable = false;
    // For a placeable file, the metafile from its own header onward, without the 22-byte placeable
    // header. For an enhanced file, everything from the read position to the end of the file.
    std::vector<BYTE> data;
    // A width or height of 0 means the picture has no usable size. Decode reports it as "empty
    // WMF".
    long width = 0, height = 0;
    RECT box{0, 0, 0, 0};  // logical rectangle shown
};

// Reads the 22-byte header, then the 18-byte metafile header to learn the total size. It steps
// back and reads the whole metafile into m.data, then converts the header's box into pixels
// through the units per inch.
bool read_placeable(CRasterFile* f, Metafile& m, int dpix, int dpiy)
{
    BYTE h[22];
    if (f->Read(h, 1, 22) != 22 || !CRasterImageWMF::CheckPlaceableHeader(h)) return false;
    BYTE mh[18];
    if (f->Read(mh, 1, 18) != 18) return false;
    uint16_t type = u16(mh);
    // The header's first word must be 1 or 2. Otherwise Decode rewinds and tries the enhanced
    // form.
    if (type != 1 && type != 2) return false;
    // The size field counts 16-bit words, so it is doubled to get bytes. The 64-bit product cannot
    // overflow: 0xFFFFFFFF words give 8589934590 bytes, which is more than any file holds.
    uint64_t bytes = uint64_t(u32(mh + 6)) * 2;
    // The space is measured from the start of the 18 header bytes already read, because m.data
    // will hold them too. A size below 18 bytes is shorter than that header and is refused.
    long avail = f->Size() - (f->Tell() - 18);
    if (bytes < 18 || avail < 0 || bytes > uint64_t(avail)) return false;
    m.data.resize(size_t(bytes));
    // This steps back over the 18 header bytes, so m.data begins with the metafile header.
    if (!f->Seek(-18, 1) || f->Read(m.data.data(), 1, m.data.size()) != m.data.size()) return false;
    // The box is four signed 16-bit logical coordinates. CheckPlaceableHeader has already kept
    // units per inch between 1 and 2540, so the divisions below never divide by zero.
    const long left = s16(h + 6), top = s16(h + 8), right = s16(h + 10), bottom = s16(h + 12);
    const long upi = u16(h + 14);
    m.placeable = true;
    m.box = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    // An empty or inverted box has no size (and would never leave the scaling loop of the
    // platform's conversion).
    if (right <= left || bottom <= top) {
        m.width = m.height = 0;
        return true;
    }
    // Example: a box from 0 to 1440 at 1440 units per inch on a 96 dpi screen gives 1440 * 96 /
    // 1440 = 96 pixels.
    m.width = (right - left) * dpix / upi;
    m.height = (bottom - top) * dpiy / upi;
    return true;
}

// Reads the rest of the file. Sizes below 88 bytes or above 1 GiB are refused before anything is
// allocated.
bool read_enhanced(CRasterFile* f, Metafile& m)
{
    long size = f->Size() - f->Tell();
    if (size < 88 || size > (1L << 30)) return false;
    m.data.resize(size_t(size));
    if (f->Read(m.data.data(), 1, m.data.size()) != m.data.size()) return false;
    const BYTE* p = m.data.data();
    // The header record: type 1, a size of at least 88 bytes, the signature " EMF".
    if (u32(p) != 1 || u32(p + 4) < 88 || u32(p + 4) > uint32_t(size) || u32(p + 40) != 0x464D4520) return false;
    // The four 32-bit values are taken as an inclusive rectangle. For example, l = 0 and r = 99
    // give a width of 100. An inverted rectangle, or a span of 1000000 or more, gives 0.
    const int32_t l = int32_t(u32(p + 8)), t = int32_t(u32(p + 12)), r = int32_t(u32(p + 16)), b = int32_t(u32(p + 20));
    m.box = RECT{l, t, r + 1, b + 1};
    m.width = r >= l && int64_t(r) - l < 1000000 ? long(r) - l + 1 : 0;
    m.height = b >= t && int64_t(b) - t < 1000000 ? long(b) - t + 1 : 0;
    return true;
}

}  // namespace

// The XOR of the first ten 16-bit words (bytes 0 to 19) must equal the word at offset 20.
bool CRasterImageWMF::CheckPlaceableHeader(const BYTE h[22])
{
    if (u32(h) != PLACEABLE_KEY) return false;
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= u16(h + 2 * i);
    const uint16_t upi = u16(h + 14);
    return sum == u16(h + 20) && upi != 0 && upi <= 2540;
}

// Example: 8000 x 2000 becomes 4000 x 1000. The second test uses the already adjusted values.
// Integer division can drop a side to 0 (100000 x 10 gives 4000 x 0), which Decode checks after
// the call.
void CRasterImageWMF::ShrinkToLimit(long& width, long& height)
{
    if (width > LIMIT) {
        height = height * LIMIT / width;
        width = LIMIT;
    }
    if (height > LIMIT) {
        width = width * LIMIT / height;
        height = LIMIT;
    }
}

bool CRasterImageWMF::Decode(CRasterFile* hFile, long forced_width, long forced_height)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    // This position is kept because the placeable attempt consumes bytes, and the enhanced attempt
    // must read again from here.
    const long start = hFile->Tell();
    // The screen device context supplies the dpi and the bit depth. Every early return releases
    // it, and a dpi the device does not report falls back to 96.
    HDC screen = GetDC(nullptr);
    const int dpix = GetDeviceCaps(screen, LOGPIXELSX), dpiy = GetDeviceCaps(screen, LOGPIXELSY);
    Metafile m;
    if (!read_placeable(hFile, m, dpix > 0 ? dpix : 96, dpiy > 0 ? dpiy : 96)) {
        // This resets what read_placeable may have partly filled before it failed.
        m = Metafile();
        if (!hFile->Seek(start, 0) || !read_enhanced(hFile, m)) {
            ReleaseDC(nullptr, screen);
            SetLastError("corrupted WMF");
            return false;
        }
    }
    if (GetEscape()) {
        ReleaseDC(nullptr, screen);
        SetLastError("Cancelled");
        return false;
    }
    if (m.width <= 0 || m.height <= 0) {
        ReleaseDC(nullptr, screen);
        SetLastError("empty WMF");
        return false;
    }
    // Each forced side replaces its own side independently. For a 400 x 300 metafile, a forced
    // width of 200 gives 200 x 300.
    long w = forced_width > 0 ? forced_width : m.width;
    long h = forced_height > 0 ? forced_height : m.height;
    ShrinkToLimit(w, h);
    if (w <= 0 || h <= 0) {
        ReleaseDC(nullptr, screen);
        SetLastError("empty WMF");
        return false;
    }

    // Played straight into the picture's own pixels: one picture's memory, whatever size the
    // header claims.
    const int bpp = GetDeviceCaps(screen, BITSPIXEL);
    // The screen device context is released as soon as the memory device context exists, since the
    // bit depth has already been read from it.
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc) {
        SetLastError("Can't make the bitmap to play the WMF on");
        return false;
    }
    // If Create fails, Decode returns false without setting an error message here.
    if (!Create(DWORD(w), DWORD(h), DWORD(bpp), RIMG_FORMAT_WMF)) {
        DeleteDC(dc);
        return false;
    }
    HBITMAP bmp = zev_create_dib_section_over(reinterpret_cast<BITMAPINFO*>(GetDIB()), GetBits(0));
    if (!bmp) {
        DeleteDC(dc);
        SetLastError("Can't make the bitmap to play the WMF on");
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, LONG(w), LONG(h)};
    // An opaque ExtTextOut with an empty string fills the rectangle with the background colour.
    // The old background colour is put back afterwards.
    COLORREF oldbk = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    SetBkColor(dc, oldbk);

    // The metafile's rectangle is mapped onto the whole bitmap.
    SaveDC(dc);
    // MM_ANISOTROPIC stretches each axis separately. For example, a box of 0..1440 by 0..720 fills
    // a 96 x 48 bitmap. The enhanced path passes w and h to raster_play_emf instead.
    if (m.placeable) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, m.box.left, m.box.top, nullptr);
        SetWindowExtEx(dc, m.box.right - m.box.left, m.box.bottom - m.box.top, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, int(w), int(h), nullptr);
        raster_play_wmf(dc, m.data.data(), m.data.size());
    } else {
        raster_play_emf(dc, m.data.data(), m.data.size(), int(w), int(h));
    }
    // The mapping changes are undone and the old object is selected again before the bitmap is
    // deleted. GDI does not delete a bitmap that is still selected into a device context.
    RestoreDC(dc, -1);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    // A cancel raised during playback discards the part of the picture that was already drawn.
    if (GetEscape()) {
        SetLastError("Cancelled");
        Destroy();
        return false;
    }
    return true;
}

bool CRasterImageWMF::Encode(CRasterFile* hFile)
{
    // Encode always fails. The error message is set only when a file handle was given.
    if (hFile) SetLastError("Save WMF not supported");
    return false;
}
