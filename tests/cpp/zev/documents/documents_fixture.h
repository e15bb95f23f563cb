// The environment of the model-document tests: a temporary root for every folder, tracing on
// with the debugger output captured, error reports recorded instead of shown, and an empty
// settings store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_test_env.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"

inline std::vector<std::string>& documents_test_reports()
{
    static std::vector<std::string> reports;
    return reports;
}

class documents_test : public ::testing::Test {
protected:
    documents_test() : temp("documents") {}
    void SetUp() override
    {
        g_tracing_on = true;
        g_trace_settings = cl_trace_settings();
        g_trace_settings.show_traces_in_release = true;
        g_zev_ui_hooks = zev_ui_hooks();
        g_zev_ui_hooks.error_dialog = [](const cl_error_report& r) {
            documents_test_reports().push_back(r.message.str());
            return 1;
        };
        g_error_suppression_list.RemoveAll();
        documents_test_reports().clear();
        zev_debug_output_clear();
        get_global_variable_array().delete_all();
    }
    void TearDown() override
    {
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
        g_tracing_on = false;
    }
    static bool traced(const std::string& part)
    {
        for (const std::string& line : zev_debug_output_lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static std::string debug_text()
    {
        std::string all;
        for (const std::string& line : zev_debug_output_lines()) all += line + "\n";
        return all;
    }
    static bool reported(const std::string& part)
    {
        for (const std::string& r : documents_test_reports())
            if (r.find(part) != std::string::npos) return true;
        return false;
    }

    zev_temp_root temp;
};
