// The alpha merge of two pictures.
#include "zev/imaging/zev_alpha_merge.h"

#include <algorithm>
#include <cstring>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

// The merge writes into the lower picture in memory and saves that. Only blue, green and red are
// ever changed, so a 32-bit lower picture keeps its own alpha byte unchanged.
bool merge_alpha_image(const CString& lower_file, const CString& upper_file, const CString& output_file)
{
    const zev_image_prefetch prefetch({lower_file, upper_file});
    cl_fast_image lower, upper;
    if (!zev_load_operation_image(lower, lower_file)) {
        ZERROR("Could not load image1: %s", lower_file.GetString());
        zev_note_load_reason(lower);
        return false;
    }
    if (!zev_load_operation_image(upper, upper_file)) {
        ZERROR("Could not load image2: %s", upper_file.GetString());
        zev_note_load_reason(upper);
        return false;
    }
    // Only the overlap of the two sizes is merged. For example, a lower picture of 800 x 600 and
    // an upper one of 1024 x 400 merge in 800 x 400, and the lower picture's rows below 400 are
    // saved untouched.
    const int w = std::min(lower.GetWidth(), upper.GetWidth());
    const int h = std::min(lower.GetHeight(), upper.GetHeight());
    // Rows through pointers; pixels are blue, green, red (and alpha at 32 bits, which the
    // lower picture keeps). An upper picture without alpha is opaque.
    const int upper_step = upper.GetBPP() / 8, lower_step = lower.GetBPP() / 8;
    // Alpha is read only from a 4-byte upper pixel. A 24-bit upper picture counts as alpha 255, so
    // its colour replaces the lower colour across the whole overlap.
    const bool upper_alpha = upper_step == 4;
    for (int y = 0; y < h; ++y) {
        const BYTE* u = static_cast<const BYTE*>(upper.GetPixelAddress(0, y));
        BYTE* l = static_cast<BYTE*>(lower.GetPixelAddress(0, y));
        for (int x = 0; x < w; ++x, u += upper_step, l += lower_step) {
            const int a = upper_alpha ? u[3] : 255;
            if (a <= upper_alpha_clear) continue;
            if (a >= upper_alpha_opaque) {
                std::memcpy(l, u, 3);
                continue;
            }
            // Integer mix, truncated. For example, a = 128, upper 200, lower 0 gives (25600 + 0) /
            // 255 = 100. The sum never exceeds 255 × 255, so each result fits in a byte.
            for (int c = 0; c < 3; ++c) l[c] = BYTE((a * u[c] + (255 - a) * l[c]) / 255);
        }
    }
    return zev_save_operation_image(lower, output_file);
}
