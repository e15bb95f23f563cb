// CRasterImagePCX: ZSoft PCX files (1 to 4 planes, run-length coded) over CRasterFile.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImagePCX : public CRasterImage {
public:
    explicit CRasterImagePCX(DWORD = RIMG_FORMAT_PCX) : CRasterImage(RIMG_FORMAT_PCX) {}
    bool Decode(CRasterFile* hFile);
    bool Encode(CRasterFile* hFile);
};
