// The JPEG codec over libjpeg: stream adapters, error recovery, grey/RGB/CMYK decoding and encoding;
// a progressive file shown at an eighth is read from its DC values (raster_jpg_dc.h).
// libjpeg reports errors by longjmp: between setjmp and the end of each coder no C++ object lives.
#include "image/raster_jpg.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "image/raster_data_bound.h"
#include "image/raster_jpg_dc.h"

namespace {

constexpr size_t BUFFER_SIZE = 4096;

// Every block of eight by eight pixels takes at least one bit when Huffman-coded (its first DC
// code); arithmetic coding can take less, so it gets a looser bound. Up to SMALL_JPEG_PIXELS
// a picture is taken whatever its data.
constexpr uint64_t MAX_HUFFMAN_PIXELS_PER_BYTE = 8 * 64;
constexpr uint64_t MAX_ARITHMETIC_PIXELS_PER_BYTE = 4096;
constexpr uint64_t SMALL_JPEG_PIXELS = uint64_t(1) << 20;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf setjmp_buffer;
    char* buffer;  // the image's last-error text
};

void error_exit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    strncpy(err->buffer, message, 255);
    err->buffer[255] = 0;
    longjmp(err->setjmp_buffer, 1);
}

void quiet_output(j_common_ptr) {}

// One adapter serves as source and destination.
struct FileAdapter {
    jpeg_source_mgr src;
    jpeg_destination_mgr dst;
    CRasterFile* file;
    JOCTET* buffer;
    bool start_of_file;
};

FileAdapter* adapter_of(j_decompress_ptr cinfo) { return reinterpret_cast<FileAdapter*>(cinfo->src); }
FileAdapter* adapter_of(j_compress_ptr cinfo) { return reinterpret_cast<FileAdapter*>(reinterpret_cast<char*>(cinfo->dest) - offsetof(FileAdapter, dst)); }

