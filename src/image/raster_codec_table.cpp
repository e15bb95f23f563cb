// Which codec serves which image type code, and the order in which type 0 tries them.
#include "image/raster_codec_table.h"

#include "image/raster_bmp.h"
#include "image/raster_codecs_more.h"
#include "image/raster_ico.h"
#include "image/raster_jpg.h"
#include "image/raster_png.h"

namespace {

// A type code without an entry here is reported as not available by the dispatch. Formats with
// several images in a file take the image's frame: raster_decode_with<Codec, true>.
const CRasterCodecEntry kCodecs[] = {
    {RIMG_FORMAT_BMP, raster_decode_with<CRasterImageBMP>, raster_encode_with<CRasterImageBMP>},
    {RIMG_FORMAT_JPG, raster_decode_with<CRasterImageJPG>, raster_encode_with<CRasterImageJPG>},
    {RIMG_FORMAT_PNG, raster_decode_with<CRasterImagePNG>, raster_encode_with<CRasterImagePNG>},
    {RIMG_FORMAT_ICO, raster_decode_with<CRasterImageICO, true>, raster_encode_with<CRasterImageICO>},
    RASTER_MORE_CODECS
};

// BMP, JPEG, ICO, GIF, PNG, TIFF, TGA, PCX, WBMP, WMF, then the JPEG-2000 family with type 0.
const CRasterGuess kGuessOrder[] = {
    {raster_decode_with<CRasterImageBMP>, RIMG_FORMAT_BMP},
    {raster_decode_with<CRasterImageJPG>, RIMG_FORMAT_JPG},
    {raster_decode_with<CRasterImageICO, true>, RIMG_FORMAT_ICO},
    RASTER_GUESS_GIF
    {raster_decode_with<CRasterImagePNG>, RIMG_FORMAT_PNG},
    RASTER_MORE_GUESSES
};

}  // namespace

const CRasterCodecEntry* raster_codec_entry(DWORD type)
{
    for (const CRasterCodecEntry& e : kCodecs)
        if (e.type == type) return &e;
    return nullptr;
}

const CRasterGuess* raster_guess_order(size_t* count)
{
    *count = sizeof(kGuessOrder) / sizeof(kGuessOrder[0]);
    return kGuessOrder;
}
