// The shadow merge: preparation of the passes, inversion, edge removal, wash and the pattern
// sampler.
#include "zev/imaging/zev_shadow_merging.h"

#include <cmath>
#include <exception>
#include <new>
#include <vector>

#include "zev/base/zev_globals.h"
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

void apply_shadow_pattern(int x, int y, cl_fast_image& result, cl_fast_image& pattern, cl_fast_image& source,
                          COLORREF colour, int repeat_mode, double scale, double opacity, double low, double high)
{
    const double d = 1.0 - GetRValue(source.GetPixel(x, y)) / 255.0;
    if (d < low) return;
    // A band whose limits meet (or cross) paints in full from its low limit.
    double ramp = high > low ? (d - low) / (high - low) : 1.0;
    if (ramp > 1.0) ramp = 1.0;
    double p = 1.0;
    if (!pattern.IsNull()) {
        const int pw = pattern.GetWidth(), ph = pattern.GetHeight();
        const int rw = result.GetWidth(), rh = result.GetHeight();
        // Positions are worked out in double precision and truncated, so that no scale can
        // overflow them.
        double fx = 0, fy = 0;
        switch (repeat_mode) {
        case repeat_tiled:
            fx = std::fmod(std::floor(x / scale + 0.49999), pw);
            fy = std::fmod(std::floor(y / scale + 0.49999), ph);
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
        p = 1.0 - GetRValue(pattern.GetPixel(px, py)) / 255.0;
    }
    const double w = p * ramp * opacity;
    const COLORREF cur = result.GetPixel(x, y);
    auto mix = [w](int c, int paint) { return zev_channel(c * (1 - w) + paint * w); };
    result.set_pixel_rgb(x, y, mix(GetRValue(cur), GetRValue(colour)), mix(GetGValue(cur), GetGValue(colour)),
                         mix(GetBValue(cur), GetBValue(colour)));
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
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int l = int(color_to_luminance(mask.GetPixel(x, y), 0));
                if ((o.soft_shadow_area_mask == 1 && l > shadow_mask_luminance) ||
                    (o.soft_shadow_area_mask == 2 && l < shadow_mask_luminance))
                    shadow.set_pixel(x, y, white);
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

    if (o.shadow_invert_mode > 0) {
        ZTRACE("INVERT SHADOWS");
        if (!inverted.Create(w, h, 24)) {
            ZERROR("Could not create image: %d x %d", w, h);
            return zev_image_result::failed;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF s = shadow.GetPixel(x, y), e = edge.GetPixel(x, y);
                if (s == e && GetRValue(e) < shadow_edge_red_limit)
                    inverted.set_pixel(x, y, white);
                else
                    inverted.set_pixel_rgb(x, y, BYTE(255 - GetRValue(s)), BYTE(255 - GetGValue(s)),
                                           BYTE(255 - GetBValue(s)));
            }
    }
    ZTRACE("REMOVE EDGES");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF e = edge.GetPixel(x, y);
            if (shadow.GetPixel(x, y) == e && GetRValue(e) < shadow_edge_red_limit) shadow.set_pixel(x, y, white);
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
    try {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF b = base.GetPixel(x, y);
                if (wash > 0)
                    result.set_pixel_rgb(x, y, washed(GetRValue(b), wash, o.shadow_invert_mode),
                                         washed(GetGValue(b), wash, o.shadow_invert_mode),
                                         washed(GetBValue(b), wash, o.shadow_invert_mode));
                else
                    result.set_pixel(x, y, b);
                auto paint = [&](cl_fast_image& pattern, cl_fast_image& source, COLORREF c, double low, double high) {
                    apply_shadow_pattern(x, y, result, pattern, source, c, mode, scale, opacity, low, high);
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
    } catch (const std::exception&) {
        ZERROR("Error while merging images");
        return zev_image_result::size_mismatch;
    }
    ZTRACE("SAVE IMAGE: %s", output_file.GetString());
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}
