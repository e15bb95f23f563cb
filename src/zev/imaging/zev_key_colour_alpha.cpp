// The key-colour alpha with a tolerance.
#include "zev/imaging/zev_key_colour_alpha.h"

#include <cstdlib>
#include <cstring>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

bool add_alpha(const CString& input_file, const CString& output_file, COLORREF key, bool key_from_first_pixel,
               bool trim)
{
    // The setting is a percent of 255, plus one: 10 gives 10 * 255 / 100 = 25, so t = 26 and a
    // channel 26 away from the key still counts as key; a setting of 0 gives t = 1, so a one-step
    // difference is still keyed.
    const int t = get_global_variable_array().get_global_int(alpha_swap_tolerance_setting, false, 0) * 255 / 100 + 1;
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Cannot load image: %s", input_file.GetString());
        zev_note_load_reason(in);
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    cl_fast_image out;
    if (!out.Create(w, h, 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return false;
    }
    // Taken from the loaded input before any row is read, replacing the key the caller passed.
    if (key_from_first_pixel) key = in.GetPixel(0, 0);
    zev_trim_box box(w, h);
    // Rows through pointers; pixels are blue, green, red (and a fourth byte).
    const int step = in.GetBPP() / 8;
    // COLORREF holds red in its low byte while pixel memory runs blue first, so c[2] is compared
    // with the key's red.
    const int key_b = GetBValue(key), key_g = GetGValue(key), key_r = GetRValue(key);
    for (int y = 0; y < h; ++y) {
        const BYTE* c = static_cast<const BYTE*>(in.GetPixelAddress(0, y));
        BYTE* o = static_cast<BYTE*>(out.GetPixelAddress(0, y));
        // Columns of this row's first and last opaque pixel; -1 while none has been found.
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x, c += step, o += 4) {
            const bool near_key =
                std::abs(c[2] - key_r) <= t && std::abs(c[1] - key_g) <= t && std::abs(c[0] - key_b) <= t;
            std::memcpy(o, c, 3);
            o[3] = near_key ? 0 : 255;
            if (near_key) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        // A row with opaque pixels widens the box by its outermost two, which covers all the
        // others between them.
        box.widen(first, y);
        box.widen(last, y);
    }
    if (!trim) return zev_save_operation_image(out, output_file, ImageFormatPNG);
    // A fully transparent result, or one whose opaque box is the whole picture, is saved uncut and
    // its full size recorded.
    if (box.empty() || (box.width() == w && box.height() == h)) {
        if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
        set_trimmed_image_size(w, h);
        return true;
    }
    cl_fast_image part;
    if (!part.Create(box.width(), box.height(), 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    // Each box row is copied as width times four bytes, starting at the box's left column.
    for (int y = box.min_y; y <= box.max_y; ++y)
        std::memcpy(part.GetPixelAddress(0, y - box.min_y), out.GetPixelAddress(box.min_x, y), size_t(box.width()) * 4);
    if (!zev_save_operation_image(part, output_file, ImageFormatPNG)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}
