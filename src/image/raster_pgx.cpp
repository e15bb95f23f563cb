// PGX files: one component of 1 to 16 bits, signed or unsigned, in either byte order.
#include <cstdio>
#include <cstring>

#include "image/raster_jas_planes.h"

bool raster_read_pgx(CRasterFile* f, CRasterPlanes& out, std::string& error)
{
    // Each failure stores its reason in error through raster_planes_fail and returns that call's
    // result.
    auto fail = [&error](const char* why) { return raster_planes_fail(error, why); };
    char line[128];
    size_t n = 0;
    for (;;) {
        long c = f->GetC();
        if (c < 0) return fail("PGX file truncated in its header");
        // The header line may hold at most 126 characters before its newline. A file that ends
        // before the newline is refused.
        if (n + 1 >= sizeof(line)) return fail("PGX header line too long");
        if (c == '\n') break;
        line[n++] = char(c);
    }
    line[n] = 0;
    char endian[3] = {0}, sign = '+';
    int prec = 0;
    unsigned w = 0, h = 0;
    // "PG ML + 8 640 480" (the sign is optional).
    if (strncmp(line, "PG", 2) != 0) return fail("Not a PGX file");
    const char* p = line + 2;
    while (*p == ' ' || *p == '\t') ++p;
    if (strlen(p) < 2) return fail("PGX header malformed");
    // The two byte-order letters are copied as they are. Anything other than ML or LM is refused
    // once the numbers have been read.
    endian[0] = p[0];
    endian[1] = p[1];
    p += 2;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') sign = *p++;
    if (sscanf(p, "%d %u %u", &prec, &w, &h) != 3) return fail("PGX header malformed");
    bool big;
    if (!strcmp(endian, "ML")) big = true;
    else if (!strcmp(endian, "LM")) big = false;
    else return fail("PGX byte order neither ML nor LM");
    if (prec < 1 || prec > 16) return fail("PGX precision outside 1 to 16 bits");
    // Samples of 9 to 16 bits take two bytes each.
    const size_t bps = prec <= 8 ? 1 : 2;
    long avail = f->Size() - f->Tell();
    if (w == 0 || h == 0) return fail("PGX picture of no size");
    // The sample bytes are checked against the rest of the file before any plane is allocated. For
    // example, 640 by 480 at 12 bits needs 614,400 bytes.
    if (avail < 0 || uint64_t(avail) < uint64_t(w) * h * bps) return fail("PGX file truncated in its samples");
    if (!out.add(w, h, prec, sign == '-')) return fail("PGX picture over the size limit");
    out.space = CRasterPlaneSpace::Grey;
    std::vector<unsigned char> row(size_t(w) * bps);
    CRasterPlane& pl = out.comps[0];
    // At 12 bits the mask is 0xFFF, so bits above the precision are dropped.
    const uint32_t mask = (1u << prec) - 1;
    for (unsigned y = 0; y < h; ++y) {
        if (f->Read(row.data(), 1, row.size()) != row.size()) return fail("PGX file truncated in its samples");
        for (unsigned x = 0; x < w; ++x) {
            // ML puts the high byte first, and LM puts the low byte first.
            uint32_t v = bps == 1 ? row[x] : big ? (row[2 * x] << 8) | row[2 * x + 1] : (row[2 * x + 1] << 8) | row[2 * x];
            v &= mask;
            int32_t s = int32_t(v);
            // A signed sample with its top bit set is moved below zero: at 12 bits, 0xFFF becomes
            // 4095 - 4096 = -1.
            if (pl.sgnd && (v >> (prec - 1))) s -= int32_t(1u << prec);
            pl.data[size_t(y) * w + x] = s;
        }
    }
    error.clear();
    return true;
}

bool raster_write_pgx(CRasterFile* f, const CRasterPlanes& in)
{
    // Only an image with a single component can be written.
    if (in.comps.size() != 1) return false;
    const CRasterPlane& p = in.comps[0];
    char hdr[64];
    // The header always declares big-endian, unsigned, 8-bit samples, so each sample is stored as
    // its low byte.
    int n = snprintf(hdr, sizeof(hdr), "PG ML + 8 %u %u\n", p.width, p.height);
    if (f->Write(hdr, 1, size_t(n)) != size_t(n)) return false;
    std::vector<unsigned char> row(p.width);
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) row[x] = (unsigned char)p.data[size_t(y) * p.width + x];
        if (f->Write(row.data(), 1, row.size()) != row.size()) return false;
    }
    return true;
}
