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
#include "platform/small_picture.h"

using namespace zgdi;

namespace {

struct Buffer {
    std::vector<uint8_t>* out;
    const uint8_t* in;
    size_t in_size, in_pos;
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

void read_fn(png_structp png, png_bytep data, png_size_t n)
{
    auto* b = static_cast<Buffer*>(png_get_io_ptr(png));
    if (n > b->in_size - b->in_pos) png_error(png, "truncated");
    std::memcpy(data, b->in + b->in_pos, n);
    b->in_pos += n;
}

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

struct Decoded {
    png_uint_32 w = 0, h = 0;
    uint8_t* rgba = nullptr;  // malloc'd, w * h * 4
    png_bytepp rows = nullptr;
};

bool decode(Buffer* buf, Decoded* out, bool small)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, error_fn, warning_fn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (out->rows) png_free(png, out->rows);
        out->rows = nullptr;
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out->rgba);
        out->rgba = nullptr;
        return false;
    }
    png_set_read_fn(png, buf, read_fn);
    png_set_user_limits(png, png_uint_32(MAX_BITMAP_SIDE), png_uint_32(MAX_BITMAP_SIDE));
    // No chunk is read (or its text unpacked) into more memory than the data holds, beyond a
    // small one: a chunk's header may claim any length.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::max<size_t>(buf->in_size, size_t(1) << 16)));
    // Texts and other chunks of any length the picture does not use are passed over unread:
    // the library would allocate whatever length their header claims before reading them.
    static const png_byte UNUSED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL\0iCCP\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, UNUSED_CHUNKS, 8);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (uint64_t(w) * h * 4 > uint64_t(MAX_BITMAP_BYTES)) png_error(png, "too large");
    if (small && !zev_small_picture_fits(w, h)) png_error(png, "too large for a picture shown small");
    // The rows (each with its filter byte) must fit in what the rest of the data can inflate
    // to, 1032 bytes a byte at the most, before the picture is allocated.
    const uint64_t stored = uint64_t(h) * (1 + uint64_t(png_get_rowbytes(png, info)));
    if (stored > (uint64_t(1) << 16) && stored / 1032 > uint64_t(buf->in_size - buf->in_pos))
        png_error(png, "data too short for the picture");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected layout");
    out->rgba = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
    if (!out->rgba) png_error(png, "out of memory");
    out->rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y) out->rows[y] = out->rgba + size_t(y) * w * 4;
    png_read_image(png, out->rows);
    png_free(png, out->rows);
    out->rows = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out->w = w;
    out->h = h;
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
    Buffer buf{&png, nullptr, 0, 0};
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
    Buffer buf{nullptr, static_cast<const uint8_t*>(data), size, 0};
    Decoded d;
    if (!decode(&buf, &d, small)) return nullptr;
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
