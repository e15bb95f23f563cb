// Fuzz target for in-memory dialog templates: any block is read without reading past its end,
// and a template the reader takes makes a dialog that paints and goes away without harm.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    // Templates are read from a DWORD-aligned block, as the dialog manager gets them.
    std::vector<uint32_t> block((size + 3) / 4 + 1, 0);
    if (size) memcpy(block.data(), data, size);
    zev_template t;
    std::string error;
    if (!zev_read_dialog_template(block.data(), size, &t, &error)) return 0;
    if (t.items.size() > 64) return 0;
    HWND h = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(block.data()), nullptr, nullptr, 0);
    if (h) {
        if (HBITMAP b = zev_ui_paint_to_bitmap(h)) DeleteObject(b);
        zev_ui_dump(h);
        DestroyWindow(h);
    }
    zev_destroy_all_windows();
    return 0;
}
