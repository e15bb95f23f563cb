// The JPEG-2000 codec over OpenJPEG and the dispatch to its PGX, PNM and Sun raster siblings:
// format detection, component planes to images (precision scaling, colour conversion) and back.
#include "image/raster_jas.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "image/raster_data_bound.h"
#include "image/raster_jas_planes.h"

bool CRasterPlanes::add(uint32_t w, uint32_t h, int prec, bool sgnd)
{
    if (!rimg_size_allowed(w, h) || prec < 1 || prec > 16) return false;
    CRasterPlane p;
    p.width = w;
    p.height = h;
    p.prec = prec;
    p.sgnd = sgnd;
    p.data.assign(size_t(w) * h, 0);
    comps.push_back(std::move(p));
    return true;
}

bool raster_planes_fail(std::string& error, const char* why)
{
    error = std::string("error: cannot load image data: ") + why;
    return false;
}

namespace {

struct Fail {
    std::string text;
};

// ---- OpenJPEG streams over CRasterFile ----

struct OpjContext {
    CRasterFile* file;
    long base;  // where the stream starts in the file
    std::string error;
};

OPJ_SIZE_T opj_read(void* buf, OPJ_SIZE_T n, void* user)
{
    OpjContext* c = static_cast<OpjContext*>(user);
    size_t got = c->file->Read(buf, 1, n);
    return got ? got : OPJ_SIZE_T(-1);
}

OPJ_SIZE_T opj_write(void* buf, OPJ_SIZE_T n, void* user)
{
    return static_cast<OpjContext*>(user)->file->Write(buf, 1, n);
}

OPJ_OFF_T opj_skip(OPJ_OFF_T n, void* user)
{
    OpjContext* c = static_cast<OpjContext*>(user);
    return c->file->Seek(long(n), 1) ? n : -1;
}

OPJ_BOOL opj_seek(OPJ_OFF_T n, void* user)
{
    OpjContext* c = static_cast<OpjContext*>(user);
    return c->file->Seek(c->base + long(n), 0) ? OPJ_TRUE : OPJ_FALSE;
}

void opj_error_msg(const char* msg, void* user)
{
    OpjContext* c = static_cast<OpjContext*>(user);
    if (c->error.empty()) {
        c->error = msg ? msg : "";
        while (!c->error.empty() && (c->error.back() == '\n' || c->error.back() == '\r')) c->error.pop_back();
    }
}

void opj_quiet(const char*, void*) {}

struct OpjHandles {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    ~OpjHandles()
    {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
};

opj_stream_t* make_stream(OpjContext* ctx, bool input)
{
    opj_stream_t* s = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (!s) return nullptr;
    opj_stream_set_user_data(s, ctx, nullptr);
    if (input) {
        long size = ctx->file->Size() - ctx->base;
        opj_stream_set_user_data_length(s, OPJ_UINT64(size > 0 ? size : 0));
        opj_stream_set_read_function(s, opj_read);
    } else {
        opj_stream_set_write_function(s, opj_write);
    }
    opj_stream_set_skip_function(s, opj_skip);
    opj_stream_set_seek_function(s, opj_seek);
    return s;
}

void set_handlers(opj_codec_t* codec, OpjContext* ctx)
{
    opj_set_error_handler(codec, opj_error_msg, ctx);
    opj_set_warning_handler(codec, opj_quiet, ctx);
    opj_set_info_handler(codec, opj_quiet, ctx);
}

// A flat picture compresses to next to nothing, so a code stream's size bounds its picture only
// loosely; still, decoding costs memory and time for every sample claimed, so a stream may claim
// at most this many samples per byte, or any number up to SMALL_JPEG2000_SAMPLES.
constexpr uint64_t MAX_JPEG2000_SAMPLES_PER_BYTE = 4096;
constexpr uint64_t SMALL_JPEG2000_SAMPLES = uint64_t(1) << 20;

// Every tile holds at least one tile-part: a start-of-tile segment and a start-of-data marker.
constexpr uint64_t MIN_TILE_BYTES = 14;

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

// Where the code stream starts: the file's start for a bare stream, the contents of the "jp2c"
// box of a JP2 file (the boxes before it are passed over); -1 when there is none.
long codestream_at(CRasterFile* f, long start, bool jp2)
{
    if (!jp2) return start;
    const long size = f->Size();
    long at = start;
    while (at <= size - 8) {
        unsigned char box[16];
        if (!f->Seek(at, 0) || f->Read(box, 1, 8) != 8) return -1;
        uint64_t length = be32(box);
        long header = 8;
        if (length == 1) {
            if (f->Read(box + 8, 1, 8) != 8) return -1;
            length = uint64_t(be32(box + 8)) << 32 | be32(box + 12);
            header = 16;
        } else if (length == 0) {
            length = uint64_t(size - at);
        }
        if (memcmp(box + 4, "jp2c", 4) == 0) return at + header;
        if (length < uint64_t(header) || length > uint64_t(size - at)) return -1;
        at += long(length);
    }
    return -1;
}

// Checks the picture a code stream claims against its size before the decoder allocates
// anything for it (it allocates per tile while reading the header, per sample when decoding).
void check_claimed_size(CRasterFile* f, bool jp2)
{
    const long start = f->Tell();
    const long at = codestream_at(f, start, jp2);
    // The start and size markers, the size segment up to the component count, then three bytes
    // per component (more than 64 are refused later).
    unsigned char siz[4 + 38 + 3 * 64];
    const size_t got = at >= 0 && f->Seek(at, 0) ? f->Read(siz, 1, sizeof siz) : 0;
    f->Seek(start, 0);
    // Without a readable size segment the decoder reports the damage itself.
    if (got < 4 + 38 || be16(siz) != 0xFF4F || be16(siz + 2) != 0xFF51) return;
    const unsigned char* p = siz + 4 + 2 + 2;  // past the segment's length and capabilities
    const uint64_t x1 = be32(p), y1 = be32(p + 4), x0 = be32(p + 8), y0 = be32(p + 12);
    const uint64_t tw = be32(p + 16), th = be32(p + 20), tx0 = be32(p + 24), ty0 = be32(p + 28);
    const size_t comps = std::min<size_t>(be16(p + 32), (got - 4 - 38) / 3);
    if (x1 <= x0 || y1 <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0 || comps == 0) return;
    const uint64_t bytes = uint64_t(f->Size() - at);
    const uint64_t tiles = ((x1 - tx0 + tw - 1) / tw) * ((y1 - ty0 + th - 1) / th);
    if (tiles > bytes / MIN_TILE_BYTES) throw Fail{"error: more tiles than the data can hold"};
    uint64_t samples = 0;
    for (size_t i = 0; i < comps; ++i) {
        const uint64_t dx = siz[4 + 38 + 3 * i + 1], dy = siz[4 + 38 + 3 * i + 2];
        if (dx == 0 || dy == 0) return;
        samples += ((x1 + dx - 1) / dx - (x0 + dx - 1) / dx) * ((y1 + dy - 1) / dy - (y0 + dy - 1) / dy);
    }
    if (!raster_data_can_fill(samples, bytes, MAX_JPEG2000_SAMPLES_PER_BYTE, SMALL_JPEG2000_SAMPLES))
        throw Fail{"error: image data too short for the size it claims"};
}

enum class Kind { None, JP2, J2K, PGX, PNM, RAS };

Kind detect(const unsigned char* b, size_t n)
{
    static const unsigned char jp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    static const unsigned char j2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (n >= 8 && memcmp(b, jp2, 8) == 0) return Kind::JP2;
    if (n >= 4 && memcmp(b, j2k, 4) == 0) return Kind::J2K;
    if (n >= 4 && b[0] == 0x59 && b[1] == 0xA6 && b[2] == 0x6A && b[3] == 0x95) return Kind::RAS;
    if (n >= 3 && b[0] == 'P' && b[1] == 'G' && (b[2] == ' ' || b[2] == 'M' || b[2] == 'L')) return Kind::PGX;
    if (n >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && isspace(b[2])) return Kind::PNM;
    return Kind::None;
}

// A component's side on the reference grid from `from` to `to`, sampled every `step`, at a
// reduction by 2^reduce, as the decoder computes it.
uint64_t reduced_side(uint64_t from, uint64_t to, uint64_t step, OPJ_UINT32 reduce)
{
    const uint64_t first = (from + step - 1) / step, end = (to + step - 1) / step, unit = uint64_t(1) << reduce;
    return (end + unit - 1) / unit - (first + unit - 1) / unit;
}

// The largest reduction (a halving of each side per step) at which every component still covers
// the wanted size, within the resolutions the main header gives each component; 0 when none is
// wanted.
OPJ_UINT32 reduction_for(opj_codec_t* codec, const opj_image_t& image, const CRasterDecodeBounds& bounds)
{
    if (!bounds.wanted_width && !bounds.wanted_height) return 0;
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info) return 0;
    OPJ_UINT32 most = 31;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const OPJ_UINT32 levels = info->m_default_tile_info.tccp_info ? info->m_default_tile_info.tccp_info[i].numresolutions : 0;
        most = std::min(most, levels ? levels - 1 : 0);
    }
    opj_destroy_cstr_info(&info);
    auto covers = [&](OPJ_UINT32 reduce) {
        for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
            const opj_image_comp_t& c = image.comps[i];
            if (reduced_side(image.x0, image.x1, c.dx, reduce) < bounds.wanted_width ||
                reduced_side(image.y0, image.y1, c.dy, reduce) < bounds.wanted_height)
                return false;
        }
        return true;
    };
    OPJ_UINT32 reduce = 0;
    while (reduce < most && covers(reduce + 1)) ++reduce;
    return reduce;
}

