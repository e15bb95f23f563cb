// PNG decoding through libpng's progressive reader. Its sequential reader, once the last row
// is read, inflates the rest of the image data to its very end, so a file of a few hundred
// kilobytes can cost the time of gigabytes whatever the size of its picture; the progressive
// reader stops inflating at the last row and only checks the chunks that follow.
#pragma once

#include <png.h>

// True for the row callback of the picture's last row. With libpng's interlace handling on,
// the callback comes for every row of every pass in order, and the seventh pass is never
// skipped; a plain picture has one pass.
inline bool zev_png_is_last_row(png_const_structrp png, png_const_inforp info, png_uint_32 row, int pass)
{
    const int last_pass = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE ? 0 : 6;
    return pass == last_pass && row + 1 == png_get_image_height(png, info);
}
