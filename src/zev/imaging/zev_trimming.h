// Cutting a picture down to the smallest rectangle that holds its content: the pixels that are
// not fully transparent, or the pixels that are not pure white.
#pragma once

#include "platform/cstring.h"

// Keeps the box of the pixels whose alpha is not 0 (every pixel of a picture without alpha)
// and writes it as a 32-bit PNG with alpha, whatever the output name's extension. False,
// writing nothing, when the input cannot be loaded, no pixel is content, or the output cannot
// be written.
bool trim_alpha(const CString& input_file, const CString& output_file);

// Keeps the box of the pixels that are not exactly white and writes it at the input's depth,
// without alpha, in the format of the output name's extension. False as trim_alpha.
bool trim_image(const CString& input_file, const CString& output_file);
