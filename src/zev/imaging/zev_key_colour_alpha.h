// Making the pixels near one key colour transparent, with a tolerance from the settings.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// The setting (percent of 255) of how far a channel may lie from the key.
constexpr const char* alpha_swap_tolerance_setting = "ialpha_swap_tolerance";

// Writes the picture as a 32-bit PNG (whatever the output name's extension) whose pixels within
// the tolerance of the key in every channel are transparent, their colours kept; the key is
// the top-left pixel's colour when key_from_first_pixel is set. With trim the result is cut to
// the box of its opaque pixels (kept whole when it has none). False, writing nothing, when the
// input cannot be loaded; false when the output cannot be written.
bool add_alpha(const CString& input_file, const CString& output_file, COLORREF key, bool key_from_first_pixel,
               bool trim);
