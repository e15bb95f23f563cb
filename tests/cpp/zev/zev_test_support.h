// What the module's test programs share: every trace line kept, a known application identity,
// and an error-dialog hook that records each report's message in order instead of showing it.
#pragma once

#include <string>
#include <vector>

#include "platform/debug.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"

// Tracing on with the default settings, release builds too, and no lines kept so far.
inline void zev_test_trace_everything()
{
    zev_debug_output_clear();
    g_tracing_on = true;
    g_trace_settings = cl_trace_settings();
    g_trace_settings.show_traces_in_release = true;
}

// A fresh application identity: the name doubles as the product name; the folder may be empty.
inline void zev_test_application(const char* name, const char* folder = "")
{
    current_application_data = cl_application_data();
    current_application_data.name = name;
    current_application_data.product_name = name;
    current_application_data.application_folder = folder;
}

// The messages recorded so far.
inline std::vector<std::string>& zev_test_error_messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Set as g_zev_ui_hooks.error_dialog: records the message and answers as the OK button.
inline int zev_test_record_error(const cl_error_report& report)
{
    zev_test_error_messages().push_back(report.message.str());
    return 1;
}

// Fresh hooks with the recording error dialog, an empty suppression list and no messages yet.
inline void zev_test_record_errors()
{
    g_zev_ui_hooks = zev_ui_hooks();
    g_zev_ui_hooks.error_dialog = zev_test_record_error;
    g_error_suppression_list.RemoveAll();
    zev_test_error_messages().clear();
}
