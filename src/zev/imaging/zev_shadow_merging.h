// Composing the final picture of a view from its passes: shadows painted into the colour pass
// in a chosen colour and opacity, optionally through hatching patterns, optionally inverted,
// over a base that may be washed towards white, black or grey.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/imaging/zev_image_results.h"

class cl_fast_image;

// The options of a shadow merge (the Ruby side passes an object with these members).
struct zev_shadow_options {
    CString base_image_name;         // the view in colour
    CString shadow_mask_image_name;  // where soft shadows may fall (read when the mask mode is above 0)
    CString edge_image_name;         // the model's edges alone
    CString shadow_image_name;       // the view with its shadows
    CString pattern_image_name1;     // hatching, dark on white (read when use_pattern_image is set)
    CString pattern_image_name2;     // the second hatching for darker shadows (when not empty)
    COLORREF shadow_color = 0;
    COLORREF shadow_color_inverted = 0;
    int soft_shadow_area_mask = 0;  // 1: a bright mask clears the shadow; 2: a dark mask clears it
    bool use_pattern_image = false;
    int pattern_repeat_mode = 0;  // 0 tiled, 1 stretched, 2 placed once in the middle
    double pattern_scale = 1.0;   // output pixels per pattern pixel in modes 0 and 2; above 0
    bool use_criss_cross_shadows = false;
    int shadow_opacity = 0;      // percent
    int shadow_invert_mode = 0;  // 0 shadows, 1 inverted shadows, 2 both, other values no paint
};

// The settings (percent) of the darkness from which the second pattern takes over, and of how
// far the base is washed.
constexpr const char* criss_cross_cutoff_setting = "iquillo_criss_cross_cutoff";
constexpr const char* shadow_image_wash_setting = "iquillo_shadow_image_wash";
// The side file of the masked shadows, written in the folder.
constexpr const char* masked_shadows_file = "Masked_Shadows.png";
// A mask pixel brighter (mode 1) or darker (mode 2) than this clears the shadow.
constexpr int shadow_mask_luminance = 128;
// Edge pixels drawn alike in the shadow and edge passes, with red below this, are no shadow.
constexpr int shadow_edge_red_limit = 192;

// Merges the passes into output_file. The folder (ending in a separator) receives
// "Masked_Shadows.png" when the mask is used, before the later steps. Failed when a picture
// cannot be loaded, the pattern scale is not above 0 where it is used, or the output cannot be
// written; size_mismatch when the shadow pass differs in size from the base, or the mask or the
// edge pass is smaller than it, or the merge itself fails.
zev_image_result merge_shadows(const CString& folder, const zev_shadow_options& options, const CString& output_file);

// Paints one pixel of the result: the darkness d = 1 - red / 255 of the source at (x, y) above
// low, ramped up to high, weighted by the pattern's darkness at the pixel's pattern position
// (1 without a pattern) and the opacity, mixes the colour into the result's pixel.
void apply_shadow_pattern(int x, int y, cl_fast_image& result, cl_fast_image& pattern, cl_fast_image& source,
                          COLORREF colour, int repeat_mode, double scale, double opacity, double low, double high);
