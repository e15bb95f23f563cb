// An error-dialog hook for tests: each report's message is recorded in order instead of shown.
#pragma once

#include <string>
#include <vector>

#include "zev/base/zev_error_report.h"
#include "zev/base/zev_ui_hooks.h"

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
