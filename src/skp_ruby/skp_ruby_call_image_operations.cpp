// The image operations of Ruby scripts on pictures exported from the host's views: merging
// colour, edge and shadow passes, alpha pictures, trims, tileable textures, bump maps and
// illumination levelling. Each answers true when it wrote its output, false when an input
// cannot be read or the output cannot be written, and (where the method says so) nil when the
// pictures' sizes do not fit together.
#include "skp_ruby.h"
#include "skp_ruby_call.h"
#include "skp_ruby_members.h"
#include "zev/imaging/zev_alpha_images.h"
#include "zev/imaging/zev_alpha_merge.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_edge_merging.h"
#include "zev/imaging/zev_illumination.h"
#include "zev/imaging/zev_key_colour_alpha.h"
#include "zev/imaging/zev_pass_merging.h"
#include "zev/imaging/zev_reference_trim.h"
#include "zev/imaging/zev_shadow_merging.h"
#include "zev/imaging/zev_tileable_textures.h"
#include "zev/imaging/zev_trimming.h"

namespace {

VALUE result_to_value(zev_image_result result)
{
    switch (result) {
    case zev_image_result::done:
        return Qtrue;
    case zev_image_result::failed:
        return Qfalse;
    case zev_image_result::size_mismatch:
        break;
    }
    return Qnil;
}

// The shadow merge's options object, member by member in the order they are read.
using shadow_row = zev_member_row<zev_shadow_options>;
constexpr shadow_row shadow_option_rows[] = {
    {"base_image_name", &zev_shadow_options::base_image_name},
    {"shadow_mask_image_name", &zev_shadow_options::shadow_mask_image_name},
    {"edge_image_name", &zev_shadow_options::edge_image_name},
    {"shadow_image_name", &zev_shadow_options::shadow_image_name},
    {"pattern_image_name1", &zev_shadow_options::pattern_image_name1},
    {"pattern_image_name2", &zev_shadow_options::pattern_image_name2},
    {"shadow_color", &zev_shadow_options::shadow_color},
    {"shadow_color_inverted", &zev_shadow_options::shadow_color_inverted},
    {"soft_shadow_area_mask", &zev_shadow_options::soft_shadow_area_mask},
    {"use_pattern_image", &zev_shadow_options::use_pattern_image},
    {"pattern_repeat_mode", &zev_shadow_options::pattern_repeat_mode},
    {"pattern_scale", &zev_shadow_options::pattern_scale},
    {"use_criss_cross_shadows", &zev_shadow_options::use_criss_cross_shadows},
    {"shadow_opacity", &zev_shadow_options::shadow_opacity},
    {"shadow_invert_mode", &zev_shadow_options::shadow_invert_mode},
};

}  // namespace

// call-seq: dll_call_merge_images(folder, count, unused, output_file) -> true, false or nil
//
// Averages the series "<folder>/Shadow000.png" ... (count pictures) into the output; nil when
// a picture of the series differs in size from the first.
static VALUE dll_call_merge_images(VALUE self, VALUE folder, VALUE count, VALUE unused, VALUE output_file)
{
    return VOSTOOLS_CALL(dll_call_merge_images, [&] {
        cl_ruby& r = *get_cl_ruby();
        return result_to_value(merge_images(r.value_to_string(folder), r.value_to_int(count), r.value_to_string(output_file)));
    });
}
ZEV_RUBY_METHOD(dll_call_merge_images, 4);

// call-seq: dll_call_combine_images(rule, first_file, second_file, output_file) -> true, false or nil
//
// Combines two pictures of one view by "AVERAGE", "KEEP_DIFFERENCES", "MERGE_SHADOW" or
// "MASK_SHADOW"; false for another rule, nil when the sizes differ.
static VALUE dll_call_combine_images(VALUE self, VALUE rule, VALUE first_file, VALUE second_file, VALUE output_file)
{
    return VOSTOOLS_CALL(dll_call_combine_images, [&] {
        cl_ruby& r = *get_cl_ruby();
        return result_to_value(combine_images(r.value_to_string(rule), r.value_to_string(first_file),
                                              r.value_to_string(second_file), r.value_to_string(output_file)));
    });
}
ZEV_RUBY_METHOD(dll_call_combine_images, 4);