// Reads the stream's header and checks the picture it claims against the general limits and the
// image's decode bounds, before the decoder allocates anything for the samples.
void read_jpeg2000_header(OpjHandles& h, OpjContext& ctx, bool jp2, CRasterImage& image)
{
    h.stream = make_stream(&ctx, true);
    h.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!h.stream || !h.codec) throw Fail{"error: cannot open standard input"};
    set_handlers(h.codec, &ctx);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    auto fail = [&]() { throw Fail{ctx.error.empty() ? "error: cannot load image data" : ctx.error}; };
    if (!opj_setup_decoder(h.codec, &params)) fail();
    if (!opj_read_header(h.stream, h.codec, &h.image) || !h.image) fail();
    if (h.image->numcomps > 64) throw Fail{"error: too much components"};
    if (h.image->numcomps == 0) fail();
    uint64_t samples = 0;
    for (OPJ_UINT32 i = 0; i < h.image->numcomps; ++i) {
        const opj_image_comp_t& c = h.image->comps[i];
        uint64_t w = c.dx ? (uint64_t(h.image->x1) - h.image->x0 + c.dx - 1) / c.dx : 0;
        uint64_t ht = c.dy ? (uint64_t(h.image->y1) - h.image->y0 + c.dy - 1) / c.dy : 0;
        if (!rimg_size_allowed(w, ht))
            throw Fail{"error: cannot load image data: JPEG-2000 picture over the size limit"};
        if (!image.SizeAllowed(w, ht)) throw Fail{image.GetLastError()};
        if (c.prec < 1 || c.prec > 16)
            throw Fail{"error: cannot load image data: JPEG-2000 precision outside 1 to 16 bits"};
        samples += w * ht;
    }
    const long stream_bytes = ctx.file->Size() - ctx.base;
    if (!raster_data_can_fill(samples, uint64_t(std::max(stream_bytes, 0L)), MAX_JPEG2000_SAMPLES_PER_BYTE,
                              SMALL_JPEG2000_SAMPLES))
        throw Fail{"error: image data too short for the size it claims"};
}

