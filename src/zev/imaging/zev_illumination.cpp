// Illumination levelling: column means, the fitted slope and the lightness shift.
#include "zev/imaging/zev_illumination.h"

#include <cmath>
#include <vector>

#include "zev/base/zev_math.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_hsl.h"
#include "zev/imaging/zev_image_results.h"

namespace {

// The bytes of rgb_to_hsl (lightness, saturation, hue from the low byte).
int lightness_of(DWORD lsh) { return int(lsh & 0xFF); }

}  // namespace

// This is the least-squares slope, sxy / sxx. For means 10, 20, 30, mean_x is 1, sxx is 2 and sxy
// is 20, so the slope is 10. With n = 0 the loops do not run and sxx stays 0, so the result is 0.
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
        // The mean of m can be left out because the (x - mean_x) terms add up to zero.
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
        zev_note_load_reason(in);
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    // Rows outer, one sum per column (whole numbers, so the order of the additions does not
    // change them).
    // Bands of rows side by side, each with its own sums, added up after.
    const int step = in.GetBPP() / 8;
    // This reads the blue, green and red bytes of pixel x in row y straight through the row
    // pointer and returns them as a COLORREF.
    auto colour_at = [&in, step](int x, int y) {
        const BYTE* p = static_cast<const BYTE*>(in.GetPixelAddress(0, y)) + ptrdiff_t(step) * x;
        return RGB(p[2], p[1], p[0]);
    };
    // The bands are counted once, so there is one sum vector per band. Each thread adds only into
    // its own vector, and the vectors are combined afterwards on this thread.
    const row_bands bands = zev_row_bands(h);
    std::vector<std::vector<double>> band_sums(size_t(bands.count()), std::vector<double>(size_t(w), 0.0));
    zev_for_row_bands(bands, [&](int band, int first, int end) {
        std::vector<double>& sums = band_sums[size_t(band)];
        for (int y = first; y < end; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = colour_at(x, y);
                sums[size_t(x)] += lightness_of(rgb_to_hsl(&c));
            }
    });
    std::vector<double> means(size_t(w), 0.0);
    for (const std::vector<double>& sums : band_sums)
        for (int x = 0; x < w; ++x) means[size_t(x)] += sums[size_t(x)];
    // Tracing happens here, outside the bands, and only when the picture has the traced row.
    for (int x = 0; x < w && illumination_traced_row < h; ++x) {
        const COLORREF c = colour_at(x, illumination_traced_row);
        ZTRACE("%d, %d col: %#x lum: %d", x, illumination_traced_row, unsigned(c), lightness_of(rgb_to_hsl(&c)));
    }
    for (int x = 0; x < w; ++x) {
        // Each column's total becomes its mean lightness over all h rows.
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
        // The shift is zero at the middle column and grows with distance from it, opposite to the
        // slope. With w = 4 and a slope of 10, column 0 gains 20 and column 3 loses 10, which
        // flattens a picture that brightens to the right.
        xadd[size_t(x)] = (w * 0.5 - x) * slope;
        ZTRACE("IX: %d xadd: %g", x, xadd[size_t(x)]);
    }
    struct levelled {
        COLORREF c;
        DWORD lsh;
        double lightness;
        DWORD rgb;
    };
    // One function computes the levelled pixel, so the trace below shows exactly the values the
    // bands wrote.
    auto level = [&](int x, int y) {
        levelled v;
        v.c = colour_at(x, y);
        v.lsh = rgb_to_hsl(&v.c);
        v.lightness = round_nearest(lightness_of(v.lsh) + xadd[size_t(x)]);
        // After rounding, anything below 1 is at most 0, so it is set to 0 and values stay within
        // 0 to 255.
        if (v.lightness < 1) v.lightness = 0;
        if (v.lightness > 255) v.lightness = 255;
        // hsl_to_rgb takes hue, saturation, lightness from the low byte.
        const DWORD hsl = (v.lsh >> 16 & 0xFF) | (v.lsh & 0xFF00) | DWORD(v.lightness) << 16;
        v.rgb = hsl_to_rgb(&hsl);
        return v;
    };
    const int out_step = alpha ? 4 : 3;
    // This pass keeps nothing per band. Each band writes only its own output rows.
    zev_for_row_bands(h, [&](int, int first, int end) {
        for (int y = first; y < end; ++y) {
            const BYTE* src = static_cast<const BYTE*>(in.GetPixelAddress(0, y));
            BYTE* dst = static_cast<BYTE*>(out.GetPixelAddress(0, y));
            for (int x = 0; x < w; ++x, dst += out_step) {
                // The value is packed in DIB order, blue in the low byte.
                const DWORD rgb = level(x, y).rgb;
                dst[0] = BYTE(rgb);
                dst[1] = BYTE(rgb >> 8);
                dst[2] = BYTE(rgb >> 16);
                // Alpha is copied unchanged from byte 3 of the input pixel.
                if (alpha) dst[3] = src[ptrdiff_t(step) * x + 3];
            }
        }
    });
    for (int x = 0; x < w && illumination_traced_row < h; ++x) {
        const levelled v = level(x, illumination_traced_row);
        ZTRACE("%d, %d col: %#x HSL: %d, %d, %d xadd: %.1f LUM2: %d col2: %#x", x, illumination_traced_row,
               unsigned(v.c), int(v.lsh >> 16 & 0xFF), int(v.lsh >> 8 & 0xFF), lightness_of(v.lsh), xadd[size_t(x)],
               int(v.lightness), unsigned(v.rgb));
    }
    // The output is always encoded as PNG, whatever the extension of output_file.
    return zev_save_operation_image(out, output_file, ImageFormatPNG);
}
