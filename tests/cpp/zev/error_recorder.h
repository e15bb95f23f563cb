// An error-dialog hook for tests: each report's message is recorded in order instead of shown.
#pragma once

#include <string>
#include <vector>

#include "zev/base/zev_error_report.h"

// The messages recorded so far; a test clears them in its set-up.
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
