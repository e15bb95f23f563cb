// The key-colour alpha with a tolerance.
#include "zev/imaging/zev_key_colour_alpha.h"

#include <cstdlib>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

bool add_alpha(const CString& input_file, const CString& output_file, COLORREF key, bool key_from_first_pixel,
               bool trim)
{
    const int t = get_global_variable_array().get_global_int(alpha_swap_tolerance_setting, false, 0) * 255 / 100 + 1;
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Cannot load image: %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    cl_fast_image out;
    if (!out.Create(w, h, 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return false;
    }
    if (key_from_first_pixel) key = in.GetPixel(0, 0);
    zev_trim_box box(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = in.GetPixel(x, y);
            const bool near_key = std::abs(GetRValue(c) - GetRValue(key)) <= t &&
                                  std::abs(GetGValue(c) - GetGValue(key)) <= t &&
                                  std::abs(GetBValue(c) - GetBValue(key)) <= t;
            out.set_pixel(x, y, c);
            out.set_alpha(x, y, near_key ? 0 : 255);
            if (!near_key) box.widen(x, y);
        }
    if (!trim) return zev_save_operation_image(out, output_file, ImageFormatPNG);
    if (box.empty() || (box.width() == w && box.height() == h)) {
        if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
        set_trimmed_image_size(w, h);
        return true;
    }
    cl_fast_image part;
    if (!part.Create(box.width(), box.height(), 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    for (int y = box.min_y; y <= box.max_y; ++y)
        for (int x = box.min_x; x <= box.max_x; ++x) {
            part.set_pixel(x - box.min_x, y - box.min_y, out.GetPixel(x, y));
            part.set_alpha(x - box.min_x, y - box.min_y, out.get_alpha(x, y));
        }
    if (!zev_save_operation_image(part, output_file, ImageFormatPNG)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}
