// What the C++ test programs share: a temporary folder, alone or as a root in a clean
// environment, whole-file reads and writes, the traced lines, and the committed fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/debug.h"
#include "platform/stale_temps.h"

extern char** environ;

// Clears the variables a test controls and puts them back when it goes: the module's own and
// the temporary folder. Kept are the runner's data and build folders and the switches of the
// developer's tools (debug-output mirrors, rewriting the expected corpus, keeping a snapshot),
// which change no result.
class zev_environment_guard {
public:
    zev_environment_guard()
    {
        for (const std::string& name : controlled_names()) saved_.emplace_back(name, std::getenv(name.c_str()));
        clear();
    }
    ~zev_environment_guard()
    {
        clear();
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    zev_environment_guard(const zev_environment_guard&) = delete;
    zev_environment_guard& operator=(const zev_environment_guard&) = delete;

    static void clear()
    {
        for (const std::string& name : controlled_names()) unsetenv(name.c_str());
    }

private:
    static bool controlled(const std::string& name)
    {
        if (name == "TEMP") return true;
        if (name.rfind("ZEV_", 0) != 0) return false;
        for (const char* kept : {"ZEV_TEST_DATA", "ZEV_BUILD_DIR", "ZEV_DEBUG_OUTPUT", "ZEV_DEBUG_STDERR",
                                 "ZEV_DCL_WRITE_EXPECTED", "ZEV_KEEP_SNAPSHOT"})
            if (name == kept) return false;
        return true;
    }
    static std::vector<std::string> controlled_names()
    {
        std::vector<std::string> names;
        for (char** e = environ; e && *e; ++e)
            if (const char* eq = std::strchr(*e, '='); eq && controlled(std::string(*e, size_t(eq - *e))))
                names.emplace_back(*e, size_t(eq - *e));
        return names;
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Every test program holding this header starts its tests without the controlled variables of
// the environment it was started in: nothing a developer or a runner set reaches a test.
class zev_clean_environment : public ::testing::Environment {
public:
    void SetUp() override { zev_environment_guard::clear(); }
};
inline ::testing::Environment* const zev_clean_environment_registered =
    ::testing::AddGlobalTestEnvironment(new zev_clean_environment);

// A fresh folder under the system's temporary folder, named for the tag and the process; the
// destructor removes it with all it holds, whatever a test made read-only too. Folders made in
// it are swept of stale temporaries at their first write, as in a new process, even where one
// takes the place of an earlier test's folder on disk.
class zev_temp_folder {
public:
    explicit zev_temp_folder(const std::string& tag)
        : root(std::filesystem::temp_directory_path() / ("zev_" + tag + "_" + std::to_string(::getpid())))
    {
        remove_tree(root);
        std::filesystem::create_directories(root);
        zev_forget_swept_folders();
    }
    ~zev_temp_folder() { remove_tree(root); }
    zev_temp_folder(const zev_temp_folder&) = delete;
    zev_temp_folder& operator=(const zev_temp_folder&) = delete;

    // A path inside the folder.
    std::filesystem::path operator/(const std::string& rel) const { return root / rel; }

    const std::filesystem::path root;

private:
    static void remove_tree(const std::filesystem::path& p)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(p, ec))) return;
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(p, ec);
    }
};

// A temporary folder for one test in an environment of its own: every ZEV_ variable but those
// of the test runner, and TEMP, are cleared, so that nothing set outside the test or left by an
// earlier one reaches the code under test; ZEV_ROOT and the C: drive point inside the folder.
// The destructor puts the environment back as it found it.
class zev_temp_root : private zev_environment_guard, public zev_temp_folder {
public:
    explicit zev_temp_root(const std::string& tag) : zev_temp_folder(tag)
    {
        std::filesystem::create_directories(root / "drive_c");
        setenv("ZEV_ROOT", root.c_str(), 1);
        setenv("ZEV_DRIVE_C", (root / "drive_c").c_str(), 1);
    }

    // A path inside the C: drive.
    std::filesystem::path c(const std::string& rel = "") const
    {
        return rel.empty() ? root / "drive_c" : root / "drive_c" / rel;
    }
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

// Writes a shell script of the body and lets its owner run it.
inline void zev_test_write_script(const std::filesystem::path& p, const std::string& body)
{
    zev_test_write_file(p, "#!/bin/sh\n" + body);
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

// True when a line of the debugger output holds the text.
inline bool zev_test_traced(const std::string& text)
{
    for (const std::string& line : zev_debug_output_lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A committed fixture under tests/data (the runner names the folder).
inline std::filesystem::path zev_test_data(const std::string& rel)
{
    const char* root = std::getenv("ZEV_TEST_DATA");
    return std::filesystem::path(root && *root ? root : "tests/data") / rel;
}
