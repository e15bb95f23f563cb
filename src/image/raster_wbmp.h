// CRasterImageWBMP: wireless bitmaps of type 0 (1 bit per pixel, 1 = white) over CRasterFile.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageWBMP : public CRasterImage {
public:
    explicit CRasterImageWBMP(DWORD = RIMG_FORMAT_WBMP) : CRasterImage(RIMG_FORMAT_WBMP) {}
    bool Decode(CRasterFile* hFile);
    // 1-bit images below 256 x 256 only.
    bool Encode(CRasterFile* hFile);
};
