// The alpha merge of two pictures.
#include "zev/imaging/zev_alpha_merge.h"

#include <algorithm>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

bool merge_alpha_image(const CString& lower_file, const CString& upper_file, const CString& output_file)
{
    const zev_image_prefetch prefetch({lower_file, upper_file});
    cl_fast_image lower, upper;
    if (!zev_load_operation_image(lower, lower_file)) {
        ZERROR("Could not load image1: %s", lower_file.GetString());
        return false;
    }
    if (!zev_load_operation_image(upper, upper_file)) {
        ZERROR("Could not load image2: %s", upper_file.GetString());
        return false;
    }
    const int w = std::min(lower.GetWidth(), upper.GetWidth());
    const int h = std::min(lower.GetHeight(), upper.GetHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = upper.get_alpha(x, y);
            if (a <= upper_alpha_clear) continue;
            const COLORREF u = upper.GetPixel(x, y);
            if (a >= upper_alpha_opaque) {
                lower.set_pixel(x, y, u);
                continue;
            }
            const COLORREF l = lower.GetPixel(x, y);
            auto mix = [a](int top, int bottom) { return BYTE((a * top + (255 - a) * bottom) / 255); };
            lower.set_pixel_rgb(x, y, mix(GetRValue(u), GetRValue(l)), mix(GetGValue(u), GetGValue(l)),
                                mix(GetBValue(u), GetBValue(l)));
        }
    return zev_save_operation_image(lower, output_file);
}
