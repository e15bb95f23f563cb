// The environment of the model-document tests: a temporary root for every folder, tracing on
// with the debugger output kept, error reports recorded instead of shown, and an empty settings
// store.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "zev/base/zev_globals.h"
#include "zev/zev_test_support.h"

class documents_test : public ::testing::Test {
protected:
    documents_test() : temp("documents") {}
    void SetUp() override
    {
        zev_test_trace_everything();
        zev_test_record_errors();
        get_global_variable_array().delete_all();
    }
    void TearDown() override
    {
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
        g_tracing_on = false;
    }
    static bool traced(const std::string& part) { return zev_test_traced(part); }
    static std::string debug_text()
    {
        std::string all;
        for (const std::string& line : zev_debug_output_lines()) all += line + "\n";
        return all;
    }
    static bool reported(const std::string& part)
    {
        for (const std::string& r : zev_test_error_messages())
            if (r.find(part) != std::string::npos) return true;
        return false;
    }

    zev_temp_root temp;
};
