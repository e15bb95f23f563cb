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

// The rows of a picture through pointers; pixels are blue, green, red (and a fourth byte).
struct picture_rows {
    explicit picture_rows(cl_fast_image& image) : image(image), step(image.GetBPP() / 8) {}
    void begin_row(int y) { row = static_cast<const BYTE*>(image.GetPixelAddress(0, y)); }
    COLORREF at(int x) const
    {
        const BYTE* p = row + ptrdiff_t(step) * x;
        return RGB(p[2], p[1], p[0]);
    }
    cl_fast_image& image;
    int step;
    const BYTE* row = nullptr;
};

// One picture: the key is transparent, everything else opaque.
struct one_picture {
    picture_rows in;
    COLORREF key;
    void begin_row(int y) { in.begin_row(y); }
    classified operator()(int x) const
    {
        const COLORREF c = in.at(x);
        return c == key ? classified{transparent_fill, 0} : classified{c, opaque};
    }
};

// Two pictures: the first's key is transparent, a difference is partly transparent.
struct two_pictures {
    picture_rows first;
    picture_rows second;
    COLORREF key;
    void begin_row(int y)
    {
        first.begin_row(y);
        second.begin_row(y);
    }
    classified operator()(int x) const
    {
        const COLORREF p1 = first.at(x);
        if (p1 == key) return {transparent_fill, 0};
        const COLORREF p2 = second.at(x);
        return p1 != p2 ? classified{p2, partial_alpha} : classified{p1, opaque};
    }
};

bool create_output(cl_fast_image& out, int w, int h)
{
    if (out.Create(w, h, 32, CImage::createAlphaChannel)) return true;
    ZERROR("Could not create image: %d x %d", w, h);
    return false;
}

// Classifies the pixels from x0 of row y of the input into the output's row (width pixels).
template <class Classify>
void classify_row(Classify& classify, int y, int x0, int width, BYTE* out)
{
    classify.begin_row(y);
    for (int x = 0; x < width; ++x, out += 4) {
        const classified c = classify(x0 + x);
        out[0] = GetBValue(c.colour);
        out[1] = GetGValue(c.colour);
        out[2] = GetRValue(c.colour);
        out[3] = c.alpha;
    }
}

// Classifies every pixel of the w x h input into the output, trimmed to the box of the pixels
// that are not transparent when asked, and saves it as PNG.
template <class Classify>
bool write_alpha_picture(Classify classify, int w, int h, const CString& output_file, bool trim)
{
    cl_fast_image out;
    if (!trim) {
        if (!create_output(out, w, h)) return false;
        for (int y = 0; y < h; ++y) classify_row(classify, y, 0, w, static_cast<BYTE*>(out.GetPixelAddress(0, y)));
        return zev_save_operation_image(out, output_file, ImageFormatPNG);
    }
    // Each row's first and last pixel that is not transparent widen the box as all would.
    zev_trim_box box(w, h);
    for (int y = 0; y < h; ++y) {
        classify.begin_row(y);
        int first = 0, last = w - 1;
        while (first < w && classify(first).alpha == 0) ++first;
        if (first == w) continue;
        while (classify(last).alpha == 0) --last;
        box.widen(first, y);
        box.widen(last, y);
    }
    if (box.empty()) {
        ZERROR("Cannot save trimmed Alpha Image: %s\nEvery pixel has the key colour.", output_file.GetString());
        return false;
    }
    if (!create_output(out, box.width(), box.height())) return false;
    for (int y = box.min_y; y <= box.max_y; ++y)
        classify_row(classify, y, box.min_x, box.width(), static_cast<BYTE*>(out.GetPixelAddress(0, y - box.min_y)));
    if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}

bool load_input(cl_fast_image& image, const CString& file)
{
    if (zev_load_operation_image(image, file)) return true;
    ZERROR("Could not create load image : %s", file.GetString());
    zev_note_load_reason(image);
    return false;
}

}  // namespace

bool make_alpha(const CString& input_file, const CString& output_file, bool trim, COLORREF key)
{
    cl_fast_image in;
    if (!load_input(in, input_file)) return false;
    return write_alpha_picture(one_picture{picture_rows(in), key & 0xFFFFFF}, in.GetWidth(), in.GetHeight(), output_file,
                               trim);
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
    return write_alpha_picture(two_pictures{picture_rows(first), picture_rows(second), key & 0xFFFFFF}, first.GetWidth(),
                               first.GetHeight(), output_file, trim);
}
