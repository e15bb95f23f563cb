// Tests of the byte streams: the memory file against a reference model, and the C-stream file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "image/raster_file.h"

// The memory file reads a caller's block in place, allows positions past the end and copies the
// block before writing beyond it.
TEST(RasterMemFile, CallersBlockIsReadInPlaceAndNeverFreed)
{
    unsigned char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    {
        CRasterMemFile f(block, 10);
        unsigned char out[12];
        // 4 x 3 = 12 bytes are asked for but 10 are held, so two whole items are counted. The
        // position still moves to 10, which consumes the partial item too.
        EXPECT_EQ(f.Read(out, 4, 3), 2u);  // 10 bytes: two whole items
        EXPECT_EQ(f.Tell(), 10);
        EXPECT_TRUE(f.Eof());
        // A negative target fails and leaves the position alone.
        EXPECT_FALSE(f.Seek(-1, 0));
        EXPECT_EQ(f.Tell(), 10);
        // Origin 2 counts from the end, and a position past it is allowed.
        EXPECT_TRUE(f.Seek(5, 2));
        EXPECT_EQ(f.Tell(), 15);
        // Error reports 1 only while the position is beyond the end.
        EXPECT_EQ(f.Error(), 1);
        EXPECT_EQ(f.Read(out, 1, 1), 0u);
        EXPECT_EQ(f.GetC(), -1);
        // Writing past a caller's block copies it; the caller's block stays as it was.
        EXPECT_TRUE(f.Seek(0, 0));
        EXPECT_EQ(f.Write("abcdefghijkl", 1, 12), 12u);
        EXPECT_EQ(f.Size(), 12);
    }
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[9], 9);
}

// Storage grows in 4096-byte pages. After 1 + 8192 bytes, three pages make 12288. GetBuffer(true)
// hands the block to the caller, who frees it after Close.
TEST(RasterMemFile, GrowsInPagesAndDetaches)
{
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    EXPECT_TRUE(f.PutC(7));
    EXPECT_EQ(f.GetEdge(), 4096u);
    EXPECT_EQ(f.Size(), 1);
    EXPECT_EQ(f.Tell(), 1);
    std::vector<unsigned char> big(8192, 1);
    EXPECT_EQ(f.Write(big.data(), 1, big.size()), big.size());
    EXPECT_EQ(f.GetEdge(), 12288u);
    unsigned char* p = f.GetBuffer(true);
    f.Close();
    EXPECT_EQ(p[0], 7);
    free(p);
}

// Random operations on the memory file and on a plain model of it give the same results.
TEST(RasterMemFile, MatchesAReferenceModel)
{
    // A fixed seed makes any failing sequence repeat exactly.
    std::mt19937 rng(12345);
    for (int round = 0; round < 50; ++round) {
        CRasterMemFile f;
        ASSERT_TRUE(f.Open());
        std::vector<unsigned char> model;
        long pos = 0;
        for (int op = 0; op < 200; ++op) {
            int kind = int(rng() % 5);
            if (kind == 0) {
                size_t n = rng() % 300 + 1;
                std::vector<unsigned char> data(n);
                for (auto& b : data) b = (unsigned char)(rng());
                ASSERT_EQ(f.Write(data.data(), 1, n), n);
                // A write after a seek past the end leaves zeros in the gap, and the model does
                // the same.
                if (model.size() < size_t(pos) + n) model.resize(size_t(pos) + n, 0);
                memcpy(model.data() + pos, data.data(), n);
                pos += long(n);
            } else if (kind == 1) {
                size_t size = rng() % 4 + 1, count = rng() % 50;
                std::vector<unsigned char> out(size * count + 1);
                size_t got = f.Read(out.data(), size, count);
                size_t avail = size_t(pos) < model.size() ? model.size() - size_t(pos) : 0;
                size_t n = std::min(size * count, avail);
                // Only whole items are counted. For example, size 3 and count 5 with 7 bytes left
                // returns 2, while the position moves by all 7.
                ASSERT_EQ(got, count ? n / size : 0);
                if (count) {
                    if (n) {
                        ASSERT_EQ(0, memcmp(out.data(), model.data() + pos, n));
                    }
                    pos += long(n);
                }
            } else if (kind == 2) {
                int origin = int(rng() % 3);
                long off = long(rng() % 600) - 300;
                long base = origin == 0 ? 0 : origin == 1 ? pos : long(model.size());
                bool ok = f.Seek(off, origin);
                // A seek succeeds exactly when its target is not negative, wherever the end is.
                ASSERT_EQ(ok, base + off >= 0);
                if (ok) pos = base + off;
            } else if (kind == 3) {
                long c = f.GetC();
                if (size_t(pos) < model.size()) {
                    ASSERT_EQ(c, model[size_t(pos)]);
                    ++pos;
                } else {
                    ASSERT_EQ(c, -1);
                }
            } else {
                ASSERT_EQ(f.Tell(), pos);
                ASSERT_EQ(f.Size(), long(model.size()));
                ASSERT_EQ(f.Eof(), size_t(pos) >= model.size());
                ASSERT_EQ(f.Error(), size_t(pos) > model.size() ? 1 : 0);
            }
        }
    }
}

// The file wraps a caller's stream: Size returns 10 without moving the position from 3, and Close
// leaves the stream open. A file with no stream reports size -1 and end of file.
TEST(RasterIOFile, CallersStreamStaysOpenAndSizeKeepsPosition)
{
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    {
        CRasterIOFile f(fp);
        EXPECT_EQ(f.Write("0123456789", 1, 10), 10u);
        EXPECT_TRUE(f.Seek(3, 0));
        EXPECT_EQ(f.Size(), 10);
        EXPECT_EQ(f.Tell(), 3);
        EXPECT_EQ(f.GetC(), '3');
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(fputc('x', fp), 'x');  // still open
    fclose(fp);

    CRasterIOFile none;
    EXPECT_EQ(none.Size(), -1);
    EXPECT_TRUE(none.Eof());
    EXPECT_FALSE(none.Open("/nonexistent/folder/file", "rb"));
}
