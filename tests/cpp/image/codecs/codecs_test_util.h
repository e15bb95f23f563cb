// Helpers of the codec tests: test pictures of each depth, the peer's decode, scratch files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"
#include "image/image_test_util.h"

namespace codectest {

using imgtest::decode;
using imgtest::encode;

// A palette image of the given depth with a varied palette and a pattern of indices.
inline void make_indexed(CRasterImage& img, DWORD w, DWORD h, int bpp)
{
    img.Create(w, h, DWORD(bpp), 0);
    int n = 1 << bpp;
    for (int i = 0; i < n; ++i) img.SetPaletteColor(BYTE(i), BYTE(i * 37), BYTE(255 - i * 11), BYTE(i * 5 + 3));
    for (long y = 0; y < long(h); ++y)
        for (long x = 0; x < long(w); ++x) img.SetPixelIndex(x, y, BYTE(((x / 3) + (y / 2) * 5 + (x * y) % 7) % n));
}

inline void make_rgb(CRasterImage& img, DWORD w, DWORD h)
{
    img.Create(w, h, 24, 0);
    imgtest::fill_pattern(img);
}

// The peer's decode of a file as RGBA rows from the top (ImageMagick's raw output).
inline bool peer_rgba(const std::string& file, imgtest::Rgba* out, const std::string& options = "")
{
    std::string raw = file + ".rgba";
    std::string cmd = "convert " + options + " '" + file + "' -depth 8 rgba:'" + raw + "' 2>/dev/null && " +
                      "identify -format '%w %h\\n' '" + raw.substr(0, 0) + file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    int w = 0, h = 0;
    int got = fscanf(p, "%d %d", &w, &h);
    pclose(p);
    if (got != 2) return false;
    out->px = imgtest::read_bytes(raw);
    // For a frame list the raw output holds the last picture the options leave.
    size_t n = size_t(w) * size_t(h) * 4;
    if (out->px.size() != n) {
        // The options changed the size: take it from the output of the options alone.
        std::string c2 = "convert " + options + " '" + file + "' -format '%w %h\\n' info: 2>/dev/null | tail -1";
        FILE* q = popen(c2.c_str(), "r");
        if (!q || fscanf(q, "%d %d", &w, &h) != 2) {
            if (q) pclose(q);
            return false;
        }
        pclose(q);
        n = size_t(w) * size_t(h) * 4;
    }
    out->width = w;
    out->height = h;
    return out->px.size() == n;
}

// Writes bytes to a scratch file and returns its path.
inline std::string save_bytes(const std::string& name, const std::vector<unsigned char>& b)
{
    std::string path = imgtest::scratch(name);
    imgtest::write_bytes(path, b);
    return path;
}

}  // namespace codectest