void read_jpeg2000(CRasterFile* f, bool jp2, CRasterImage& image, CRasterPlanes& out)
{
    check_claimed_size(f, jp2);
    const long start = f->Tell();
    // A picture wanted smaller is decoded at the smallest reduction that covers it. A tile whose
    // own header gives fewer resolutions than the main header refuses that reduction: the stream
    // is then read again at its full size.
    OpjContext ctx{f, start, {}};
    std::optional<OpjHandles> h;
    for (bool may_reduce : {true, false}) {
        if (!f->Seek(start, 0)) throw Fail{"error: cannot open standard input"};
        ctx.error.clear();
        h.emplace();
        read_jpeg2000_header(*h, ctx, jp2, image);
        const OPJ_UINT32 reduce = may_reduce ? reduction_for(h->codec, *h->image, image.GetDecodeBounds()) : 0;
        if (reduce && !opj_set_decoded_resolution_factor(h->codec, reduce)) continue;
        if (opj_decode(h->codec, h->stream, h->image) && opj_end_decompress(h->codec, h->stream)) break;
        if (!reduce) throw Fail{ctx.error.empty() ? "error: cannot load image data" : ctx.error};
    }
    const opj_image_t& decoded = *h->image;
    for (OPJ_UINT32 i = 0; i < decoded.numcomps; ++i) {
        const opj_image_comp_t& c = decoded.comps[i];
        if (!c.data) throw Fail{"error: cannot load image data: JPEG-2000 component without samples"};
        if (c.prec < 1 || c.prec > 16)
            throw Fail{"error: cannot load image data: JPEG-2000 precision outside 1 to 16 bits"};
        if (!out.add(c.w, c.h, int(c.prec), c.sgnd != 0))
            throw Fail{"error: cannot load image data: JPEG-2000 picture over the size limit"};
        std::copy(c.data, c.data + size_t(c.w) * c.h, out.comps.back().data.begin());
    }
    switch (decoded.color_space) {
    case OPJ_CLRSPC_GRAY: out.space = CRasterPlaneSpace::Grey; break;
    case OPJ_CLRSPC_SRGB: out.space = CRasterPlaneSpace::SRGB; break;
    case OPJ_CLRSPC_SYCC: out.space = CRasterPlaneSpace::SYCC; break;
    default: out.space = CRasterPlaneSpace::Unknown; break;
    }
}

