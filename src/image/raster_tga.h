// CRasterImageTGA: Truevision Targa files (palette, true colour and grey; raw and run-length).
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageTGA : public CRasterImage {
public:
    explicit CRasterImageTGA(DWORD = RIMG_FORMAT_TGA) : CRasterImage(RIMG_FORMAT_TGA) {}
    bool Decode(CRasterFile* hFile);
    bool Encode(CRasterFile* hFile);
};
