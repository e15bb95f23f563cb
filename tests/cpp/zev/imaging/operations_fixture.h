// Small synthetic pictures for the image operation tests: written and read back through the
// raster library (not through the operations' own code), with pixels addressed from the top.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "imaging_fixture.h"

namespace ops {

struct Px {
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Px&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Px& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", a " << p.a << ")";
}

// A picture, rows from the top.
struct Pic {
    int w = 0, h = 0;
    std::vector<Px> px;
    bool alpha = false;  // read back: the file kept an alpha plane
    Pic() = default;
    Pic(int width, int height, Px fill = {255, 255, 255, 255}) : w(width), h(height), px(size_t(width) * height, fill) {}
    Px& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Px& at(int x, int y) const { return px[size_t(y) * w + x]; }
    // Sets every pixel from a function of its place.
    Pic& fill(const std::function<Px(int, int)>& f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = f(x, y);
        return *this;
    }
};

// Writes the picture (with an alpha plane when with_alpha) in the type of the extension.
inline std::string write(const std::string& path, const Pic& p, bool with_alpha = false, DWORD type = RIMG_FORMAT_PNG)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CRasterImage img(DWORD(p.w), DWORD(p.h), 24, type);
    if (with_alpha) img.AlphaCreate();
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const Px& c = p.at(x, y);
            img.SetPixelColor(x, p.h - 1 - y, RGBQUAD{BYTE(c.b), BYTE(c.g), BYTE(c.r), 0});
            if (with_alpha) img.AlphaSet(x, p.h - 1 - y, BYTE(c.a));
        }
    EXPECT_TRUE(img.Save(path.c_str(), type)) << path;
    return path;
}

// Reads a picture; an empty one (w 0) when the file cannot be read.
inline Pic read(const std::string& path)
{
    CRasterImage img;
    Pic p;
    if (!img.Load(path.c_str(), RIMG_FORMAT_UNKNOWN) || !img.IsValid()) return p;
    imgtest::Rgba r = imgtest::ours(img);
    p = Pic(r.width, r.height);
    p.alpha = img.AlphaIsValid();
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const unsigned char* c = r.at(x, y);
            p.at(x, y) = Px{c[0], c[1], c[2], c[3]};
        }
    return p;
}

// True when the file starts with the PNG signature.
inline bool is_png(const std::string& path)
{
    std::vector<unsigned char> b = imgtest::read_bytes(path);
    return b.size() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The brightness the shadow operations use, worked out here on its own.
inline int luminance(const Px& c)
{
    return int(std::floor(c.g * 0.59 + c.r * 0.3 + c.b * 0.11 + 0.05 + 0.49999));
}

// No file in the folder but the given ones (nothing half-written is left behind).
inline std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ops

// The fixture of the operation tests: a scratch folder of its own for each test.
class OperationsTest : public ImagingTest {
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        dir = (temp.root / "ops").string();
        std::filesystem::create_directories(dir);
    }
    std::string f(const std::string& name) const { return dir + "/" + name; }
    CString c(const std::string& name) const { return CString(f(name).c_str()); }
    std::string dir;
};
