// Image bytes from outside decoded as one format or guessed: the first byte picks the type code
// (0 to 15), the rest is the file. Whatever decodes is encoded again and decoded back.
#include <cstdint>
#include <cstdlib>

#include "image/raster_file.h"
#include "image/raster_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    DWORD type = data[0] % 16;
    CRasterImage img;
    img.SetFrame(data[0] >> 4 & 3);
    if (!img.Decode(const_cast<BYTE*>(data + 1), DWORD(size - 1), type)) return 0;
    // Small pictures only: re-encoding is what is checked here, not the allocator.
    if (uint64_t(img.GetWidth()) * img.GetHeight() > 1u << 16) return 0;
    DWORD out = img.GetType();
    if (out < 1 || out > RIMG_MAX_FORMAT || !CRasterImage::CanEncode(out)) out = RIMG_FORMAT_PNG;
    CRasterMemFile f;
    if (!f.Open()) return 0;
    if (img.Encode(&f, out)) {
        CRasterImage back;
        if (!back.Decode(f.GetBuffer(false), DWORD(f.Size()), out)) abort();
    }
    return 0;
}
