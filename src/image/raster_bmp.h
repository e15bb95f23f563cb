// CRasterImageBMP: Windows and OS/2 bitmap files (plain, run-length and bit-field) over CRasterFile.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageBMP : public CRasterImage {
public:
    explicit CRasterImageBMP(DWORD type = RIMG_FORMAT_BMP) : CRasterImage(RIMG_FORMAT_BMP) {}
    bool Decode(CRasterFile* hFile);
    bool Encode(CRasterFile* hFile);

    // Reads a 40-byte information header (or a 12-byte core header, or a longer one) into
    // `bmpHeader`; false for a header this decoder cannot use.
    static bool ReadBitmapInfo(CRasterFile* fh, BITMAPINFOHEADER* bmpHeader, bool* core_header);
};
