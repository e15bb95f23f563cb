// CRasterImagePNG: PNG files over CRasterFile with libpng (palettes, transparency, alpha, resolution).
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImagePNG : public CRasterImage {
public:
    explicit CRasterImagePNG(DWORD type = RIMG_FORMAT_PNG) : CRasterImage(RIMG_FORMAT_PNG) {}
    bool Decode(CRasterFile* hFile);
    // Writes the image without changing it: a transparent index is moved to entry 0 in the
    // file only.
    bool Encode(CRasterFile* hFile);
};
