// The environment of the e-mail and web tests: a temporary root with the product's e-mail
// dialogs in its application folder, a filled command table, an empty settings store, a clean
// window system and UI driver; the deployment values are cleared by the temporary root.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/ui/uidriver.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/mail/zev_email.h"
#include "zev/mail/zev_http_client.h"
#include "zev/zev_test_support.h"
#include "test_support.h"

class MailTest : public ::testing::Test {
protected:
    MailTest() : temp("mail") {}
    void SetUp() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_start_window_system();
        zev_test_trace_everything();
        current_application_data = cl_application_data();
        g_application_table.select_application_by_name("VosTools", false);
        current_application_data.application_folder = "C:\\app";
        // The product's e-mail dialogs, as the application folder holds them.
        std::filesystem::path product = zev_test_data("../../examples/appl/zev/dcl");
        std::filesystem::create_directories(temp.c("app/appl/zev/dcl"));
        for (const auto& f : std::filesystem::directory_iterator(product))
            std::filesystem::copy_file(f.path(), temp.c("app/appl/zev/dcl") / f.path().filename());
        zev_test_write_file(temp.c("app/appl/comm/dcl/comm_vode_common.dcl"),
                            "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\"; }\n");
        get_dialog_command_table().delete_all();
        add_dialog_commands();
        get_global_variable_array().delete_all();
        g_zev_smtp_wait_milliseconds = 1000;
        g_http_request_wait_milliseconds = 3000;
    }
    void TearDown() override
    {
        for (int guard = 0; guard < 1000 && !get_dialog_table().dialogs().empty(); ++guard) {
            cl_dynamic_dialog* d = get_dialog_table().dialogs().back();
            if (d->GetSafeHwnd())
                d->DestroyWindow();
            else
                get_dialog_table().remove_dialog(d);
        }
        zev_destroy_all_windows();
        zev_ui_clear();
        get_dialog_command_table().delete_all();
        g_dialog_command_table_initialized = false;
        get_global_variable_array().delete_all();
        g_tracing_on = false;
        g_zev_smtp_wait_milliseconds = 10000;
        g_http_request_wait_milliseconds = HTTP_REQUEST_WAIT_MILLISECONDS;
    }

    static void queue(const std::string& kind, const std::string& target = "", const std::string& text = "")
    {
        zev_ui_queue(kind, target, text);
    }
    // The events of a kind ("error report", "dialog opened", ...), without their kind.
    static std::vector<std::string> events(const std::string& kind)
    {
        std::vector<std::string> out;
        std::string prefix = kind + ": ";
        for (const std::string& e : zev_ui_events())
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }
    static std::string text(const char* name) { return get_global_variable_array().get_global_String(name, false, 0).str(); }
    static void set_text(const char* name, const std::string& value)
    {
        get_global_variable_array().set_global_String(name, value.c_str(), 0);
    }

    zev_temp_root temp;
};
