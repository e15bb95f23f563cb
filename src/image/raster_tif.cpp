// The TIFF codec over libtiff: client procedures on CRasterFile, the RGBA and palette routes of
// decoding, orientations, and encoding with the default compressions.
#include "image/raster_tif.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "image/raster_data_bound.h"

namespace {

// libtiff passes the CRasterTiffStream as the handle. The return value is the number of bytes
// actually read.
tmsize_t tif_read(thandle_t h, void* buf, tmsize_t size)
{
    return tmsize_t(static_cast<CRasterTiffStream*>(h)->file->Read(buf, 1, size_t(size)));
}

tmsize_t tif_write(thandle_t h, void* buf, tmsize_t size)
{
    return tmsize_t(static_cast<CRasterTiffStream*>(h)->file->Write(buf, 1, size_t(size)));
}

// Absolute offsets above 0x7FFFFFFF are refused, so the offset always fits the long passed to
// Seek. The result is the new position from Tell.
toff_t tif_seek(thandle_t h, toff_t off, int whence)
{
    CRasterFile* f = static_cast<CRasterTiffStream*>(h)->file;
    if (off > toff_t(0x7FFFFFFF) && whence == SEEK_SET) return toff_t(-1);
    if (!f->Seek(long(int64_t(off)), whence)) return toff_t(-1);
    return toff_t(f->Tell());
}

// Closing does nothing to the CRasterFile, which stays with the caller.
int tif_close(thandle_t) { return 0; }
toff_t tif_size(thandle_t h) { return toff_t(static_cast<CRasterTiffStream*>(h)->file->Size()); }
// Returning 0 declines memory mapping, so libtiff reads through tif_read.
int tif_map(thandle_t, void**, toff_t*) { return 0; }
void tif_unmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, as "module: text", in the stream's buffer. Later errors are
// dropped while the buffer is non-empty. Returns 1 to libtiff.
int tif_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    CRasterTiffStream* s = static_cast<CRasterTiffStream*>(user);
    if (!s->error[0]) {
        char msg[512];
        int n = snprintf(msg, sizeof(msg), "%s: ", module ? module : "TIFF");
        // If the prefix could not be formatted or was cut short, it is dropped and the message
        // starts at the beginning of the buffer.
        if (n < 0 || size_t(n) >= sizeof(msg)) n = 0;
        vsnprintf(msg + n, sizeof(msg) - size_t(n), fmt, ap);
        strncpy(s->error, msg, sizeof(s->error) - 1);
        s->error[sizeof(s->error) - 1] = 0;
    }
    return 1;
}

