// Runs one image operation of the raster image library from the command line, for timing beside
// the peer tools. Files are read and written by extension (.png, .jpg, .bmp, .ico) through the
// library; binary PPM files (.ppm), which the peers read and write fastest, through the small
// reader and writer below.
//
//   image_tool make W H OUT               a synthetic picture (gradients, edges and noise)
//   image_tool decode IN                  decode only
//   image_tool convert IN OUT [QUALITY]   decode, then encode (JPEG quality, default 75)
//   image_tool resample IN OUT W H MODE   mode 0 box/bilinear, 1 nearest, 2 bicubic B-spline
//   image_tool rotate IN OUT              a quarter turn clockwise
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image/raster_image.h"

namespace {

DWORD type_of(const std::string& name)
{
    std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") return RIMG_FORMAT_PNG;
    if (ext == "jpg" || ext == "jpeg") return RIMG_FORMAT_JPG;
    if (ext == "bmp") return RIMG_FORMAT_BMP;
    if (ext == "ico") return RIMG_FORMAT_ICO;
    return 0;
}

bool is_ppm(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
}

bool read_ppm(const std::string& name, CRasterImage& img)
{
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return false;
    unsigned w = 0, h = 0, maxval = 0;
    bool ok = fscanf(f, "P6 %u %u %u", &w, &h, &maxval) == 3 && maxval == 255 && fgetc(f) != EOF &&
              img.Create(w, h, 24, RIMG_FORMAT_BMP);
    // Each row is read straight into the picture, then its red and blue swapped in place.
    for (long y = long(h) - 1; ok && y >= 0; --y) {
        BYTE* d = img.GetBits(DWORD(y));
        ok = fread(d, 1, size_t(w) * 3, f) == size_t(w) * 3;
        for (unsigned x = 0; ok && x < w; ++x) std::swap(d[3 * x], d[3 * x + 2]);
    }
    fclose(f);
    return ok;
}

bool write_ppm(const std::string& name, CRasterImage& img)
{
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return false;
    unsigned w = img.GetWidth(), h = img.GetHeight();
    fprintf(f, "P6\n%u %u\n255\n", w, h);
    std::vector<BYTE> row(size_t(w) * 3);
    bool ok = true;
    const bool rgb = img.GetBpp() == 24;
    for (long y = long(h) - 1; ok && y >= 0; --y) {
        const BYTE* s = img.GetBits(DWORD(y));
        BYTE* d = row.data();
        if (rgb) {
            // The common case as a plain byte swap, without a call per pixel.
            for (unsigned x = 0; x < w; ++x) {
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        } else {
            for (unsigned x = 0; x < w; ++x) {
                RGBQUAD c = img.GetPixelColor(long(x), y);
                d[3 * x] = c.rgbRed;
                d[3 * x + 1] = c.rgbGreen;
                d[3 * x + 2] = c.rgbBlue;
            }
        }
        ok = fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return fclose(f) == 0 && ok;
}

bool load(const std::string& name, CRasterImage& img)
{
    if (is_ppm(name)) return read_ppm(name, img);
    if (img.Load(name.c_str(), type_of(name))) return true;
    fprintf(stderr, "image_tool: %s: %s\n", name.c_str(), img.GetLastError());
    return false;
}

bool save(const std::string& name, CRasterImage& img)
{
    if (is_ppm(name)) return write_ppm(name, img);
    if (img.Save(name.c_str(), type_of(name))) return true;
    fprintf(stderr, "image_tool: %s: %s\n", name.c_str(), img.GetLastError());
    return false;
}

void make(CRasterImage& img, unsigned w, unsigned h)
{
    img.Create(w, h, 24, RIMG_FORMAT_BMP);
    unsigned seed = 12345;
    for (unsigned y = 0; y < h; ++y) {
        BYTE* d = img.GetBits(y);
        for (unsigned x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            int noise = int((seed >> 16) & 15) - 8;
            bool edge = ((x / 97) + (y / 61)) % 5 == 0;
            int r = int(x * 255 / w) + noise, g = int(y * 255 / h) + noise, b = edge ? 230 : int((x + y) * 255 / (w + h));
            d[3 * x] = BYTE(b < 0 ? 0 : b > 255 ? 255 : b);
            d[3 * x + 1] = BYTE(g < 0 ? 0 : g > 255 ? 255 : g);
            d[3 * x + 2] = BYTE(r < 0 ? 0 : r > 255 ? 255 : r);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: image_tool make|decode|convert|resample|rotate ...\n");
        return 2;
    }
    std::string op = argv[1];
    CRasterImage img;
    if (op == "make" && argc == 5) {
        make(img, unsigned(atoi(argv[2])), unsigned(atoi(argv[3])));
        return save(argv[4], img) ? 0 : 1;
    }
    if (!load(argv[2], img)) return 1;
    if (op == "decode") return 0;
    if (op == "convert" && argc >= 4) {
        img.SetJpegQuality(BYTE(argc > 4 ? atoi(argv[4]) : 75));
        return save(argv[3], img) ? 0 : 1;
    }
    if (op == "resample" && argc == 7) {
        if (!img.Resample(atol(argv[4]), atol(argv[5]), atoi(argv[6]))) return 1;
        return save(argv[3], img) ? 0 : 1;
    }
    if (op == "rotate" && argc == 4) {
        if (!img.RotateRight()) return 1;
        return save(argv[3], img) ? 0 : 1;
    }
    fprintf(stderr, "image_tool: bad arguments\n");
    return 2;
}
