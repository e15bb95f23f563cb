// Text from outside (dialog labels, captions) laid out and drawn: any bytes, any flags.
// The first four bytes are the DrawText flags, the next two the rectangle's width.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HDC dc = [] {
        HDC d = fuzz_memory_dc(64, 32);
        SelectObject(d, GetStockObject(DEFAULT_GUI_FONT));
        return d;
    }();
    if (size < 6) return 0;
    UINT flags;
    std::memcpy(&flags, data, 4);
    int width = data[4] | (data[5] << 8);
    const char* text = reinterpret_cast<const char*>(data + 6);
    int n = int(size - 6);
    RECT r{0, 0, width, 32};
    DrawTextA(dc, text, n, &r, flags | DT_CALCRECT);
    r = {0, 0, width, 32};
    DrawTextA(dc, text, n, &r, flags & ~UINT(DT_CALCRECT));
    SIZE s;
    GetTextExtentPoint32A(dc, text, n, &s);
    TextOutA(dc, 1, 1, text, n);
    return 0;
}
