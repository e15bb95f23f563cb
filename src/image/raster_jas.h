// CRasterImageJAS: JPEG-2000 files and code streams, PGX, PNM and Sun raster, by image type code.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageJAS : public CRasterImage {
public:
    // type: 11 JP2, 12 JPEG-2000 code stream, 13 PGX, 14 PNM, 15 Sun raster.
    explicit CRasterImageJAS(DWORD type = RIMG_FORMAT_JP2) : CRasterImage(type), m_format(type) {}
    // The stream's format is found from its first bytes, whatever the type code. Three equal
    // components give a 24-bit image; otherwise every component is a frame of grey levels.
    bool Decode(CRasterFile* hFile);
    bool Decode(CRasterFile* hFile, DWORD imagetype);
    // Grey images (grey-ramp palette) as one component, others as three, 8 bits each, in the
    // format of the type code; JPEG-2000 with the compression the JPEG quality gives.
    bool Encode(CRasterFile* hFile);
    bool Encode(CRasterFile* hFile, DWORD imagetype);

private:
    DWORD m_format;
};
