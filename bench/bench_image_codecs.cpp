// Benchmarks of the GIF and TIFF codecs in memory on a 3840 x 2160 picture: decoding and
// encoding GIF (run-length and LZW codes) and TIFF (LZW and uncompressed).
#include <benchmark/benchmark.h>

#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"

namespace {

// At 3840 x 2160, the 24-bit form holds 3840 × 2160 × 3 = 24,883,200 bytes of pixels.
constexpr DWORD kW = 3840, kH = 2160;

// A smooth picture with edges, like a rendered view: 24-bit, and its 8-bit palette form.
const CRasterImage& picture(int bpp)
{
    // Both forms are built together on the first call and kept for the whole process; later calls
    // only choose between them.
    static CRasterImage rgb, pal;
    if (!rgb.IsValid()) {
        rgb.Create(kW, kH, 24, 0);
        pal.Create(kW, kH, 8, 0);
        // All 256 palette entries are set, so every 8-bit value has a colour.
        for (int i = 0; i < 256; ++i) pal.SetPaletteColor(BYTE(i), BYTE(i), BYTE(255 - i), BYTE((i * 7) & 255));
        for (DWORD y = 0; y < kH; ++y) {
            BYTE* r = rgb.GetBits(y);
            BYTE* p = pal.GetBits(y);
            for (DWORD x = 0; x < kW; ++x) {
                // v steps every 40 columns and every 30 rows, with a slow diagonal term every 300.
                // At x = 85, y = 65 it is 2 × 17 + 2 × 5 + 0 = 44, and the 8-bit form stores v as
                // its palette index.
                BYTE v = BYTE(((x / 40) * 17 + (y / 30) * 5 + ((x + y) / 300)) & 255);
                r[3 * x] = v;
                // Green and blue follow x / 16 and y / 8, truncated to a byte, so they wrap across
                // the picture.
                r[3 * x + 1] = BYTE(x >> 4);
                r[3 * x + 2] = BYTE(y >> 3);
                p[x] = v;
            }
        }
    }
    return bpp == 24 ? rgb : pal;
}

std::vector<unsigned char> encoded(int bpp, DWORD type, DWORD option)
{
    // Encodes a copy of the shared picture to memory once and returns the bytes, so BM_Decode
    // times decoding only.
    CRasterImage img(picture(bpp));
    img.SetEncodeOption(option);
    CRasterMemFile mem;
    mem.Open();
    img.Encode(&mem, type);
    unsigned char* b = mem.GetBuffer(false);
    return std::vector<unsigned char>(b, b + mem.Size());
}

void BM_Encode(benchmark::State& state, int bpp, DWORD type, DWORD option)
{
    // The copy and its encode option are set up outside the loop; each iteration encodes into a
    // fresh memory file.
    CRasterImage img(picture(bpp));
    img.SetEncodeOption(option);
    for (auto _ : state) {
        CRasterMemFile mem;
        mem.Open();
        if (!img.Encode(&mem, type)) state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(mem.Size());
    }
}

void BM_Decode(benchmark::State& state, int bpp, DWORD type, DWORD option)
{
    std::vector<unsigned char> bytes = encoded(bpp, type, option);
    for (auto _ : state) {
        CRasterImage img;
        if (!img.Decode(bytes.data(), DWORD(bytes.size()), type)) state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
    // Records the encoded size, so the output sizes of the options can be compared.
    state.counters["bytes"] = double(bytes.size());
}

BENCHMARK_CAPTURE(BM_Encode, gif8_runs, 8, RIMG_FORMAT_GIF, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, gif8_lzw, 8, RIMG_FORMAT_GIF, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, gif8_runs, 8, RIMG_FORMAT_GIF, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, gif8_lzw, 8, RIMG_FORMAT_GIF, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, tif24_lzw, 24, RIMG_FORMAT_TIF, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, tif24_none, 24, RIMG_FORMAT_TIF, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tif24_lzw, 24, RIMG_FORMAT_TIF, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, tif24_none, 24, RIMG_FORMAT_TIF, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
