// The average of a series of shadow passes, the combination of two passes, and the brightness
// of a colour.
#include "zev/imaging/zev_pass_merging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/big_blocks.h"
#include "zev/base/zev_math.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

namespace {

// Written by KEEP_DIFFERENCES and MASK_SHADOW where they blank a pixel.
constexpr COLORREF white = 0xFFFFFF;
// The pixel whose sums the average traces.
constexpr int traced_pixel = 10;

}  // namespace

double color_to_luminance(COLORREF colour, int mode)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // The mode 0 weights sum to 1, so white gives 255.05 and rounds to 255; for (10, 200, 30),
    // mode 1 gives 200 and mode 2 gives 10.
    switch (mode) {
    case 0:
        return round_nearest(g * 0.59 + r * 0.3 + b * 0.11 + 0.05);
    case 1:
        return double(std::max({r, g, b}));
    case 2:
        return double(std::min({r, g, b}));
    default:
        return 0.0;
    }
}

bool combine_rule_from_name(const CString& name, zev_combine_rule& rule)
{
    static const struct {
        const char* name;
        zev_combine_rule rule;
    } rules[] = {{"AVERAGE", zev_combine_rule::average},
                 {"KEEP_DIFFERENCES", zev_combine_rule::keep_differences},
                 {"MERGE_SHADOW", zev_combine_rule::merge_shadow},
                 {"MASK_SHADOW", zev_combine_rule::mask_shadow}};
    // Matched with CString's == against each name, so case and spelling must be exact; rule is
    // left untouched when nothing matches.
    for (const auto& r : rules)
        if (name == r.name) {
            rule = r.rule;
            return true;
        }
    return false;
}

