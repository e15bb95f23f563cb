// The PNG codec over libpng: decoding with background, palette and alpha handling; encoding.
// libpng reports errors by longjmp: between setjmp and the end of each coder no C++ object lives.
#include "image/raster_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "image/raster_data_bound.h"
#include "platform/png_progressive.h"

namespace {

// Deflate stands for at most 1032 bytes a byte of its data; pictures up to SMALL_PNG_BYTES are
// taken whatever their data.
constexpr uint64_t MAX_INFLATE_PER_BYTE = 1032;
constexpr uint64_t SMALL_PNG_BYTES = uint64_t(1) << 16;
// The bytes handed to libpng at a time.
constexpr size_t FEED_BYTES = 8192;

void png_write_cb(png_structp png, png_bytep data, png_size_t length)
{
    CRasterFile* f = static_cast<CRasterFile*>(png_get_io_ptr(png));
    if (f->Write(data, 1, length) != length) png_error(png, "Write Error");
}

void png_flush_cb(png_structp png)
{
    CRasterFile* f = static_cast<CRasterFile*>(png_get_io_ptr(png));
    if (!f->Flush()) png_error(png, "Flush Error");
}

void png_decode_error(png_structp png, png_const_charp message)
{
    CRasterImage* image = static_cast<CRasterImage*>(png_get_error_ptr(png));
    image->SetLastError(message);
    png_longjmp(png, 1);
}

void png_encode_error(png_structp png, png_const_charp)
{
    CRasterImage* image = static_cast<CRasterImage*>(png_get_error_ptr(png));
    image->SetLastError("Error saving PNG file");
    png_longjmp(png, 1);
}

void png_quiet_warning(png_structp, png_const_charp) {}

long dpi_from_ppm(png_uint_32 ppm)
{
    return long(std::floor(double(ppm) * 254.0 / 10000.0 + 0.5));
}

}  // namespace

// Plain data only: libpng leaves the callbacks by longjmp on an error.
struct CRasterImagePNG::Reader {
    CRasterImagePNG* image;
    CRasterFile* file;
    png_infop pinfo;
    size_t unread;  // bytes of the last block handed to libpng that a callback left for later
    BYTE* row;      // libpng's output of one row, where it is not decoded in place
    bool with_alpha;
    bool in_place;
    bool widen_2bit;  // libpng's rows hold two bits a pixel, widened to four once every pass is in
    bool rows_done;
    bool ended;

    static Reader& of(png_structp png) { return *static_cast<Reader*>(png_get_progressive_ptr(png)); }
    static void Info(png_structp png, png_infop pinfo)
    {
        Reader& r = of(png);
        r.pinfo = pinfo;
        r.image->ReadInfo(png, pinfo, r);
    }
    static void Row(png_structp png, png_bytep new_row, png_uint_32 number, int pass)
    {
        Reader& r = of(png);
        r.image->ReadRow(png, new_row, number, pass, r);
    }
    static void End(png_structp png, png_infop pinfo);
};

