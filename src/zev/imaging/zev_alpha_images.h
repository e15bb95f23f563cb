// Pictures with transparency from pictures exported with a flat key colour: from one picture,
// or from two pictures of the same view that mark where they differ as partly transparent.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// The colour and alpha written where a pixel matches the key (red 150, green 255, blue 150).
constexpr COLORREF transparent_fill = 0x96FF96;
// The alpha of pixels where the two pictures differ.
constexpr BYTE partial_alpha = 100;

// Writes a 32-bit PNG (whatever the output name's extension) in which the pixels of exactly
// the key colour are transparent and every other pixel opaque; with trim, cut to the smallest
// rectangle holding the opaque pixels. False, writing nothing, when the input cannot be loaded,
// when trim finds no opaque pixel, or when the output cannot be written.
bool make_alpha(const CString& input_file, const CString& output_file, bool trim, COLORREF key);

// As make_alpha from two pictures of one size: a pixel of the key colour in the first is
// transparent; where the two differ the second's colour is written with alpha 100; elsewhere
// the first's colour, opaque. False also when the sizes differ.
bool make_alpha2(const CString& first_file, const CString& second_file, const CString& output_file, bool trim,
                 COLORREF key);
