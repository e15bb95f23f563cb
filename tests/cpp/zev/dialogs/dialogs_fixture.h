// The environment of the dialog tests: an application folder with its dialog files, a filled
// command table with a few recording commands, a clean desktop and driver, and helpers that
// open a dialog from a text (modal through the driver, or modeless to look at).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/ui/uidriver.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dcl/dlg_dcl_data.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/dialog_files.h"
#include "zev/base/zev_trace.h"
#include "zev/zev_test_support.h"

// What the recording commands and the Ruby hook saw, one text per run.
inline std::vector<std::string>& dialog_test_log()
{
    static std::vector<std::string> log;
    return log;
}

// "dc_test_rec": records its name and parameters; its result is the first parameter's number.
inline int dialog_test_record(cl_dialog_command* c)
{
    std::string line = c->command_line->name.str();
    for (int i = 1; i <= c->parameter_count(); ++i) line += " " + c->get_string_parameter(i, "").str();
    dialog_test_log().push_back(line);
    return c->get_int_parameter(1, 0);
}
// "dc_test_close": cancels its own dialog.
inline int dialog_test_close(cl_dialog_command* c)
{
    dialog_test_log().push_back("close");
    c->dialog->OnCancel();
    return 0;
}
// "dc_test_throw": throws.
inline int dialog_test_throw(cl_dialog_command*) { throw std::runtime_error("thrown by a command"); }

class DialogTest : public ::testing::Test, protected zev_test_dialog_files {
protected:
    DialogTest() : zev_test_dialog_files("dialogs") {}
    void SetUp() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_test_trace_everything();
        zev_test_application("test", "C:\\app");
        write("comm", "comm_vode_common.dcl", "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\"; }\n");
        get_dialog_command_table().delete_all();
        add_dialog_commands();
        get_dialog_command_table().add_command(2, "dc_test_rec", dialog_test_record, 0, "");
        get_dialog_command_table().add_command(2, "dc_test_close", dialog_test_close, 0, "");
        get_dialog_command_table().add_command(2, "dc_test_throw", dialog_test_throw, 0, "");
        get_global_variable_array().delete_all();
        dialog_test_log().clear();
        g_zev_dialog_ruby_hook = [](const CString& text) { dialog_test_log().push_back("ruby " + text.str()); };
    }
    void TearDown() override
    {
        // Closing one dialog may close others (its child panes): walk again from the head.
        for (int guard = 0; guard < 1000 && !get_dialog_table().dialogs().empty(); ++guard) {
            cl_dynamic_dialog* d = get_dialog_table().dialogs().back();
            if (d->GetSafeHwnd())
                d->DestroyWindow();
            else
                get_dialog_table().remove_dialog(d);
        }
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_screen_configure(1920, 1080, 96);
        g_zev_dialog_ruby_hook = nullptr;
        get_dialog_command_table().delete_all();
        g_dialog_command_table_initialized = false;
        get_global_variable_array().delete_all();
        g_tracing_on = false;
    }

    // Writes the text as the file of "test_dlg" and runs it modal: the result of the load.
    long long run(const std::string& text, const std::string& name = "test_dlg")
    {
        write("test", name + ".dcl", text);
        return dlg_load_dialog_or_sub(name.c_str(), nullptr, "", 0, 0, true);
    }
    // Writes the text and opens it modeless: the open dialog, or null.
    cl_dynamic_dialog* open(const std::string& text, const std::string& name = "test_dlg")
    {
        write("test", name + ".dcl", text);
        long long r = dlg_load_dialog_or_sub(name.c_str(), nullptr, "", 1, 0, true);
        return r > 2 ? reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r)) : nullptr;
    }
    static void queue(const std::string& kind, const std::string& target = "", const std::string& text = "")
    {
        zev_ui_queue(kind, target, text);
    }
    static void queue_value(const std::string& kind, const std::string& target, long long value)
    {
        zev_ui_queue_value(kind, target, value);
    }
    static bool traced(const std::string& text) { return zev_test_traced(text); }
    static std::string debug_text()
    {
        std::string all;
        for (const std::string& l : zev_debug_output_lines()) all += l + "\n";
        return all;
    }
    static std::vector<std::string> log() { return dialog_test_log(); }
    static int global_int(const char* name) { return get_global_variable_array().get_global_int(name, false, 0); }
    static std::string global_string(const char* name) { return get_global_variable_array().get_global_String(name, false, 0).str(); }

};
