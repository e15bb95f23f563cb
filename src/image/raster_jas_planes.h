// Component planes shared by the JPEG-2000 codec and its PGX, PNM and Sun raster siblings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/raster_file.h"

struct CRasterPlane {
    uint32_t width = 0, height = 0;
    int prec = 8;       // bits per sample, 1 to 16
    bool sgnd = false;  // samples are signed
    std::vector<int32_t> data;  // rows from the top
};

enum class CRasterPlaneSpace { Unknown, Grey, SRGB, SYCC };

struct CRasterPlanes {
    std::vector<CRasterPlane> comps;
    CRasterPlaneSpace space = CRasterPlaneSpace::Unknown;
    // Adds a plane after checking its size against the library's picture limit.
    bool add(uint32_t w, uint32_t h, int prec, bool sgnd);
};

// Gives up a reader: `error` becomes the decode failure text followed by the reason, as in
// "error: cannot load image data: PGX file truncated in its samples"; the result is false.
bool raster_planes_fail(std::string& error, const char* why);

// Each reader checks every size against the data and the picture limit; false with `error`.
bool raster_read_pgx(CRasterFile* f, CRasterPlanes& out, std::string& error);
bool raster_read_pnm(CRasterFile* f, CRasterPlanes& out, std::string& error);
bool raster_read_ras(CRasterFile* f, CRasterPlanes& out, std::string& error);
// Raw 8-bit grey and pixel maps (P5, P6 with a maximum of 255) straight into `img` (a grey
// 8-bit or a 24-bit picture of the type code); false, with the stream where it was, for other
// files, which go through the planes.
class CRasterImage;
bool raster_read_pnm_direct(CRasterFile* f, CRasterImage& img, unsigned long type);

// Writers of 8-bit planes (one grey, or three for red, green and blue).
bool raster_write_pgx(CRasterFile* f, const CRasterPlanes& in);
bool raster_write_pnm(CRasterFile* f, const CRasterPlanes& in);
bool raster_write_ras(CRasterFile* f, const CRasterPlanes& in);
