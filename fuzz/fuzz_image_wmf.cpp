// Metafile bytes from outside (placeable or enhanced) played into a picture.
#include "fuzz_image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_image_codec(data, size, RIMG_FORMAT_WMF);
}
