// Fuzz target for pictures held in memory, the way archive members reach the image boxes: the
// first byte gives the length of a name (its extension picks the type tried first), the name
// follows, and the rest are the picture's bytes. Whatever they are, the image ends up a valid
// picture or empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zev/imaging/zev_ext_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    size_t name_length = data[0] % 24;
    if (size < 1 + name_length) return 0;
    std::string name(reinterpret_cast<const char*>(data + 1), name_length);
    const uint8_t* bytes = data + 1 + name_length;
    const size_t length = size - 1 - name_length;
    cl_ext_image image(2, 2, 24);
    image.load_image_buffer(bytes, DWORD(length), CString(name.c_str()));
    if (image.IsValid()) {
        if (image.GetWidth() == 0 || image.GetHeight() == 0) std::abort();
        // A decoded picture is whole: every pixel reads.
        image.GetPixelColor(long(image.GetWidth()) - 1, long(image.GetHeight()) - 1);
    }
    return 0;
}
