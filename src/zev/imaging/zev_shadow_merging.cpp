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

namespace {

// The pictures of one merge; a pattern not asked for holds no bitmap and paints evenly.
struct shadow_passes {
    cl_fast_image base, shadow, mask, edge, pattern1, pattern2;
};

// Clears the shadow wherever the area mask says soft shadows may not fall. The mask and the
// shadow pass are at least w x h.
void apply_area_mask(shadow_passes& p, int mode, int w, int h)
{
    const int mask_step = p.mask.GetBPP() / 8, shadow_step = p.shadow.GetBPP() / 8;
    for (int y = 0; y < h; ++y) {
        const BYTE* m = static_cast<const BYTE*>(p.mask.GetPixelAddress(0, y));
        BYTE* s = static_cast<BYTE*>(p.shadow.GetPixelAddress(0, y));
        for (int x = 0; x < w; ++x, m += mask_step, s += shadow_step) {
            const int l = int(color_to_luminance(RGB(m[2], m[1], m[0]), 0));
            if ((mode == 1 && l > shadow_mask_luminance) || (mode == 2 && l < shadow_mask_luminance))
                std::memset(s, 0xFF, 3);
        }
    }
}

bool shadow_height_differs(const cl_fast_image& shadow, int h)
{
    if (shadow.GetHeight() == h) return false;
    ZERROR("Image sizes do not match");
    return true;
}

// Loads the passes in their order and compares their sizes with the base's; the area mask is
// applied (and its side file written) only once every picture it touches has been measured.
zev_image_result load_shadow_passes(const CString& folder, const zev_shadow_options& o, shadow_passes& p)
{
    if (!load_or_trace(p.base, o.base_image_name, "Could not load base image: %s")) return zev_image_result::failed;
    const int w = p.base.GetWidth(), h = p.base.GetHeight();
    ZTRACE("IMAGE BASE: %d %d", w, h);
    if (!load_or_trace(p.shadow, o.shadow_image_name, "Could not load shadow shadow_image image: %s"))
        return zev_image_result::failed;
    if (p.shadow.GetWidth() != w) {
        ZERROR("Image sizes do not match. You cannot reuse Soft Shadows if you have changed the model, view, or "
               "SketchUp window size.");
        return zev_image_result::size_mismatch;
    }
    if (o.soft_shadow_area_mask > 0) {
        if (!load_or_trace(p.mask, o.shadow_mask_image_name, "Could not load 'shadow_mask_image_name' image: %s"))
            return zev_image_result::failed;
        // The mask is read at every pixel of the base: a shorter one would clear nothing below it.
        if (p.mask.GetWidth() != w || p.mask.GetHeight() < h) {
            ZERROR("Image sizes do not match.");
            return zev_image_result::size_mismatch;
        }
        // Every row of the base is written into the shadow pass: a shorter one is refused first.
        if (shadow_height_differs(p.shadow, h)) return zev_image_result::size_mismatch;
        apply_area_mask(p, o.soft_shadow_area_mask, w, h);
        // A side file: the merge goes on when it cannot be written (the reason is traced).
        zev_save_operation_image(p.shadow, folder + masked_shadows_file);
    }
    ZTRACE("LOAD: %s", o.edge_image_name.GetString());
    if (!load_or_trace(p.edge, o.edge_image_name, "Could not load image: %s")) return zev_image_result::failed;
    if (o.use_pattern_image) {
        ZTRACE("LOAD: %s", o.pattern_image_name1.GetString());
        if (!load_or_trace(p.pattern1, o.pattern_image_name1, "Could not load image: %s"))
            return zev_image_result::failed;
        if (!o.pattern_image_name2.IsEmpty() &&
            !load_or_trace(p.pattern2, o.pattern_image_name2, "Could not load image: %s"))
            return zev_image_result::failed;
        const bool scaled = o.pattern_repeat_mode == repeat_tiled || o.pattern_repeat_mode == repeat_once;
        if (scaled && !(o.pattern_scale > 0.0 && std::isfinite(o.pattern_scale))) {
            ZERROR("The pattern scale must be above 0: %g", o.pattern_scale);
            return zev_image_result::failed;
        }
    }
    if (shadow_height_differs(p.shadow, h)) return zev_image_result::size_mismatch;
    // The edge pass is read at every pixel of the base: beyond a smaller one it would read white.
    if (p.edge.GetWidth() < w || p.edge.GetHeight() < h) {
        ZERROR("Image sizes do not match: the edge image is %d x %d, the base image %d x %d", p.edge.GetWidth(),
               p.edge.GetHeight(), w, h);
        return zev_image_result::size_mismatch;
    }
    return zev_image_result::done;
}

BYTE* row_of(cl_fast_image& image, int y) { return static_cast<BYTE*>(image.GetPixelAddress(0, y)); }

// True where the shadow pixel is an edge line drawn alike in both passes: never shadow.
bool is_edge_line(const BYTE* shadow, const BYTE* edge)
{
    return std::memcmp(shadow, edge, 3) == 0 && edge[2] < shadow_edge_red_limit;
}

// The inverted shadows (made before edge removal, with the same rule), then the edges taken out
// of the shadow pass. Every pass here is at least w x h.
void invert_and_remove_edges(shadow_passes& p, cl_fast_image* inverted, int w, int h)
{
    const int shadow_step = p.shadow.GetBPP() / 8, edge_step = p.edge.GetBPP() / 8;
    if (inverted) {
        ZTRACE("INVERT SHADOWS");
        for (int y = 0; y < h; ++y) {
            const BYTE* s = row_of(p.shadow, y);
            const BYTE* e = row_of(p.edge, y);
            BYTE* out = row_of(*inverted, y);
            for (int x = 0; x < w; ++x, s += shadow_step, e += edge_step, out += 3) {
                if (is_edge_line(s, e))
                    std::memset(out, 0xFF, 3);
                else
                    for (int c = 0; c < 3; ++c) out[c] = BYTE(255 - s[c]);
            }
        }
    }
    ZTRACE("REMOVE EDGES");
    for (int y = 0; y < h; ++y) {
        BYTE* s = row_of(p.shadow, y);
        const BYTE* e = row_of(p.edge, y);
        for (int x = 0; x < w; ++x, s += shadow_step, e += edge_step)
            if (is_edge_line(s, e)) std::memset(s, 0xFF, 3);
    }
}

// The sampler calls painted over each pixel, by invert mode and criss-cross: which pattern,
// which source (the shadow pass in the shadow colour, or its inversion in the inverted colour)
// and the darkness band.
enum class band_limit { shadow_low, inverted_low, cutoff, inverted_cutoff, high };
enum class paint_source { shadow, inverted };
struct paint_call {
    int pattern;  // 1 or 2
    paint_source source;
    band_limit low, high;
};
struct paint_calls {
    int count;
    paint_call calls[4];
};
using L = band_limit;
using S = paint_source;
constexpr paint_calls paint_table[3][2] = {
    // invert mode 0: the shadows
    {{1, {{1, S::shadow, L::shadow_low, L::high}}},
     {2, {{2, S::shadow, L::cutoff, L::high}, {1, S::shadow, L::shadow_low, L::cutoff}}}},
    // 1: the inverted shadows
    {{1, {{1, S::inverted, L::inverted_low, L::high}}},
     {2, {{2, S::inverted, L::inverted_cutoff, L::high}, {1, S::inverted, L::inverted_low, L::inverted_cutoff}}}},
    // 2: both
    {{2, {{1, S::shadow, L::shadow_low, L::high}, {2, S::inverted, L::shadow_low, L::high}}},
     {4,
      {{2, S::shadow, L::cutoff, L::high},
       {2, S::inverted, L::cutoff, L::high},
       {1, S::inverted, L::shadow_low, L::cutoff},
       {1, S::shadow, L::shadow_low, L::cutoff}}}},
};

// The washed base painted through the table's calls into the result, rows side by side. False
// when a band failed.
bool paint_result(shadow_passes& p, cl_fast_image& inverted, cl_fast_image& result, const zev_shadow_options& o)
{
    const int w = p.base.GetWidth(), h = p.base.GetHeight();
    cl_global_variable_array& globals = get_global_variable_array();
    const double k = globals.get_global_int(criss_cross_cutoff_setting, false, 0) * percent;
    const double wash = globals.get_global_int(shadow_image_wash_setting, false, 0) * percent;
    double limits[5];
    limits[int(L::shadow_low)] = shadow_low;
    limits[int(L::inverted_low)] = inverted_low;
    limits[int(L::cutoff)] = k;
    limits[int(L::inverted_cutoff)] = k * 0.5 + 0.5;
    limits[int(L::high)] = band_high;
    const double opacity = o.shadow_opacity * percent;
    const bool painted = o.shadow_invert_mode >= 0 && o.shadow_invert_mode <= 2;
    const paint_calls& calls = paint_table[painted ? o.shadow_invert_mode : 0][o.use_criss_cross_shadows ? 1 : 0];
    const int shadow_step = p.shadow.GetBPP() / 8, base_step = p.base.GetBPP() / 8;
    ZTRACE("MERGE IMAGES");
    std::atomic<bool> failed{false};
    zev_for_row_bands(h, [&](int, int first, int end) {
        try {
            for (int y = first; y < end; ++y) {
                const BYTE* b = row_of(p.base, y);
                BYTE* out = row_of(result, y);
                const BYTE* shadow_row = row_of(p.shadow, y);
                const BYTE* inverted_row = inverted.IsNull() ? nullptr : row_of(inverted, y);
                for (int x = 0; x < w; ++x, b += base_step, out += 3) {
                    if (wash > 0)
                        for (int c = 0; c < 3; ++c) out[c] = washed(b[c], wash, o.shadow_invert_mode);
                    else
                        std::memcpy(out, b, 3);
                    if (!painted) continue;
                    for (int i = 0; i < calls.count; ++i) {
                        const paint_call& call = calls.calls[i];
                        const bool from_shadow = call.source == S::shadow;
                        const int red = from_shadow ? shadow_row[ptrdiff_t(shadow_step) * x + 2] : inverted_row[3 * x + 2];
                        paint_shadow_pixel(x, y, out, w, h, call.pattern == 1 ? p.pattern1 : p.pattern2, red,
                                           from_shadow ? o.shadow_color : o.shadow_color_inverted,
                                           o.pattern_repeat_mode, o.pattern_scale, opacity, limits[int(call.low)],
                                           limits[int(call.high)]);
                    }
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
    });
    return !failed;
}

}  // namespace

zev_image_result merge_shadows(const CString& folder, const zev_shadow_options& o, const CString& output_file)
{
    // Every pass the merge reads, decoded side by side.
    std::vector<CString> files{o.base_image_name, o.shadow_image_name, o.edge_image_name};
    if (o.soft_shadow_area_mask > 0) files.push_back(o.shadow_mask_image_name);
    if (o.use_pattern_image) files.insert(files.end(), {o.pattern_image_name1, o.pattern_image_name2});
    const zev_image_prefetch prefetch(files);
    shadow_passes p;
    const zev_image_result loaded = load_shadow_passes(folder, o, p);
    if (loaded != zev_image_result::done) return loaded;
    const int w = p.base.GetWidth(), h = p.base.GetHeight();
    cl_fast_image inverted, result;
    if (o.shadow_invert_mode > 0 && !inverted.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    invert_and_remove_edges(p, inverted.IsNull() ? nullptr : &inverted, w, h);
    ZTRACE("Create IMAGE_OUT");
    if (!result.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    if (!paint_result(p, inverted, result, o)) {
        ZERROR("Error while merging images");
        return zev_image_result::size_mismatch;
    }
    ZTRACE("SAVE IMAGE: %s", output_file.GetString());
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}
