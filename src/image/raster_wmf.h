// CRasterImageWMF: placeable Windows metafiles and enhanced metafiles played into a picture.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageWMF : public CRasterImage {
public:
    explicit CRasterImageWMF(DWORD = RIMG_FORMAT_WMF) : CRasterImage(RIMG_FORMAT_WMF) {}
    // A forced width or height (0: the metafile's own) replaces the natural one; sizes above
    // 4000 pixels are scaled down.
    bool Decode(CRasterFile* hFile, long forced_width = 0, long forced_height = 0);
    // Metafiles are only read: "Save WMF not supported".
    bool Encode(CRasterFile* hFile);

    // The 22-byte placeable header: key, checksum, and units per inch between 1 and 2540.
    static bool CheckPlaceableHeader(const BYTE header[22]);
    static void ShrinkToLimit(long& width, long& height);
};
