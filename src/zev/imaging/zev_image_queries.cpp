// Picture queries: loading a picture file and finding the box around its non-white pixels.
#include "zev/imaging/zev_image_queries.h"

#include <algorithm>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

namespace {

constexpr COLORREF pure_white = 0xFFFFFF;

}  // namespace

zev_content_box find_image_content(cl_fast_image& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // The box starts empty (xmin = width - 1, ymin = height - 1, max values 0), so the first
    // non-white pixel sets it.
    zev_content_box box{w, h, w - 1, h - 1, 0, 0};
    image.reset_pixel_access();
    for (int y = 0; y < h; ++y) {
        int first = -1, last = -1;
        if (image.bytes_per_pixel >= 3) {
            // Straight over the row's bytes: the same pixels GetPixel reads, without a call each.
            image.select_row(y);
            const BYTE* p = image.row;
            const int step = image.bytes_per_pixel;
            for (int x = 0; x < w; ++x, p += step)
                if ((p[0] & p[1] & p[2]) != 0xFF) {
                    if (first < 0) first = x;
                    last = x;
                }
        } else {
            // Pictures with fewer than 3 bytes per pixel are compared colour by colour through
            // GetPixel.
            for (int x = 0; x < w; ++x)
                if (image.GetPixel(x, y) != pure_white) {
                    if (first < 0) first = x;
                    last = x;
                }
        }
        // A row that is all white leaves the box unchanged.
        if (first < 0) continue;
        box.xmin = std::min(box.xmin, first);
        box.xmax = std::max(box.xmax, last);
        box.ymin = std::min(box.ymin, y);
        box.ymax = std::max(box.ymax, y);
    }
    return box;
}

bool measure_image_content(const CString& file, zev_content_box& out)
{
    cl_fast_image image;
    if (FAILED(image.Load(file))) {
        ZERROR("Could not load image: %s", file.GetString());
        zev_note_load_reason(image);
        return false;
    }
    // A picture that loads but has no pixels is reported as a failed load.
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        ZERROR("Could not load image : %s", file.GetString());
        return false;
    }
    out = find_image_content(image);
    return true;
}
