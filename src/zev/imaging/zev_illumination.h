// Levelling light that falls off from one side of a picture to the other: the straight line
// fitted to the mean lightness of the columns is taken out of every pixel's lightness, hue and
// saturation kept.
#pragma once

#include "platform/cstring.h"

// The row whose pixels the levelling traces.
constexpr int illumination_traced_row = 5;

// The slope of the least-squares line through the column means (0 for one column).
double illumination_slope(const double* column_means, int columns);

// Writes the levelled picture to output_file as PNG (whatever its extension), 24 bits, or 32
// with the input's alpha when the input has more than 24. False, writing nothing, when the input
// cannot be loaded; false when the output cannot be written.
bool adjust_illumination(const CString& input_file, const CString& output_file);
