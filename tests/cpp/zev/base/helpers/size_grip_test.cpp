// Invalidating the size grip: the strips along the right and bottom edges, in the window's
// own coordinates wherever the window stands.
#include <gtest/gtest.h>

#include "platform/ui/afxwin.h"
#include "zev/base/zev_std_windows.h"

namespace {

TEST(SizeGrip, InvalidatesTheStripsInClientCoordinates)
{
    zev_destroy_all_windows();
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "Static", "grip", WS_POPUP | WS_VISIBLE, 50, 60, 300, 200, nullptr, 0));
    for (auto invalidate : {&invalidate_size_grip_fixed, &invalidate_size_grip}) {
        ValidateRect(w.m_hWnd, nullptr);
        RECT update{};
        EXPECT_FALSE(GetUpdateRect(w.m_hWnd, &update, FALSE));
        invalidate(&w);
        ASSERT_TRUE(GetUpdateRect(w.m_hWnd, &update, FALSE));
        // The bottom strip spans the width and the right strip the height: together, the window.
        EXPECT_EQ(0, update.left);
        EXPECT_EQ(0, update.top);
        EXPECT_EQ(300, update.right);
        EXPECT_EQ(200, update.bottom);
    }
    w.DestroyWindow();
}

}  // namespace