// call-seq: dll_call_merge_edges(image_file, edge_file, output_file, strength, mode) -> true, false or nil
//
// Mixes the edge pass into the picture with the strength (0 keeps the picture, 1 puts the edge
// colour in full); mode 1 on every other pixel only. Nil when the edge pass is smaller.
static VALUE dll_call_merge_edges(VALUE self, VALUE image_file, VALUE edge_file, VALUE output_file, VALUE strength,
                                  VALUE mode)
{
    return VOSTOOLS_CALL(dll_call_merge_edges, [&] {
        cl_ruby& r = *get_cl_ruby();
        return result_to_value(merge_edges(r.value_to_string(image_file), r.value_to_string(edge_file),
                                           r.value_to_string(output_file), r.value_to_double(strength),
                                           r.value_to_int(mode)));
    });
}
ZEV_RUBY_METHOD(dll_call_merge_edges, 5);

// call-seq: dll_call_merge_shadows(folder, options, output_file) -> true, false or nil
//
// Paints the shadows of the passes that the options object names into its base picture. The
// object answers base_image_name, shadow_mask_image_name, edge_image_name, shadow_image_name,
// pattern_image_name1, pattern_image_name2, shadow_color, shadow_color_inverted,
// soft_shadow_area_mask, use_pattern_image, pattern_repeat_mode, pattern_scale,
// use_criss_cross_shadows, shadow_opacity and shadow_invert_mode; one it lacks is a note and reads
// as empty text, 0, false or 0.0, and nil reads every member so. The folder (ending in a separator) receives "Masked_Shadows.png" when the
// mask is used. Nil when the passes' sizes do not fit.
static VALUE dll_call_merge_shadows(VALUE self, VALUE folder, VALUE options, VALUE output_file)
{
    return VOSTOOLS_CALL(dll_call_merge_shadows, [&] {
        cl_ruby& r = *get_cl_ruby();
        const zev_shadow_options o = zev_read_members(r, options, shadow_option_rows);
        return result_to_value(merge_shadows(r.value_to_string(folder), o, r.value_to_string(output_file)));
    });
}
ZEV_RUBY_METHOD(dll_call_merge_shadows, 3);

// call-seq: dll_call_trim_image2(image_file, reference_file, output_file) -> true, false or nil
//
// Crops the picture to the box of the reference's pixels that differ from its top-left pixel;
// false when there are none, nil when the picture does not cover the box.
static VALUE dll_call_trim_image2(VALUE self, VALUE image_file, VALUE reference_file, VALUE output_file)
{
    return VOSTOOLS_CALL(dll_call_trim_image2, [&] {
        cl_ruby& r = *get_cl_ruby();
        return result_to_value(
            trim_image2(r.value_to_string(image_file), r.value_to_string(reference_file), r.value_to_string(output_file)));
    });
}
ZEV_RUBY_METHOD(dll_call_trim_image2, 3);

// call-seq: dll_call_test_image(input_file, output_file, mode) -> true or false
//
// Copies the picture into a 32-bit picture through the row cache (1), the pixel memory (2) or
// the device context (3), or copies nothing (any other mode), timed by the trace lines
// "START MODE" and "END MODE".
static VALUE dll_call_test_image(VALUE self, VALUE input_file, VALUE output_file, VALUE mode)
{
    return VOSTOOLS_CALL(dll_call_test_image, [&] {
        cl_ruby& r = *get_cl_ruby();
        return cl_ruby::bool_to_value(
            test_image(r.value_to_string(input_file), r.value_to_string(output_file), r.value_to_int(mode)));
    });
}
ZEV_RUBY_METHOD(dll_call_test_image, 3);

// call-seq: dll_call_make_alpha(input_file, output_file, trim, key_color) -> true or false
//
// A PNG with alpha whose pixels of exactly the key colour are transparent; with trim, cut to
// the box of the other pixels.
static VALUE dll_call_make_alpha(VALUE self, VALUE input_file, VALUE output_file, VALUE trim, VALUE key_color)
{
    return ZUZE_CALL(dll_call_make_alpha, [&] {
        cl_ruby& r = *get_cl_ruby();
        return cl_ruby::bool_to_value(make_alpha(r.value_to_string(input_file), r.value_to_string(output_file),
                                                 r.value_to_bool(trim), r.value_to_COLORREF(key_color)));
    });
}
ZEV_RUBY_METHOD(dll_call_make_alpha, 4);