// Warnings are accepted and discarded.
int tif_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// With TiffPtr, the handle is closed on every way out of a scope, thrown Fail included.
struct TiffCloser {
    void operator()(TIFF* t) const
    {
        if (t) TIFFClose(t);
    }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Thrown with a fixed message. Decode's handler shows a libtiff message instead when the stream
// recorded one.
struct Fail {
    const char* text;
};

// Compressed strips may stand for at most this many bytes of picture a byte (fax pages and
// flat pictures compress well), or any picture up to SMALL_TIFF_BYTES.
constexpr uint64_t MAX_TIFF_BYTES_PER_BYTE = 4096;
// 4 << 20 is 4194304 bytes.
constexpr uint64_t SMALL_TIFF_BYTES = uint64_t(4) << 20;

// CIE L*a*b* (8-bit L, signed a and b) to sRGB.
void lab_to_rgb(BYTE L, signed char a, signed char b, BYTE out[3])
{
    // L is scaled from 0–255 to L* in 0–100, and fy = (L*+16)/116 is cubed for Y. For example, L =
    // 255 gives fy = 1 and Y = 1.
    double fy = (L / 2.55 + 16) / 116;
    double Y = fy * fy * fy;
    double fx = fy + a * 0.002, fz = fy - b * 0.005;
    double X = 0.95047 * fx * fx * fx;
    double Z = 1.0883 * fz * fz * fz;
    // Linear XYZ to linear red, green, blue.
    double rgb[3] = {3.240479 * X - 1.53715 * Y - 0.498535 * Z, -0.969256 * X + 1.875992 * Y + 0.041556 * Z,
                     0.055648 * X - 0.204043 * Y + 1.057311 * Z};
    for (int i = 0; i < 3; ++i) {
        double c = rgb[i];
        // The sRGB transfer curve: 1.055·c^0.41667 − 0.055 above 0.00304, otherwise 12.92·c. The
        // result is scaled to 255, truncated and clamped to 0–255.
        c = c > 0.00304 ? 1.055 * std::pow(c, 0.41667) - 0.055 : 12.92 * c;
        long v = long(c * 255);
        out[i] = BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// Reads the picture through libtiff's RGBA reader into the 24-bit image (and its alpha).
void read_rgba(TIFF* tif, CRasterImage& img, uint32_t width, uint32_t height)
{
    // One 32-bit value per pixel. A failed allocation becomes a Fail.
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * height);
    } catch (...) {
        throw Fail{"No space for raster buffer"};
    }
    // The final argument 1 asks libtiff to stop at the first error, and a zero result fails the
    // decode.
    if (!TIFFReadRGBAImage(tif, width, height, raster.data(), 1))
        throw Fail{"Corrupted TIFF file!"};
    // The RGBA reader premultiplies unassociated alpha; the image keeps colours as stored.
    uint16_t nextra = 0;
    uint16_t* extra = nullptr;
    // Applied only when the image has alpha and the first extra sample is unassociated alpha.
    if (img.AlphaIsValid() && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &nextra, &extra) && nextra > 0 &&
        extra && extra[0] == EXTRASAMPLE_UNASSALPHA) {
        for (uint32_t& v : raster) {
            uint32_t a = TIFFGetA(v);
            if (a == 0 || a == 255) continue;
            // Reverses the premultiplication with rounding. For example, c = 64 and a = 128 give
            // (16320+64)/128 = 128; results above 255 are clamped. Alpha 0 and 255 are skipped
            // above, avoiding a divide by zero and a no-op.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            // Repacked with red in the low byte, then green, blue and alpha, the layout that
            // TIFFGetR, TIFFGetG, TIFFGetB and TIFFGetA read.
            v = un(TIFFGetR(v)) | (un(TIFFGetG(v)) << 8) | (un(TIFFGetB(v)) << 16) | (a << 24);
        }
    }
    // The raster's rows run from the bottom, as the image's do.
    for (uint32_t y = 0; y < height; ++y) {
        if (img.GetEscape()) throw Fail{"Cancelled"};
        BYTE* dst = img.GetBits(y);
        const uint32_t* src = &raster[size_t(y) * width];
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = src[x];
            // Image pixels are stored blue, green, red.
            dst[3 * x] = BYTE(TIFFGetB(v));
            dst[3 * x + 1] = BYTE(TIFFGetG(v));
            dst[3 * x + 2] = BYTE(TIFFGetR(v));
        }
        // Alpha is copied per row, at the same row index as the colours.
        if (img.AlphaIsValid())
            for (uint32_t x = 0; x < width; ++x) img.AlphaSet(long(x), long(y), BYTE(TIFFGetA(src[x])));
    }
}

// The palette of a grey or palette file of `ncolors` entries.
void read_palette(TIFF* tif, CRasterImage& img, DWORD ncolors, uint16_t bps, uint16_t photometric)
{
    // Builds up to 256 entries and hands the first ncolors of them to SetPalette. Unfilled entries
    // stay black.
    RGBQUAD pal[256];
    memset(pal, 0, sizeof(pal));
    // levels is 2^bps for 1, 2 and 4 bits, and 256 for anything else.
    const DWORD levels = bps == 1 ? 2 : bps == 2 ? 4 : bps == 4 ? 16 : 256;
    if (photometric <= 1) {
        for (DWORD i = 0; i < levels; ++i) {
            // An even grey ramp. For example, 2 bits gives a step of 85 and levels 0, 85, 170,
            // 255; photometric 0 (min-is-white) reverses the ramp.
            BYTE v = BYTE((255 / (levels - 1)) * i);
            if (photometric == 0) v = BYTE(255 - v);
            pal[i] = RGBQUAD{v, v, v, 0};
        }
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
            throw Fail{"Unable to allocate TIFF palette"};
        // A 16-bit map has its entries in [0, 65535] (libtiff gives 1 << bps entries).
        DWORD n = bps >= 8 ? 256 : DWORD(1) << bps;
        bool wide = false;
        // The map is scaled as 16-bit only when some entry exceeds 255; otherwise entries are used
        // as 8-bit values. For example, 65535 becomes 255 and 32768 becomes 127.
        for (DWORD i = 0; i < n; ++i) wide = wide || r[i] >= 256 || g[i] >= 256 || b[i] >= 256;
        for (DWORD i = 0; i < n; ++i) {
            auto c = [wide](uint16_t v) { return BYTE(wide ? uint32_t(v) * 255 / 65535 : v); };
            // RGBQUAD order is blue, green, red, then a reserved byte.
            pal[i] = RGBQUAD{c(b[i]), c(g[i]), c(r[i]), 0};
        }
    }
    img.SetPalette(pal, ncolors);
}

}  // namespace

