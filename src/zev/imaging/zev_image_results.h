// What the image operations of the Ruby methods give back, and the checked load and save they
// share.
//
// An operation either made its output (done), could not read an input or write its output
// (failed: the reason is traced as an error), or met pictures whose sizes do not fit together
// (size_mismatch: nothing written). Ruby sees true, false and nil.
#pragma once

#include "atl/atlimage.h"
#include "platform/cstring.h"
#include "platform/row_bands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class CRasterImage;

class cl_fast_image;

enum class zev_image_result { done, failed, size_mismatch };

// A channel value computed in double precision, truncated toward zero and held to 0 to 255 (a
// value that is not a number gives 0).
inline BYTE zev_channel(double value)
{
    if (!(value > 0.0)) return 0;
    if (value >= 255.0) return 255;
    return BYTE(int(value));
}

// The smallest box of the pixels that widened it, x and y from the top left; it starts empty
// (at width - 1, 0, height - 1, 0) and stays empty until a pixel widens it.
struct zev_trim_box {
    int min_x, max_x = 0, min_y, max_y = 0;
    zev_trim_box(int width, int height) : min_x(width - 1), min_y(height - 1) {}
    void widen(int x, int y)
    {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    bool empty() const { return max_x < min_x || max_y < min_y; }
    int width() const { return max_x - min_x + 1; }
    int height() const { return max_y - min_y + 1; }
};

// Loads the file into the image; false when it cannot be read or holds no picture (width or
// height below 1). Traces nothing: each operation words its own message. A file a prefetch of
// this thread holds is taken from it.
bool zev_load_operation_image(cl_fast_image& image, const CString& file);
// Traces, as a note after an operation's own message, why the image's last load failed (the
// decoder's text); nothing when there is no reason to give.
void zev_note_load_reason(const CImage& image);
void zev_note_load_reason(const CRasterImage& image);

// The files an operation is about to load, decoded side by side on threads of their own while
// it goes on: zev_load_operation_image on the same thread takes each picture from here (once;
// a file that could not be decoded is loaded again as usual, so failures read as before). The
// object lives on the operation's stack; the decodes still running when it goes are waited for.
class zev_image_prefetch {
public:
    explicit zev_image_prefetch(const std::vector<CString>& files);
    ~zev_image_prefetch();
    zev_image_prefetch(const zev_image_prefetch&) = delete;
    zev_image_prefetch& operator=(const zev_image_prefetch&) = delete;

    // The decoded picture of the file, once; null when the file is not here, was taken or
    // could not be decoded.
    std::unique_ptr<CRasterImage> take(const CString& file);

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> m_entries;
    zev_image_prefetch* m_outer;
};

// Saves the image (the format of the file's extension, or the given type). A failure is traced
// as an error, "Could not save image: <file>" followed by the reason (the system's error text,
// or that no encoder writes the extension); the file is written under a temporary name and
// renamed, so a failed save leaves no part of a file behind.
bool zev_save_operation_image(const cl_fast_image& image, const CString& file,
                              zev_image_file_type type = GUID_NULL_IMAGE_TYPE);

// The bands the rows 0 to rows - 1 of an image operation are cut into, counted once: an
// operation that keeps state per band sizes it from their count() and runs these same bands.
row_bands zev_row_bands(int rows);

// Runs body(band, first, end) over the bands side by side (band 0 to bands.count() - 1, rows
// first to end - 1), on threads of their own (the calling thread takes band 0), for loops whose
// rows do not depend on one another. The body reaches pixels through row pointers only (the row
// cache of the pixel calls is not shared) and traces nothing. Every band has ended when this
// returns, and the first exception a body threw is thrown again here.
void zev_for_row_bands(const row_bands& bands, const std::function<void(int band, int first, int end)>& body);
// The same over zev_row_bands(rows), for loops that keep nothing per band.
void zev_for_row_bands(int rows, const std::function<void(int band, int first, int end)>& body);

// One picture of an operation that writes several.
struct zev_image_to_save {
    const cl_fast_image* image;
    CString file;
};
// Saves the pictures side by side (each by its extension), each as zev_save_operation_image
// does; the failures are traced in the order given once all are done. One flag per picture.
std::vector<bool> zev_save_operation_images(const std::vector<zev_image_to_save>& pictures);
