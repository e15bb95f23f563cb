// CRasterImagePNG: PNG files over CRasterFile with libpng (palettes, transparency, alpha, resolution).
#pragma once

#include <cstdint>

#include "image/raster_file.h"
#include "image/raster_image.h"

struct png_struct_def;
struct png_info_def;

class CRasterImagePNG : public CRasterImage {
public:
    explicit CRasterImagePNG(DWORD type = RIMG_FORMAT_PNG) : CRasterImage(RIMG_FORMAT_PNG) {}
    bool Decode(CRasterFile* hFile);
    // Writes the image without changing it: a transparent index is moved to entry 0 in the
    // file only.
    bool Encode(CRasterFile* hFile);

private:
    // What libpng's progressive reader and the decoder share (see Decode).
    struct Reader;
    // The progressive reader's callbacks: the header chunks are in, so the picture is set up
    // and libpng's output made to match it; a row of a pass is in.
    void ReadInfo(png_struct_def* png, png_info_def* pinfo, Reader& r);
    void ReadRow(png_struct_def* png, unsigned char* new_row, uint32_t number, int pass, Reader& r);
};
