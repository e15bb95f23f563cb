// The tileable texture: the shifted copy, the blend mask and the blend.
#include "zev/imaging/zev_tileable_textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

int tileable_mask_value(int x, int y, int w, int h, bool radial)
{
    const int hw = w / 2, hh = h / 2;
    double d;
    if (radial) {
        // Half the elliptical distance from the middle in widths and heights: about 0.354 at the
        // corners, so the mask never falls below 164 and the blend keeps much of the picture.
        const double dx = x - hw, dy = y - hh;
        d = 0.5 * std::sqrt(dx * dx / (double(w) * double(w)) + dy * dy / (double(h) * double(h)));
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
        zev_note_load_reason(in);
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

    // Rows through pointers: every image here has a row of at least w pixels.
    auto row_of = [](cl_fast_image& image, int y) { return static_cast<BYTE*>(image.GetPixelAddress(0, y)); };
    const int in_step = in.GetBPP() / 8;

    // The copy shifted by half the width and height, wrapping round.
    for (int y = 0; y < h; ++y) {
        const BYTE* src = row_of(in, y);
        BYTE* dst = row_of(offset, (hh + y) % h);
        for (int x = 0; x < w; ++x) std::memcpy(dst + 3 * ((hw + x) % w), src + ptrdiff_t(in_step) * x, 3);
    }

    // The top-left quarter of the mask, mirrored into the other three.
    std::vector<BYTE> quarter(static_cast<size_t>(hw));
    for (int y = 0; y < hh; ++y) {
        for (int x = 0; x < hw; ++x) quarter[size_t(x)] = BYTE(tileable_mask_value(x, y, w, h, radial));
        for (BYTE* dst : {row_of(mask, y), row_of(mask, h - 1 - y)})
            for (int x = 0; x < hw; ++x) {
                std::memset(dst + 3 * x, quarter[size_t(x)], 3);
                std::memset(dst + 3 * (w - 1 - x), quarter[size_t(x)], 3);
            }
    }

    // The rows of the blend side by side.
    zev_for_row_bands(h, [&](int, int first, int end) {
        for (int y = first; y < end; ++y) {
            const BYTE* m1_row = row_of(mask, y);
            const BYTE* m2_row = row_of(mask, (hh + y) % h);
            const BYTE* p_row = row_of(in, y);
            const BYTE* q_row = row_of(offset, y);
            BYTE* first_row = row_of(first_weights, y);
            BYTE* second_row = row_of(second_weights, y);
            BYTE* out_row = row_of(result, y);
            for (int x = 0; x < w; ++x) {
                // Pixels are blue, green, red.
                const int m1 = m1_row[3 * x + 2], m2 = m2_row[3 * ((hw + x) % w) + 2];
                const int s = m1 + m2;
                const BYTE* p = p_row + ptrdiff_t(in_step) * x;
                const BYTE* q = q_row + 3 * x;
                std::memset(first_row + 3 * x, p[2] * m1 / s, 3);
                std::memset(second_row + 3 * x, q[2] * m2 / s, 3);
                for (int c = 0; c < 3; ++c)
                    out_row[3 * x + c] = zev_channel(double(p[c] * m1) / s + double(q[c] * m2) / s);
            }
        }
    });
    // The side files show how the blend came about; one that cannot be written is traced and
    // the result is made all the same. The five are encoded side by side.
    const std::vector<bool> written = zev_save_operation_images({{&offset, temp + tileable_offset_file},
                                                                 {&mask, temp + names.mask},
                                                                 {&first_weights, temp + names.first_weights},
                                                                 {&second_weights, temp + names.second_weights},
                                                                 {&result, output_file}});
    return written.back();
}
