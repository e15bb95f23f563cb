// Shared helpers of the zip tests: running peer tools, the committed archives, sample contents.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/exceptions.h"
#include "test_support.h"

namespace zip_test {

namespace fs = std::filesystem;

// Runs a shell command; returns its standard output and sets the exit status.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline std::string quote(const fs::path& p)
{
    std::string s = "'";
    for (char c : p.string()) {
        if (c == '\'') s += "'\\''";
        else s += c;
    }
    return s + "'";
}

inline std::string data_file(const char* name) { return zev_test_data(std::string("zip/") + name).string(); }

// The text of a caught exception, which is then deleted.
inline std::string error_text(CException* e, bool del = false)
{
    char buffer[1024];
    e->GetErrorMessage(buffer, sizeof buffer);
    std::string text = buffer;
    if (del) e->Delete();
    return text;
}

// Text that deflates well, of a given size, varied by a seed.
inline std::string sample_text(size_t size, unsigned seed = 1)
{
    std::string s;
    s.reserve(size + 64);
    unsigned x = seed;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += "line " + std::to_string(s.size()) + " value " + std::to_string((x >> 16) % 1000) + "\n";
    }
    s.resize(size);
    return s;
}

// Bytes that do not deflate.
inline std::string sample_noise(size_t size, unsigned seed = 7)
{
    std::string s(size, '\0');
    unsigned x = seed;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return s;
}

}  // namespace zip_test
