// Alpha pictures by a key colour, from one picture or from two.
#include "zev/imaging/zev_alpha_images.h"

#include <algorithm>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

namespace {

constexpr BYTE opaque = 255;

// A pixel's colour and alpha in the output.
struct classified {
    COLORREF colour;
    BYTE alpha;
};

// One picture: the key is transparent, everything else opaque.
struct one_picture {
    cl_fast_image& in;
    COLORREF key;
    classified operator()(int x, int y) const
    {
        const COLORREF c = in.GetPixel(x, y);
        return c == key ? classified{transparent_fill, 0} : classified{c, opaque};
    }
};

// Two pictures: the first's key is transparent, a difference is partly transparent.
struct two_pictures {
    cl_fast_image& first;
    cl_fast_image& second;
    COLORREF key;
    classified operator()(int x, int y) const
    {
        const COLORREF p1 = first.GetPixel(x, y);
        if (p1 == key) return {transparent_fill, 0};
        const COLORREF p2 = second.GetPixel(x, y);
        return p1 != p2 ? classified{p2, partial_alpha} : classified{p1, opaque};
    }
};

bool create_output(cl_fast_image& out, int w, int h)
{
    if (out.Create(w, h, 32, CImage::createAlphaChannel)) return true;
    ZERROR("Could not create image: %d x %d", w, h);
    return false;
}

// Classifies every pixel of the w x h input into the output, trimmed to the box of the pixels
// that are not transparent when asked, and saves it as PNG.
template <class Classify>
bool write_alpha_picture(const Classify& classify, int w, int h, const CString& output_file, bool trim)
{
    cl_fast_image out;
    if (!trim) {
        if (!create_output(out, w, h)) return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const classified c = classify(x, y);
                out.set_pixel(x, y, c.colour);
                out.set_alpha(x, y, c.alpha);
            }
        return zev_save_operation_image(out, output_file, ImageFormatPNG);
    }
    zev_trim_box box(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (classify(x, y).alpha != 0) box.widen(x, y);
    if (box.empty()) {
        ZERROR("Cannot save trimmed Alpha Image: %s\nEvery pixel has the key colour.", output_file.GetString());
        return false;
    }
    if (!create_output(out, box.width(), box.height())) return false;
    for (int y = box.min_y; y <= box.max_y; ++y)
        for (int x = box.min_x; x <= box.max_x; ++x) {
            const classified c = classify(x, y);
            out.set_pixel(x - box.min_x, y - box.min_y, c.colour);
            out.set_alpha(x - box.min_x, y - box.min_y, c.alpha);
        }
    if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}

bool load_input(cl_fast_image& image, const CString& file)
{
    if (zev_load_operation_image(image, file)) return true;
    ZERROR("Could not create load image : %s", file.GetString());
    return false;
}

}  // namespace

bool make_alpha(const CString& input_file, const CString& output_file, bool trim, COLORREF key)
{
    cl_fast_image in;
    if (!load_input(in, input_file)) return false;
    return write_alpha_picture(one_picture{in, key & 0xFFFFFF}, in.GetWidth(), in.GetHeight(), output_file, trim);
}

bool make_alpha2(const CString& first_file, const CString& second_file, const CString& output_file, bool trim,
                 COLORREF key)
{
    const zev_image_prefetch prefetch({first_file, second_file});
    cl_fast_image first, second;
    if (!load_input(first, first_file) || !load_input(second, second_file)) return false;
    if (first.GetWidth() != second.GetWidth() || first.GetHeight() != second.GetHeight()) {
        ZERROR("Cannot create alpha image. Input images are not the same size");
        return false;
    }
    return write_alpha_picture(two_pictures{first, second, key & 0xFFFFFF}, first.GetWidth(), first.GetHeight(), output_file,
                               trim);
}
