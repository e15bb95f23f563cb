// The dialog files of a test: an application folder "C:\app" inside a temporary root, with the
// dialog folder of each application beneath it (appl/<application>/dcl).
#pragma once

#include <filesystem>
#include <string>

#include "test_support.h"

class zev_test_dialog_files {
protected:
    explicit zev_test_dialog_files(const char* tag) : temp(tag) {}

    std::filesystem::path dcl_folder(const std::string& app) const { return temp.c("app/appl/" + app + "/dcl"); }
    // Writes a dialog file (or any file) into the application's dialog folder.
    void write(const std::string& app, const std::string& name, const std::string& text) const
    {
        zev_test_write_file(dcl_folder(app) / name, text);
    }

    zev_temp_root temp;
};
