// JPEG marker segments and EXIF directories from outside, read by the EXIF reader alone.
#include <cstdint>

#include "image/raster_exif.h"
#include "image/raster_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRasterMemFile f(const_cast<unsigned char*>(data), uint32_t(size));
    CRasterExifReader reader;
    reader.Read(&f);
    return 0;
}
