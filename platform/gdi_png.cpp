// PNG pictures of bitmaps over libpng: encoding into memory, writing atomically, decoding.
#include "platform/gdi_png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/paths.h"
#include "platform/png_progressive.h"
#include "platform/small_picture.h"

using namespace zgdi;

namespace {

struct Buffer {
    std::vector<uint8_t>* out;
};

void write_fn(png_structp png, png_bytep data, png_size_t n)
{
    auto* b = static_cast<Buffer*>(png_get_io_ptr(png));
    b->out->insert(b->out->end(), data, data + n);
}

void flush_fn(png_structp) {}

// Errors unwind to the setjmp of the caller without printing; warnings are dropped.
void error_fn(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warning_fn(png_structp, png_const_charp) {}

// Only plain data lives in the frames libpng may jump out of.
bool encode(Buffer* buf, const uint8_t* pixels, int w, int h, int channels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, error_fn, warning_fn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, buf, write_fn, flush_fn);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * w * channels));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// What the decoder's callbacks share: plain data, as libpng leaves them by longjmp.
struct Decoded {
    png_uint_32 w = 0, h = 0;
    uint8_t* rgba = nullptr;  // malloc'd, w * h * 4
    png_infop info = nullptr;
    size_t unread = 0;        // bytes of the data handed over that a callback left for later
    bool small = false;
    bool rows_done = false;
    bool ended = false;
};

Decoded& decoded(png_structp png) { return *static_cast<Decoded*>(png_get_progressive_ptr(png)); }

void info_fn(png_structp png, png_infop info)
{
    Decoded& d = decoded(png);
    // Stop here, to measure the rest of the data from what libpng has taken so far; the reading
    // goes on with the bytes it leaves.
    d.unread = png_process_data_pause(png, 0);
    d.info = info;
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (uint64_t(w) * h * 4 > uint64_t(MAX_BITMAP_BYTES)) png_error(png, "too large");
    if (d.small && !zev_small_picture_fits(w, h)) png_error(png, "too large for a picture shown small");
    // The rows (each with its filter byte) must fit in what the rest of the data can inflate
    // to, 1032 bytes a byte at the most, before the picture is allocated.
    const uint64_t stored = uint64_t(h) * (1 + uint64_t(png_get_rowbytes(png, info)));
    if (stored > (uint64_t(1) << 16) && stored / 1032 > uint64_t(d.unread)) png_error(png, "data too short for the picture");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected layout");
    d.rgba = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
    if (!d.rgba) png_error(png, "out of memory");
    d.w = w;
    d.h = h;
}

void row_fn(png_structp png, png_bytep new_row, png_uint_32 row, int pass)
{
    Decoded& d = decoded(png);
    if (row >= d.h) return;
    if (zev_png_is_last_row(png, d.info, row, pass)) d.rows_done = true;
    png_progressive_combine_row(png, d.rgba + size_t(row) * d.w * 4, new_row);
}

// The IEND chunk: the reading stops at it, whatever follows.
void end_fn(png_structp png, png_infop)
{
    Decoded& d = decoded(png);
    d.unread = png_process_data_pause(png, 0);
    d.ended = true;
    if (!d.rows_done) png_error(png, "not enough image data");
}

bool decode(const uint8_t* data, size_t size, Decoded* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, error_fn, warning_fn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out->rgba);
        out->rgba = nullptr;
        return false;
    }
    png_set_user_limits(png, png_uint_32(MAX_BITMAP_SIDE), png_uint_32(MAX_BITMAP_SIDE));
    // No chunk is read (or its text unpacked) into more memory than the data holds, beyond a
    // small one: a chunk's header may claim any length.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::max<size_t>(size, size_t(1) << 16)));
    // Texts and other chunks of any length the picture does not use are passed over unread:
    // the library would allocate whatever length their header claims before reading them.
    static const png_byte UNUSED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL\0iCCP\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, UNUSED_CHUNKS, 8);
    png_set_progressive_read_fn(png, out, info_fn, row_fn, end_fn);
    // A callback that stops libpng leaves the rest of the data for the next turn.
    size_t at = 0;
    while (!out->ended && at < size) {
        out->unread = 0;
        png_process_data(png, info, const_cast<png_bytep>(data + at), size - at);
        at = size - out->unread;
    }
    if (!out->ended) png_error(png, "truncated");
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool save_pixels(const Bitmap& bm, RECT area, const char* path, bool with_alpha)
{
    if (!path || !bm.bits) return false;
    int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return false;
    int channels = with_alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = read_pixel(bm, area.left + x, area.top + y);
            COLORREF c = pixel_to_color(bm, v);
            uint8_t* p = &pixels[(size_t(y) * w + x) * channels];
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
            if (with_alpha) p[3] = bm.bpp == 32 ? uint8_t(v >> 24) : 255;
        }
    std::vector<uint8_t> png;
    Buffer buf{&png};
    if (!encode(&buf, pixels.data(), w, h, channels)) return false;
    return zev_write_file_atomic(path, png.data(), png.size());
}

}  // namespace

bool zev_png_save_bitmap(HBITMAP bitmap, const char* path, bool with_alpha)
{
    auto bm = lookup_as<Bitmap>(bitmap, Kind::bitmap);
    if (!bm) return false;
    return save_pixels(*bm, RECT{0, 0, bm->width, bm->height}, path, with_alpha);
}

bool zev_png_save_dc(HDC hdc, const RECT* area, const char* path)
{
    auto dc = get_dc(hdc);
    if (!dc) return false;
    Target t = make_target(*dc);
    if (!t.bm) return false;
    RectSet vis = effective_clip(*dc);
    RECT r = area ? *area : vis.box();
    RECT b{-t.ox, -t.oy, t.bm->width - t.ox, t.bm->height - t.oy};
    CRect in;
    if (!in.IntersectRect(r, b)) return false;
    in.OffsetRect(t.ox, t.oy);
    return save_pixels(*t.bm, in, path, false);
}

HBITMAP zev_png_decode(const void* data, size_t size, bool small)
{
    if (!data || size == 0) return nullptr;
    Decoded d;
    d.small = small;
    if (!decode(static_cast<const uint8_t*>(data), size, &d)) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = LONG(d.w);
    bi.bmiHeader.biHeight = -LONG(d.h);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (h) {
        auto* dst = static_cast<uint8_t*>(bits);
        const uint8_t* src = d.rgba;
        for (size_t i = 0, n = size_t(d.w) * d.h; i < n; ++i, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    std::free(d.rgba);
    return h;
}

HBITMAP zev_png_load(const char* path)
{
    if (!path) return nullptr;
    std::string data;
    if (!zev_read_file(path, data, size_t(MAX_BITMAP_BYTES))) return nullptr;
    return zev_png_decode(data.data(), data.size());
}
