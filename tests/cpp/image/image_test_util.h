// Helpers of the image tests: a scratch folder, file bytes, the peer tools and pixel comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"
#include "test_support.h"

namespace imgtest {

// The scratch folder of the program's image tests, removed when the program ends.
inline std::filesystem::path scratch_dir()
{
    static const zev_temp_folder dir("image_test");
    return dir.root;
}

inline std::string scratch(const std::string& name)
{
    return (scratch_dir() / name).string();
}

// Whole files as byte vectors, through the shared file helpers.
inline std::vector<unsigned char> read_bytes(const std::string& path)
{
    std::string bytes = zev_test_read_file(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

inline void write_bytes(const std::string& path, const std::vector<unsigned char>& data)
{
    zev_test_write_file(path, std::string(data.begin(), data.end()));
}

// The picture encoded in memory; empty when the encoder refuses it.
inline std::vector<unsigned char> encode(CRasterImage& img, DWORD type)
{
    CRasterMemFile mem;
    mem.Open();
    if (!img.Encode(&mem, type)) return {};
    unsigned char* p = mem.GetBuffer(false);
    return std::vector<unsigned char>(p, p + mem.Size());
}

// Decodes a copy of the bytes (the decoder may not keep a pointer into the caller's buffer).
inline bool decode(CRasterImage& img, const std::vector<unsigned char>& bytes, DWORD type)
{
    std::vector<unsigned char> copy(bytes);
    return img.Decode(copy.empty() ? nullptr : copy.data(), DWORD(copy.size()), type);
}

inline bool have_tool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a shell command; true when it exited with 0.
inline bool run(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture the peer draws from its arguments, once a program: the source of the peer's
// conversions into each variant of a format. Its path.
inline std::string peer_drawn(const std::string& name, const std::string& arguments)
{
    static std::map<std::string, std::string> drawn;
    auto it = drawn.find(name);
    if (it != drawn.end()) return it->second;
    std::string path = scratch(name);
    run("convert " + arguments + " '" + path + "'");
    return drawn[name] = path;
}

// A picture as the peer decodes it: rows from the top, 4 bytes a pixel (R, G, B, A).
struct Rgba {
    int width = 0, height = 0;
    std::vector<unsigned char> px;
    const unsigned char* at(int x, int y) const { return &px[(size_t(y) * width + x) * 4]; }
};

// The peer's decode of a file, through ImageMagick's raw RGBA output.
inline bool peer_decode(const std::string& file, Rgba* out, const std::string& options = "")
{
    std::string raw = file + ".rgba";
    if (!run("convert " + options + " '" + file + "' -depth 8 rgba:'" + raw + "'")) return false;
    std::string cmd = "identify -format '%w %h\\n' " + options + " '" + file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    int ok = fscanf(p, "%d %d", &out->width, &out->height);
    pclose(p);
    if (ok != 2) return false;
    out->px = read_bytes(raw);
    return out->px.size() == size_t(out->width) * out->height * 4;
}

// The image as RGBA rows from the top, colours through the palette and alpha from the plane.
inline Rgba ours(const CRasterImage& img)
{
    Rgba r;
    r.width = int(img.GetWidth());
    r.height = int(img.GetHeight());
    r.px.resize(size_t(r.width) * r.height * 4);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            RGBQUAD c = img.GetPixelColor(x, r.height - 1 - y);
            unsigned char* p = &r.px[(size_t(y) * r.width + x) * 4];
            p[0] = c.rgbRed;
            p[1] = c.rgbGreen;
            p[2] = c.rgbBlue;
            p[3] = img.AlphaIsValid() ? img.AlphaGet(x, r.height - 1 - y) : 255;
        }
    return r;
}

// Largest difference of a colour channel, over pixels whose alpha both sides agree is not 0;
// -1 when the sizes differ. Alpha is compared too when `with_alpha`.
inline int max_diff(const Rgba& a, const Rgba& b, bool with_alpha = false)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); i += 4) {
        if (with_alpha) worst = std::max(worst, std::abs(int(a.px[i + 3]) - int(b.px[i + 3])));
        if (with_alpha && a.px[i + 3] == 0 && b.px[i + 3] == 0) continue;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a.px[i + k]) - int(b.px[i + k])));
    }
    return worst;
}

inline double psnr(const Rgba& a, const Rgba& b)
{
    double se = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.px.size(); i += 4)
        for (int k = 0; k < 3; ++k) {
            double d = double(a.px[i + k]) - double(b.px[i + k]);
            se += d * d;
            ++n;
        }
    if (se == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// A 24-bit test picture with smooth and sharp parts.
inline void fill_pattern(CRasterImage& img)
{
    for (long y = 0; y < long(img.GetHeight()); ++y)
        for (long x = 0; x < long(img.GetWidth()); ++x) {
            RGBQUAD c = {BYTE(x * 7 + y), BYTE((x ^ y) * 3), BYTE(y * 11), 0};
            img.SetPixelColor(x, y, c);
        }
}

}  // namespace imgtest

#define REQUIRE_PEER(tool)                                             \
    do {                                                               \
        if (!imgtest::have_tool(tool)) GTEST_SKIP() << tool " missing"; \
    } while (0)
