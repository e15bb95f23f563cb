// The picture type a stand-in program writes for an output file: by its extension, PNG for any
// extension the image library does not write.
#pragma once

#include <cctype>
#include <string>

#include "image/raster_image.h"

inline DWORD picture_type_of(const std::string& path)
{
    size_t dot = path.rfind('.');
    size_t sep = path.find_last_of("\\/");
    std::string ext = dot == std::string::npos || (sep != std::string::npos && dot < sep) ? "" : path.substr(dot + 1);
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "bmp") return RIMG_FORMAT_BMP;
    if (ext == "jpg" || ext == "jpeg") return RIMG_FORMAT_JPG;
    if (ext == "tif" || ext == "tiff") return RIMG_FORMAT_TIF;
    if (ext == "gif") return RIMG_FORMAT_GIF;
    return RIMG_FORMAT_PNG;
}
