// Merging passes of one view: the average of a numbered series of shadow pictures, the four
// rules that combine two pictures, and the brightness of a colour that the shadow operations
// share.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/imaging/zev_image_results.h"

// Brightness 0 to 255 of a colour, always a whole number. Mode 0: round_nearest(G 0.59 +
// R 0.3 + B 0.11 + 0.05); 1: the largest channel; 2: the smallest; any other mode: 0.
double color_to_luminance(COLORREF colour, int mode);

// The rules of combine_images, by name (compared with case).
enum class zev_combine_rule { average = 0, keep_differences = 1, merge_shadow = 2, mask_shadow = 3 };
// The rule of a name ("AVERAGE", "KEEP_DIFFERENCES", "MERGE_SHADOW", "MASK_SHADOW"); false for
// any other text.
bool combine_rule_from_name(const CString& name, zev_combine_rule& rule);

// Brightness difference below which KEEP_DIFFERENCES writes white.
constexpr int keep_differences_limit = 32;
// Second-picture brightness below which MERGE_SHADOW and MASK_SHADOW see shadow.
constexpr int shadow_luminance_limit = 192;

// Averages the pictures "<folder>/Shadow000.png" ... of the series (count of them) into
// output_file, each channel the truncated mean. Failed when a picture cannot be loaded, when
// count is below 1, or when the output cannot be written; size_mismatch when a picture of the
// series differs in size from the first.
zev_image_result merge_images(const CString& folder, int count, const CString& output_file);

// Combines two pictures of one size by the named rule into output_file. Failed for an unknown
// rule, a picture that cannot be loaded or an output that cannot be written; size_mismatch
// when the sizes differ.
zev_image_result combine_images(const CString& rule_name, const CString& first_file, const CString& second_file,
                                const CString& output_file);
