// CRasterImageTIF: pages of TIFF files read and single-page TIFF files written through libtiff.
#pragma once

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageTIF : public CRasterImage {
public:
    explicit CRasterImageTIF(DWORD = RIMG_FORMAT_TIF) : CRasterImage(RIMG_FORMAT_TIF) {}
    // Reads the page that GetFrame() names and sets the page count.
    bool Decode(CRasterFile* hFile);
    // Compression: the encode option when set (a TIFF compression code), else CCITT group 4 for
    // 1-bit, PackBits for 8-bit, JPEG for 24-bit and none for 4-bit images.
    bool Encode(CRasterFile* hFile);
};

// libtiff's handle on a byte stream; the stream stays the caller's. Library messages go to
// `error` (at most 255 characters), never to standard error.
struct tiff;
struct CRasterTiffStream {
    CRasterFile* file;
    char error[256];
};
struct tiff* TiffOpenOnStream(CRasterTiffStream* stream, const char* mode);
