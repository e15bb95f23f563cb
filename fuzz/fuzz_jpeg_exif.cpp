// EXIF blocks from outside, read alone from a block of exactly their size.
#include <cstdint>
#include <vector>

#include "zev/documents/jpeg_exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> block(data, data + size);
    jpeg_image_info info;
    parse_exif_segment(block.data(), block.size(), info, nullptr, nullptr);
    return 0;
}
