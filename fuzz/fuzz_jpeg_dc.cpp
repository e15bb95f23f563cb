// JPEG bytes from outside decoded shown small, so that a progressive file is read from its DC
// values: whatever the data, the decode ends, and a picture made so is an eighth of the frame.
#include <cstdint>
#include <cstdlib>

#include "image/raster_file.h"
#include "image/raster_jpg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRasterImageJPG img;
    img.SetDecodeBounds({4096, 1, 1});
    CRasterMemFile f(const_cast<uint8_t*>(data), uint32_t(size));
    if (!img.Decode(&f)) return 0;
    if (img.m_from_dc && (img.GetWidth() == 0 || img.GetHeight() == 0 || img.GetWidth() > 512 || img.GetHeight() > 512))
        std::abort();
    // Every row is read, as a caller would show it.
    unsigned sum = 0;
    const size_t row_bytes = size_t(img.GetWidth()) * img.GetBpp() / 8;
    for (DWORD y = 0; y < img.GetHeight(); ++y)
        for (size_t i = 0; i < row_bytes; ++i) sum += img.GetBits(y)[i];
    return sum == 0xFFFFFFFFu;
}
