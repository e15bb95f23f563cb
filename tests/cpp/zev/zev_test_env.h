// A temporary root for one test: every drive and well-known folder points inside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class zev_temp_root {
public:
    explicit zev_temp_root(const char* tag)
    {
        // The process id in the name keeps test programs that share a tag apart, and remove_all
        // first clears anything an earlier run with the same id left behind.
        root = std::filesystem::temp_directory_path() / (std::string("zev_") + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "drive_c");
        setenv("ZEV_ROOT", root.c_str(), 1);
        setenv("ZEV_DRIVE_C", (root / "drive_c").c_str(), 1);
        // Unsetting these means that none of these folders keeps a value from the environment the
        // test was started in; only the root and drive C are set.
        for (const char* v : {"ZEV_APPDATA", "ZEV_DOCUMENTS", "ZEV_PROGRAM_FILES", "ZEV_PROGRAM_FILES_X86", "TEMP"})
            unsetenv(v);
    }
    ~zev_temp_root() { std::filesystem::remove_all(root); }
    std::filesystem::path c(const std::string& rel = "") const { return root / "drive_c" / rel; }
    std::filesystem::path root;
};
