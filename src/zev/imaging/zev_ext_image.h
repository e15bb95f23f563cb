// cl_ext_image: the module's image for pictures that are shown: a raster image that picks its
// file type from the name, decodes pictures held in memory, fills, tints and recolours.
// Coordinates are the raster image's: x from the left, y from the bottom row.
#pragma once

#include "image/raster_image.h"
#include "platform/cstring.h"

class cl_ext_image : public CRasterImage {
public:
    cl_ext_image() = default;
    cl_ext_image(int width, int height, int bits_per_pixel);
    explicit cl_ext_image(const char* file);
    cl_ext_image(const cl_ext_image& other);
    cl_ext_image& operator=(const cl_ext_image& other);
    // A picture returned by value is taken over, not copied; the one moved from is left empty.
    cl_ext_image(cl_ext_image&& other) noexcept;
    cl_ext_image& operator=(cl_ext_image&& other) noexcept;
    ~cl_ext_image() override = default;

    // Loads the file; a type of 0 is taken from the name's extension, ".hdr" goes through the
    // HDR converter. False when nothing decodes it.
    bool Load(CString file, int type);
    // Saves under the name; a type of 0 is taken from the name's extension. False when the
    // type is unknown, the encoder fails or the file cannot be written.
    bool save_typed(const char* file, int type);
    // The image type of a file extension (without the dot, any case); 0 for one it does not know.
    static int find_type(const CString& extension);
    // The type Load tries for a file with type 0 (".hdr" aside); 0 lets every decoder try.
    static int load_type_of(const CString& file);
    // The type load_image_buffer tries first for the picture's name; 0 for none.
    static int buffer_type_of(const CString& name);
    // The type a loose application picture is loaded with; 0 lets every decoder try.
    static int loose_type_of(const CString& path);
    // Decodes a picture held in memory; the name gives only the type to try first. The image
    // is empty when nothing decodes it.
    void load_image_buffer(const BYTE* data, DWORD length, CString name);
    // The same for a picture that is only shown small, at about wanted_width x wanted_height (a
    // thumbnail, a button, a swatch): one whose header claims more than the budget of a picture
    // shown small is refused with a trace before it is decoded, and a JPEG is decoded at the
    // smallest reduction that still covers the wanted size.
    bool load_small(CString file, int type, int wanted_width, int wanted_height);
    void load_small_buffer(const BYTE* data, DWORD length, CString name, int wanted_width, int wanted_height);

    // Fills the rectangle (corners in any order, the larger ones exclusive) with the colour.
    void fill_rect(int left, int top, int right, int bottom, COLORREF colour);
    void fill_rect_rgbquad(int left, int top, int right, int bottom, RGBQUAD colour);

    // The mean lightness and channels; kept until forced when already computed.
    void compute_mean_colours(bool force);
    // Tints the image towards the colour (mode 0 by channel, else by lightness); unless
    // keep_size, first shrinks it to the largest size of the nominal width.
    void colorize(COLORREF colour, int keep_size, int mode);
    RGBQUAD colorize_pixel(RGBQUAD pixel, COLORREF colour, int mode) const;
    // Shrinks the image to the largest pixel width that the width and the quality setting allow.
    void set_max_size(double width);
    // Recolours an icon or thumbnail for display (the light grey key colour and alpha).
    void swap_colors(int mode);

    // The picture named by application and file, from the application's image folder or image
    // archive (the caller's archive when named), with the common application as fallback:
    // a picture shown small (see load_small), at about wanted_width x wanted_height where the
    // caller knows the size it is shown at. Defined with the application images.
    bool load_from_application(CString application, CString image, const char* zip_file, int wanted_width = 0,
                               int wanted_height = 0);

    double mean_lightness = 0;
    double mean_red = 0;
    double mean_green = 0;
    double mean_blue = 0;
    double nominal_width = 0;
};

// The light grey that marks the parts of icons to recolour.
constexpr COLORREF ZEV_ICON_KEY_COLOR = 0xC0C0C0;
