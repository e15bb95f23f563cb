// Which codec serves which image type code, and the order in which type 0 tries them.
#include "image/raster_codec_table.h"

#include <strings.h>

#include "image/raster_bmp.h"
#include "image/raster_codecs_more.h"
#include "image/raster_ico.h"
#include "image/raster_jpg.h"
#include "image/raster_png.h"

namespace {

// A type code without an entry here is reported as not available by the dispatch. Formats with
// several images in a file take the image's frame: raster_decode_with<Codec, true>.
const CRasterCodecEntry CODECS[] = {
    {RIMG_FORMAT_BMP, raster_decode_with<CRasterImageBMP>, raster_encode_with<CRasterImageBMP>,
     {{"bmp", RIMG_NAME_SAVED | RIMG_NAME_COMMON}, {"dib", RIMG_NAME_SAVED | RIMG_NAME_ALIAS}}},
    {RIMG_FORMAT_JPG, raster_decode_with<CRasterImageJPG>, raster_encode_with<CRasterImageJPG>,
     {{"jpg", RIMG_NAME_SAVED | RIMG_NAME_COMMON}, {"jpeg", RIMG_NAME_SAVED | RIMG_NAME_COMMON}, {"jpe", RIMG_NAME_SAVED | RIMG_NAME_ALIAS}, {"jfif", RIMG_NAME_SAVED | RIMG_NAME_ALIAS}}},
    {RIMG_FORMAT_PNG, raster_decode_with<CRasterImagePNG>, raster_encode_with<CRasterImagePNG>,
     {{"png", RIMG_NAME_SAVED | RIMG_NAME_COMMON}}},
    {RIMG_FORMAT_ICO, raster_decode_with<CRasterImageICO, true>, raster_encode_with<CRasterImageICO>,
     {{"ico", 0}}},
    RASTER_MORE_CODECS
};

// BMP, JPEG, ICO, GIF, PNG, TIFF, TGA, PCX, WBMP, WMF, then the JPEG-2000 family with type 0.
const CRasterGuess GUESS_ORDER[] = {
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
    for (const CRasterCodecEntry& e : CODECS)
        if (e.type == type) return &e;
    return nullptr;
}

DWORD raster_type_of_extension(const char* extension, unsigned required, unsigned excluded)
{
    if (!extension) return 0;
    for (const CRasterCodecEntry& e : CODECS)
        for (const CRasterExtension& x : e.extensions) {
            if (!x.name) break;
            if ((x.flags & required) == required && !(x.flags & excluded) && !strcasecmp(x.name, extension)) return e.type;
        }
    return 0;
}

const CRasterGuess* raster_guess_order(size_t* count)
{
    *count = sizeof(GUESS_ORDER) / sizeof(GUESS_ORDER[0]);
    return GUESS_ORDER;
}
