// What Ruby asks about a picture file: its size and the box around its non-white pixels.
#pragma once

#include "platform/cstring.h"

class cl_fast_image;

// A picture's size and the box around the pixels that are not pure white, y from the top. For
// an all-white picture the box is empty: xmin = width - 1, ymin = height - 1, xmax = ymax = 0.
struct zev_content_box {
    int width = 0, height = 0;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Loads the file as a fast image and measures it. False (after an error trace) when the file is
// no picture or has no pixels.
bool measure_image_content(const CString& file, zev_content_box& out);
// The box of a loaded picture.
zev_content_box find_image_content(cl_fast_image& image);
