// The edge merge.
#include "zev/imaging/zev_edge_merging.h"

#include <cstring>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_image_results.h"

zev_image_result merge_edges(const CString& image_file, const CString& edge_file, const CString& output_file,
                             double strength, int mode)
{
    const zev_image_prefetch prefetch({image_file, edge_file});
    cl_fast_image picture, edges;
    if (!zev_load_operation_image(picture, image_file)) {
        ZERROR("Could not load image1: %s", image_file.GetString());
        zev_note_load_reason(picture);
        return zev_image_result::failed;
    }
    if (!zev_load_operation_image(edges, edge_file)) {
        ZERROR("Could not load edge: %s", edge_file.GetString());
        zev_note_load_reason(edges);
        return zev_image_result::failed;
    }
    // The output takes the picture's size. A larger edge pass contributes only its top-left w x h
    // area.
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Beyond a smaller edge pass every pixel would read as white, that is as no edge at all.
    if (edges.GetWidth() < w || edges.GetHeight() < h) {
        ZERROR("Image sizes do not match: the edge image is %d x %d, the image %d x %d", edges.GetWidth(),
               edges.GetHeight(), w, h);
        return zev_image_result::size_mismatch;
    }
    cl_fast_image result;
    // The result is 24-bit, so any alpha in the picture is not carried over.
    if (!result.Create(w, h, 24)) {
        ZERROR("Could not create image: %d x %d", w, h);
        return zev_image_result::failed;
    }
    // Rows through pointers; pixels are blue, green, red.
    const int edge_step = edges.GetBPP() / 8, picture_step = picture.GetBPP() / 8;
    // For example, strength 0.75, edge 0 and picture 200 give 0 × 0.75 + 200 × 0.25 = 50. Strength
    // 1 writes the edge colour and 0 keeps the picture.
    auto mix = [strength](int edge, int pic) { return zev_channel(edge * strength + pic * (1 - strength)); };
    for (int y = 0; y < h; ++y) {
        const BYTE* e = static_cast<const BYTE*>(edges.GetPixelAddress(0, y));
        const BYTE* pc = static_cast<const BYTE*>(picture.GetPixelAddress(0, y));
        BYTE* out = static_cast<BYTE*>(result.GetPixelAddress(0, y));
        for (int x = 0; x < w; ++x, e += edge_step, pc += picture_step, out += 3) {
            // The picture's colour is copied first, so every pixel skipped below keeps it.
            std::memcpy(out, pc, 3);
            // Pixels where x + y is odd are skipped: (0,0) can take an edge, (1,0) cannot.
            if (mode == edge_mode_checkerboard && (x + y) % 2 == 1) continue;
            // Only a pixel with all three channels above 192 counts as no edge. (200,200,193) is
            // skipped, but (200,200,192) is mixed.
            if (e[2] > edge_channel_limit && e[1] > edge_channel_limit && e[0] > edge_channel_limit) continue;
            out[0] = mix(e[0], pc[0]);
            out[1] = mix(e[1], pc[1]);
            out[2] = mix(e[2], pc[2]);
        }
    }
    // Only a failed save turns a finished merge into failed.
    return zev_save_operation_image(result, output_file) ? zev_image_result::done : zev_image_result::failed;
}