// The header chunks are in: the picture is set up, and libpng's output made to match it.
void CRasterImagePNG::ReadInfo(png_structp png, png_infop pinfo, Reader& r)
{
    // Stop here, to measure the rest of the file from the bytes libpng has taken so far; the
    // reading goes on with the bytes it leaves.
    r.unread = png_process_data_pause(png, 0);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(png, pinfo);
    const int pixel_depth = channels * bit_depth;
    // The picture is allocated only when the rest of the file could hold its rows (each with
    // its filter byte), at the most that compressed data can stand for.
    const long rest = r.file->Size() - (r.file->Tell() - long(r.unread));
    const uint64_t stored = uint64_t(height) * (1 + uint64_t(png_get_rowbytes(png, pinfo)));
    if (!raster_data_can_fill(stored, uint64_t(rest > 0 ? rest : 0), MAX_INFLATE_PER_BYTE, SMALL_PNG_BYTES))
        png_error(png, "PNG data too short for the picture it claims");

    png_color_16p bkgd = nullptr;
    const bool has_bkgd = png_get_bKGD(png, pinfo, &bkgd) != 0 && bkgd;
    // A grey or RGB picture whose tRNS chunk names one transparent colour gets an alpha plane:
    // 0 where the stored value is that colour, 255 elsewhere.
    const bool key_alpha = (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_RGB) &&
                           png_get_valid(png, pinfo, PNG_INFO_tRNS);
    if (pixel_depth != 32 && !key_alpha) {
        if (has_bkgd) {
            png_set_background(png, bkgd, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            png_color_16 grey;
            memset(&grey, 0, sizeof(grey));
            grey.red = grey.green = grey.blue = grey.gray = 192;
            if (bit_depth < 8 && color_type == PNG_COLOR_TYPE_GRAY)
                grey.gray = png_uint_16(192 >> (8 - bit_depth));
            png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    } else if (has_bkgd) {
        info.nBkgndColor.rgbRed = BYTE(bkgd->red);
        info.nBkgndColor.rgbGreen = BYTE(bkgd->green);
        info.nBkgndColor.rgbBlue = BYTE(bkgd->blue);
        info.nBkgndColor.rgbReserved = 0;
    }
    png_set_strip_16(png);

    int bpp = pixel_depth <= 8 ? pixel_depth : pixel_depth == 16 ? 8 : 24;
    if (pixel_depth == 16 && color_type != PNG_COLOR_TYPE_GRAY && color_type != PNG_COLOR_TYPE_GRAY_ALPHA) bpp = 24;
    if (key_alpha) bpp = 24;
    if (!Create(width, height, DWORD(bpp), RIMG_FORMAT_PNG)) png_error(png, GetLastError());

    png_uint_32 resx = 0, resy = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &resx, &resy, &unit) && unit == PNG_RESOLUTION_METER) {
        SetXDPI(dpi_from_ppm(resx));
        SetYDPI(dpi_from_ppm(resy));
    } else if (unit == PNG_RESOLUTION_UNKNOWN && (resx || resy)) {
        // Only an aspect ratio: no absolute resolution, so the default stands.
    }

    png_colorp palette = nullptr;
    int num_palette = 0;
    if (color_type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, pinfo, &palette, &num_palette) && palette) {
        DWORD n = DWORD(num_palette) < head.biClrUsed ? DWORD(num_palette) : head.biClrUsed;
        RGBQUAD* pal = GetPalette();
        for (DWORD i = 0; i < n; ++i) pal[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
        info.last_c_isvalid = false;
    } else if (head.biClrUsed) {
        if (bit_depth == 2 && color_type == PNG_COLOR_TYPE_GRAY) {
            for (BYTE i = 0; i < 4; ++i) SetPaletteColor(i, BYTE(85 * i), BYTE(85 * i), BYTE(85 * i));
        } else {
            SetGrayPalette();
        }
    }

    png_bytep trans = nullptr;
    int num_trans = 0;
    if (color_type == PNG_COLOR_TYPE_PALETTE && head.biClrUsed &&
        png_get_tRNS(png, pinfo, &trans, &num_trans, nullptr) && trans && num_trans > 0) {
        RGBQUAD* pal = GetPalette();
        DWORD n = DWORD(num_trans) < head.biClrUsed ? DWORD(num_trans) : head.biClrUsed;
        for (DWORD i = 0; i < n; ++i) pal[i].rgbReserved = trans[i];
        if (num_trans == 1 && pal[0].rgbReserved == 0) {
            info.nBkgndIndex = 0;
        } else {
            info.bAlphaPaletteEnabled = true;
            for (DWORD i = n; i < head.biClrUsed; ++i) pal[i].rgbReserved = 255;
        }
    }

    r.with_alpha = key_alpha || (pixel_depth == 32 && (color_type == PNG_COLOR_TYPE_RGB_ALPHA ||
                                                       color_type == PNG_COLOR_TYPE_GRAY_ALPHA));
    if (r.with_alpha) {
        if (key_alpha) png_set_tRNS_to_alpha(png);
        if (color_type == PNG_COLOR_TYPE_GRAY_ALPHA || color_type == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        if (!AlphaCreate()) png_error(png, "Can't allocate memory");
    }
    if (color_type & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
    if (info.nEscape) png_longjmp(png, 1);

    // Every row of every pass comes to the row callback, interlaced or not.
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);
    const size_t out_bytes = png_get_rowbytes(png, pinfo);
    const int out_channels = png_get_channels(png, pinfo);
    const int out_depth = out_channels * png_get_bit_depth(png, pinfo);
    // What libpng hands out must match what the image takes: its pixels as they are, but for
    // two-bit ones, widened to the picture's four once every pass is in, and colour with alpha,
    // split into the picture and its alpha plane.
    const int want_channels = r.with_alpha ? 4 : bpp == 24 ? 3 : 1;
    const int want_depth = r.with_alpha ? 32 : int(head.biBitCount);
    if (out_channels != want_channels || (out_depth != want_depth && !(out_depth == 2 && want_depth == 4)))
        png_error(png, "Unsupported PNG colour format");
    size_t row_size = size_t((pixel_depth + 7) / 8) * width + 10;
    if (row_size < out_bytes + 10) row_size = out_bytes + 10;
    if (row_size < size_t(info.dwEffWidth) + 10) row_size = size_t(info.dwEffWidth) + 10;
    r.row = static_cast<BYTE*>(calloc(row_size, 1));
    if (!r.row) png_error(png, "Can't allocate memory");
    // Rows are decoded in place when they fit (they always do but for odd layouts).
    r.in_place = out_bytes <= size_t(info.dwEffWidth);
    // Taken from the rows as libpng hands them out, not from the file's depth: two-bit grey
    // with a transparent colour comes as colour with alpha.
    r.widen_2bit = out_depth == 2;
}

// A row of a pass: later passes of an interlaced file build on what the earlier ones left.
void CRasterImagePNG::ReadRow(png_structp png, png_bytep new_row, png_uint_32 number, int pass, Reader& r)
{
    if (info.nEscape) png_longjmp(png, 1);
    const png_uint_32 height = png_uint_32(head.biHeight);
    if (number >= height) return;
    if (zev_png_is_last_row(png, r.pinfo, number, pass)) r.rows_done = true;
    if (!new_row) return;  // nothing of this row in this pass
    const long w = head.biWidth;
    const size_t dib_row = size_t(height - 1 - number);
    BYTE* dst = info.pImage + dib_row * info.dwEffWidth;
    if (!r.with_alpha) {
        BYTE* target = r.in_place ? dst : r.row;
        if (pass > 0 && !r.in_place) memcpy(r.row, dst, info.dwEffWidth);
        png_progressive_combine_row(png, target, new_row);
        if (!r.in_place) memcpy(dst, r.row, info.dwEffWidth);
    } else {
        BYTE* alpha = pAlpha + dib_row * size_t(w);
        if (pass > 0)
            for (long x = 0; x < w; ++x) {
                memcpy(r.row + 4 * x, dst + 3 * x, 3);
                r.row[4 * x + 3] = alpha[x];
            }
        png_progressive_combine_row(png, r.row, new_row);
        for (long x = 0; x < w; ++x) {
            memcpy(dst + 3 * x, r.row + 4 * x, 3);
            alpha[x] = r.row[4 * x + 3];
        }
    }
}

// The IEND chunk: the reading stops at it, whatever follows in the file.
void CRasterImagePNG::Reader::End(png_structp png, png_infop)
{
    Reader& r = of(png);
    r.unread = png_process_data_pause(png, 0);
    r.ended = true;
    if (!r.rows_done) png_error(png, "Not enough image data");
}

bool CRasterImagePNG::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    // What the callbacks share lives outside this frame, so that it keeps its values when
    // libpng jumps back here.
    std::unique_ptr<Reader> reader(new (std::nothrow) Reader{});
    Reader* const r = reader.get();
    if (!r) {
        SetLastError("Can't allocate memory");
        return false;
    }
    r->image = this;
    r->file = hFile;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, png_decode_error, png_quiet_warning);
    if (!png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        free(r->row);
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return false;
    }
    png_set_user_limits(png, RIMG_MAX_SIDE, RIMG_MAX_SIDE);
    // No chunk is read (or its text unpacked) into more memory than the rest of the file holds,
    // beyond a small one: a chunk's header may claim any length.
    const long left = hFile->Size() - hFile->Tell();
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::max<long>(left, long(SMALL_PNG_BYTES))));
    // Transparency is composed with the stored values as they stand (gamma 1.0 on both sides):
    // the colour-space chunks are not read.
    static const png_byte COLOUR_CHUNKS[] = "gAMA\0sRGB\0iCCP\0cHRM\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, COLOUR_CHUNKS, 4);
    // Nor are texts and other chunks of any length the picture does not use: the library would
    // allocate whatever length their header claims before reading them.
    static const png_byte UNUSED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, UNUSED_CHUNKS, 7);
    png_set_progressive_read_fn(png, r, Reader::Info, Reader::Row, Reader::End);

    // The file goes to libpng a block at a time, up to the IEND chunk; a callback that stops
    // libpng leaves the rest of the block for the next turn.
    BYTE block[FEED_BYTES];
    size_t at = 0, have = 0;
    while (!r->ended) {
        if (at == have) {
            at = 0;
            have = hFile->Read(block, 1, sizeof block);
            if (have == 0) png_error(png, "Read Error");
        }
        r->unread = 0;
        png_process_data(png, pinfo, block + at, have - at);
        at = have - r->unread;
    }
    // The stream is left just behind the IEND chunk.
    if (r->unread) hFile->Seek(-long(r->unread), SEEK_CUR);
    if (r->widen_2bit) {
        // Two bits a pixel widened to four, from the last pixel backwards.
        const long w = head.biWidth;
        for (long y = 0; y < head.biHeight; ++y) {
            BYTE* row = info.pImage + size_t(y) * info.dwEffWidth;
            for (long x = w - 1; x >= 0; --x) {
                BYTE v = BYTE((row[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                BYTE& b = row[x >> 1];
                if (x & 1) b = BYTE((b & 0xF0) | v);
                else b = BYTE((b & 0x0F) | (v << 4));
            }
        }
    }
    free(r->row);
    r->row = nullptr;
    png_destroy_read_struct(&png, &pinfo, nullptr);
    return true;
}

bool CRasterImagePNG::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, png_encode_error, png_quiet_warning);
    if (!png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_write_struct(&png, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    BYTE* volatile row = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        free(row);
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    png_set_write_fn(png, hFile, png_write_cb, png_flush_cb);

    const long w = head.biWidth, h = head.biHeight;
    const int bits = head.biBitCount;
    const bool palette_image = head.biClrUsed != 0;
    // The transparent index goes to entry 0 in the file; the image itself is not changed.
    const long trans_index = palette_image && info.nBkgndIndex > 0 && DWORD(info.nBkgndIndex) < head.biClrUsed
                                 ? info.nBkgndIndex : (palette_image && info.nBkgndIndex == 0 ? 0 : -1);
    auto file_index = [trans_index](BYTE i) -> BYTE {
        if (trans_index > 0) {
            if (i == trans_index) return 0;
            if (i == 0) return BYTE(trans_index);
        }
        return i;
    };
    // A 24-bit image with a transparent colour is written with alpha: that colour gets 0.
    const bool key_alpha = !palette_image && info.nBkgndIndex >= 0;
    const bool rgba = pAlpha != nullptr || key_alpha;
    const RGBQUAD key = GetTransColor();

    png_color_16 background;
    memset(&background, 0, sizeof(background));
    background.red = background.green = background.blue = background.gray = 255;
    if (info.nBkgndIndex >= 0) {
        RGBQUAD c = GetTransColor();
        background.red = c.rgbRed;
        background.green = c.rgbGreen;
        background.blue = c.rgbBlue;
    }
    if (palette_image && !rgba) background.index = BYTE(trans_index >= 0 ? 0 : 0);

    if (rgba) {
        png_set_IHDR(png, pinfo, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else if (palette_image) {
        png_set_IHDR(png, pinfo, png_uint_32(w), png_uint_32(h), bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, pinfo, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_set_pHYs(png, pinfo, png_uint_32(head.biXPelsPerMeter < 0 ? 0 : head.biXPelsPerMeter),
                 png_uint_32(head.biYPelsPerMeter < 0 ? 0 : head.biYPelsPerMeter), PNG_RESOLUTION_METER);

    png_color file_palette[256];
    png_byte file_trans[256];
    if (palette_image && !rgba) {
        int ncolors = int(head.biClrUsed);
        if (ncolors > 2 && uint64_t(w) * uint64_t(h) < 65536) {
            int highest = 0;
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    int i = file_index(GetPixelIndex(x, y));
                    if (i > highest) highest = i;
                }
            ncolors = highest + 1;
        }
        RGBQUAD* pal = GetPalette();
        for (int i = 0; i < ncolors; ++i) {
            const RGBQUAD& c = pal[file_index(BYTE(i))];
            file_palette[i].red = c.rgbRed;
            file_palette[i].green = c.rgbGreen;
            file_palette[i].blue = c.rgbBlue;
            file_trans[i] = c.rgbReserved;
        }
        png_set_PLTE(png, pinfo, file_palette, ncolors);
        background.index = 0;
        if (info.bAlphaPaletteEnabled) {
            png_set_tRNS(png, pinfo, file_trans, ncolors, nullptr);
        } else if (trans_index >= 0) {
            file_trans[0] = 0;
            png_set_tRNS(png, pinfo, file_trans, 1, nullptr);
        }
    }
    png_set_bKGD(png, pinfo, &background);
    png_write_info(png, pinfo);

    if (!rgba && trans_index <= 0) {
        // Rows go from the picture as they are held: the library copies each one, and puts
        // colour channels (blue, green, red here) in the file's order on the way.
        if (!palette_image) png_set_bgr(png);
        for (long y = h - 1; y >= 0; --y) png_write_row(png, info.pImage + size_t(y) * info.dwEffWidth);
        png_write_end(png, pinfo);
        png_destroy_write_struct(&png, &pinfo);
        return true;
    }
    size_t row_size = rgba ? size_t(w) * 4 : size_t(info.dwEffWidth);
    row = static_cast<BYTE*>(malloc(row_size + 8));
    if (!row) png_error(png, "Can't allocate memory");
    for (long y = h - 1; y >= 0; --y) {
        const BYTE* src = info.pImage + size_t(y) * info.dwEffWidth;
        if (rgba) {
            for (long x = 0; x < w; ++x) {
                RGBQUAD c = GetPixelColor(x, y);
                BYTE a = pAlpha ? pAlpha[size_t(y) * w + x] : 255;
                if (key_alpha && c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue) a = 0;
                row[4 * x] = c.rgbRed;
                row[4 * x + 1] = c.rgbGreen;
                row[4 * x + 2] = c.rgbBlue;
                row[4 * x + 3] = BYTE(unsigned(a) * info.nAlphaMax / 255);
            }
        } else {
            memcpy(row, src, row_size);
            if (trans_index > 0)
                for (long x = 0; x < w; ++x) {
                    BYTE i = GetPixelIndex(x, y), f = file_index(i);
                    if (f == i) continue;
                    // Same index layout as the image row, so the pixel setter's rules apply.
                    switch (bits) {
                    case 8: row[x] = f; break;
                    case 4: row[x >> 1] = (x & 1) ? BYTE((row[x >> 1] & 0xF0) | f) : BYTE((row[x >> 1] & 0x0F) | (f << 4)); break;
                    case 1: if (f) row[x >> 3] |= BYTE(0x80 >> (x & 7)); else row[x >> 3] &= BYTE(~(0x80 >> (x & 7))); break;
                    }
                }
        }
        png_write_row(png, row);
    }
    free(row);
    row = nullptr;
    png_write_end(png, pinfo);
    png_destroy_write_struct(&png, &pinfo);
    return true;
}
