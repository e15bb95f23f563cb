// Tileable textures: a picture blended with a copy of itself shifted by half its width and
// height, through a mask that keeps the picture in the middle and the shifted copy, which runs
// on across the seams, along the border.
#pragma once

#include "platform/cstring.h"

// The mode text that selects the radial mask; any other text selects the linear one.
constexpr const char* tileable_radial_mode = "r";
// The side files, all in the temporary folder: the shifted copy, and the mask and the two
// weighted pictures of each mode.
constexpr const char* tileable_offset_file = "diagonal.png";
struct zev_tileable_side_files {
    const char* mask;
    const char* first_weights;
    const char* second_weights;
};
constexpr zev_tileable_side_files tileable_radial_files{"radial_mask.png", "radial_merge1.png", "radial_merge2.png"};
constexpr zev_tileable_side_files tileable_linear_files{"linear_mask.png", "linear_merge1.png", "linear_merge2.png"};

// The mask value (1 to 255) at (x, y) of the top-left quarter of a w x h picture (w and h
// even); the other quarters mirror it. Linear: a pyramid, 1 along the border. Radial: falls off
// gently with the elliptical distance from the middle, to 164 at the corners.
int tileable_mask_value(int x, int y, int w, int h, bool radial);

// Makes the picture tileable into output_file, at its size rounded down to even numbers, and
// writes the side files. False, writing nothing, when the input cannot be loaded or is narrower
// or lower than two pixels; false when the output cannot be written.
bool make_tileable(const CString& input_file, const CString& output_file, const CString& mode);
