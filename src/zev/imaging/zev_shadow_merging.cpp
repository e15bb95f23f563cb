// The shadow merge: preparation of the passes, inversion, edge removal, wash and the pattern
// sampler.
#include "zev/imaging/zev_shadow_merging.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_math.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"
#include "zev/imaging/zev_pass_merging.h"

namespace {

constexpr COLORREF white = 0xFFFFFF;
// Darkness limits of the shadow bands: painted shadows start at 0.1, inverted ones at 0.5.
constexpr double shadow_low = 0.1;
constexpr double inverted_low = 0.5;
constexpr double band_high = 1.0;
constexpr double percent = 0.01;
constexpr double grey_wash = 128.0;

enum repeat_mode { repeat_tiled = 0, repeat_stretched = 1, repeat_once = 2 };

bool load_or_trace(cl_fast_image& image, const CString& file, const char* message)
{
    if (zev_load_operation_image(image, file)) return true;
    ZERROR(message, file.GetString());
    zev_note_load_reason(image);
    return false;
}

// Washes one channel of the base towards white (mode 0), black (1) or grey (2).
BYTE washed(int v, double wash, int invert_mode)
{
    switch (invert_mode) {
    case 0:
        return zev_channel(v * (1 - wash) + wash * 255);
    case 1:
        return zev_channel(v * (1 - wash));
    case 2:
        return zev_channel(v * (1 - wash) + wash * grey_wash);
    default:
        return BYTE(v);
    }
}

}  // namespace

namespace {

// apply_shadow_pattern on the result's pixel at out (blue, green, red) with the source's red at
// (x, y); the result is rw x rh. Reads the pattern through its rows only, so that rows of the
// result can be painted side by side.
void paint_shadow_pixel(int x, int y, BYTE* out, int rw, int rh, const cl_fast_image& pattern, int source_red,
                        COLORREF colour, int repeat_mode, double scale, double opacity, double low, double high)
{
    const double d = 1.0 - source_red / 255.0;
    if (d < low) return;
    // A band whose limits meet (or cross) paints in full from its low limit.
    double ramp = high > low ? (d - low) / (high - low) : 1.0;
    if (ramp > 1.0) ramp = 1.0;
    double p = 1.0;
    if (!pattern.IsNull()) {
        const int pw = pattern.GetWidth(), ph = pattern.GetHeight();
        // Positions are worked out in double precision and truncated, so that no scale can
        // overflow them.
        double fx = 0, fy = 0;
        switch (repeat_mode) {
        case repeat_tiled:
            fx = std::fmod(round_nearest(x / scale), pw);
            fy = std::fmod(round_nearest(y / scale), ph);
            break;
        case repeat_stretched:
            fx = double(static_cast<long long>(pw) * x / rw);
            fy = double(static_cast<long long>(ph) * y / rh);
            break;
        case repeat_once:
            fx = std::trunc(x / scale - (rw - pw * scale) * 0.5);
            fy = std::trunc(y / scale - (rh - ph * scale) * 0.5);
            break;
        default:
            break;
        }
        // Outside the pattern (placed once) reads as white: nothing to paint.
        if (!(fx >= 0 && fy >= 0 && fx < pw && fy < ph)) return;
        const int px = int(fx), py = int(fy);
        const BYTE* pattern_pixel = static_cast<const BYTE*>(pattern.GetPixelAddress(px, py));
        p = 1.0 - pattern_pixel[2] / 255.0;
    }
    const double w = p * ramp * opacity;
    auto mix = [w](int c, int paint) { return zev_channel(c * (1 - w) + paint * w); };
    out[2] = mix(out[2], GetRValue(colour));
    out[1] = mix(out[1], GetGValue(colour));
    out[0] = mix(out[0], GetBValue(colour));
}

}  // namespace

void apply_shadow_pattern(int x, int y, cl_fast_image& result, cl_fast_image& pattern, cl_fast_image& source,
                          COLORREF colour, int repeat_mode, double scale, double opacity, double low, double high)
{
    // Outside the result nothing is painted; outside the source its red reads as white.
    if (x < 0 || y < 0 || x >= result.GetWidth() || y >= result.GetHeight() || result.GetBPP() < 24) return;
    const int source_red = GetRValue(source.GetPixel(x, y));
    BYTE* out = static_cast<BYTE*>(result.GetPixelAddress(x, y));
    paint_shadow_pixel(x, y, out, result.GetWidth(), result.GetHeight(), pattern, source_red, colour, repeat_mode,
                       scale, opacity, low, high);
}

