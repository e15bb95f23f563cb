// Big blocks: huge-page alignment from 2 MiB up, zeroing, and the heap below.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/raster_image.h"
#include "platform/big_blocks.h"

namespace {
// The size these tests treat as a huge page: 2 << 20 bytes is 2 MiB, the point from which blocks
// should start on a huge-page boundary.
constexpr size_t HUGE_PAGE = size_t(2) << 20;
bool huge_aligned(const void* p) { return uintptr_t(p) % HUGE_PAGE == 0; }
// The sanitizer build keeps every block on the heap, where it can watch them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MAPPED = false;
#else
// MAPPED gates every alignment check and the near-SIZE_MAX request below. Under the address
// sanitizer it is false, so those checks are skipped there.
constexpr bool MAPPED = true;
#endif
}  // namespace

TEST(BigBlocks, BigOnesAreAlignedZeroedAndWholeSmallOnesComeFromTheHeap)
{
    // The sizes sit on both sides of the threshold. 1 and HUGE_PAGE - 1 should not come back
    // huge-aligned; HUGE_PAGE and 3 * HUGE_PAGE + 17 should. The odd 17-byte tail checks that
    // bytes past the last whole page are usable.
    for (size_t bytes : {size_t(1), HUGE_PAGE - 1, HUGE_PAGE, 3 * HUGE_PAGE + 17}) {
        // The true argument asks for zeroed memory, so the first and last requested bytes must
        // read 0.
        auto* block = static_cast<unsigned char*>(big_block_alloc(bytes, true));
        ASSERT_NE(block, nullptr) << bytes;
        if (MAPPED) {
            EXPECT_EQ(huge_aligned(block), bytes >= HUGE_PAGE) << bytes;
        }
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[bytes - 1], 0);
        std::memset(block, 0xA5, bytes);  // every byte asked for is there
        big_block_free(block);
    }
    // Freeing null must be accepted and do nothing.
    big_block_free(nullptr);
    if (MAPPED) {  // the sanitizer refuses such a size by aborting
        // A request this close to SIZE_MAX must fail with null instead of wrapping round to a
        // small block.
        EXPECT_EQ(big_block_alloc(SIZE_MAX - 4096), nullptr);
    }

    // HUGE_PAGE elements of at least one byte each make a buffer of at least 2 MiB, so the
    // allocator is expected to hand back a huge-aligned block.
    std::vector<int, big_block_allocator<int>> many(HUGE_PAGE, 7);
    EXPECT_EQ(many.back(), 7);
    if (MAPPED) {
        EXPECT_TRUE(huge_aligned(many.data()));
    }
}

TEST(BigBlocks, GrowingKeepsTheBytesFromTheHeapToHugePages)
{
    // Growing from null with an old size of 0 acts as a first allocation of 1000 bytes, which is
    // below the threshold.
    auto* block = static_cast<unsigned char*>(big_block_realloc(nullptr, 0, 1000));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i) block[i] = static_cast<unsigned char>(i);
    // The block grows across the threshold, grows again, then shrinks to exactly HUGE_PAGE. Each
    // call passes 1000 as the old size, the count of pattern bytes the loop checks after every
    // move.
    for (size_t bytes : {HUGE_PAGE + 5, 5 * HUGE_PAGE, HUGE_PAGE}) {
        block = static_cast<unsigned char*>(big_block_realloc(block, 1000, bytes));
        ASSERT_NE(block, nullptr) << bytes;
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i)) << bytes;
        // Writing the last byte checks that the whole new size is usable.
        block[bytes - 1] = 1;
    }
    big_block_free(block);
}

TEST(BigBlocks, WholePicturesAndTheirPlanesAreBigBlocks)
{
    // A row of 2048 pixels at 24 bits is 6144 bytes, and 1024 rows make 6 MiB, well above the
    // threshold for both the pixels and the alpha plane.
    CRasterImage img(2048, 1024, 24, RIMG_FORMAT_BMP);
    ASSERT_TRUE(img.IsValid());
    ASSERT_TRUE(img.AlphaCreate());
    if (MAPPED) {
        EXPECT_TRUE(huge_aligned(img.GetDIB()));
        EXPECT_TRUE(huge_aligned(img.AlphaGetBits()));
    }
    // In row 1023, offset 3 * 2047 + 2 is the last byte of the last pixel. A fresh image must read
    // 0 there.
    EXPECT_EQ(img.GetBits(1023)[3 * 2047 + 2], 0);
    CRasterImage copy(img, true, true, true);
    EXPECT_TRUE(copy.RotateRight());
    // Rotating a quarter turn swaps the sides, so the 1024 rows become the width.
    EXPECT_EQ(copy.GetWidth(), 1024u);
}
