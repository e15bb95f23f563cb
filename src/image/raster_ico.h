// CRasterImageICO: one image of an icon file, its AND mask turned into transparency, over CRasterFile.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageICO : public CRasterImage {
public:
    explicit CRasterImageICO(DWORD type = RIMG_FORMAT_ICO) : CRasterImage(RIMG_FORMAT_ICO) {}
    // Reads the image the frame number asks for; sets the number of frames.
    bool Decode(CRasterFile* hFile);
    // Writes a single-image icon (at most 255 x 255) with an AND mask.
    bool Encode(CRasterFile* hFile);
};
