// Packed DIBs and bitmap files from outside: header checks, run-length decoding, format
// conversion and blits of whatever a header claims, within the bytes that are there.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made on the first run and kept for every later one, so each input draws onto the same 16 by
    // 16 memory DC.
    static HDC dc = fuzz_memory_dc(16, 16);
    if (zev_register_bitmap("FUZZ", data, size)) {
        DeleteObject(LoadBitmapA(nullptr, "FUZZ"));
        DeleteObject(LoadImageA(nullptr, "FUZZ", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        DeleteObject(LoadImageA(nullptr, "FUZZ", IMAGE_BITMAP, 3, 5, LR_MONOCHROME));
        zev_unregister_bitmaps();
    }
    if (size < sizeof(BITMAPINFOHEADER)) return 0;
    // One spare word leaves room for any size: 41 bytes give 11 words (44 bytes), so the copy fits
    // and the header is read from aligned memory.
    std::vector<uint32_t> aligned(size / 4 + 1);
    std::memcpy(aligned.data(), data, size);
    auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
    if (info->bmiHeader.biSize > size) return 0;
    for (UINT usage : {UINT(DIB_RGB_COLORS), UINT(DIB_PAL_COLORS)}) {
        size_t header = 0, bits = 0;
        // Written as a subtraction so that header plus bits cannot wrap; a usage whose layout
        // fails or overruns the input is skipped.
        if (!zev_dib_layout(info, usage, &header, &bits) || header > size || bits > size - header) continue;
        const uint8_t* px = reinterpret_cast<const uint8_t*>(aligned.data()) + header;
        // A negative height marks a top-down DIB, so only its magnitude is used as the row count.
        int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
        StretchDIBits(dc, 0, 0, 16, 16, 0, 0, w, h, px, info, usage, SRCCOPY);
        // The negative destination width draws a mirrored image, and the source starts one pixel
        // in, so clipped and flipped paths run.
        StretchDIBits(dc, 15, 0, -7, 9, 1, 1, w - 1, h - 1, px, info, usage, SRCINVERT);
        SetDIBitsToDevice(dc, -2, -2, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), px, info, usage);
        DeleteObject(CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, px, info, usage));
        DeleteObject(CreateDIBPatternBrushPt(aligned.data(), usage));
    }
    return 0;
}
