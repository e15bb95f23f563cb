// Trimming to the pixels with alpha, and to the pixels that are not white.
#include "zev/imaging/zev_trimming.h"

#include <algorithm>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

namespace {

constexpr COLORREF white = 0xFFFFFF;

}  // namespace

bool trim_alpha(const CString& input_file, const CString& output_file)
{
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Could not create load image : %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    const bool has_alpha = in.GetBPP() >= 32;
    zev_trim_box box(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!has_alpha || in.get_alpha(x, y) != 0) box.widen(x, y);
    if (box.empty()) {
        ZERROR("Cannot save trimmed Alpha Image: %s\nEvery pixel is transparent.", output_file.GetString());
        return false;
    }
    cl_fast_image out;
    if (!out.Create(box.width(), box.height(), 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    for (int y = box.min_y; y <= box.max_y; ++y)
        for (int x = box.min_x; x <= box.max_x; ++x) {
            out.set_pixel(x - box.min_x, y - box.min_y, in.GetPixel(x, y));
            out.set_alpha(x - box.min_x, y - box.min_y, in.get_alpha(x, y));
        }
    if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}

bool trim_image(const CString& input_file, const CString& output_file)
{
    cl_fast_image in;
    if (FAILED(in.Load(input_file.GetString()))) {
        ZERROR("Could not load image: %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    if (w < 1 || h < 1) {
        ZERROR("Could not load image : %s", input_file.GetString());
        return false;
    }
    zev_trim_box box(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (in.GetPixel(x, y) != white) box.widen(x, y);
    if (box.empty()) {
        ZERROR("Could not save image: %s\nEvery pixel is white.", output_file.GetString());
        return false;
    }
    cl_fast_image out;
    if (!out.Create(box.width(), box.height(), in.GetBPP())) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    for (int y = box.min_y; y <= box.max_y; ++y)
        for (int x = box.min_x; x <= box.max_x; ++x) out.set_pixel(x - box.min_x, y - box.min_y, in.GetPixel(x, y));
    if (!zev_save_operation_image(out, output_file)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}