zev_image_result merge_shadows(const CString& folder, const zev_shadow_options& o, const CString& output_file)
{
    // Every pass the merge reads, decoded side by side.
    std::vector<CString> passes{o.base_image_name, o.shadow_image_name, o.edge_image_name};
    if (o.soft_shadow_area_mask > 0) passes.push_back(o.shadow_mask_image_name);
    if (o.use_pattern_image) passes.insert(passes.end(), {o.pattern_image_name1, o.pattern_image_name2});
    const zev_image_prefetch prefetch(passes);
    cl_fast_image base, shadow, mask, edge, pattern1, pattern2, inverted, result;
    if (!load_or_trace(base, o.base_image_name, "Could not load base image: %s")) return zev_image_result::failed;
    const int w = base.GetWidth(), h = base.GetHeight();
    ZTRACE("IMAGE BASE: %d %d", w, h);
    if (!load_or_trace(shadow, o.shadow_image_name, "Could not load shadow shadow_image image: %s"))
        return zev_image_result::failed;
    if (shadow.GetWidth() != w) {
        ZERROR("Image sizes do not match. You cannot reuse Soft Shadows if you have changed the model, view, or "
               "SketchUp window size.");
        return zev_image_result::size_mismatch;
    }
    if (o.soft_shadow_area_mask > 0) {
        if (!load_or_trace(mask, o.shadow_mask_image_name, "Could not load 'shadow_mask_image_name' image: %s"))
            return zev_image_result::failed;
        // The mask is read at every pixel of the base: a shorter one would clear nothing below it.
        if (mask.GetWidth() != w || mask.GetHeight() < h) {
            ZERROR("Image sizes do not match.");
            return zev_image_result::size_mismatch;
        }
        const int mask_step = mask.GetBPP() / 8, shadow_step = shadow.GetBPP() / 8;
        for (int y = 0; y < h; ++y) {
            const BYTE* m = static_cast<const BYTE*>(mask.GetPixelAddress(0, y));
            BYTE* s = static_cast<BYTE*>(shadow.GetPixelAddress(0, y));
            for (int x = 0; x < w; ++x, m += mask_step, s += shadow_step) {
                const int l = int(color_to_luminance(RGB(m[2], m[1], m[0]), 0));
                if ((o.soft_shadow_area_mask == 1 && l > shadow_mask_luminance) ||
                    (o.soft_shadow_area_mask == 2 && l < shadow_mask_luminance))
                    std::memset(s, 0xFF, 3);
            }
        }
        // A side file: the merge goes on when it cannot be written (the reason is traced).
        zev_save_operation_image(shadow, folder + masked_shadows_file);
    }
    ZTRACE("LOAD: %s", o.edge_image_name.GetString());
    if (!load_or_trace(edge, o.edge_image_name, "Could not load image: %s")) return zev_image_result::failed;
    if (o.use_pattern_image) {
        ZTRACE("LOAD: %s", o.pattern_image_name1.GetString());
        if (!load_or_trace(pattern1, o.pattern_image_name1, "Could not load image: %s")) return zev_image_result::failed;
        if (!o.pattern_image_name2.IsEmpty() &&
            !load_or_trace(pattern2, o.pattern_image_name2, "Could not load image: %s"))
            return zev_image_result::failed;
        const bool scaled = o.pattern_repeat_mode == repeat_tiled || o.pattern_repeat_mode == repeat_once;
        if (scaled && !(o.pattern_scale > 0.0 && std::isfinite(o.pattern_scale))) {
            ZERROR("The pattern scale must be above 0: %g", o.pattern_scale);
            return zev_image_result::failed;
        }
    }
    if (shadow.GetHeight() != h) {
        ZERROR("Image sizes do not match");
        return zev_image_result::size_mismatch;
    }
    // The edge pass is read at every pixel of the base: beyond a smaller one it would read white.
    if (edge.GetWidth() < w || edge.GetHeight() < h) {
        ZERROR("Image sizes do not match: the edge image is %d x %d, the base image %d x %d", edge.GetWidth(),
               edge.GetHeight(), w, h);
        return zev_image_result::size_mismatch;
    }

    // Rows through pointers from here; pixels are blue, green, red (and a fourth byte).
    auto row_of = [](cl_fast_image& image, int y) { return static_cast<BYTE*>(image.GetPixelAddress(0, y)); };
    const int shadow_step = shadow.GetBPP() / 8, edge_step = edge.GetBPP() / 8, base_step = base.GetBPP() / 8;
    if (o.shadow_invert_mode > 0) {
        ZTRACE("INVERT SHADOWS");
        if (!inverted.Create(w, h, 24)) {
            ZERROR("Could not create image: %d x %d", w, h);
            return zev_image_result::failed;
        }
        for (int y = 0; y < h; ++y) {
            const BYTE* s = row_of(shadow, y);
            const BYTE* e = row_of(edge, y);
            BYTE* out = row_of(inverted, y);
            for (int x = 0; x < w; ++x, s += shadow_step, e += edge_step, out += 3) {
                if (std::memcmp(s, e, 3) == 0 && e[2] < shadow_edge_red_limit)
                    std::memset(out, 0xFF, 3);
                else
                    for (int c = 0; c < 3; ++c) out[c] = BYTE(255 - s[c]);
            }
        }
    }
    ZTRACE("REMOVE EDGES");
    for (int y = 0; y < h; ++y) {
        BYTE* s = row_of(shadow, y);
        const BYTE* e = row_of(edge, y);
        for (int x = 0; x < w; ++x, s += shadow_step, e += edge_step)
            if (std::memcmp(s, e, 3) == 0 && e[2] < shadow_edge_red_limit) std::memset(s, 0xFF, 3);
    }

    ZTRACE("Create IMAGE_OUT");
    if (!result.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    cl_global_variable_array& globals = get_global_variable_array();
    const double k = globals.get_global_int(criss_cross_cutoff_setting, false, 0) * percent;
    const double wash = globals.get_global_int(shadow_image_wash_setting, false, 0) * percent;
    const double k2 = k * 0.5 + 0.5;
    const double opacity = o.shadow_opacity * percent;
    const COLORREF colour = o.shadow_color, inverted_colour = o.shadow_color_inverted;
    const int mode = o.pattern_repeat_mode;
    const double scale = o.pattern_scale;
    ZTRACE("MERGE IMAGES");
    // The rows of the merge side by side; a failure in any band fails the merge.
    std::atomic<bool> failed{false};
    zev_for_row_bands(h, [&](int, int first, int end) {
        try {
            for (int y = first; y < end; ++y) {
                const BYTE* b = row_of(base, y);
                BYTE* out = row_of(result, y);
                const BYTE* shadow_row = row_of(shadow, y);
                const BYTE* inverted_row = inverted.IsNull() ? nullptr : row_of(inverted, y);
                for (int x = 0; x < w; ++x, b += base_step, out += 3) {
                    if (wash > 0)
                        for (int c = 0; c < 3; ++c) out[c] = washed(b[c], wash, o.shadow_invert_mode);
                    else
                        std::memcpy(out, b, 3);
                    auto paint = [&](const cl_fast_image& pattern, const cl_fast_image& source, COLORREF c, double low,
                                     double high) {
                        // The source is the shadow pass or its inversion, both of the base's size.
                        const int red = &source == &shadow ? shadow_row[ptrdiff_t(shadow_step) * x + 2]
                                                           : inverted_row[3 * x + 2];
                        paint_shadow_pixel(x, y, out, w, h, pattern, red, c, mode, scale, opacity, low, high);
                    };
                    switch (o.shadow_invert_mode) {
                    case 0:
                        if (o.use_criss_cross_shadows) {
                            paint(pattern2, shadow, colour, k, band_high);
                            paint(pattern1, shadow, colour, shadow_low, k);
                        } else {
                            paint(pattern1, shadow, colour, shadow_low, band_high);
                        }
                        break;
                    case 1:
                        if (o.use_criss_cross_shadows) {
                            paint(pattern2, inverted, inverted_colour, k2, band_high);
                            paint(pattern1, inverted, inverted_colour, inverted_low, k2);
                        } else {
                            paint(pattern1, inverted, inverted_colour, inverted_low, band_high);
                        }
                        break;
                    case 2:
                        if (o.use_criss_cross_shadows) {
                            paint(pattern2, shadow, colour, k, band_high);
                            paint(pattern2, inverted, inverted_colour, k, band_high);
                            paint(pattern1, inverted, inverted_colour, shadow_low, k);
                            paint(pattern1, shadow, colour, shadow_low, k);
                        } else {
                            paint(pattern1, shadow, colour, shadow_low, band_high);
                            paint(pattern2, inverted, inverted_colour, shadow_low, band_high);
                        }
                        break;
                    default:
                        break;
                    }
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
    });
    if (failed) {
        ZERROR("Error while merging images");
        return zev_image_result::size_mismatch;
    }
    ZTRACE("SAVE IMAGE: %s", output_file.GetString());
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}
