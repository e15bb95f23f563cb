// The environment of the dialog-language tests: an application folder in a temporary root with
// the "test" and "comm" dialog folders, a few dialog commands, and helpers that compile a text
// and describe the dialog built.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/debug.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dcl/dlg_dcl.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/dialog_files.h"
#include "zev/base/zev_trace.h"
#include "zev/zev_test_support.h"

inline int dcl_test_handler(cl_dialog_command*) { return 0; }

class DclTest : public ::testing::Test, protected zev_test_dialog_files {
protected:
    DclTest() : zev_test_dialog_files("dcl") {}
    void SetUp() override
    {
        zev_test_trace_everything();
        zev_test_application("test", "C:\\app");
        std::filesystem::create_directories(dcl_folder("test"));
        write("comm", "comm_vode_common.dcl", "// shared prototypes\ncomm_ok : push_button { label = \"OK\"; is_default = 1; }\n");
        cl_dialog_command_table& table = get_dialog_command_table();
        table.delete_all();
        g_dialog_command_table_initialized = true;
        for (const char* name : {"dc_launch_file", "dc_x", "dc_a", "dc_b", "dc_print", "dc_command_not_found",
                                 "dc_run_rb_auto", "dc_set_global_int"})
            table.add_command(2, name, dcl_test_handler, 1, "s");
        g_dcl_moveable_x_default = 0.0;
        g_dcl_moveable_y_default = 0.0;
        get_global_variable_array().delete_all();
    }
    void TearDown() override
    {
        get_dialog_command_table().delete_all();
        g_dialog_command_table_initialized = false;
        get_global_variable_array().delete_all();
        g_tracing_on = false;
    }

    static std::string read(const std::filesystem::path& p) { return zev_test_read_file(p); }

    // Compiles the text as the file of dialog "test_dlg" of application "test"; the dialog
    // is kept in `dialog`, the loader's errors in `errors`, the result in `result`.
    int compile(const std::string& text, const std::string& defines = "", bool resolve = true)
    {
        write("test", "test_dlg.dcl", text);
        return load("test_dlg", defines, resolve);
    }
    int load(const std::string& dialog_name, const std::string& defines = "", bool resolve = true)
    {
        delete dialog;
        dialog = new cl_dynamic_dialog(nullptr, "test", dialog_name.c_str());
        g_dcl_moveable_x_default = 0.0;
        g_dcl_moveable_y_default = 0.0;
        cl_dcl_loader loader;
        loader.dialog = dialog;
        loader.defined_names = defines.c_str();
        result = loader.load_from_dcl("test", dialog_name.c_str(), "", true);
        if (resolve) loader.dlg_resolve_includes(dialog, &dialog->dialog_item);
        errors = loader.error_text.GetString();
        error_count = loader.error_count;
        return result;
    }
    ~DclTest() override { delete dialog; }

    // The first item whose record's sid is `sid`.
    cl_dialog_item* by_sid(const char* sid) const
    {
        for (cl_dialog_item* i : dialog->items)
            if (i && i->dcl_data.sid == sid) return i;
        return nullptr;
    }
    static bool traced(const std::string& text) { return zev_test_traced(text); }

    cl_dynamic_dialog* dialog = nullptr;
    std::string errors;
    int error_count = 0;
    int result = 0;
};

// A description of an item's subtree: per item its class-relevant type, name, the record's
// fields that differ from a fresh record, the item-level dialog flags, values and commands.
std::string dcl_describe(cl_dialog_item* item, int indent = 0);
