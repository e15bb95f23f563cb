// The table entries of the GIF, TIFF, TGA, PCX, WBMP, WMF and JPEG-2000 family codecs.
#pragma once

#include "image/raster_gif.h"
#include "image/raster_jas.h"
#include "image/raster_pcx.h"
#include "image/raster_tga.h"
#include "image/raster_tif.h"
#include "image/raster_wbmp.h"
#include "image/raster_wmf.h"

// Expands to table rows that each end in a comma, so it must stand last in CODECS, after the ICO
// row. GIF, TIFF and the JPEG-2000 family decode with Frames set, so they take the image's frame.
// The five JAS rows share one codec class, which tells them apart only by the type code it is
// constructed with. raster_type_of_extension matches "tif" and "tiff" alike, and "emf" gives the
// WMF type. Unfilled extension slots are zero, so their null name ends the scan of a row.
#define RASTER_MORE_CODECS                                                                             \
    {RIMG_FORMAT_GIF, raster_decode_with<CRasterImageGIF, true>, raster_encode_with<CRasterImageGIF>,  \
     {{"gif", RIMG_NAME_SAVED | RIMG_NAME_COMMON}}},                                                   \
    {RIMG_FORMAT_TIF, raster_decode_with<CRasterImageTIF, true>, raster_encode_with<CRasterImageTIF>,  \
     {{"tif", RIMG_NAME_SAVED}, {"tiff", RIMG_NAME_SAVED}}},                                           \
    {RIMG_FORMAT_TGA, raster_decode_with<CRasterImageTGA>, raster_encode_with<CRasterImageTGA>,        \
     {{"tga", 0}}},                                                                                    \
    {RIMG_FORMAT_PCX, raster_decode_with<CRasterImagePCX>, raster_encode_with<CRasterImagePCX>,        \
     {{"pcx", 0}}},                                                                                    \
    {RIMG_FORMAT_WBMP, raster_decode_with<CRasterImageWBMP>, raster_encode_with<CRasterImageWBMP>,     \
     {{"wbmp", 0}}},                                                                                   \
    {RIMG_FORMAT_WMF, raster_decode_with<CRasterImageWMF>, raster_encode_with<CRasterImageWMF>,        \
     {{"wmf", 0}, {"emf", RIMG_NAME_ALIAS}}},                                                          \
    {RIMG_FORMAT_JP2, raster_decode_with<CRasterImageJAS, true>, raster_encode_with<CRasterImageJAS>,  \
     {{"jp2", RIMG_NAME_JAS}}},                                                                        \
    {RIMG_FORMAT_JPC, raster_decode_with<CRasterImageJAS, true>, raster_encode_with<CRasterImageJAS>,  \
     {{"jpc", RIMG_NAME_JAS}}},                                                                        \
    {RIMG_FORMAT_PGX, raster_decode_with<CRasterImageJAS, true>, raster_encode_with<CRasterImageJAS>,  \
     {{"pgx", RIMG_NAME_JAS}}},                                                                        \
    {RIMG_FORMAT_PNM, raster_decode_with<CRasterImageJAS, true>, raster_encode_with<CRasterImageJAS>,  \
     {{"pnm", RIMG_NAME_JAS}}},                                                                        \
    {RIMG_FORMAT_RAS, raster_decode_with<CRasterImageJAS, true>, raster_encode_with<CRasterImageJAS>,  \
     {{"ras", RIMG_NAME_JAS}}},

// GIF comes between ICO and PNG when type 0 guesses; the rest follow PNG.
#define RASTER_GUESS_GIF {raster_decode_with<CRasterImageGIF, true>, RIMG_FORMAT_GIF},
// Rows that each end in a comma, placed after PNG in GUESS_ORDER. The dispatch tries them in this
// order, keeps the first success and rewinds the stream between tries. The JPEG-2000 family is
// tried only once, with its codec constructed with RIMG_FORMAT_UNKNOWN instead of one of its five
// type codes.
#define RASTER_MORE_GUESSES                                   \
    {raster_decode_with<CRasterImageTIF, true>, RIMG_FORMAT_TIF}, \
    {raster_decode_with<CRasterImageTGA>, RIMG_FORMAT_TGA},   \
    {raster_decode_with<CRasterImagePCX>, RIMG_FORMAT_PCX},   \
    {raster_decode_with<CRasterImageWBMP>, RIMG_FORMAT_WBMP}, \
    {raster_decode_with<CRasterImageWMF>, RIMG_FORMAT_WMF},   \
    {raster_decode_with<CRasterImageJAS, true>, RIMG_FORMAT_UNKNOWN},
