// Global memory blocks with checked handles.
#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// data holds size + 1 bytes. locks counts only for moveable blocks.
struct block {
    void* data = nullptr;
    size_t size = 0;
    UINT flags = 0;
    int locks = 0;
};

std::mutex g_mutex;
// The key is the block record's address for moveable blocks and the data address for fixed ones.
// Reads and writes need g_mutex held.
std::unordered_map<const void*, block*> g_blocks;  // handle -> block

block* find(HGLOBAL h)
{
    // Callers must already hold g_mutex.
    auto it = g_blocks.find(h);
    return it == g_blocks.end() ? nullptr : it->second;
}

// One byte more than asked, so that a zero-sized block still has an address of its own.
void* allocate(size_t bytes, bool zero) { return zero ? std::calloc(bytes + 1, 1) : std::malloc(bytes + 1); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    if (bytes > ZEV_GLOBAL_MAX_BYTES) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = allocate(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The record is built outside the lock. Only the map insertion needs it.
    auto* b = new block{data, bytes, flags, 0};
    // A moveable block's handle is the block record; a fixed one's is its address.
    HGLOBAL h = (flags & GMEM_MOVEABLE) ? reinterpret_cast<HGLOBAL>(b) : reinterpret_cast<HGLOBAL>(data);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_blocks[h] = b;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    block* b = find(mem);
    if (!b || bytes > ZEV_GLOBAL_MAX_BYTES) {
        SetLastError(b ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool fixed = !(b->flags & GMEM_MOVEABLE);
    // A shrink, or any resize with GMEM_MOVEABLE in flags, goes through to realloc.
    if (fixed && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
        // A fixed block cannot move without GMEM_MOVEABLE.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = std::realloc(b->data, bytes + 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // GMEM_ZEROINIT clears only the new tail beyond the old size.
    if ((flags & GMEM_ZEROINIT) && bytes > b->size) std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
    b->size = bytes;
    b->data = data;
    if (fixed) {
        // A fixed block's handle is its address, so it is re-keyed and the new address returned. A
        // moveable handle stays the same.
        g_blocks.erase(mem);
        g_blocks[data] = b;
        return reinterpret_cast<HGLOBAL>(data);
    }
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (!mem) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    block* b = find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    // The entry leaves the map before the memory is freed, so later lookups of the handle fail.
    g_blocks.erase(mem);
    std::free(b->data);
    delete b;
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    block* b = find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fixed blocks are never counted, so GlobalUnlock on them returns FALSE with NO_ERROR.
    if (b->flags & GMEM_MOVEABLE) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    block* b = find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks > 0) --b->locks;
    // FALSE with NO_ERROR marks the last unlock, which tells it apart from failure.
    if (b->locks == 0) SetLastError(NO_ERROR);
    return b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    block* b = find(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL GlobalHandle(LPCVOID pointer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // This is a linear scan over every live block. For a fixed block, the handle found is the
    // pointer itself.
    for (const auto& [h, b] : g_blocks)
        if (b->data == pointer) return reinterpret_cast<HGLOBAL>(const_cast<void*>(h));
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool zev_global_is_valid(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return mem && find(mem) != nullptr;
}
