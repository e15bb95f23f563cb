// PNM files (P1 to P6): bit maps, grey maps and pixel maps, plain and raw, read and written.
#include <cctype>
#include <cstring>
#include <utility>

#include "image/raster_image.h"
#include "image/raster_jas_planes.h"

namespace {

// A header number after blanks and comments; -1 when there is none.
long pnm_number(CRasterFile* f)
{
    // Skips any run of blanks and '#' comments (each to the end of its line), then reads decimal
    // digits. The character just after the number is consumed too, so one blank after the header's
    // last number is already gone.
    long c = f->GetC();
    for (;;) {
        while (c >= 0 && isspace(int(c))) c = f->GetC();
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') c = f->GetC();
            continue;
        }
        break;
    }
    if (c < '0' || c > '9') return -1;
    long v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        // Values past 31 bits give -1, the same as a missing number, so a huge width or height
        // reads as malformed.
        if (v > 0x7FFFFFFF) return -1;
        c = f->GetC();
    }
    return v;
}

int bits_for(long maxval)
{
    // Finds the smallest b with 2^b - 1 >= maxval: 255 gives 8, 1000 gives 10 (1023).
    int b = 0;
    while ((1L << b) - 1 < maxval) ++b;
    return b;
}

}  // namespace

bool raster_read_pnm(CRasterFile* f, CRasterPlanes& out, std::string& error)
{
    auto fail = [&error](const char* why) { return raster_planes_fail(error, why); };
    char m[2];
    if (f->Read(m, 1, 2) != 2 || m[0] != 'P' || m[1] < '1' || m[1] > '6') return fail("Not a PNM file");
    const int kind = m[1] - '0';
    const bool raw = kind >= 4;
    // Kinds 1 and 4 give 0, 2 and 5 give 1, 3 and 6 give 2. Bit maps carry no maximum in their
    // header, so theirs is taken as 1.
    const int family = (kind - 1) % 3;  // 0 bit map, 1 grey map, 2 pixel map
    long w = pnm_number(f), h = pnm_number(f);
    long maxval = family == 0 ? 1 : pnm_number(f);
    if (w <= 0 || h <= 0 || maxval <= 0) return fail("PNM header malformed");
    if (maxval > 65535) return fail("PNM maximum sample value above 65535");
    // Raw data follows a single blank after the header (already read by pnm_number).
    const int ncomp = family == 2 ? 3 : 1;
    // The file must hold every sample before the planes are made: raw samples take their bytes,
    // plain ones a digit each, and the numbers of grey and pixel maps a blank between them.
    const uint64_t samples = uint64_t(w) * uint64_t(h) * ncomp;
    uint64_t bytes = 0;
    // Raw bit maps pack eight pixels a byte and pad each row to whole bytes: w = 10 takes 2 bytes
    // a row. For plain grey and pixel maps, 2 * samples - 1 is the least the file can hold.
    if (raw)
        bytes = family == 0 ? uint64_t((w + 7) / 8) * uint64_t(h) : samples * (maxval > 255 ? 2 : 1);
    else
        bytes = family == 0 ? samples : 2 * samples - 1;
    const long avail = f->Size() - f->Tell();
    if (avail < 0 || uint64_t(avail) < bytes) return fail("PNM file truncated in its samples");
    // A maximum that is not 2^n - 1 is scaled to 8 bits.
    const int prec = bits_for(maxval);
    // With maxval 1000, prec is 10 and 1023 differs, so 8-bit planes are made: a sample of 500
    // becomes (127500 + 500) / 1000 = 128.
    const bool scale = maxval != (1L << prec) - 1;
    for (int c = 0; c < ncomp; ++c)
        if (!out.add(uint32_t(w), uint32_t(h), scale ? 8 : prec, false)) return fail("PNM picture over the size limit");
    out.space = ncomp == 3 ? CRasterPlaneSpace::SRGB : CRasterPlaneSpace::Grey;
    std::vector<unsigned char> row;
    for (long y = 0; y < h; ++y) {
        if (family == 0 && raw) {
            row.resize(size_t((w + 7) / 8));
            if (f->Read(row.data(), 1, row.size()) != row.size()) return fail("PNM file truncated in its samples");
            // Bits run from the high bit first. x = 9 reads bit 6 of row[1]. A set bit (black) is
            // stored as 0, a clear one as 1.
            for (long x = 0; x < w; ++x)
                out.comps[0].data[size_t(y) * w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
            continue;
        }
        if (raw) {
            size_t bps = maxval > 255 ? 2 : 1;
            row.resize(size_t(w) * ncomp * bps);
            if (f->Read(row.data(), 1, row.size()) != row.size()) return fail("PNM file truncated in its samples");
        }
        for (long x = 0; x < w; ++x)
            for (int c = 0; c < ncomp; ++c) {
                long v;
                if (raw) {
                    size_t i = size_t(x) * ncomp + c;
                    // Two-byte samples are big-endian.
                    v = maxval > 255 ? (row[2 * i] << 8) | row[2 * i + 1] : row[i];
                } else if (family == 0) {
                    // Plain bit map digits may run together with nothing between them, so one
                    // character is read at a time and anything but '0' or '1' is skipped.
                    long ch = f->GetC();
                    while (ch >= 0 && ch != '0' && ch != '1') ch = f->GetC();
                    if (ch < 0) return fail("PNM file truncated in its samples");
                    v = ch == '1' ? 0 : 1;  // 1 is black
                } else {
                    v = pnm_number(f);
                    if (v < 0) return fail("PNM plain sample missing or not a number");
                }
                // Samples above the maximum are clamped to it before any scaling.
                if (v > maxval) v = maxval;
                if (scale) v = (v * 255 + maxval / 2) / maxval;
                out.comps[size_t(c)].data[size_t(y) * w + x] = int32_t(v);
            }
    }
    error.clear();
    return true;
}

bool raster_read_pnm_direct(CRasterFile* f, CRasterImage& img, unsigned long type)
{
    // Reads only raw 8-bit grey (P5) or RGB (P6) files with maximum 255 straight into the image.
    // On any failure the file is sought back to where it started, so the caller can read it
    // another way.
    const long start = f->Tell();
    auto fail = [&]() {
        f->Seek(start, 0);
        return false;
    };
    char m[2];
    if (f->Read(m, 1, 2) != 2 || m[0] != 'P' || (m[1] != '5' && m[1] != '6')) return fail();
    const bool rgb = m[1] == '6';
    long w = pnm_number(f), h = pnm_number(f), maxval = pnm_number(f);
    if (w <= 0 || h <= 0 || maxval != 255) return fail();
    const size_t row = size_t(w) * (rgb ? 3 : 1);
    long avail = f->Size() - f->Tell();
    if (avail < 0 || uint64_t(avail) < uint64_t(row) * uint64_t(h)) return fail();
    if (!img.Create(DWORD(w), DWORD(h), rgb ? 24 : 8, DWORD(type))) return fail();
    if (!rgb) img.SetGrayPalette();
    for (long y = 0; y < h; ++y) {
        // Image rows run bottom-up, so the file's top row lands in row h - 1.
        BYTE* dst = img.GetBits(DWORD(h - 1 - y));
        if (f->Read(dst, 1, row) != row) return fail();
        // The file's red, green, blue order is turned into blue, green, red.
        if (rgb)
            for (size_t x = 0; x < row; x += 3) std::swap(dst[x], dst[x + 2]);
    }
    return true;
}

bool raster_write_pnm(CRasterFile* f, const CRasterPlanes& in)
{
    // Writes P6 from the first three planes when there are at least three, else P5 from the first
    // plane. The maximum is always 255 and only each sample's low byte is written.
    if (in.comps.empty()) return false;
    const CRasterPlane& p0 = in.comps[0];
    const bool rgb = in.comps.size() >= 3;
    char hdr[64];
    int n = snprintf(hdr, sizeof(hdr), "P%c\n%u %u\n255\n", rgb ? '6' : '5', p0.width, p0.height);
    if (f->Write(hdr, 1, size_t(n)) != size_t(n)) return false;
    const size_t nc = rgb ? 3 : 1;
    std::vector<unsigned char> row(size_t(p0.width) * nc);
    for (uint32_t y = 0; y < p0.height; ++y) {
        for (uint32_t x = 0; x < p0.width; ++x)
            for (size_t c = 0; c < nc; ++c) row[x * nc + c] = (unsigned char)in.comps[c].data[size_t(y) * p0.width + x];
        if (f->Write(row.data(), 1, row.size()) != row.size()) return false;
    }
    return true;
}
