// Stand-in for the bump-map tool: makes a bump map (a grey height field) of a picture at a
// given size.
//
//   ZiroDuzAvav "input:<picture>" "bmfile:<bump map>" width:<w> height:<h>
//
// Paths are Windows or Linux paths; a path split at its blanks (an unquoted command line) is
// joined again. The bump map's type follows its extension (PNG for one the image library does
// not write); it is written under a temporary name and renamed.
//
// The method: the height at a pixel is the picture's lightness there, (max + min) / 2 of its
// red, green and blue (white is high, black is low). The height field is resampled to the
// bump map's size by bilinear interpolation (pixel centres aligned), smoothed by a 3 x 3 box
// filter (edges repeated) so that single-pixel noise does not turn into spikes, and stretched
// to the full range 0 to 255 (a flat picture gives mid grey, 128). Each grey value goes in red,
// green and blue of a 24-bit picture.
//
// A missing or unreadable picture, a missing keyword, a size below 1 or over the image
// library's limits, or a bump map that cannot be written is refused with a message on standard
// error, exit status 1 and no file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/raster_image.h"
#include "picture_type.h"
#include "platform/paths.h"

namespace {

constexpr int flat_grey = 128;

int usage()
{
    std::fprintf(stderr, "usage: ZiroDuzAvav \"input:<picture>\" \"bmfile:<bump map>\" width:<w> height:<h>\n");
    return 2;
}

int refuse(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "ZiroDuzAvav: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A whole number after its keyword; false for anything else.
bool read_size(const std::string& text, long& out)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// The picture's lightness, rows from the top.
std::vector<float> lightness_of(CRasterImage& picture)
{
    const long w = long(picture.GetWidth()), h = long(picture.GetHeight());
    std::vector<float> out(size_t(w) * size_t(h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, h - 1 - y);
            const int hi = std::max({c.rgbRed, c.rgbGreen, c.rgbBlue}), lo = std::min({c.rgbRed, c.rgbGreen, c.rgbBlue});
            out[size_t(y) * size_t(w) + size_t(x)] = float(hi + lo) * 0.5f;
        }
    return out;
}

// Bilinear resampling of a w x h field to tw x th, pixel centres aligned.
std::vector<float> resample(const std::vector<float>& f, long w, long h, long tw, long th)
{
    std::vector<float> out(size_t(tw) * size_t(th));
    auto at = [&](long x, long y) { return f[size_t(std::clamp(y, 0L, h - 1)) * size_t(w) + size_t(std::clamp(x, 0L, w - 1))]; };
    for (long y = 0; y < th; ++y) {
        const double sy = (y + 0.5) * double(h) / double(th) - 0.5;
        const long y0 = long(std::floor(sy));
        const double fy = sy - double(y0);
        for (long x = 0; x < tw; ++x) {
            const double sx = (x + 0.5) * double(w) / double(tw) - 0.5;
            const long x0 = long(std::floor(sx));
            const double fx = sx - double(x0);
            const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
            const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
            out[size_t(y) * size_t(tw) + size_t(x)] = float(top * (1 - fy) + bottom * fy);
        }
    }
    return out;
}

// The 3 x 3 box mean, edges repeated.
std::vector<float> smooth(const std::vector<float>& f, long w, long h)
{
    std::vector<float> out(f.size());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            float sum = 0;
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx)
                    sum += f[size_t(std::clamp(y + dy, 0L, h - 1)) * size_t(w) + size_t(std::clamp(x + dx, 0L, w - 1))];
            out[size_t(y) * size_t(w) + size_t(x)] = sum / 9.0f;
        }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input, bump_map, width_text, height_text;
    std::string* last = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (starts_with(a, "input:")) {
            input = a.substr(6);
            last = &input;
        } else if (starts_with(a, "bmfile:")) {
            bump_map = a.substr(7);
            last = &bump_map;
        } else if (starts_with(a, "width:")) {
            width_text = a.substr(6);
            last = nullptr;
        } else if (starts_with(a, "height:")) {
            height_text = a.substr(7);
            last = nullptr;
        } else if (last) {
            *last += ' ' + a;  // a path split at a blank
        } else {
            return usage();
        }
    }
    if (input.empty() || bump_map.empty() || width_text.empty() || height_text.empty()) return usage();
    long tw = 0, th = 0;
    if (!read_size(width_text, tw) || !read_size(height_text, th) || tw < 1 || th < 1 ||
        uint64_t(tw) > RIMG_MAX_SIDE || uint64_t(th) > RIMG_MAX_SIDE || uint64_t(tw) * uint64_t(th) > RIMG_MAX_PIXELS)
        return refuse("width:" + width_text + " height:" + height_text, "is no size of a picture");

    CRasterImage picture;
    if (!picture.Load(zev_os_path(input).c_str(), RIMG_FORMAT_UNKNOWN) || !picture.IsValid() ||
        picture.GetWidth() < 1 || picture.GetHeight() < 1)
        return refuse(input, "cannot be read as a picture");
    const long w = long(picture.GetWidth()), h = long(picture.GetHeight());
    std::vector<float> heights = smooth(resample(lightness_of(picture), w, h, tw, th), tw, th);

    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    const float low = *lo, range = *hi - *lo;
    CRasterImage out(DWORD(tw), DWORD(th), 24, picture_type_of(bump_map));
    if (!out.IsValid()) return refuse(bump_map, "no memory for the bump map");
    for (long y = 0; y < th; ++y) {
        BYTE* row = out.GetBits(DWORD(th - 1 - y));  // the image's rows run from the bottom
        for (long x = 0; x < tw; ++x) {
            const float v = heights[size_t(y) * size_t(tw) + size_t(x)];
            const int g = range > 0 ? int((v - low) * 255.0f / range + 0.5f) : flat_grey;
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = BYTE(std::clamp(g, 0, 255));
        }
    }
    if (!out.Save(zev_os_path(bump_map).c_str(), picture_type_of(bump_map))) return refuse(bump_map, "cannot be written");
    return 0;
}
