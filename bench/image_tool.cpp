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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/raster_image.h"
#include "platform/row_bands.h"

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

// Red and blue of n 24-bit pixels exchanged on the way from s to d (which do not overlap); a
// plain loop the compiler vectorises where the processor allows.
__attribute__((target_clones("avx2", "default"))) void swap_rb(BYTE* __restrict d, const BYTE* __restrict s, size_t n)
{
    for (size_t x = 0; x < n; ++x) {
        d[3 * x] = s[3 * x + 2];
        d[3 * x + 1] = s[3 * x + 1];
        d[3 * x + 2] = s[3 * x];
    }
}

// Runs body(first, end) over bands of [0, n) rows on as many threads as the process may run on,
// each band of at least `least_rows` rows.
template <class F>
void in_bands(size_t n, size_t least_rows, F&& body)
{
    row_bands::worth(int64_t(n), int64_t(least_rows), int64_t(n)).run([&body](int, int64_t first, int64_t end) {
        body(size_t(first), size_t(end));
    });
}

// The rows are read in bands on several threads, each a few rows at a time into a buffer of its
// own and swapped from there straight into the picture. (A mapping of the file costs as much in
// page-table upkeep, and holds the file's pages in the resident set.) The work is the kernel's
// copy out of the file cache and the first touch of the picture, which do not grow faster with
// more threads: a thread per 64 MiB of rows; more took up to twice as long on a busy machine
// (8 threads against 2 on 3840x2160 and on 8000x6000).
bool read_ppm(const std::string& name, CRasterImage& img)
{
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char head[64] = {};
    const ssize_t got = pread(fd, head, sizeof(head) - 1, 0);
    unsigned w = 0, h = 0, maxval = 0;
    int header = 0;
    struct stat st;
    // The header is text at the start of the file; the pixels follow one white-space byte.
    bool ok = got > 0 && fstat(fd, &st) == 0 &&
              sscanf(head, "P6 %u %u %u%n", &w, &h, &maxval, &header) == 3 && maxval == 255 &&
              size_t(header) + 1 + size_t(w) * 3 * h <= size_t(st.st_size) && img.Create(w, h, 24, RIMG_FORMAT_BMP);
    if (ok) {
        const off_t start = header + 1;
        const size_t row = size_t(w) * 3;
        const size_t chunk = std::max<size_t>(1, (size_t(256) << 10) / row);  // rows a read
        std::atomic<bool> failed{false};
        in_bands(h, std::max<size_t>(1, (size_t(64) << 20) / row), [&](size_t y0, size_t y1) {
            std::vector<BYTE> buf(chunk * row);
            for (size_t c = y0; c < y1 && !failed; c += chunk) {
                const size_t n = std::min(y1, c + chunk) - c;
                if (pread(fd, buf.data(), n * row, start + off_t(c * row)) != ssize_t(n * row)) {
                    failed = true;
                    break;
                }
                for (size_t i = 0; i < n; ++i) swap_rb(img.GetBits(DWORD(h - 1 - (c + i))), buf.data() + i * row, w);
            }
        });
        ok = !failed;
    }
    close(fd);
    return ok;
}

// Opened and cut to nothing as the peers open theirs; rows are turned into file order and
// written a block at a time.
bool write_ppm(const std::string& name, CRasterImage& img)
{
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return false;
    const unsigned w = img.GetWidth(), h = img.GetHeight();
    fprintf(f, "P6\n%u %u\n255\n", w, h);
    const size_t row = size_t(w) * 3;
    // Blocks of about 256 KiB: larger writes are no quicker, smaller ones are.
    const unsigned BLOCK_ROWS = std::max(1u, unsigned((size_t(256) << 10) / row));
    // Block b holds file rows [b * BLOCK_ROWS, ...): picture rows from the top.
    auto convert = [&](unsigned b, BYTE* out) {
        const unsigned y0 = b * BLOCK_ROWS, y1 = std::min(h, y0 + BLOCK_ROWS);
        for (unsigned y = y0; y < y1; ++y) {
            BYTE* d = out + size_t(y - y0) * row;
            const long dib = long(h) - 1 - long(y);
            if (img.GetBpp() == 24) {
                swap_rb(d, img.GetBits(DWORD(dib)), w);
                continue;
            }
            for (unsigned x = 0; x < w; ++x) {
                RGBQUAD c = img.GetPixelColor(long(x), dib);
                d[3 * x] = c.rgbRed;
                d[3 * x + 1] = c.rgbGreen;
                d[3 * x + 2] = c.rgbBlue;
            }
        }
        return size_t(y1 - y0) * row;
    };
    const unsigned blocks = (h + BLOCK_ROWS - 1) / BLOCK_ROWS;
    std::vector<BYTE> buf(row * BLOCK_ROWS);
    bool ok = fflush(f) == 0;
    for (unsigned b = 0; ok && b < blocks; ++b) {
        const BYTE* p = buf.data();
        for (size_t left = convert(b, buf.data()); ok && left > 0;) {
            ssize_t n = write(fileno(f), p, left);
            ok = n > 0;
            if (ok) p += n, left -= size_t(n);
        }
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
    // With IMAGE_TOOL_STEPS set, the wall time of each step goes to standard error.
    const bool steps = getenv("IMAGE_TOOL_STEPS") != nullptr;
    auto t0 = std::chrono::steady_clock::now();
    auto step = [&](const char* what, bool ok) {
        if (!steps) return ok;
        auto t = std::chrono::steady_clock::now();
        fprintf(stderr, "%s %.1f ms  ", what, std::chrono::duration<double, std::milli>(t - t0).count());
        t0 = t;
        return ok;
    };
    if (!step("load", load(argv[2], img))) return 1;
    bool ok = false;
    if (op == "decode") return 0;
    if (op == "convert" && argc >= 4) {
        img.SetJpegQuality(BYTE(argc > 4 ? atoi(argv[4]) : 75));
        ok = true;
    } else if (op == "resample" && argc == 7) {
        ok = step("resample", img.Resample(atol(argv[4]), atol(argv[5]), atoi(argv[6])));
    } else if (op == "rotate" && argc == 4) {
        ok = step("rotate", img.RotateRight());
    } else {
        fprintf(stderr, "image_tool: bad arguments\n");
        return 2;
    }
    ok = ok && step("save", save(argv[3], img));
    if (steps) fprintf(stderr, "\n");
    return ok ? 0 : 1;
}
