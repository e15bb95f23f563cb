// The body of the per-codec image fuzz targets: decode bytes from outside with one image type
// (the first frame and the last), then encode what was decoded and decode that again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"

inline int fuzz_image_codec(const uint8_t* data, size_t size, DWORD type)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    CRasterImage img;
    if (!img.Decode(copy.empty() ? nullptr : copy.data(), DWORD(copy.size()), type)) return 0;
    if (img.GetNumFrames() > 1 && img.GetNumFrames() < 64) {
        CRasterImage last;
        last.SetFrame(img.GetNumFrames() - 1);
        std::vector<uint8_t> again(data, data + size);
        last.Decode(again.data(), DWORD(again.size()), type);
    }
    // Small pictures go back through the encoder; its output must decode.
    if (uint64_t(img.GetWidth()) * img.GetHeight() > 512 * 512 || !CRasterImage::CanEncode(type)) return 0;
    CRasterMemFile mem;
    mem.Open();
    if (img.Encode(&mem, type)) {
        CRasterImage back;
        if (!back.Decode(mem.GetBuffer(false), DWORD(mem.Size()), type)) abort();
    }
    return 0;
}
