// Trimming a picture by the content of a second picture of the same view, and the test copy
// that times the three ways of reaching pixels.
#pragma once

#include "platform/cstring.h"
#include "zev/imaging/zev_image_results.h"

// Crops the picture to the box of the reference's pixels that differ from the reference's top
// left pixel. Failed when a file cannot be loaded, the reference holds no such pixel, or the
// output cannot be written; size_mismatch, writing nothing, when the picture does not cover the
// box.
zev_image_result trim_image2(const CString& image_file, const CString& reference_file, const CString& output_file);

// The ways the test copy reaches pixels.
enum zev_test_copy_mode { test_copy_row_cache = 1, test_copy_memory = 2, test_copy_device_context = 3 };

// Copies the picture into a new 32-bit image with an alpha channel (whose fourth bytes stay 0)
// by the mode's way of reaching pixels (any other mode copies nothing), the copy alone between
// the trace lines "START MODE" and "END MODE", and saves it. False when the input cannot be
// loaded or the output cannot be written.
bool test_image(const CString& input_file, const CString& output_file, int mode);