void init_source(j_decompress_ptr cinfo)
{
    adapter_of(cinfo)->start_of_file = true;
}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    FileAdapter* a = adapter_of(cinfo);
    size_t n = a->file->Read(a->buffer, 1, BUFFER_SIZE);
    if (n == 0) {
        if (a->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        a->buffer[0] = JOCTET(0xFF);
        a->buffer[1] = JOCTET(JPEG_EOI);
        n = 2;
    }
    a->src.next_input_byte = a->buffer;
    a->src.bytes_in_buffer = n;
    a->start_of_file = false;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long num_bytes)
{
    FileAdapter* a = adapter_of(cinfo);
    if (num_bytes <= 0) return;
    while (num_bytes > long(a->src.bytes_in_buffer)) {
        num_bytes -= long(a->src.bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    a->src.next_input_byte += num_bytes;
    a->src.bytes_in_buffer -= size_t(num_bytes);
}

void term_source(j_decompress_ptr) {}

void init_destination(j_compress_ptr cinfo)
{
    FileAdapter* a = adapter_of(cinfo);
    a->dst.next_output_byte = a->buffer;
    a->dst.free_in_buffer = BUFFER_SIZE;
}

boolean empty_output_buffer(j_compress_ptr cinfo)
{
    FileAdapter* a = adapter_of(cinfo);
    if (a->file->Write(a->buffer, 1, BUFFER_SIZE) != BUFFER_SIZE) ERREXIT(cinfo, JERR_FILE_WRITE);
    a->dst.next_output_byte = a->buffer;
    a->dst.free_in_buffer = BUFFER_SIZE;
    return TRUE;
}

void term_destination(j_compress_ptr cinfo)
{
    FileAdapter* a = adapter_of(cinfo);
    size_t used = BUFFER_SIZE - a->dst.free_in_buffer;
    if (used > 0 && a->file->Write(a->buffer, 1, used) != used) ERREXIT(cinfo, JERR_FILE_WRITE);
    a->file->Flush();
    if (a->file->Error()) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The decoder and the encoder set up alike: an adapter over the file with its own buffer...
bool open_adapter(FileAdapter& adapter, CRasterFile* file)
{
    memset(&adapter, 0, sizeof(adapter));
    adapter.file = file;
    adapter.buffer = static_cast<JOCTET*>(malloc(BUFFER_SIZE));
    return adapter.buffer != nullptr;
}

// ...and libjpeg's errors sent to the image's last-error text, quietly (the setjmp stays with the caller).
template <class Info>
void route_errors(Info& cinfo, ErrorManager& jerr, char* message)
{
    memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = error_exit;
    jerr.pub.output_message = quiet_output;
    jerr.buffer = message;
}

// The frame of a progressive Huffman-coded 8-bit file decoded at an eighth, for the reader of DC
// values; false for any other. libjpeg widens the inverse DCT of a component that is coarser both
// ways rather than repeating its pixels, which takes AC coefficients: such a file is left to it.
bool dc_only_frame(jpeg_decompress_struct& cinfo, JpegDcFrame* frame)
{
    if (!cinfo.progressive_mode || cinfo.arith_code || cinfo.data_precision != 8 || cinfo.scale_num != 1 ||
        cinfo.scale_denom != 8)
        return false;
    const J_COLOR_SPACE in = cinfo.jpeg_color_space, out = cinfo.out_color_space;
    if (cinfo.num_components == 1 && in == JCS_GRAYSCALE && out == JCS_GRAYSCALE)
        frame->colour = JpegDcFrame::Colour::grey;
    else if (cinfo.num_components == 3 && in == JCS_YCbCr && out == JCS_EXT_BGR)
        frame->colour = JpegDcFrame::Colour::ycc_to_bgr;
    else if (cinfo.num_components == 3 && in == JCS_RGB && out == JCS_EXT_BGR)
        frame->colour = JpegDcFrame::Colour::rgb_to_bgr;
    else if (cinfo.num_components == 4 && in == JCS_CMYK && out == JCS_CMYK)
        frame->colour = JpegDcFrame::Colour::cmyk;
    else if (cinfo.num_components == 4 && in == JCS_YCCK && out == JCS_CMYK)
        frame->colour = JpegDcFrame::Colour::ycck_to_cmyk;
    else
        return false;
    jpeg_calc_output_dimensions(&cinfo);
    frame->width = cinfo.image_width;
    frame->height = cinfo.image_height;
    frame->components = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& k = cinfo.comp_info[c];
#if JPEG_LIB_VERSION >= 70
        if (k.DCT_h_scaled_size != 1 || k.DCT_v_scaled_size != 1) return false;
#else
        if (k.DCT_scaled_size != 1) return false;
#endif
        frame->component[c] = {k.component_id, k.h_samp_factor, k.v_samp_factor, k.quant_tbl_no};
    }
    return true;
}

// A row of CMYK pixels into blue, green, red, each darkened by its black.
void darken_cmyk(const JSAMPLE* src, BYTE* dst, JDIMENSION w, DWORD eff)
{
    for (JDIMENSION x = 0; x < w && size_t(x) * 3 + 2 < eff; ++x) {
        unsigned k = src[4 * x + 3];
        dst[3 * x] = BYTE(src[4 * x + 2] * k / 255);
        dst[3 * x + 1] = BYTE(src[4 * x + 1] * k / 255);
        dst[3 * x + 2] = BYTE(src[4 * x] * k / 255);
    }
}

}  // namespace

CRasterImageJPG::CRasterImageJPG(DWORD) : CRasterImage(RIMG_FORMAT_JPG)
{
    memset(&m_exifinfo, 0, sizeof(m_exifinfo));
}

bool CRasterImageJPG::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    const long start = hFile->Tell();
    {
        long pos = hFile->Tell();
        CRasterExifReader exif(&m_exifinfo);
        exif.Read(hFile);
        m_exifinfo.ThumbnailPointer = nullptr;
        m_exifinfo.ThumbnailSize = 0;
        hFile->Seek(pos, 0);
    }

    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    FileAdapter adapter;
    if (!open_adapter(adapter, hFile)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    route_errors(cinfo, jerr, info.szLastError);
    // The DC values of a picture made without the library's decompressor; freed on every way out.
    JpegDcPicture* volatile dc = nullptr;
    m_from_dc = false;
    if (setjmp(jerr.setjmp_buffer)) {
        delete dc;
        m_from_dc = false;
        jpeg_destroy_decompress(&cinfo);
        free(adapter.buffer);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    adapter.src.init_source = init_source;
    adapter.src.fill_input_buffer = fill_input_buffer;
    adapter.src.skip_input_data = skip_input_data;
    adapter.src.resync_to_restart = jpeg_resync_to_restart;
    adapter.src.term_source = term_source;
    cinfo.src = &adapter.src;

    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) longjmp(jerr.setjmp_buffer, 1);
    // A picture wanted smaller is decoded at the smallest eighth, quarter or half that covers it.
    if (decode_bounds.wanted_width || decode_bounds.wanted_height) {
        static const unsigned REDUCTIONS[] = {8, 4, 2};
        for (unsigned denom : REDUCTIONS) {
            if ((cinfo.image_width + denom - 1) / denom >= decode_bounds.wanted_width &&
                (cinfo.image_height + denom - 1) / denom >= decode_bounds.wanted_height) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = denom;
                break;
            }
        }
    }
    // The decoder fills every block of the picture (and of a progressive file keeps them all),
    // data or not: the picture is allocated only when the data could fill it.
    const long rest = hFile->Size() - start;
    const uint64_t pixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    if (!raster_data_can_fill(pixels, uint64_t(rest > 0 ? rest : 0),
                              cinfo.arith_code ? MAX_ARITHMETIC_PIXELS_PER_BYTE : MAX_HUFFMAN_PIXELS_PER_BYTE,
                              SMALL_JPEG_PIXELS)) {
        strcpy(info.szLastError, "JPEG data too short for the picture it claims");
        longjmp(jerr.setjmp_buffer, 1);
    }
    // Colour comes out in the image's own order (blue, green, red), so rows are decoded in place.
    if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGR;
    // A progressive file keeps every coefficient of the picture in the library, whatever the
    // output size: at an eighth it is read here, one DC value a block. What this reader leaves
    // to the library goes on from where the header ended.
    JpegDcFrame frame;
    if (dc_only_frame(cinfo, &frame)) {
        const long resume = hFile->Tell();
        dc = new (std::nothrow) JpegDcPicture;
        if (dc && !dc->read(*hFile, start, frame)) {
            delete dc;
            dc = nullptr;
        }
        if (!dc && !hFile->Seek(resume, 0)) {
            strcpy(info.szLastError, "Can't read the JPEG file again");
            longjmp(jerr.setjmp_buffer, 1);
        }
    }
    if (!dc) jpeg_start_decompress(&cinfo);
    m_from_dc = dc != nullptr;

    const int components = dc ? dc->samples() : cinfo.output_components;
    if (components != 1 && components != 3 && components != 4) {
        strcpy(info.szLastError, "Unsupported JPEG colour format");
        longjmp(jerr.setjmp_buffer, 1);
    }
    const JDIMENSION w = dc ? dc->width() : cinfo.output_width, h = dc ? dc->height() : cinfo.output_height;
    if (!Create(w, h, DWORD(8 * components), RIMG_FORMAT_JPG)) longjmp(jerr.setjmp_buffer, 1);

    if (m_exifinfo.IsExif) {
        // Values from the file: kept to what a resolution can be before the conversion.
        auto dpi = [](float res, float unit) {
            double v = double(res) / double(unit);
            if (std::isnan(v)) return 96L;
            return long(v > 1e9 ? 1e9 : v < -1e9 ? -1e9 : v);
        };
        if (m_exifinfo.Xresolution != 0 && m_exifinfo.ResolutionUnit != 0)
            SetXDPI(dpi(m_exifinfo.Xresolution, m_exifinfo.ResolutionUnit));
        if (m_exifinfo.Yresolution != 0 && m_exifinfo.ResolutionUnit != 0)
            SetYDPI(dpi(m_exifinfo.Yresolution, m_exifinfo.ResolutionUnit));
    } else if (cinfo.density_unit == 2) {
        SetXDPI(long(std::floor(cinfo.X_density * 2.54 + 0.5)));
        SetYDPI(long(std::floor(cinfo.Y_density * 2.54 + 0.5)));
    } else if (cinfo.density_unit == 1) {
        SetXDPI(cinfo.X_density);
        SetYDPI(cinfo.Y_density);
    }
    // Density unit 0 gives only an aspect ratio: the default resolution stands.

    if (cinfo.out_color_space == JCS_GRAYSCALE) SetGrayPalette();

    const DWORD eff = info.dwEffWidth;
    if (dc) {
        for (JDIMENSION y = 0; y < h; ++y) {
            if (info.nEscape) {
                strcpy(info.szLastError, "Cancelled");
                longjmp(jerr.setjmp_buffer, 1);
            }
            const BYTE* src = dc->row(y);
            BYTE* dst = info.pImage + size_t(h - 1 - y) * eff;
            if (components == 4) darken_cmyk(src, dst, w, eff);
            else memcpy(dst, src, size_t(w) * size_t(components));
        }
    } else if (components != 4) {
        // Grey and colour rows go straight into the picture, the top row (the last in memory)
        // first, as many at a time as the library hands out.
        constexpr JDIMENSION ROWS_AT_ONCE = 16;
        JSAMPROW rows[ROWS_AT_ONCE];
        while (cinfo.output_scanline < h) {
            if (info.nEscape) {
                strcpy(info.szLastError, "Cancelled");
                longjmp(jerr.setjmp_buffer, 1);
            }
            const JDIMENSION first = cinfo.output_scanline;
            const JDIMENSION n = h - first < ROWS_AT_ONCE ? h - first : ROWS_AT_ONCE;
            for (JDIMENSION i = 0; i < n; ++i) rows[i] = info.pImage + size_t(h - 1 - first - i) * eff;
            jpeg_read_scanlines(&cinfo, rows, n);
        }
    } else {
        // CMYK through one row of the library's, each pixel darkened by its black.
        JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                       w * JDIMENSION(components), 1);
        while (cinfo.output_scanline < h) {
            if (info.nEscape) {
                strcpy(info.szLastError, "Cancelled");
                longjmp(jerr.setjmp_buffer, 1);
            }
            BYTE* dst = info.pImage + size_t(h - 1 - cinfo.output_scanline) * eff;
            jpeg_read_scanlines(&cinfo, buffer, 1);
            darken_cmyk(buffer[0], dst, w, eff);
        }
    }
    if (dc) delete dc;
    else jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    free(adapter.buffer);
    return true;
}

