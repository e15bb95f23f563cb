// Fuzz target for the values of a material file's "document.xml" and the thumbnail name of its
// "documentProperties.xml": any bytes read without harm, and the numbers stay within what the
// settings can mean.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zev/materials/zev_material_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cl_skm_document_values values = read_skm_document_values(text);
    const cl_skm_numbers n = skm_document_numbers(values);
    for (int channel : {n.red, n.green, n.blue})
        if (channel < 0 || channel > 255) std::abort();
    if (!(n.transparency >= 0 && n.transparency <= 1)) std::abort();
    if (!std::isfinite(n.x_scale) || !std::isfinite(n.y_scale)) std::abort();
    if (size_t(values.name.GetLength()) > size || size_t(values.path.GetLength()) > size) std::abort();
    const CString thumbnail = skm_thumbnail_member_name(text);
    if (thumbnail.GetLength() > int(size) && thumbnail != SKM_DEFAULT_THUMBNAIL) std::abort();
    return 0;
}
