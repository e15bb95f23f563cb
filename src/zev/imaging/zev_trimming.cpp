// Trimming to the pixels with alpha, and to the pixels that are not white.
#include "zev/imaging/zev_trimming.h"

#include <algorithm>
#include <cstring>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_bump_maps.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

// Scans each row from both ends for the first and last pixel with non-zero alpha and widens the
// box with those two points. It then copies the box into a new 32-bit picture and records the
// trimmed size once the PNG is written.
bool trim_alpha(const CString& input_file, const CString& output_file)
{
    cl_fast_image in;
    if (!zev_load_operation_image(in, input_file)) {
        ZERROR("Could not create load image : %s", input_file.GetString());
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    // Only a fourth byte is read as alpha. A 24-bit picture takes the whole width of every row, so
    // its box is the full picture.
    const bool has_alpha = in.GetBPP() >= 32;
    zev_trim_box box(w, h);
    // Each row's first and last pixel with alpha widen the box as all of them would.
    const int step = in.GetBPP() / 8;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = static_cast<const BYTE*>(in.GetPixelAddress(0, y));
        int first = 0, last = w - 1;
        if (has_alpha) {
            while (first < w && row[first * step + 3] == 0) ++first;
            // A fully transparent row adds nothing. The backward scan below needs no lower bound
            // because the pixel at first has alpha.
            if (first == w) continue;
            while (row[last * step + 3] == 0) --last;
        }
        box.widen(first, y);
        box.widen(last, y);
    }
    if (box.empty()) {
        ZERROR("Cannot save trimmed Alpha Image: %s\nEvery pixel is transparent.", output_file.GetString());
        return false;
    }
    cl_fast_image out;
    if (!out.Create(box.width(), box.height(), 32, CImage::createAlphaChannel)) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    // The colours and alpha of the box (opaque where the picture has no alpha).
    for (int y = box.min_y; y <= box.max_y; ++y) {
        const BYTE* src = static_cast<const BYTE*>(in.GetPixelAddress(box.min_x, y));
        BYTE* dst = static_cast<BYTE*>(out.GetPixelAddress(0, y - box.min_y));
        // Four-byte source pixels already carry alpha, so the row is copied whole.
        if (step == 4) {
            std::memcpy(dst, src, size_t(box.width()) * 4);
            continue;
        }
        for (int x = 0; x < box.width(); ++x, src += step, dst += 4) {
            std::memcpy(dst, src, 3);
            dst[3] = 255;
        }
    }
    if (!zev_save_operation_image(out, output_file, ImageFormatPNG)) return false;
    // The size is recorded only after a successful save.
    set_trimmed_image_size(box.width(), box.height());
    return true;
}

bool trim_image(const CString& input_file, const CString& output_file)
{
    cl_fast_image in;
    if (FAILED(in.Load(input_file.GetString()))) {
        ZERROR("Could not load image: %s", input_file.GetString());
        zev_note_load_reason(in);
        return false;
    }
    const int w = in.GetWidth(), h = in.GetHeight();
    // A picture with no pixels is refused before the scan.
    if (w < 1 || h < 1) {
        ZERROR("Could not load image : %s", input_file.GetString());
        return false;
    }
    zev_trim_box box(w, h);
    // Each row's first and last pixel that is not white widen the box as all of them would.
    const int step = in.GetBPP() / 8;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = static_cast<const BYTE*>(in.GetPixelAddress(0, y));
        auto white_at = [row, step](int x) {
            const BYTE* p = row + ptrdiff_t(x) * step;
            // The AND of the three colour bytes is 0xFF only when each is 255. For example, (255,
            // 254, 255) gives 0xFE and counts as content. A fourth byte is ignored.
            return (p[0] & p[1] & p[2]) == 0xFF;
        };
        int first = 0, last = w - 1;
        while (first < w && white_at(first)) ++first;
        if (first == w) continue;
        while (white_at(last)) --last;
        box.widen(first, y);
        box.widen(last, y);
    }
    if (box.empty()) {
        ZERROR("Could not save image: %s\nEvery pixel is white.", output_file.GetString());
        return false;
    }
    cl_fast_image out;
    if (!out.Create(box.width(), box.height(), in.GetBPP())) {
        ZERROR("Could not create image: %d x %d", box.width(), box.height());
        return false;
    }
    // The colours of the box; a 32-bit copy's fourth bytes stay 0.
    for (int y = box.min_y; y <= box.max_y; ++y) {
        const BYTE* src = static_cast<const BYTE*>(in.GetPixelAddress(box.min_x, y));
        BYTE* dst = static_cast<BYTE*>(out.GetPixelAddress(0, y - box.min_y));
        // Three-byte rows are copied whole. Other depths copy each pixel's three colour bytes.
        if (step == 3) {
            std::memcpy(dst, src, size_t(box.width()) * 3);
            continue;
        }
        for (int x = 0; x < box.width(); ++x, src += step, dst += step) std::memcpy(dst, src, 3);
    }
    if (!zev_save_operation_image(out, output_file)) return false;
    set_trimmed_image_size(box.width(), box.height());
    return true;
}
