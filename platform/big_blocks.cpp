// Big blocks in huge pages: each mapped on its own, 2 MiB aligned, remembered for its unmapping.
#include "platform/big_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// The sanitizer watches only heap blocks, so under it every block comes from the heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MAP_BIG_BLOCKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool MAP_BIG_BLOCKS = false;
#else
constexpr bool MAP_BIG_BLOCKS = true;
#endif
#else
constexpr bool MAP_BIG_BLOCKS = true;
#endif

std::mutex& mapped_lock()
{
    static std::mutex lock;
    return lock;
}

// Mapped block -> its mapped length. Never destroyed: blocks may be freed during exit.
std::unordered_map<void*, size_t>& mapped_blocks()
{
    static auto* blocks = new std::unordered_map<void*, size_t>;
    return *blocks;
}

void* map_aligned(size_t length)
{
    // One huge page more than asked, then the unaligned head and the tail cut off again.
    void* raw = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t at = uintptr_t(raw);
    const uintptr_t start = (at + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
    const size_t head = size_t(start - at);
    if (head) munmap(raw, head);
    if (HUGE_PAGE - head) munmap(reinterpret_cast<void*>(start + length), HUGE_PAGE - head);
    void* block = reinterpret_cast<void*>(start);
    // Fails where the kernel offers no huge pages; the mapping works all the same.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void* big_block_alloc(size_t bytes, bool zero)
{
    if (!MAP_BIG_BLOCKS || bytes < HUGE_PAGE) {
        if (bytes == 0) bytes = 1;
        return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    }
    if (bytes > SIZE_MAX / 2) return nullptr;
    const size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* block = map_aligned(length);
    if (!block) return nullptr;
    try {
        std::lock_guard<std::mutex> hold(mapped_lock());
        mapped_blocks().emplace(block, length);
    } catch (...) {
        munmap(block, length);
        return nullptr;
    }
    return block;
}

void* big_block_realloc(void* block, size_t keep, size_t bytes)
{
    if (!block) return big_block_alloc(bytes);
    size_t length = 0;
    if (MAP_BIG_BLOCKS) {
        std::lock_guard<std::mutex> hold(mapped_lock());
        auto it = mapped_blocks().find(block);
        if (it != mapped_blocks().end()) {
            length = it->second;
            if (bytes <= length) return block;
            if (bytes > SIZE_MAX / 2) return nullptr;
            const size_t grown = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
            void* moved = mremap(block, length, grown, MREMAP_MAYMOVE);
            if (moved == MAP_FAILED) return nullptr;
            madvise(moved, grown, MADV_HUGEPAGE);
            // The entry itself moves to the new key: nothing is allocated, nothing can fail.
            auto entry = mapped_blocks().extract(it);
            entry.key() = moved;
            entry.mapped() = grown;
            mapped_blocks().insert(std::move(entry));
            return moved;
        }
    }
    if (!MAP_BIG_BLOCKS || bytes < HUGE_PAGE) return std::realloc(block, bytes ? bytes : 1);
    void* grown = big_block_alloc(bytes);
    if (!grown) return nullptr;
    std::memcpy(grown, block, std::min(keep, bytes));
    std::free(block);
    return grown;
}

void big_block_free(void* block)
{
    if (!block) return;
    size_t length = 0;
    if (MAP_BIG_BLOCKS) {
        std::lock_guard<std::mutex> hold(mapped_lock());
        auto it = mapped_blocks().find(block);
        if (it != mapped_blocks().end()) {
            length = it->second;
            mapped_blocks().erase(it);
        }
    }
    if (length) munmap(block, length);
    else std::free(block);
}