// Opens libtiff on s with this file's client procedures and with the error and warning handlers
// bound to s, capping each allocation. The options are freed once opening is done. s must stay
// alive as long as the returned TIFF.
TIFF* TiffOpenOnStream(CRasterTiffStream* s, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tif_error, s);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tif_warning, s);
    // No single buffer larger than the largest picture the library makes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(RIMG_MAX_PIXELS * 4));
    TIFF* t = TIFFClientOpenExt("TIFF IMAGE", mode, s, tif_read, tif_write, tif_seek, tif_close, tif_size,
                                tif_map, tif_unmap, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

// Opens page info.nFrame, reads its tags, checks that the data can fill the picture and creates
// the image. It then decodes through libtiff's RGBA reader, or band by band from strips or tiles
// into palette, grey, RGB or Lab pixels, and applies the orientation. Errors arrive as Fail.
bool CRasterImageTIF::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    // The error buffer starts empty, since tif_error writes only into an empty buffer.
    CRasterTiffStream stream{hFile, {0}};
    try {
        // Mode "rm" opens for reading with memory mapping turned off.
        TiffPtr tif(TiffOpenOnStream(&stream, "rm"));
        if (!tif) throw Fail{"Error encountered while opening TIFF file"};
        info.nNumFrames = LONG(TIFFNumberOfDirectories(tif.get()));
        // Pages are numbered from 0 to the directory count minus one.
        if (info.nFrame < 0 || info.nFrame >= info.nNumFrames ||
            !TIFFSetDirectory(tif.get(), tdir_t(info.nFrame)))
            throw Fail{"Error: page not present in TIFF file"};
        // Messages from opening and switching directories are cleared, so later errors come from
        // reading this page.
        stream.error[0] = 0;

        // These values stay when a tag is absent. For example, photometric stays 0 (min-is-white)
        // if TIFFGetField finds no tag.
        uint16_t compression = 1, spp = 1, bps = 1, photometric = 0, orientation = 1, planar = 1, resunit = 2;
        uint32_t width = 0, height = 0, rowsperstrip = 0;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsperstrip);
        TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &resunit);
        float xres = 0, yres = 0, xpos = 0, ypos = 0;
        // Resolutions per centimetre are converted to dots per inch.
        const double unit = resunit == 3 ? 2.54 : 1.0;
        // Only finite values between 0 and 1e6 are taken. For example, 118.11 per cm with unit 3
        // gives 118.11×2.54 + 0.5 ≈ 300.5, so 300 dpi; values per inch are truncated.
        if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) && std::isfinite(xres) && xres > 0 && xres < 1e6)
            SetXDPI(long(xres * unit + (unit > 1 ? 0.5 : 0)));
        if (TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres) && std::isfinite(yres) && yres > 0 && yres < 1e6)
            SetYDPI(long(yres * unit + (unit > 1 ? 0.5 : 0)));
        if (TIFFGetField(tif.get(), TIFFTAG_XPOSITION, &xpos) && std::isfinite(xpos) && std::fabs(xpos) < 1e9)
            info.xOffset = LONG(xpos);
        if (TIFFGetField(tif.get(), TIFFTAG_YPOSITION, &ypos) && std::isfinite(ypos) && std::fabs(ypos) < 1e9)
            info.yOffset = LONG(ypos);
        // -1 marks that there is no background index.
        info.nBkgndIndex = -1;
        // Capping rows per strip at the height keeps the band buffer no taller than the picture.
        if (rowsperstrip > height) rowsperstrip = height;

        // Colour files go through libtiff's RGBA reader, which also handles RGB files of fewer
        // than 8 bits, separate planes and every orientation.
        // 8-bit RGB and RGBA files in one plane are read band by band like palette files (this
        // keeps unassociated alpha as it is stored, where the RGBA reader premultiplies it).
        const bool direct_rgb = photometric == PHOTOMETRIC_RGB && bps == 8 && planar == PLANARCONFIG_CONTIG &&
                                (spp == 3 || spp == 4) && compression != COMPRESSION_OJPEG;
        // Every other colour file takes the RGBA route: the other colour models, three or more
        // samples that are not Lab, and separate planes.
        const bool rgba_route = !direct_rgb && (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED ||
                                photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_LOGL ||
                                photometric == PHOTOMETRIC_LOGLUV ||
                                (spp >= 3 && photometric != PHOTOMETRIC_CIELAB) || planar != PLANARCONFIG_CONTIG);
        // The band route supports only these sample sizes.
        if (!rgba_route && bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16)
            throw Fail{"Corrupted TIFF file!"};
        // The image depth is 24 on the RGBA route, 1 for 1-bit grey, 4 for 2- and 4-bit samples,
        // and 8 otherwise.
        DWORD bpp = rgba_route ? 24 : (photometric <= 1 && bps == 1) ? 1 : (bps == 2 || bps == 4) ? 4 : 8;
        // Lab files, which reach the band route with three or more samples, decode into 24 bits.
        if (!rgba_route && spp >= 3) bpp = 24;  // CIE L*a*b*
        if (GetEscape()) throw Fail{"Cancelled"};
        // The picture (and the colour reader's raster) is allocated only for data that could
        // fill it: uncompressed rows in full, compressed data within a bound of its size.
        uint64_t data_bytes = 0;
        const uint32_t striles = TIFFIsTiled(tif.get()) ? TIFFNumberOfTiles(tif.get()) : TIFFNumberOfStrips(tif.get());
        // Sums the stored size of every strip or tile, then caps the sum at the file's size.
        for (uint32_t i = 0; i < striles; ++i) data_bytes += TIFFGetStrileByteCount(tif.get(), i);
        data_bytes = std::min(data_bytes, uint64_t(std::max(hFile->Size(), 0L)));
        if (compression == COMPRESSION_NONE) {
            const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? spp : 1;
            // Uncompressed data must hold every scanline of every plane. For example, 100 rows of
            // 300 bytes in one plane need 30000 bytes.
            if (uint64_t(TIFFScanlineSize64(tif.get())) * height * planes > data_bytes)
                throw Fail{"TIFF pixel data shorter than the picture it claims"};
        } else {
            // The picture, and the colour reader's raster or the buffer of one band of rows.
            const uint64_t pixels = uint64_t(width) * height;
            uint32_t rows = rowsperstrip;
            uint64_t tile = 0;
            if (TIFFIsTiled(tif.get())) {
                TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &rows);
                tile = uint64_t(TIFFTileSize64(tif.get()));
            }
            // One band of scanlines, rows per strip or tile length high, plus one tile buffer.
            const uint64_t band = uint64_t(TIFFScanlineSize64(tif.get())) * rows + tile;
            // Picture bytes with rows padded to 4 bytes, plus the RGBA raster at 4 bytes per pixel
            // or the band. For example, width 10 at 24 bits gives (240+31)/32×4 = 32 bytes per
            // row.
            const uint64_t bytes = (uint64_t(width) * bpp + 31) / 32 * 4 * height + (rgba_route ? pixels * 4 : band);
            if (!raster_data_can_fill(bytes, data_bytes, MAX_TIFF_BYTES_PER_BYTE, SMALL_TIFF_BYTES))
                throw Fail{"TIFF data too short for the picture it claims"};
        }
        if (!Create(width, height, bpp, RIMG_FORMAT_TIF)) throw Fail{"CRasterImageTIF can't create image"};
        Clear(0);
        // Alpha is created for four samples, or for two 8-bit samples (grey plus alpha).
        if (spp == 4 || (spp == 2 && bps == 8)) AlphaCreate();
        // libtiff needs a valid message buffer from here on.
        stream.error[0] = 0;

        if (rgba_route) {
            // The RGBA route returns here, before the orientation step below.
            read_rgba(tif.get(), *this, width, height);
            return true;
        }

        // Palette route: the palette first.
        if (const DWORD ncolors = GetNumColors()) read_palette(tif.get(), *this, ncolors, bps, photometric);

        // Bytes in one decoded scanline, which is also the band's row pitch.
        const tmsize_t line = TIFFScanlineSize(tif.get());
        const bool tiled = TIFFIsTiled(tif.get());
        uint32_t tw = 0, th = 0;
        tmsize_t tilesize = 0;
        if (tiled) {
            TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &th);
            tilesize = TIFFTileSize(tif.get());
            if (tw == 0 || th == 0 || tilesize <= 0) throw Fail{"Corrupted tiled TIFF file!"};
            // For tiled files, each band is one row of tiles high.
            rowsperstrip = th;
        }
        if (line <= 0 || rowsperstrip == 0) throw Fail{"Corrupted TIFF file!"};
        // The band buffer is bounded before allocation.
        if (uint64_t(line) * rowsperstrip > RIMG_MAX_PIXELS * 8) throw Fail{"Corrupted TIFF file!"};
        std::vector<BYTE> band(size_t(line) * rowsperstrip);
        std::vector<BYTE> tile(static_cast<size_t>(tilesize));
        const tmsize_t tilerow = tiled ? TIFFTileRowSize(tif.get()) : 0;
        const size_t bits_pp = size_t(spp) * bps;
        for (uint32_t y0 = 0; y0 < height; y0 += rowsperstrip) {
            if (GetEscape()) throw Fail{"Cancelled"};
            const uint32_t rows = std::min(rowsperstrip, height - y0);
            if (tiled) {
                for (uint32_t x0 = 0; x0 < width; x0 += tw) {
                    if (TIFFReadTile(tif.get(), tile.data(), x0, y0, 0, 0) < 0)
                        throw Fail{"Corrupted tiled TIFF file!"};
                    // Byte offset of the tile's left edge within a scanline. For example, x0 = 256
                    // with one 8-bit sample gives 256.
                    const size_t off = size_t(x0) * bits_pp / 8;
                    const size_t n = std::min<size_t>(size_t(tilerow), size_t(line) - off);
                    for (uint32_t r = 0; r < rows; ++r)
                        memcpy(&band[size_t(r) * size_t(line) + off], &tile[size_t(r) * size_t(tilerow)], n);
                }
            } else {
                // The strip that holds row y0. At most rows × line bytes are decoded into the
                // band.
                tstrip_t strip = TIFFComputeStrip(tif.get(), y0, 0);
                if (TIFFReadEncodedStrip(tif.get(), strip, band.data(), tmsize_t(rows) * line) < 0)
                    throw Fail{"Corrupted TIFF file!"};
            }
            for (uint32_t r = 0; r < rows; ++r) {
                const BYTE* src = &band[size_t(r) * size_t(line)];
                // Image rows are stored bottom first, so file row y0+r goes to image row
                // height−1−(y0+r).
                const long iy = long(height - 1 - (y0 + r));
                BYTE* dst = GetBits(DWORD(iy));
                // Reads sample i from bits packed most significant first. For example, with bps 2,
                // i = 5 is in byte 1 at shift 6−2 = 4. A 16-bit sample keeps its high 8 bits.
                auto sample = [&](size_t i) -> unsigned {
                    switch (bps) {
                    case 1: return (src[i >> 3] >> (7 - (i & 7))) & 1;
                    case 2: return (src[i >> 2] >> (6 - 2 * (i & 3))) & 3;
                    case 4: return (src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
                    case 8: return src[i];
                    default: return reinterpret_cast<const uint16_t*>(src)[i] >> 8;
                    }
                };
                // Copied byte for byte, limited to the image's row width.
                if (spp == 1 && (bps == 1 || bps == 4 || bps == 8)) {
                    memcpy(dst, src, std::min<size_t>(size_t(line), GetEffWidth()));
                } else if (spp == 1) {
                    // 2- and 16-bit samples are set one index at a time.
                    for (uint32_t x = 0; x < width; ++x) SetPixelIndex(long(x), iy, BYTE(sample(x)));
                } else if (spp == 2) {
                    // In grey-plus-alpha data, even samples are the value and odd samples are
                    // alpha.
                    for (uint32_t x = 0; x < width; ++x) {
                        SetPixelIndex(long(x), iy, BYTE(sample(2 * size_t(x))));
                        if (AlphaIsValid()) AlphaSet(long(x), iy, BYTE(sample(2 * size_t(x) + 1)));
                    }
                } else if (direct_rgb) {
                    // File pixels are red, green, blue (then alpha); they are swapped to the
                    // image's blue, green, red.
                    for (uint32_t x = 0; x < width; ++x) {
                        const BYTE* s3 = src + size_t(x) * spp;
                        dst[3 * x] = s3[2];
                        dst[3 * x + 1] = s3[1];
                        dst[3 * x + 2] = s3[0];
                    }
                    if (spp == 4 && AlphaIsValid())
                        for (uint32_t x = 0; x < width; ++x) AlphaSet(long(x), iy, src[size_t(x) * 4 + 3]);
                } else {
                    // Lab samples are L, a, b, with a and b taken as signed bytes.
                    for (uint32_t x = 0; x < width; ++x) {
                        size_t i = size_t(x) * spp;
                        BYTE rgb[3];
                        lab_to_rgb(BYTE(sample(i)), static_cast<signed char>(sample(i + 1)),
                                   static_cast<signed char>(sample(i + 2)), rgb);
                        dst[3 * x] = rgb[2];
                        dst[3 * x + 1] = rgb[1];
                        dst[3 * x + 2] = rgb[0];
                        if (spp >= 4 && AlphaIsValid()) AlphaSet(long(x), iy, BYTE(sample(i + 3)));
                    }
                }
            }
        }
        // Orientation values 2–8 are applied after decoding. 1 and unknown values leave the
        // picture as read.
        switch (orientation) {
        case 2: Mirror(); break;
        case 3: Flip(); Mirror(); break;
        case 4: Flip(); break;
        case 5: RotateRight(); Mirror(); break;
        case 6: RotateLeft(); break;
        case 7: RotateLeft(); Mirror(); break;
        case 8: RotateRight(); break;
        default: break;
        }
        return true;
    } catch (const Fail& f) {
        // libtiff's first message is shown unless the user cancelled.
        SetLastError(stream.error[0] && strcmp(f.text, "Cancelled") != 0 ? stream.error : f.text);
        return false;
    }
}

