// cl_fast_image: the working image of the pixel operations, a DIB section whose 24- and 32-bit
// pixels are read and written through a one-row cache instead of the device context.
#pragma once

#include "atl/atlimage.h"
#include "platform/cstring.h"
#include "zev/imaging/zev_hsl.h"

class cl_fast_image : public CImage {
public:
    cl_fast_image() = default;
    cl_fast_image(int width, int height, int bits_per_pixel);
    ~cl_fast_image() override;

    // Releases the bitmap and clears the cache; the object is empty afterwards.
    void Destroy();
    // A new DIB section (a positive height is bottom-up; flag bit 0 gives 32 bits an alpha
    // channel) with the cache set up for it. The object must be empty.
    BOOL Create(int width, int height, int bits_per_pixel, DWORD flags = 0);

    // Sets the cache up for the bitmap the object holds (nothing without one).
    void reset_pixel_access();
    // Makes row y (from the top) the current row.
    void select_row(int y);

    // x from the left, y from the top. Outside the image: white, and one trace line per image.
    COLORREF GetPixel(int x, int y);
    // Writes red, green and blue (a 32-bit pixel keeps its alpha). Writes outside the image
    // are ignored.
    void set_pixel(int x, int y, COLORREF colour);
    void set_pixel_rgb(int x, int y, BYTE red, BYTE green, BYTE blue);
    // The value packed in DIB order (blue in the low byte).
    void set_pixel_rgbquad(int x, int y, DWORD value);
    // The fourth byte of a 32-bit pixel; 255 below 32 bits and outside the image.
    BYTE get_alpha(int x, int y);
    // Writes the fourth byte of a 32-bit pixel; ignored at other depths and outside the image.
    void set_alpha(int x, int y, BYTE alpha);

    // Reads the file (any format the platform image class reads); afterwards the image has 24
    // or 32 bits per pixel. A failed load leaves the object empty.
    HRESULT Load(const char* file);
    // The same from a picture CImage::Decode read from the file.
    HRESULT load_decoded(CRasterImage& raster, const char* file);
    // Makes this image a copy of the source with at least 24 bits per pixel (32-bit sources
    // keep their alpha bytes). False for an empty source.
    bool copy_image(const cl_fast_image& source);
    // Copies the rectangle into the destination (this image when null). y counts from the
    // bottom edge; coordinates are clamped to the image. False for an empty image or rectangle.
    bool crop(int x1, int y1, int x2, int y2, cl_fast_image* destination);
    // Converts an image below 24 bits per pixel to 24 bits.
    bool make_high_color();
    // Pixels of exactly (192, 192, 192) take the dialog face colour.
    void grey_to_button_face();
    // One line describing the image for traces.
    CString debug_text() const;

    // The picture named by application and file: a loose file in the application's image
    // folder, or a member of a material-style archive the caller names, with the common
    // application as fallback. Defined with the application images.
    bool load_from_application(CString application, CString image, CString zip_file, CString password);

    BYTE* base = nullptr;
    BYTE* row = nullptr;
    BYTE* pixel = nullptr;
    int bytes_per_pixel = 0;
    int current_row = -1;
    int stride = 0;
    int bits_per_pixel = 0;
    COLORREF background = 0xFFFFFF;

private:
    void clear_cache();
    // The end of a load: the trace of a failure, or the depth raised to 24 bits and the cache
    // set up.
    HRESULT loaded(HRESULT hr, const char* file);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }
    // Sets the cache up when it is unset and moves to row y; false below 24 bits.
    bool fast_row(int y);

    bool m_reported_outside = false;
};