zev_image_result merge_images(const CString& folder, int count, const CString& output_file)
{
    // Checked first, so a zero or negative count neither loads nor writes anything.
    if (count < 1) {
        ZERROR("No images to merge: the count of the series is %d", count);
        return zev_image_result::failed;
    }
    int w = 0, h = 0;
    cl_fast_image result;
    // Whole-number sums per channel, blue, green, red (exact for any series that could be read:
    // 255 a picture takes sixteen million pictures to overflow); the mean truncated from them is
    // the one the double sums give.
    std::vector<uint32_t, big_block_allocator<uint32_t>> sums;
    // Zero-padded to three digits: picture 7 is Shadow007.png.
    auto series_file = [&folder](int i) {
        CString file;
        file.Format("%s/Shadow%03d.png", folder.GetString(), i);
        return file;
    };
    // The series is decoded a few pictures at a time, side by side.
    constexpr int decoded_together = 4;
    std::unique_ptr<zev_image_prefetch> prefetch;
    for (int i = 0; i < count; ++i) {
        const CString file = series_file(i);
        // Every fourth picture starts a prefetch of the next four names, fewer at the end (a count
        // of 6 gives groups 0-3 and 4-5); the old group is released before the next is built.
        if (i % decoded_together == 0) {
            prefetch.reset();
            std::vector<CString> next;
            for (int j = i; j < std::min(count, i + decoded_together); ++j) next.push_back(series_file(j));
            prefetch = std::make_unique<zev_image_prefetch>(next);
        }
        cl_fast_image picture;
        if (!zev_load_operation_image(picture, file)) {
            ZERROR("Could not load image: %s", file.GetString());
            zev_note_load_reason(picture);
            return zev_image_result::failed;
        }
        // The first picture fixes the size, the output bitmap and the zeroed sums, three per
        // pixel.
        if (i == 0) {
            w = picture.GetWidth();
            h = picture.GetHeight();
            if (!result.Create(w, h, 24)) {
                ZERROR("Could not create image: %d x %d", w, h);
                return zev_image_result::failed;
            }
            sums.assign(size_t(w) * size_t(h) * 3, 0);
        } else if (picture.GetWidth() != w || picture.GetHeight() != h) {
            ZERROR("Image sizes do not match: %s", file.GetString());
            return zev_image_result::size_mismatch;
        }
        // The byte step comes from the bit depth, so 24- and 32-bit pictures both sum; only the
        // first three bytes of a pixel count.
        const int step = picture.GetBPP() / 8;
        for (int y = 0; y < h; ++y) {
            const BYTE* p = static_cast<const BYTE*>(picture.GetPixelAddress(0, y));
            uint32_t* s = &sums[size_t(y) * size_t(w) * 3];
            for (int x = 0; x < w; ++x, p += step, s += 3) {
                s[0] += p[0];
                s[1] += p[1];
                s[2] += p[2];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        BYTE* out = static_cast<BYTE*>(result.GetPixelAddress(0, y));
        for (int x = 0; x < w; ++x, out += 3) {
            const uint32_t* s = &sums[(size_t(y) * size_t(w) + size_t(x)) * 3];
            const unsigned n = unsigned(count);
            // Unsigned division truncates: sums of 10 and 11 over two pictures give 21 / 2 = 10.
            const BYTE b = BYTE(s[0] / n), g = BYTE(s[1] / n), r = BYTE(s[2] / n);
            out[0] = b;
            out[1] = g;
            out[2] = r;
            // Only the pixel at (10, 10) is traced, with its mean and its raw sums.
            if (x == traced_pixel && y == traced_pixel)
                ZTRACE("AVE (%d,%d)  %d,%d,%d  %g,%g,%g", x, y, r, g, b, double(s[2]), double(s[1]), double(s[0]));
        }
    }
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}

zev_image_result combine_images(const CString& rule_name, const CString& first_file, const CString& second_file,
                                const CString& output_file)
{
    zev_combine_rule rule;
    if (!combine_rule_from_name(rule_name, rule)) {
        ZERROR("combine images operation not known: %s", rule_name.GetString());
        return zev_image_result::failed;
    }
    // Both files are prefetched before either is loaded.
    const zev_image_prefetch prefetch({first_file, second_file});
    cl_fast_image first, second;
    // Loaded in order, first then second; the first failure returns without loading the rest.
    for (auto [image, file] : {std::pair{&first, &first_file}, {&second, &second_file}})
        if (!zev_load_operation_image(*image, *file)) {
            ZERROR("Could not load image: %s", file->GetString());
            zev_note_load_reason(*image);
            return zev_image_result::failed;
        }
    if (first.GetWidth() != second.GetWidth() || first.GetHeight() != second.GetHeight()) {
        ZERROR("Image sizes do not match");
        return zev_image_result::size_mismatch;
    }
    const int w = first.GetWidth(), h = first.GetHeight();
    cl_fast_image result;
    if (!result.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    // Steps are taken per picture, so a 24-bit and a 32-bit picture can be combined.
    const int step1 = first.GetBPP() / 8, step2 = second.GetBPP() / 8;
    for (int y = 0; y < h; ++y) {
        const BYTE* row1 = static_cast<const BYTE*>(first.GetPixelAddress(0, y));
        const BYTE* row2 = static_cast<const BYTE*>(second.GetPixelAddress(0, y));
        BYTE* out_row = static_cast<BYTE*>(result.GetPixelAddress(0, y));
        for (int x = 0; x < w; ++x) {
            const BYTE* p1 = row1 + ptrdiff_t(step1) * x;
            const BYTE* p2 = row2 + ptrdiff_t(step2) * x;
            // Bytes sit blue, green, red, so they are reversed into RGB.
            const COLORREF c1 = RGB(p1[2], p1[1], p1[0]), c2 = RGB(p2[2], p2[1], p2[0]);
            // Only the three shadow and difference rules use the second picture's brightness;
            // AVERAGE skips it.
            const int l2 = rule == zev_combine_rule::average ? 0 : int(color_to_luminance(c2, 0));
            COLORREF out = c1;
            switch (rule) {
            case zev_combine_rule::average:
                // A shift by one truncates: 255 and 0 give 127.
                out = RGB((GetRValue(c1) + GetRValue(c2)) >> 1, (GetGValue(c1) + GetGValue(c2)) >> 1,
                          (GetBValue(c1) + GetBValue(c2)) >> 1);
                break;
            case zev_combine_rule::keep_differences:
                // Brightnesses of 100 and 120 differ by 20, under the limit, so the pixel turns
                // white; a difference of 32 or more keeps the first colour.
                if (std::abs(int(color_to_luminance(c1, 0)) - l2) < keep_differences_limit) out = white;
                break;
            case zev_combine_rule::merge_shadow:
                if (l2 < shadow_luminance_limit) {
                    // The second picture's brightness weights the first picture: l2 = 100 with
                    // channels 200 and 50 gives (100 * 200 + 155 * 50) / 255 = 27750 / 255 = 108,
                    // while l2 = 0 gives the second picture's channel.
                    auto mix = [l2](int a, int b) { return (l2 * a + (255 - l2) * b) / 255; };
                    out = RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)),
                              mix(GetBValue(c1), GetBValue(c2)));
                }
                break;
            case zev_combine_rule::mask_shadow:
                // Any shadow seen in the second picture blanks the pixel; elsewhere the first
                // picture's colour is kept.
                if (l2 < shadow_luminance_limit) out = white;
                break;
            }
            // Written back blue first into the 24-bit result.
            BYTE* o = out_row + 3 * x;
            o[0] = GetBValue(out);
            o[1] = GetGValue(out);
            o[2] = GetRValue(out);
        }
    }
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}
