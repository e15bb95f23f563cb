// The environment of the settings tests: a temporary root holding the profile folder and the
// registry, a known application identity, an empty store, and the traced lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "test_support.h"
#include "zev/zev_test_support.h"

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : temp("settings") {}
    void SetUp() override
    {
        setenv("ZEV_APPDATA", "C:\\AppData", 1);
        std::filesystem::create_directories(temp.c("AppData"));
        zev_test_trace_everything();
        zev_fault_clear();
        zev_profile_cache_clear();
        zev_registry_reload();
        zev_test_application("VosTools");
        current_application_data.company = "Quorvane Systems";
        store().delete_all();
    }
    void TearDown() override
    {
        store().delete_all();
        zev_fault_clear();
        g_tracing_on = false;
        unsetenv("ZEV_APPDATA");
    }
    static cl_global_variable_array& store() { return get_global_variable_array(); }
    // True when a traced line holds the text.
    static bool traced(const std::string& text) { return zev_test_traced(text); }
    // The profile folder of the identity above, as a Linux path.
    std::filesystem::path profile_folder() const { return temp.c("AppData") / "Quorvane Systems"; }
    // Writes a file as it stands (bytes).
    static void write_file(const std::filesystem::path& p, const std::string& text) { zev_test_write_file(p, text); }
    static std::string read_file(const std::filesystem::path& p) { return zev_test_read_file(p); }
    zev_temp_root temp;
};
