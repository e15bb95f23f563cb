// The tileable texture: the shifted copy, the blend mask and the blend.
#include "zev/imaging/zev_tileable_textures.h"

#include <algorithm>
#include <cmath>

#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

int tileable_mask_value(int x, int y, int w, int h, bool radial)
{
    const int hw = w / 2, hh = h / 2;
    double d;
    if (radial) {
        // The distance from the middle in half-widths and half-heights: 1 on the ellipse that
        // touches the border, so the picture's own border gets the least weight all round.
        const double dx = x - hw, dy = y - hh;
        d = 2.0 * std::sqrt(dx * dx / (double(w) * double(w)) + dy * dy / (double(h) * double(h)));
    } else {
        d = std::max(double(hw - x) / hw, double(hh - y) / hh);
    }
    const double v = std::min(255.0, std::max(1.0, 255.0 - 255.0 * d));
    return int(v);
}

bool make_tileable(const CString& input_file, const CString& output_file, const CString& mode)
{
    const bool radial = mode == tileable_radial_mode;
    const zev_tileable_side_files& names = radial ? tileable_radial_files : tileable_linear_files;
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Could not load image: %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth() & ~1, h = in.GetHeight() & ~1;
    if (w < 2 || h < 2) {
        ZERROR("Could not make a tileable image: %s is smaller than 2 x 2 pixels", input_file.GetString());
        return false;
    }
    const int hw = w / 2, hh = h / 2;
    cl_fast_image offset, mask, first_weights, second_weights, result;
    for (cl_fast_image* image : {&offset, &mask, &first_weights, &second_weights, &result})
        if (!image->Create(w, h, 24)) {
            ZERROR("Could not create image: %d x %d", w, h);
            return false;
        }
    const CString temp = get_temporary_directory();

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) offset.set_pixel((hw + x) % w, (hh + y) % h, in.GetPixel(x, y));

    for (int x = 0; x < hw; ++x)
        for (int y = 0; y < hh; ++y) {
            const BYTE v = BYTE(tileable_mask_value(x, y, w, h, radial));
            mask.set_pixel_rgb(x, y, v, v, v);
            mask.set_pixel_rgb(x, h - 1 - y, v, v, v);
            mask.set_pixel_rgb(w - 1 - x, y, v, v, v);
            mask.set_pixel_rgb(w - 1 - x, h - 1 - y, v, v, v);
        }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int m1 = GetRValue(mask.GetPixel(x, y));
            const int m2 = GetRValue(mask.GetPixel((hw + x) % w, (hh + y) % h));
            const int s = m1 + m2;
            const COLORREF p = in.GetPixel(x, y), q = offset.GetPixel(x, y);
            const BYTE g1 = BYTE(GetRValue(p) * m1 / s), g2 = BYTE(GetRValue(q) * m2 / s);
            first_weights.set_pixel_rgb(x, y, g1, g1, g1);
            second_weights.set_pixel_rgb(x, y, g2, g2, g2);
            auto blend = [m1, m2, s](int a, int b) { return zev_channel(double(a * m1) / s + double(b * m2) / s); };
            result.set_pixel(x, y, RGB(blend(GetRValue(p), GetRValue(q)), blend(GetGValue(p), GetGValue(q)),
                                       blend(GetBValue(p), GetBValue(q))));
        }
    // The side files show how the blend came about; one that cannot be written is traced and
    // the result is made all the same. The five are encoded side by side.
    const std::vector<bool> written = zev_save_operation_images({{&offset, temp + tileable_offset_file},
                                                                 {&mask, temp + names.mask},
                                                                 {&first_weights, temp + names.first_weights},
                                                                 {&second_weights, temp + names.second_weights},
                                                                 {&result, output_file}});
    return written.back();
}