void write_jpeg2000(CRasterFile* f, bool jp2, const CRasterPlanes& in, BYTE quality)
{
    OpjContext ctx{f, f->Tell(), {}};
    OpjHandles h;
    const OPJ_UINT32 n = OPJ_UINT32(in.comps.size());
    opj_image_cmptparm_t parms[3];
    memset(parms, 0, sizeof(parms));
    for (OPJ_UINT32 i = 0; i < n; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = in.comps[i].width;
        parms[i].h = in.comps[i].height;
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    h.image = opj_image_create(n, parms, n == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!h.image) throw Fail{"error : jas_image_create"};
    h.image->x1 = in.comps[0].width;
    h.image->y1 = in.comps[0].height;
    for (OPJ_UINT32 i = 0; i < n; ++i) std::copy(in.comps[i].data.begin(), in.comps[i].data.end(), h.image->comps[i].data);
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    // The rate is the share of the uncompressed size; 1 and more is lossless.
    const double rate = quality / 100.0;
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    params.tcp_rates[0] = rate >= 1.0 || rate <= 0.0 ? 0.0f : float(1.0 / rate);
    params.irreversible = params.tcp_rates[0] > 0 ? 1 : 0;
    // Small pictures need fewer resolution levels than the default.
    uint32_t side = std::min(in.comps[0].width, in.comps[0].height);
    int levels = 0;
    while (levels < 5 && (side >> (levels + 1)) > 0) ++levels;
    params.numresolution = levels + 1;
    h.codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    h.stream = make_stream(&ctx, false);
    if (!h.codec || !h.stream) throw Fail{"error: cannot open standard output"};
    set_handlers(h.codec, &ctx);
    if (!opj_setup_encoder(h.codec, &params, h.image) || !opj_start_compress(h.codec, h.image, h.stream) ||
        !opj_encode(h.codec, h.stream) || !opj_end_compress(h.codec, h.stream))
        throw Fail{"error: cannot encode image\n"};
}

// Samples of a plane brought to 8 bits (signed planes are moved to start at 0).
void to_8bit(CRasterPlane& p)
{
    const int32_t off = p.sgnd ? (1 << (p.prec - 1)) : 0;
    const int64_t max = (int64_t(1) << p.prec) - 1;
    for (int32_t& v : p.data) {
        int64_t s = int64_t(v) + off;
        s = s < 0 ? 0 : s > max ? max : s;
        v = int32_t((s * 255 + max / 2) / max);
    }
    p.prec = 8;
    p.sgnd = false;
}

void sycc_to_rgb(CRasterPlanes& pl)
{
    if (pl.comps.size() < 3) return;
    CRasterPlane &Y = pl.comps[0], &Cb = pl.comps[1], &Cr = pl.comps[2];
    if (Cb.width != Y.width || Cr.width != Y.width || Cb.height != Y.height || Cr.height != Y.height) return;
    for (size_t i = 0; i < Y.data.size(); ++i) {
        double y = Y.data[i], cb = Cb.data[i] - 128.0, cr = Cr.data[i] - 128.0;
        auto clip = [](double v) { return int32_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
        Y.data[i] = clip(y + 1.402 * cr);
        Cb.data[i] = clip(y - 0.344136 * cb - 0.714136 * cr);
        Cr.data[i] = clip(y + 1.772 * cb);
    }
    pl.space = CRasterPlaneSpace::SRGB;
}

}  // namespace

bool CRasterImageJAS::Decode(CRasterFile* hFile)
{
    return Decode(hFile, m_format);
}

bool CRasterImageJAS::Decode(CRasterFile* hFile, DWORD imagetype)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    info.dwType = imagetype ? imagetype : m_format;
    try {
        const long start = hFile->Tell();
        unsigned char magic[12];
        size_t n = hFile->Read(magic, 1, sizeof(magic));
        if (!hFile->Seek(start, 0)) throw Fail{"error: cannot open standard input"};
        CRasterPlanes pl;
        std::string err;
        const Kind kind = detect(magic, n);
        // Type 0 (guessing) names the format that was found.
        if (!info.dwType) {
            static const DWORD codes[] = {0, RIMG_FORMAT_JP2, RIMG_FORMAT_JPC, RIMG_FORMAT_PGX, RIMG_FORMAT_PNM,
                                          RIMG_FORMAT_RAS};
            info.dwType = codes[int(kind)];
        }
        switch (kind) {
        case Kind::JP2: read_jpeg2000(hFile, true, *this, pl); break;
        case Kind::J2K: read_jpeg2000(hFile, false, *this, pl); break;
        case Kind::PGX: if (!raster_read_pgx(hFile, pl, err)) throw Fail{err}; break;
        case Kind::PNM:
            if (raster_read_pnm_direct(hFile, *this, info.dwType)) {
                info.nNumFrames = 1;
                if (info.nFrame != 0) throw Fail{"wrong frame!"};
                return true;
            }
            if (!raster_read_pnm(hFile, pl, err)) throw Fail{err};
            break;
        case Kind::RAS: if (!raster_read_ras(hFile, pl, err)) throw Fail{err}; break;
        default: throw Fail{"error: cannot load image data: not a JPEG-2000, PGX, PNM or Sun raster file"};
        }
        if (pl.comps.size() > 64) throw Fail{"error: too much components"};
        // Precisions other than 1, 4 and 8 are brought to 8-bit sRGB: every plane is scaled,
        // YCC becomes RGB and a single grey plane becomes three.
        const int p0 = pl.comps[0].prec;
        if ((p0 != 1 && p0 != 4 && p0 != 8) || pl.space == CRasterPlaneSpace::SYCC) {
            for (CRasterPlane& p : pl.comps) to_8bit(p);
            if (pl.space == CRasterPlaneSpace::SYCC) sycc_to_rgb(pl);
            if (pl.comps.size() == 1) {
                pl.comps.push_back(pl.comps[0]);
                pl.comps.push_back(pl.comps[0]);
            }
            pl.space = CRasterPlaneSpace::SRGB;
        } else {
            for (CRasterPlane& p : pl.comps)
                if (p.sgnd || p.prec > 8) to_8bit(p);
        }
        const DWORD type = info.dwType;
        const auto& c = pl.comps;
        if (c.size() == 3 && c[1].width == c[0].width && c[2].width == c[0].width && c[1].height == c[0].height &&
            c[2].height == c[0].height && c[1].prec == c[0].prec && c[2].prec == c[0].prec) {
            if (!Create(c[0].width, c[0].height, 24, type)) throw Fail{"Can't allocate memory"};
            const uint32_t w = c[0].width, h = c[0].height;
            for (uint32_t y = 0; y < h; ++y) {
                BYTE* row = GetBits(h - 1 - y);
                const size_t o = size_t(y) * w;
                for (uint32_t x = 0; x < w; ++x) {
                    row[3 * x] = BYTE(c[2].data[o + x]);
                    row[3 * x + 1] = BYTE(c[1].data[o + x]);
                    row[3 * x + 2] = BYTE(c[0].data[o + x]);
                }
            }
            info.nNumFrames = 1;
        } else {
            // Every component is a frame of grey levels.
            info.nNumFrames = LONG(c.size());
            if (info.nFrame < 0 || info.nFrame >= info.nNumFrames) throw Fail{"wrong frame!"};
            const CRasterPlane& p = c[size_t(info.nFrame)];
            if (!Create(p.width, p.height, DWORD(p.prec > 8 ? 8 : p.prec), type)) throw Fail{"Can't allocate memory"};
            SetGrayPalette();
            for (uint32_t y = 0; y < p.height; ++y)
                for (uint32_t x = 0; x < p.width; ++x)
                    SetPixelIndex(long(x), long(p.height - 1 - y), BYTE(p.data[size_t(y) * p.width + x]));
        }
        info.dwType = type;
        return true;
    } catch (const Fail& f) {
        SetLastError(f.text.c_str());
        return false;
    }
}

