// The clipboard: an in-process store of global memory blocks by format.
#include "platform/clipboard.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/fault.h"
#include "platform/winerror.h"

namespace {

std::recursive_mutex g_mutex;
std::map<UINT, HGLOBAL> g_data;  // format -> block, in format order
bool g_open = false;
HWND g_open_window = nullptr;
HWND g_owner = nullptr;

// Frees every held block and empties the map; each caller already holds g_mutex.
void free_all()
{
    for (auto& [format, mem] : g_data) GlobalFree(mem);
    g_data.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The window already holding it open may open it again; any other window, or a hit of the
    // fault hook, fails with ERROR_ACCESS_DENIED.
    if (zev_fault_hit(zev_fault::clipboard) || (g_open && g_open_window != owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_open = true;
    g_open_window = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    g_open = false;
    g_open_window = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    free_all();
    // The owner is the opener, which may be null; it outlives CloseClipboard.
    g_owner = g_open_window;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    HGLOBAL block = static_cast<HGLOBAL>(mem);
    // Format 0 is refused, so EnumClipboardFormats(0) always starts before every stored format.
    if (format == 0 || !zev_global_is_valid(block)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = g_data.find(format);
    // Setting the same block again does not free it, since it is the one being stored.
    if (it != g_data.end() && it->second != block) GlobalFree(it->second);
    g_data[format] = block;
    return mem;
}

HANDLE GetClipboardData(UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = g_data.find(format);
    return it == g_data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Unlike GetClipboardData, this and CountClipboardFormats work with the clipboard closed.
    return g_data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return int(g_data.size());
}

UINT EnumClipboardFormats(UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    // Walks the formats in ascending order: with formats 1 and 13 held, 0 gives 1, 1 gives 13, and
    // 13 gives 0. NO_ERROR tells that end apart from the not-open failure.
    auto it = g_data.upper_bound(format);
    SetLastError(NO_ERROR);
    return it == g_data.end() ? 0 : it->first;
}

HWND GetClipboardOwner()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_owner;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_open ? g_open_window : nullptr;
}

std::string zev_clipboard_text()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto it = g_data.find(CF_TEXT);
    if (it == g_data.end()) return std::string();
    size_t size = GlobalSize(it->second);
    const char* p = static_cast<const char*>(GlobalLock(it->second));
    if (!p) return std::string();
    // strnlen stops at the block's size, so text without a terminator is cut there.
    std::string text(p, strnlen(p, size));
    GlobalUnlock(it->second);
    return text;
}

void zev_clipboard_set_text(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // One byte more than the text holds the terminator.
    HGLOBAL mem = GlobalAlloc(GHND, text.size() + 1);
    if (!mem) return;
    char* p = static_cast<char*>(GlobalLock(mem));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    // Old contents go only once the new block exists, so a failed allocation leaves the clipboard
    // as it was; a null owner marks text put there from outside.
    free_all();
    g_data[CF_TEXT] = mem;
    g_owner = nullptr;
}

void zev_clipboard_reset()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Works whether or not the clipboard is open.
    free_all();
    g_open = false;
    g_open_window = nullptr;
    g_owner = nullptr;
}
