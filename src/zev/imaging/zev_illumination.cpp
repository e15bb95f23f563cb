// Illumination levelling: column means, the fitted slope and the lightness shift.
#include "zev/imaging/zev_illumination.h"

#include <cmath>
#include <vector>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_hsl.h"
#include "zev/imaging/zev_image_results.h"

namespace {

// The bytes of rgb_to_hsl (lightness, saturation, hue from the low byte).
int lightness_of(DWORD lsh) { return int(lsh & 0xFF); }

}  // namespace

double illumination_slope(const double* m, int n)
{
    double sx = 0, sm = 0;
    for (int x = 0; x < n; ++x) {
        sx += x;
        sm += m[x];
    }
    const double mean_x = sx / n;
    double sxx = 0, sxy = 0;
    for (int x = 0; x < n; ++x) {
        sxx += (x - mean_x) * (x - mean_x);
        sxy += (x - mean_x) * m[x];
    }
    // One column has no trend to take out.
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    ZTRACE("sx_horz: %g sy_horz: %g slope: %g intercept: %g", sx, sm, slope, (sm - slope * sx) / n);
    return slope;
}

bool adjust_illumination(const CString& input_file, const CString& output_file)
{
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Could not create load image : %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    // Rows outer, one sum per column (whole numbers, so the order of the additions does not
    // change them).
    std::vector<double> means(size_t(w), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = in.GetPixel(x, y);
            const int l = lightness_of(rgb_to_hsl(&c));
            means[size_t(x)] += l;
            if (y == illumination_traced_row) ZTRACE("%d, %d col: %#x lum: %d", x, y, unsigned(c), l);
        }
    for (int x = 0; x < w; ++x) {
        means[size_t(x)] /= h;
        ZTRACE("%d ave: %g", x, means[size_t(x)]);
    }
    const double slope = illumination_slope(means.data(), w);

    const bool alpha = in.GetBPP() > 24;
    cl_fast_image out;
    if (!out.Create(w, h, alpha ? 32 : 24, alpha ? CImage::createAlphaChannel : 0)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return false;
    }
    std::vector<double> xadd(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        xadd[size_t(x)] = (w * 0.5 - x) * slope;
        ZTRACE("IX: %d xadd: %g", x, xadd[size_t(x)]);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = in.GetPixel(x, y);
            const DWORD lsh = rgb_to_hsl(&c);
            double lightness = std::floor(lightness_of(lsh) + xadd[size_t(x)] + 0.49999);
            if (lightness < 1) lightness = 0;
            if (lightness > 255) lightness = 255;
            // hsl_to_rgb takes hue, saturation, lightness from the low byte.
            const DWORD hsl = (lsh >> 16 & 0xFF) | (lsh & 0xFF00) | DWORD(lightness) << 16;
            const DWORD rgb = hsl_to_rgb(&hsl);
            out.set_pixel_rgbquad(x, y, rgb);
            if (alpha) out.set_alpha(x, y, in.get_alpha(x, y));
            if (y == illumination_traced_row)
                ZTRACE("%d, %d col: %#x HSL: %d, %d, %d xadd: %.1f LUM2: %d col2: %#x", x, y, unsigned(c),
                       int(lsh >> 16 & 0xFF), int(lsh >> 8 & 0xFF), lightness_of(lsh), xadd[size_t(x)],
                       int(lightness), unsigned(rgb));
        }
    return zev_save_operation_image(out, output_file, ImageFormatPNG);
}
