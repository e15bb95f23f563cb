// Icons: the pictures the application registers by resource number or name, the shared handles
// that loading them gives, and their bitmaps.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"

namespace {

// pixels and clear both hold width × height entries, row by row.
struct Icon {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // rows from the top
    std::vector<bool> clear;       // true where the icon shows nothing
};

// by_handle points into registered. std::map nodes do not move, and a key cannot be registered
// again once loaded, so these pointers stay valid.
struct Icons {
    std::mutex lock;
    std::map<std::string, Icon> registered;
    std::map<std::string, HICON> loaded;
    std::map<HICON, const Icon*> by_handle;
    uintptr_t next = 0x1C0000;
};

Icons& icons()
{
    // Never deleted, so it stays usable during program exit.
    static Icons* i = new Icons;
    return *i;
}

std::string key_of(LPCSTR name)
{
    // An integer resource id becomes "#" followed by its number, so id 5 and the name "#5" are the
    // same key.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

const Icon* icon_of(HICON handle)
{
    Icons& all = icons();
    std::lock_guard<std::mutex> hold(all.lock);
    auto it = all.by_handle.find(handle);
    return it == all.by_handle.end() ? nullptr : it->second;
}

}  // namespace

bool zev_register_painted_icon(LPCSTR name_or_id, int width, int height, COLORREF transparent,
                               const std::function<COLORREF(int x, int y)>& pixel)
{
    // Each side must be 1 to 256 pixels.
    if (!name_or_id || width <= 0 || height <= 0 || width > 256 || height > 256 || !pixel) return false;
    Icon icon;
    icon.width = width;
    icon.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            icon.clear.push_back(c == transparent);
            // Transparent pixels are stored black and marked in clear.
            icon.pixels.push_back(c == transparent ? RGB(0, 0, 0) : c);
        }
    Icons& all = icons();
    std::lock_guard<std::mutex> hold(all.lock);
    const std::string key = key_of(name_or_id);
    // A handle given out keeps pointing at the picture it was given for.
    if (all.loaded.count(key)) return false;
    all.registered[key] = std::move(icon);
    return true;
}

HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    if (!name) return nullptr;
    Icons& all = icons();
    std::lock_guard<std::mutex> hold(all.lock);
    const std::string key = key_of(name);
    // Loading a key again gives the same handle.
    if (auto it = all.loaded.find(key); it != all.loaded.end()) return it->second;
    auto it = all.registered.find(key);
    if (it == all.registered.end()) return nullptr;
    // Handles come from a counter and are never reused.
    HICON handle = reinterpret_cast<HICON>(all.next++);
    all.loaded[key] = handle;
    all.by_handle[handle] = &it->second;
    return handle;
}

BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    const Icon* icon = icon_of(handle);
    if (!icon || !info) return FALSE;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = icon->width;
    // A negative height makes the bitmap top-down, matching the pixel order.
    header.bmiHeader.biHeight = -icon->height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color || !bits) {
        if (color) DeleteObject(color);
        return FALSE;
    }
    // The mask: rows of whole 16-bit words, the leftmost pixel in the highest bit.
    const size_t mask_stride = size_t((icon->width + 15) / 16) * 2;
    // A width of 20 gives (35 / 16) = 2 words, so 4 bytes per row.
    std::vector<uint8_t> mask(mask_stride * size_t(icon->height), 0);
    auto* out = static_cast<uint32_t*>(bits);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            const size_t i = size_t(y) * size_t(icon->width) + size_t(x);
            const COLORREF c = icon->pixels[i];
            // 32-bit pixels with red in bits 16 to 23 and blue lowest.
            out[i] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            // A set mask bit marks a clear pixel.
            if (icon->clear[i]) mask[size_t(y) * mask_stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    HBITMAP mono = CreateBitmap(icon->width, icon->height, 1, 1, mask.data());
    if (!mono) {
        DeleteObject(color);
        return FALSE;
    }
    *info = ICONINFO{TRUE, DWORD(icon->width / 2), DWORD(icon->height / 2), mono, color};
    // The hotspot is the icon's centre. Both bitmaps are newly made and belong to the caller.
    return TRUE;
}

// Only reports whether the handle is known; the icon stays loaded and its handle stays valid.
BOOL DestroyIcon(HICON handle) { return icon_of(handle) ? TRUE : FALSE; }