// call-seq: dll_call_make_alpha2(first_file, second_file, output_file, trim, key_color) -> true or false
//
// As dll_call_make_alpha from two pictures of one size: where they differ, the second's colour
// with alpha 100. False when the sizes differ.
static VALUE dll_call_make_alpha2(VALUE self, VALUE first_file, VALUE second_file, VALUE output_file, VALUE trim,
                                  VALUE key_color)
{
    return ZUZE_CALL(dll_call_make_alpha2, [&] {
        cl_ruby& r = *get_cl_ruby();
        return cl_ruby::bool_to_value(make_alpha2(r.value_to_string(first_file), r.value_to_string(second_file),
                                                  r.value_to_string(output_file), r.value_to_bool(trim),
                                                  r.value_to_COLORREF(key_color)));
    });
}
ZEV_RUBY_METHOD(dll_call_make_alpha2, 5);

// call-seq: dll_call_add_alpha(input_file, output_file, key_color, key_from_first_pixel, trim) -> true or false
//
// A PNG with alpha whose pixels within the tolerance setting "ialpha_swap_tolerance" (percent)
// of the key colour (or of the top-left pixel's colour) are transparent; with trim, cut to the
// box of the opaque pixels.
static VALUE dll_call_add_alpha(VALUE self, VALUE input_file, VALUE output_file, VALUE key_color,
                                VALUE key_from_first_pixel, VALUE trim)
{
    return VOSTOOLS_CALL(dll_call_add_alpha, [&] {
        cl_ruby& r = *get_cl_ruby();
        return cl_ruby::bool_to_value(add_alpha(r.value_to_string(input_file), r.value_to_string(output_file),
                                                r.value_to_COLORREF(key_color), r.value_to_bool(key_from_first_pixel),
                                                r.value_to_bool(trim)));
    });
}
ZEV_RUBY_METHOD(dll_call_add_alpha, 5);

// ---- the operations that take only texts and answer true or false, one row each -----------------

namespace {

// Every argument is a text (a file name or a mode); the answer is whether the operation wrote
// its output.
template <auto Operation, class... Texts>
VALUE texts_to_bool(Texts... texts)
{
    cl_ruby& r = *get_cl_ruby();
    return cl_ruby::bool_to_value(Operation(r.value_to_string(texts)...));
}

constexpr zev_method_row<VALUE(VALUE, VALUE, VALUE)> three_text_rows[] = {
    // call-seq: dll_call_merge_alpha_image(lower_file, upper_file, output_file) -> true or false
    //
    // Lays the upper picture over the lower one by the upper one's alpha, in the area they share
    // from their top left corners, and writes the result in the format of the output's extension.
    {"dll_call_merge_alpha_image", &texts_to_bool<merge_alpha_image>},
    // call-seq: dll_call_make_tileable(input_file, output_file, mode) -> true or false
    //
    // A texture that tiles without seams, at the picture's size rounded down to even numbers; mode
    // "r" blends through the radial mask, any other text through the linear one. The shifted copy,
    // the mask and the two weighted pictures are written to the temporary folder beside.
    {"dll_call_make_tileable", &texts_to_bool<make_tileable>},
};

constexpr zev_method_row<VALUE(VALUE, VALUE)> two_text_rows[] = {
    // call-seq: dll_call_make_bump_map(input_file, bump_map_file) -> true or false
    //
    // Runs the bump-map tool on the picture at the size of the last trimmed picture and waits for
    // it; false when no picture has been trimmed yet or the tool cannot be started.
    {"dll_call_make_bump_map", &texts_to_bool<make_bump_map>},
    // call-seq: dll_call_trim_alpha(input_file, output_file) -> true or false
    //
    // Cuts the picture to the box of its pixels that are not fully transparent; a PNG with alpha.
    {"dll_call_trim_alpha", &texts_to_bool<trim_alpha>},
    // call-seq: dll_call_trim_image(input_file, output_file) -> true or false
    //
    // Cuts the picture to the box of its pixels that are not pure white, in the format of the
    // output's extension.
    {"dll_call_trim_image", &texts_to_bool<trim_image>},
    // call-seq: dll_call_adjust_illumination(input_file, output_file) -> true or false
    //
    // Levels light that falls off from left to right: the straight line through the columns' mean
    // lightness is taken out of every pixel, hue and saturation kept; written as PNG.
    {"dll_call_adjust_illumination", &texts_to_bool<adjust_illumination>},
};

[[maybe_unused]] const bool three_text_registered = zev_register_rows<three_text_rows, VALUE, VALUE, VALUE>();
[[maybe_unused]] const bool two_text_registered = zev_register_rows<two_text_rows, VALUE, VALUE>();

}  // namespace
