// The clipboard over global memory blocks, and the blocks' handle checks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clipboard.h"
#include "platform/fault.h"

namespace {

// Copies text to the clipboard the way the module does.
bool copy_text(HWND owner, const char* text)
{
    // The count includes the terminating zero, so whoever locks the block reads a C string.
    size_t n = std::strlen(text) + 1;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (!mem) return false;
    std::memcpy(GlobalLock(mem), text, n);
    GlobalUnlock(mem);
    // If the open fails, the block has not been handed over yet, so it is freed here.
    if (!OpenClipboard(owner)) {
        GlobalFree(mem);
        return false;
    }
    // Emptying first drops every earlier format and makes the opening window the owner. That is
    // why the test later sees exactly one format and window(1) as owner.
    EmptyClipboard();
    bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    CloseClipboard();
    return ok;
}

// Fake window handles made from distinct integers; the tests only compare them.
HWND window(int n) { return reinterpret_cast<HWND>(intptr_t(0x1000 + n)); }

class Clipboard : public ::testing::Test {
protected:
    // Clipboard and fault state are reset on both sides of each test, so no test inherits content,
    // an owner, an open clipboard or a pending injected fault.
    void SetUp() override { zev_clipboard_reset(); zev_fault_clear(); }
    void TearDown() override { zev_clipboard_reset(); zev_fault_clear(); }
};

}  // namespace

TEST_F(Clipboard, TextGoesInAndComesOut)
{
    ASSERT_TRUE(copy_text(window(1), "first line\r\nsecond"));
    EXPECT_EQ(zev_clipboard_text(), "first line\r\nsecond");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardOwner(), window(1));

    ASSERT_TRUE(OpenClipboard(window(2)));
    // Reading from another window needs only an open clipboard, not ownership.
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h))), "first line\r\nsecond");
    GlobalUnlock(static_cast<HGLOBAL>(h));
    // Enumeration starts from 0 and returns 0 after the last format. Text is the only one here.
    EXPECT_EQ(EnumClipboardFormats(0), UINT(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    EXPECT_TRUE(CloseClipboard());

    // This stands for another program replacing the clipboard text. A later copy must overwrite it
    // again.
    zev_clipboard_set_text("from elsewhere");
    EXPECT_EQ(zev_clipboard_text(), "from elsewhere");
    ASSERT_TRUE(copy_text(window(1), "replaced"));
    EXPECT_EQ(zev_clipboard_text(), "replaced");
    EXPECT_EQ(CountClipboardFormats(), 1);
}

TEST_F(Clipboard, RefusesCallsOutOfOrderAndWhenBusy)
{
    HGLOBAL mem = GlobalAlloc(GHND, 4);
    // Before OpenClipboard, every call fails. SetClipboardData reports ERROR_CLIPBOARD_NOT_OPEN.
    EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);

    ASSERT_TRUE(OpenClipboard(window(1)));
    // The clipboard is held per window. A second window is refused while the holder may open it
    // again.
    EXPECT_FALSE(OpenClipboard(window(2)));  // held by another window
    EXPECT_TRUE(OpenClipboard(window(1)));
    EXPECT_EQ(GetOpenClipboardWindow(), window(1));
    int stack_value = 0;
    // Only blocks from GlobalAlloc are accepted, so a stack address gives null.
    EXPECT_EQ(SetClipboardData(CF_TEXT, &stack_value), nullptr);  // not a global block
    // On success the same handle comes back and the clipboard keeps the block, so the test does
    // not free mem.
    EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);

    // The injected fault fails exactly one copy: "lost" never reaches the clipboard, which stays
    // empty, and the next copy succeeds.
    zev_fault_inject(zev_fault::clipboard);
    EXPECT_FALSE(copy_text(window(1), "lost"));
    EXPECT_EQ(zev_clipboard_text(), "");
    EXPECT_TRUE(copy_text(window(1), "kept"));
}

TEST(GlobalMemory, HandlesAreCheckedAndLocksCounted)
{
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GlobalSize(m), 16u);
    char* p = static_cast<char*>(GlobalLock(m));
    EXPECT_EQ(p[15], 0);
    // A second lock returns the same pointer and raises the lock count to two.
    EXPECT_EQ(GlobalLock(m), p);
    EXPECT_TRUE(GlobalUnlock(m));   // one lock left
    // The unlock that brings the count to zero returns FALSE with NO_ERROR, which is how that case
    // differs from a real failure.
    EXPECT_FALSE(GlobalUnlock(m));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_EQ(GlobalHandle(p), m);
    // Growing a moveable block keeps its handle, and GMEM_ZEROINIT zeroes the added bytes, up to
    // index 63.
    HGLOBAL grown = GlobalReAlloc(m, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(grown, m);
    EXPECT_EQ(GlobalSize(m), 64u);
    EXPECT_EQ(static_cast<char*>(GlobalLock(m))[63], 0);
    GlobalUnlock(m);
    // GlobalFree returns null on success and the handle itself on failure. After the free, lock
    // and size treat the handle as invalid.
    EXPECT_EQ(GlobalFree(m), nullptr);
    EXPECT_EQ(GlobalFree(m), m);  // already freed
    EXPECT_EQ(GlobalLock(m), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(m), 0u);

    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    // GPTR makes a fixed, zeroed block, so locking it gives back the handle value itself.
    EXPECT_EQ(GlobalLock(fixed), static_cast<void*>(fixed));  // a fixed block's handle is its address
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    // One byte past ZEV_GLOBAL_MAX_BYTES is refused with ERROR_NOT_ENOUGH_MEMORY. A zero-byte
    // request still gets a handle.
    EXPECT_EQ(GlobalAlloc(GHND, ZEV_GLOBAL_MAX_BYTES + 1), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL empty = GlobalAlloc(GHND, 0);
    EXPECT_NE(empty, nullptr);
    GlobalFree(empty);
}
