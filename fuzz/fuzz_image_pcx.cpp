// PCX bytes from outside through the decoder, and what decodes back through the encoder.
#include "fuzz_image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_image_codec(data, size, RIMG_FORMAT_PCX);
}