// Picks samples, photometric and compression from the bit depth and alpha, and sets the tags. Rows
// are then written top first as scanlines, taken from the bottom of image memory upward, and the
// page ends with one directory.
bool CRasterImageTIF::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    CRasterTiffStream stream{hFile, {0}};
    TiffPtr tif(TiffOpenOnStream(&stream, "w"));
    if (!tif) {
        SetLastError("initialization fail");
        return false;
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    const int bpp = GetBpp();
    // 24-bit images with alpha get 4 samples and 8-bit images with alpha get 2; otherwise 3 or 1.
    uint16_t spp = bpp == 24 ? (AlphaIsValid() ? 4 : 3) : (bpp == 8 && AlphaIsValid()) ? 2 : 1;
    uint16_t bps = bpp == 24 ? 8 : uint16_t(bpp);
    // 1-bit pictures are written min-is-white; the entries' order decides the bits' sense.
    bool invert = false;
    uint16_t photometric;
    if (bpp == 1) {
        photometric = PHOTOMETRIC_MINISWHITE;
        RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
        // invert follows how CompareColors orders entries 0 and 1. When it is set, every byte is
        // complemented on output.
        invert = CompareColors(&c0, &c1) < 0;
    } else if (bpp == 24) {
        photometric = PHOTOMETRIC_RGB;
    } else {
        bool grey = true;
        const DWORD n = GetNumColors();
        // The palette counts as grey when entry i equals i×step in all three channels. For
        // example, 16 colours give step 17 and entry 15 = 255.
        const DWORD step = n > 1 ? 255 / (n - 1) : 1;
        for (DWORD i = 0; grey && i < n; ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            grey = c.rgbRed == i * step && c.rgbGreen == i * step && c.rgbBlue == i * step;
        }
        photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    }
    // The encode option selects the compression; 0 picks the default for the depth.
    uint16_t compression = uint16_t(GetEncodeOption());
    if (!compression)
        compression = bpp == 1 ? COMPRESSION_CCITTFAX4 : bpp == 8 ? COMPRESSION_PACKBITS
                                                                   : bpp == 24 ? COMPRESSION_JPEG : COMPRESSION_NONE;
    // Unconfigured codecs, JPEG outside 8 and 24 bits, and fax codings outside 1 bit are refused
    // before any tag is written.
    if (!TIFFIsCODECConfigured(compression) || (compression == COMPRESSION_JPEG && bpp != 24 && bpp != 8) ||
        ((compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTFAX3 ||
          compression == COMPRESSION_CCITTRLE) && bpp != 1)) {
        SetLastError("Error saving TIFF file");
        return false;
    }
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(GetXDPI()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(GetYDPI()));
    // One extra sample, marked unassociated alpha, the kind Decode keeps as stored.
    if (spp == 2 || spp == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint16_t> map(3 * 256, 0);
    if (photometric == PHOTOMETRIC_PALETTE) {
        for (DWORD i = 0; i < GetNumColors(); ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            // 8-bit channels are widened by ×257. For example, 255 gives 65535 and 128 gives
            // 32896.
            map[i] = uint16_t(c.rgbRed * 257);
            map[256 + i] = uint16_t(c.rgbGreen * 257);
            map[512 + i] = uint16_t(c.rgbBlue * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // libtiff's default rows per strip for this layout.
    uint32_t rps = TIFFDefaultStripSize(t, 0);
    // LZW and Deflate get horizontal differencing for depths of 8 bits and more, except palette
    // images.
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(t, TIFFTAG_PREDICTOR, bpp >= 8 && photometric != PHOTOMETRIC_PALETTE ? 2 : 1);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, int(GetJpegQuality()));
        // JPEG strips are rounded up to a multiple of 8 rows. For example, 21 becomes 24.
        rps = (rps + 7) / 8 * 8;
    }
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rps);

    // Four bytes per pixel plus slack covers every row layout written here.
    std::vector<BYTE> row(size_t(w) * 4 + 8);
    for (uint32_t y = 0; y < h; ++y) {
        // File row y, counted from the top as ORIENTATION_TOPLEFT states, comes from image row
        // h−1−y.
        const long iy = long(h - 1 - y);
        const BYTE* src = GetBits(DWORD(iy));
        if (spp == 1 && bpp < 24) {
            // Packed rows take whole bytes. For example, width 10 at 1 bit gives 2 bytes.
            size_t n = (size_t(w) * bpp + 7) / 8;
            for (size_t i = 0; i < n; ++i) row[i] = invert ? BYTE(~src[i]) : src[i];
        } else if (spp == 2) {
            for (uint32_t x = 0; x < w; ++x) {
                row[2 * x] = src[x];
                row[2 * x + 1] = BYTE(AlphaGet(long(x), iy) * AlphaGetMax() / 255);
            }
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                BYTE* d = &row[size_t(x) * spp];
                d[0] = src[3 * x + 2];
                d[1] = src[3 * x + 1];
                d[2] = src[3 * x];
                if (spp == 4) d[3] = BYTE(AlphaGet(long(x), iy) * AlphaGetMax() / 255);
            }
        }
        // Scanlines are written in increasing row order, 0 to h−1.
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0) {
            SetLastError("Error saving TIFF file");
            return false;
        }
    }
    // A libtiff error recorded in the stream during writing also fails the save.
    if (!TIFFWriteDirectory(t) || stream.error[0]) {
        SetLastError("Error saving TIFF file");
        return false;
    }
    // The handle is closed before Flush is called on hFile.
    tif.reset();
    return hFile->Flush() || true;
}
