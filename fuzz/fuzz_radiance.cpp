// Fuzz target for the HDR converter stand-in's Radiance reader: any bytes are read or refused
// with a reason, a picture read has every pixel of its size, and its tone mapping runs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "radiance_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Smaller limits than the image library's keep each run short; the checks are the same.
    constexpr uint32_t max_side = 4096;
    constexpr uint64_t max_pixels = uint64_t(1) << 20;
    radiance_picture picture;
    std::string error;
    if (!read_radiance(data, size, picture, error, max_side, max_pixels)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) std::abort();
    if (tone_map(picture).size() != size_t(picture.width) * size_t(picture.height) * 3) std::abort();
    return 0;
}
