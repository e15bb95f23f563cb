// execute_command's search for the progress window of the program it started: which windows
// qualify, the two messages each gets, its new title and which one is answered.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ui/uidriver.h"
#include "zev/app/skp_ruby_launch.h"
#include "test_support.h"

namespace {

HWND make_window(const char* caption)
{
    return CreateWindowExA(0, "Static", caption, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

std::vector<MSG> take_messages(HWND h)
{
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, h, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
}

std::string title_of(HWND h)
{
    char buf[64] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

TEST(ProgressWindow, EveryProgressWindowOfTheProcessIsToldAndTheLastIsAnswered)
{
    zev_temp_root root{"progress"};
    zev_destroy_all_windows();
    // A launch that fails still sets the title looked for and clears the window found.
    EXPECT_EQ(nullptr, execute_command("", "C:\\none.exe", 0, 0));
    HWND first = make_window("ZEV_Progress");
    HWND other = make_window("ZEV_Progress 2");
    HWND second = make_window("ZEV_Progress");
    ASSERT_TRUE(first && other && second);
    LPARAM own = LPARAM(getpid());

    // A window of another process is skipped.
    EXPECT_TRUE(get_zev_progress_window(first, own + 1));
    EXPECT_EQ("ZEV_Progress", title_of(first));
    EXPECT_TRUE(take_messages(first).empty());

    EnumWindows(get_zev_progress_window, own);
    EXPECT_EQ(second, zev_found_progress_window());
    for (HWND h : {first, second}) {
        EXPECT_EQ("NEW TITLE", title_of(h));
        auto msgs = take_messages(h);
        ASSERT_EQ(2u, msgs.size());
        EXPECT_EQ(ZEV_WM_PROGRESS_FIRST, msgs[0].message);
        EXPECT_EQ(10u, msgs[0].wParam);
        EXPECT_EQ(99999, msgs[0].lParam);
        EXPECT_EQ(ZEV_WM_PROGRESS_SECOND, msgs[1].message);
        EXPECT_EQ(11u, msgs[1].wParam);
        EXPECT_EQ(99998, msgs[1].lParam);
    }
    EXPECT_EQ("ZEV_Progress 2", title_of(other));
    EXPECT_TRUE(take_messages(other).empty());
    // Once retitled, a window no longer qualifies.
    EXPECT_EQ(nullptr, execute_command("", "C:\\none.exe", 0, 0));
    EnumWindows(get_zev_progress_window, own);
    EXPECT_EQ(nullptr, zev_found_progress_window());
    zev_destroy_all_windows();
}

}  // namespace
