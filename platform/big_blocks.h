// Big blocks (whole pictures, planes, band buffers): mapped on their own in huge pages.
//
// From 2 MiB up a block is aligned to 2 MiB and the kernel is asked for huge pages, so that the
// first touch of a picture costs one fault per 2 MiB instead of one per 4 KiB (which otherwise
// costs more than a codec's own work). Where the kernel has none the block is an ordinary
// mapping. Smaller blocks come from the heap. Every block is freed with big_block_free.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Null when the memory cannot be had. Zeroed when `zero` is set (a mapped block always is).
void* big_block_alloc(size_t bytes, bool zero = false);
// Takes null and any block of big_block_alloc.
void big_block_free(void* block);
// The block (null: a new one) moved or grown to `bytes`, its first `keep` bytes kept; a mapped
// block grows in place or is moved by the kernel without a copy, and keeps its mapping when it
// shrinks. Null when the memory cannot be had: the block is then as it was.
void* big_block_realloc(void* block, size_t keep, size_t bytes);

// Owns a block of big_block_alloc.
struct big_block_deleter {
    void operator()(void* block) const noexcept { big_block_free(block); }
};
template <class T>
using big_block_ptr = std::unique_ptr<T[], big_block_deleter>;

// The same blocks for standard containers.
template <class T>
struct big_block_allocator {
    using value_type = T;
    big_block_allocator() = default;
    template <class U>
    big_block_allocator(const big_block_allocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = big_block_alloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { big_block_free(p); }
    template <class U>
    bool operator==(const big_block_allocator<U>&) const noexcept
    {
        return true;
    }
};