bool CRasterImageJAS::Encode(CRasterFile* hFile)
{
    return Encode(hFile, m_format);
}

bool CRasterImageJAS::Encode(CRasterFile* hFile, DWORD imagetype)
{
    if (EncodeSafeCheck(hFile)) return false;
    const bool grey = IsIndexed();
    if (grey && !IsGrayScale()) {
        SetLastError("JasPer can save only RGB or GrayScale images");
        return false;
    }
    try {
        if (imagetype == RIMG_FORMAT_PGX && !grey) throw Fail{"PGX can save only GrayScale images"};
        CRasterPlanes pl;
        const uint32_t w = GetWidth(), h = GetHeight();
        for (int i = 0; i < (grey ? 1 : 3); ++i)
            if (!pl.add(w, h, 8, false)) throw Fail{"error : can't allocate memory"};
        pl.space = grey ? CRasterPlaneSpace::Grey : CRasterPlaneSpace::SRGB;
        for (uint32_t y = 0; y < h; ++y) {
            const BYTE* row = GetBits(h - 1 - y);
            const size_t o = size_t(y) * w;
            for (uint32_t x = 0; x < w; ++x) {
                if (grey) {
                    pl.comps[0].data[o + x] = row[x];
                } else {
                    pl.comps[0].data[o + x] = row[3 * x + 2];
                    pl.comps[1].data[o + x] = row[3 * x + 1];
                    pl.comps[2].data[o + x] = row[3 * x];
                }
            }
        }
        bool ok;
        switch (imagetype) {
        case RIMG_FORMAT_JP2: write_jpeg2000(hFile, true, pl, GetJpegQuality()); ok = true; break;
        case RIMG_FORMAT_JPC: write_jpeg2000(hFile, false, pl, GetJpegQuality()); ok = true; break;
        case RIMG_FORMAT_PGX: ok = raster_write_pgx(hFile, pl); break;
        case RIMG_FORMAT_PNM: ok = raster_write_pnm(hFile, pl); break;
        case RIMG_FORMAT_RAS: ok = raster_write_ras(hFile, pl); break;
        default: ok = false; break;
        }
        if (!ok) throw Fail{"error: cannot encode image\n"};
        hFile->Flush();
        return true;
    } catch (const Fail& f) {
        SetLastError(f.text.c_str());
        return false;
    }
}
