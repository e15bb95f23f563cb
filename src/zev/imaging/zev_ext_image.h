// The module's general image object: a raster image that picks its file type from the name.
#pragma once

#include "image/raster_image.h"
#include "platform/cstring.h"

class cl_ext_image : public CRasterImage {
public:
    // The image type of a file extension (without the dot, any case); 0 for one it does not know.
    static int find_type(const CString& extension);
    // Saves under the name; a type of 0 is taken from the name's extension. False when the
    // type is unknown, the encoder fails or the file cannot be written.
    bool save_typed(const char* file, int type);
};
