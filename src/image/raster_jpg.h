// CRasterImageJPG: JPEG files over CRasterFile with libjpeg, resolution from EXIF or JFIF.
#pragma once

#include "image/raster_exif.h"
#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageJPG : public CRasterImage {
public:
    explicit CRasterImageJPG(DWORD type = RIMG_FORMAT_JPG);
    bool Decode(CRasterFile* hFile);
    // Writes 24-bit images as RGB and 8-bit grey ramps as grey; refuses other palettes.
    bool Encode(CRasterFile* hFile);

    // The EXIF values of the last decode (the thumbnail pointer is not kept).
    CRasterExifRecord m_exifinfo;
    // Whether the last decode made its picture from the DC values alone (a progressive file
    // decoded at an eighth of its size).
    bool m_from_dc = false;
};
