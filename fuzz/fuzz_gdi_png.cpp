// PNG bytes from outside decoded into a DIB section.
#include <cstdint>

#include "platform/gdi_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DeleteObject(zev_png_decode(data, size));
    return 0;
}
