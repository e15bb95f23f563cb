// A clean desktop and driver for each window-system test, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/debug.h"
#include "platform/ui/afxcmn.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/menu.h"
#include "platform/ui/uidriver.h"

namespace zui {
// Declared here for tests that carry out single driver actions outside a modal loop; each call in
// the dialog tests passes false.
bool driver_step(HWND target, bool keys_only);
}

class UiTest : public ::testing::Test {
protected:
    // Starts every test with no windows, no queued actions or events, no debug output and an empty
    // thread queue, so nothing carries over.
    void SetUp() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_debug_output_clear();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_free_temporary_windows();
        zev_clipboard_reset();
        // A test that leaves windows which zev_destroy_all_windows cannot remove fails here.
        EXPECT_EQ(zev_window_count(), 0);
    }
    static void queue(const std::string& kind, const std::string& target = "", const std::string& text = "")
    {
        zev_ui_queue(kind, target, text);
    }
    static void queue_value(const std::string& kind, const std::string& target, long long value)
    {
        zev_ui_queue_value(kind, target, value);
    }
    // Matches by prefix, so "tip: " finds any tooltip event.
    static bool has_event(const std::string& prefix)
    {
        for (auto& e : zev_ui_events())
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// A dialog with an OK and a Cancel button, an edit and a check box.
inline zev_dialog_template small_dialog(const std::string& caption = "Small")
{
    // The caption names the dialog in the "dialog opened" and "dialog closed" events, which lets
    // nested dialogs be told apart.
    zev_dialog_template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 10, 10, 160, 80, caption);
    t.add_item(ZEV_DLG_EDIT, "start", 100, 7, 7, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
    t.add_item(ZEV_DLG_BUTTON, "&Check", 101, 7, 25, 100, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
    // OK is the default push button, the one Enter presses when focus is not on a button.
    t.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 50, 59, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Cancel", IDCANCEL, 103, 59, 50, 14, WS_VISIBLE | WS_TABSTOP);
    return t;
}
