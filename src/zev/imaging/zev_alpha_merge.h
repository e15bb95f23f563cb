// Laying a picture with transparency over another picture.
#pragma once

#include "platform/cstring.h"

// Alpha at or below this leaves the lower pixel; at or above upper_alpha_opaque the upper pixel
// replaces it; between them the two are mixed by alpha.
constexpr int upper_alpha_clear = 4;
constexpr int upper_alpha_opaque = 251;

// Lays the upper picture over the lower one, both anchored at their top left corners, in the
// area they share, by the upper picture's alpha (255 everywhere when it has none), and saves
// the lower picture (its own alpha kept) to output_file in the format of its extension. False,
// writing nothing, when a picture cannot be loaded or the output cannot be written.
bool merge_alpha_image(const CString& lower_file, const CString& upper_file, const CString& output_file);
