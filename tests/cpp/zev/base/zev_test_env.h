// A temporary root for one test: every drive and well-known folder points inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class zev_temp_root {
public:
    explicit zev_temp_root(const char* tag)
    {
        root = std::filesystem::temp_directory_path() / (std::string("zev_") + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "drive_c");
        setenv("ZEV_ROOT", root.c_str(), 1);
        setenv("ZEV_DRIVE_C", (root / "drive_c").c_str(), 1);
        for (const char* v : {"ZEV_APPDATA", "ZEV_DOCUMENTS", "ZEV_PROGRAM_FILES", "ZEV_PROGRAM_FILES_X86", "TEMP"})
            unsetenv(v);
    }
    ~zev_temp_root() { std::filesystem::remove_all(root); }
    std::filesystem::path c(const std::string& rel = "") const { return root / "drive_c" / rel; }
    std::filesystem::path root;
};

// Writes the bytes as the whole file, making its folders.
inline void zev_test_write_file(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f) << p;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The whole file's bytes; empty when it cannot be read.
inline std::string zev_test_read_file(const std::filesystem::path& p)
{
    std::string out;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}
