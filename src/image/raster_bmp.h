// CRasterImageBMP: Windows and OS/2 bitmap files (plain, run-length and bit-field) over CRasterFile.
#pragma once

#include <cstddef>

#include "image/raster_file.h"
#include "image/raster_image.h"

struct raster_bitfields;

class CRasterImageBMP : public CRasterImage {
public:
    explicit CRasterImageBMP(DWORD type = RIMG_FORMAT_BMP) : CRasterImage(RIMG_FORMAT_BMP) {}
    bool Decode(CRasterFile* hFile);
    bool Encode(CRasterFile* hFile);

    // Reads a 40-byte information header (or a 12-byte core header, or a longer one) into
    // `bmpHeader`; false for a header this decoder cannot use.
    static bool ReadBitmapInfo(CRasterFile* fh, BITMAPINFOHEADER* bmpHeader, bool* core_header);

private:
    // The steps of Decode, in order; each throws the reason it gives up.
    struct Layout;
    // The file header (none for a packed bitmap) and the information header; the picture is
    // created once the data behind them could fill it.
    void ReadHeaders(CRasterFile* hFile, Layout& layout);
    // The bit-field masks of 16- and 32-bit pixels (the usual ones where the file has none),
    // and the stream moved past the rest of a longer header.
    void ReadMasks(CRasterFile* hFile, const Layout& layout, raster_bitfields& fields);
    void ReadPalette(CRasterFile* hFile, const Layout& layout);
    // The pixels, plain, run-length or through the bit fields, into the picture as stored.
    void ReadRows(CRasterFile* hFile, const Layout& layout, const raster_bitfields& fields);
    // RLE8 or RLE4 data up to its end code, the end of the picture's rows or of the file.
    void ReadRunLengthRows(CRasterFile* hFile, bool rle4, size_t height);
};
