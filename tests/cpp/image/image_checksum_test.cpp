// Pinned results: a checksum per codec and geometry operation over one picture, so that work on
// speed keeps every output the same to the bit.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"
#include "image_test_util.h"

namespace {

// Large enough that the geometry runs in bands on several threads, with odd sides so that rows
// carry padding and the bands are uneven.
constexpr DWORD WIDTH = 1283;
constexpr DWORD kHeight = 869;

uint64_t fnv1a(uint64_t h, const BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The sides, the depth and the pixel bytes of each row (not the padding).
uint64_t pixel_sum(CRasterImage& img)
{
    uint64_t h = 0xcbf29ce484222325ull;
    const DWORD sides[3] = {img.GetWidth(), img.GetHeight(), img.GetBpp()};
    h = fnv1a(h, reinterpret_cast<const BYTE*>(sides), sizeof(sides));
    const size_t row = (size_t(img.GetWidth()) * img.GetBpp() + 7) / 8;
    for (DWORD y = 0; y < img.GetHeight(); ++y) h = fnv1a(h, img.GetBits(y), row);
    return h;
}

// Gradients, hard edges and noise, like the side-by-side benchmark's picture.
void make_picture(CRasterImage& img, DWORD bpp)
{
    ASSERT_TRUE(img.Create(WIDTH, kHeight, bpp, RIMG_FORMAT_BMP));
    if (bpp == 8) img.SetGrayPalette();
    unsigned seed = 12345;
    for (DWORD y = 0; y < kHeight; ++y) {
        BYTE* d = img.GetBits(y);
        for (DWORD x = 0; x < WIDTH; ++x) {
            seed = seed * 1103515245u + 12345u;
            int noise = int((seed >> 16) & 15) - 8;
            bool edge = ((x / 97) + (y / 61)) % 5 == 0;
            int r = int(x * 255 / WIDTH) + noise, g = int(y * 255 / kHeight) + noise;
            int b = edge ? 230 : int((x + y) * 255 / (WIDTH + kHeight));
            auto clamp = [](int v) { return BYTE(v < 0 ? 0 : v > 255 ? 255 : v); };
            if (bpp == 8) {
                d[x] = clamp((r + 2 * g + b) / 4);
            } else {
                d[3 * x] = clamp(b);
                d[3 * x + 1] = clamp(g);
                d[3 * x + 2] = clamp(r);
            }
        }
    }
}

struct Encoded {
    uint64_t file = 0;     // the encoded bytes
    uint64_t decoded = 0;  // the pixels decoded from them
};

// Encodes to memory and decodes from there; a save to a named file and a load from it must give
// the same bytes and pixels.
Encoded round_trip(CRasterImage& img, DWORD type, const std::string& path)
{
    Encoded out;
    CRasterMemFile mem;
    EXPECT_TRUE(mem.Open());
    EXPECT_TRUE(img.Encode(&mem, type)) << img.GetLastError();
    out.file = fnv1a(0xcbf29ce484222325ull, mem.GetBuffer(false), size_t(mem.Size()));
    CRasterImage back;
    EXPECT_TRUE(back.Decode(mem.GetBuffer(false), DWORD(mem.Size()), type)) << back.GetLastError();
    out.decoded = pixel_sum(back);

    EXPECT_TRUE(img.Save(path.c_str(), type)) << img.GetLastError();
    std::vector<unsigned char> bytes = imgtest::read_bytes(path);
    EXPECT_EQ(fnv1a(0xcbf29ce484222325ull, bytes.data(), bytes.size()), out.file) << path;
    CRasterImage loaded;
    EXPECT_TRUE(loaded.Load(path.c_str(), type)) << loaded.GetLastError();
    EXPECT_EQ(pixel_sum(loaded), out.decoded) << path;
    return out;
}

// Threads of this process.
size_t thread_count()
{
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

// A joined thread can stay listed for a moment while the kernel finishes its exit, so the count
// is read again for a short, bounded while before it is taken as the answer.
size_t thread_count_settled(size_t expected)
{
    size_t n = thread_count();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = thread_count();
    }
    return n;
}

struct GeometryCase {
    const char* name;
    std::function<bool(CRasterImage&)> run;
    uint64_t sum;
};

}  // namespace

// The encoded bytes are those of the libpng, zlib and libjpeg that scripts/install-deps installs.
TEST(RasterChecksum, CodecsWriteAndReadTheSameBytes)
{
    struct Case {
        const char* name;
        DWORD bpp, type;
        BYTE quality;
        uint64_t file, decoded;
    };
    const Case cases[] = {
        {"PNG colour", 24, RIMG_FORMAT_PNG, 75,
         0xd3e7f2542f7cc752ull, 0x0b8308d67399cecbull},
        {"PNG grey", 8, RIMG_FORMAT_PNG, 75,
         0xfeb9a0233cc27ad8ull, 0x8204682323cfc64dull},
        {"JPEG colour q75", 24, RIMG_FORMAT_JPG, 75,
         0xfff47a218886ed31ull, 0x6d006402cf14e92eull},
        {"JPEG colour q95", 24, RIMG_FORMAT_JPG, 95,
         0xf5b8a282b96c6ae2ull, 0x631b17c5ba013f21ull},
        {"JPEG grey q75", 8, RIMG_FORMAT_JPG, 75,
         0x7315ec8d1aba20a7ull, 0x074e2b7c06962c70ull},
    };
    for (const Case& c : cases) {
        CRasterImage img;
        make_picture(img, c.bpp);
        img.SetJpegQuality(c.quality);
        Encoded e = round_trip(img, c.type, imgtest::scratch(std::string("sum ") + c.name));
        EXPECT_EQ(e.file, c.file) << c.name;
        EXPECT_EQ(e.decoded, c.decoded) << c.name;
    }
}

TEST(RasterChecksum, GeometryGivesTheSamePixels)
{
    const GeometryCase cases[] = {
        {"box to half", [](CRasterImage& i) { return i.Resample(WIDTH / 2, kHeight / 2, 0); },
         0x578ad417b9535020ull},
        {"box to a third", [](CRasterImage& i) { return i.Resample(WIDTH / 3, kHeight / 3, 0); },
         0xd713e9f5d8dd1bfcull},
        {"box x0.6", [](CRasterImage& i) { return i.Resample(WIDTH * 3 / 5, kHeight * 3 / 5, 0); },
         0x3b9fb397bc0694b5ull},
        {"bilinear x1.5", [](CRasterImage& i) { return i.Resample(WIDTH * 3 / 2, kHeight * 3 / 2, 0); },
         0x50beb10a2c56e5afull},
        {"nearest x0.7", [](CRasterImage& i) { return i.Resample(WIDTH * 7 / 10, kHeight * 7 / 10, 1); },
         0x055daada744e0aacull},
        {"bicubic x0.75", [](CRasterImage& i) { return i.Resample(WIDTH * 3 / 4, kHeight * 3 / 4, 2); },
         0xe93fea6849a94cabull},
        {"bicubic x1.3", [](CRasterImage& i) { return i.Resample(WIDTH * 13 / 10, kHeight * 13 / 10, 2); },
         0x4550707b83bda52dull},
        {"rotate right", [](CRasterImage& i) { return i.RotateRight(); },
         0x5b41319f2c58e11full},
        {"rotate left", [](CRasterImage& i) { return i.RotateLeft(); },
         0x02f597e7dd58f573ull},
    };
    // The same with as many threads as there are processors, and on one processor (no helper
    // threads); none is left running after a call.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    for (const cpu_set_t* set : {&all, &one}) {
        ASSERT_EQ(sched_setaffinity(0, sizeof(*set), set), 0);
        for (const GeometryCase& c : cases) {
            CRasterImage img;
            make_picture(img, 24);
            const size_t threads = thread_count();
            ASSERT_TRUE(c.run(img)) << c.name;
            EXPECT_EQ(thread_count_settled(threads), threads) << c.name;
            EXPECT_EQ(pixel_sum(img), c.sum) << c.name << (set == &one ? " on one processor" : "");
        }
    }
    sched_setaffinity(0, sizeof(all), &all);
}
