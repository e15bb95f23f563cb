// Trimming by a reference picture, and the test copy.
#include "zev/imaging/zev_reference_trim.h"

#include <algorithm>
#include <cstring>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

zev_image_result trim_image2(const CString& image_file, const CString& reference_file, const CString& output_file)
{
    const zev_image_prefetch prefetch({image_file, reference_file});
    cl_fast_image picture, reference;
    for (auto [image, file] : {std::pair{&picture, &image_file}, {&reference, &reference_file}})
        if (!zev_load_operation_image(*image, *file)) {
            ZERROR("Could not load image: %s", file->GetString());
            zev_note_load_reason(*image);
            return zev_image_result::failed;
        }
    // The reference's top-left colour counts as ground; the box covers every pixel of any other
    // colour.
    const COLORREF ground = reference.GetPixel(0, 0);
    const int rw = reference.GetWidth(), rh = reference.GetHeight();
    // The box starts inverted, with left at the width and right at 0, so a reference with no
    // content leaves right below left.
    int left = rw, top = rh, right = 0, bottom = 0;
    // Each row's first and last pixel off the ground colour widen the box as all of them would.
    const int step = reference.GetBPP() / 8;
    for (int y = 0; y < rh; ++y) {
        const BYTE* row = static_cast<const BYTE*>(reference.GetPixelAddress(0, y));
        // Bytes are read blue, green, red and packed to compare with the COLORREF from GetPixel;
        // any fourth byte is ignored.
        auto ground_at = [row, step, ground](int x) {
            const BYTE* p = row + ptrdiff_t(step) * x;
            return RGB(p[2], p[1], p[0]) == ground;
        };
        int first = 0, last = rw - 1;
        while (first < rw && ground_at(first)) ++first;
        // A row of ground alone leaves the box unchanged.
        if (first == rw) continue;
        while (ground_at(last)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (right < left || bottom < top) {
        ZERROR("Nothing to trim to: every pixel of the reference is its ground colour: %s", reference_file.GetString());
        return zev_image_result::failed;
    }
    // The picture may be larger than the reference but must reach the box's far corner; the box is
    // cut from it at the same coordinates.
    if (right >= picture.GetWidth() || bottom >= picture.GetHeight()) {
        ZERROR("Image sizes do not match: the image is %d x %d, the reference's content reaches %d, %d",
               picture.GetWidth(), picture.GetHeight(), right, bottom);
        return zev_image_result::size_mismatch;
    }
    // Bounds are inclusive: left 10 and right 19 give a width of 10.
    const int w = right - left + 1, h = bottom - top + 1;
    cl_fast_image result;
    if (!result.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    const int picture_step = picture.GetBPP() / 8;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = static_cast<const BYTE*>(picture.GetPixelAddress(left, y + top));
        BYTE* dst = static_cast<BYTE*>(result.GetPixelAddress(0, y));
        // A 24-bit source row is copied whole; wider pixels are copied three bytes at a time,
        // dropping the fourth.
        if (picture_step == 3) {
            std::memcpy(dst, src, size_t(w) * 3);
            continue;
        }
        for (int x = 0; x < w; ++x, src += picture_step, dst += 3) std::memcpy(dst, src, 3);
    }
    if (!zev_save_operation_image(result, output_file)) return zev_image_result::failed;
    // The trimmed size is recorded only once the save has succeeded.
    set_trimmed_image_size(w, h);
    return zev_image_result::done;
}

bool test_image(const CString& input_file, const CString& output_file, int mode)
{
    cl_fast_image input;
    if (!zev_load_operation_image(input, input_file)) {
        ZERROR("Could not load image: %s", input_file.GetString());
        zev_note_load_reason(input);
        return false;
    }
    const int w = input.GetWidth(), h = input.GetHeight();
    cl_fast_image output;
    if (!output.Create(w, h, 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return false;
    }
    output.reset_pixel_access();
    ZTRACE("START MODE: %d %d,%d", mode, w, h);
    switch (mode) {
    // Copies pixel by pixel through the class's own GetPixel and set_pixel.
    case test_copy_row_cache:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) output.set_pixel(x, y, input.GetPixel(x, y));
        break;
    // Copies straight through the bits, using each image's pitch and byte step and three bytes a
    // pixel.
    case test_copy_memory: {
        const BYTE* in_bits = static_cast<const BYTE*>(input.GetBits());
        BYTE* out_bits = static_cast<BYTE*>(output.GetBits());
        const int in_bytes = input.GetBPP() / 8, out_bytes = output.GetBPP() / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(out_bits + ptrdiff_t(y) * output.GetPitch() + ptrdiff_t(x) * out_bytes,
                            in_bits + ptrdiff_t(y) * input.GetPitch() + ptrdiff_t(x) * in_bytes, 3);
        break;
    }
    case test_copy_device_context:
        // Qualified calls reach CImage's own GetPixel and SetPixel rather than the class's
        // versions.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) output.CImage::SetPixel(x, y, input.CImage::GetPixel(x, y));
        break;
    // Any other mode copies nothing, and the empty image is still saved.
    default:
        break;
    }
    ZTRACE("END MODE: %d %d,%d", mode, w, h);
    return zev_save_operation_image(output, output_file);
}