bool CRasterImageJPG::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    if (head.biClrUsed != 0 && (!IsGrayScale() || head.biBitCount != 8)) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }
    jpeg_compress_struct cinfo;
    ErrorManager jerr;
    FileAdapter adapter;
    if (!open_adapter(adapter, hFile)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    route_errors(cinfo, jerr, info.szLastError);
    if (setjmp(jerr.setjmp_buffer)) {
        jpeg_destroy_compress(&cinfo);
        free(adapter.buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    adapter.dst.init_destination = init_destination;
    adapter.dst.empty_output_buffer = empty_output_buffer;
    adapter.dst.term_destination = term_destination;
    cinfo.dest = &adapter.dst;

    const bool grey = head.biClrUsed != 0;
    cinfo.image_width = JDIMENSION(head.biWidth);
    cinfo.image_height = JDIMENSION(head.biHeight);
    cinfo.input_components = grey ? 1 : 3;
    // Colour rows are handed over as they are held (blue, green, red): the library converts
    // from that order itself, with the same result as from red, green, blue.
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, info.nQuality, TRUE);
    // JFIF forbids a density of 0.
    auto density = [](long dpi) { return UINT16(dpi <= 0 ? 96 : dpi > 65535 ? 65535 : dpi); };
    cinfo.density_unit = 1;
    cinfo.X_density = density(info.xDPI);
    cinfo.Y_density = density(info.yDPI);
    jpeg_start_compress(&cinfo, TRUE);

    // The rows go from the picture itself, the top row (the last in memory) first, a group at a
    // time.
    constexpr JDIMENSION ROWS_AT_ONCE = 16;
    JSAMPROW rows[ROWS_AT_ONCE];
    const JDIMENSION h = cinfo.image_height;
    while (cinfo.next_scanline < h) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION n = h - first < ROWS_AT_ONCE ? h - first : ROWS_AT_ONCE;
        for (JDIMENSION i = 0; i < n; ++i) rows[i] = info.pImage + size_t(h - 1 - first - i) * info.dwEffWidth;
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    free(adapter.buffer);
    return true;
}
