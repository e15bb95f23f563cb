// Fuzz target for the INI profile reader and writer: any file reads without harm, and a write
// changes only the entry written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/profile.h"

namespace {

// The path is built once and shared by all runs.
const std::string& work_file()
{
    static const std::string path = fuzz_work_folder("ini") + "/fuzz.ini";
    return path;
}

// Walks a list of NUL-ended strings in the first n bytes, so "a\0bc\0" with n = 5 gives {"a",
// "bc"}.
std::vector<std::string> split_list(const char* buf, DWORD n)
{
    std::vector<std::string> out;
    for (DWORD i = 0; i < n;) {
        std::string s(buf + i);
        i += DWORD(s.size()) + 1;
        out.push_back(s);
    }
    return out;
}

// A missing key returns the default "\x01missing", which no empty or real value matches, so a
// deleted entry can be told apart from an empty one.
std::string get(const char* section, const char* key, const std::string& file)
{
    static char buf[8192];
    GetPrivateProfileStringA(section, key, "\x01missing", buf, sizeof buf, file.c_str());
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = work_file();
    fuzz_write_file(file, data, size);
    zev_profile_cache_clear();

    // Every section and key, before the write.
    static char list[1 << 16];
    // A null section asks for the names of all sections; a null key below asks for all keys of one
    // section.
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file.c_str());
    std::vector<std::string> sections = split_list(list, n);
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> values;
    for (const std::string& s : sections) {
        n = GetPrivateProfileStringA(s.c_str(), nullptr, "", list, sizeof list, file.c_str());
        for (const std::string& k : split_list(list, n)) {
            entries.emplace_back(s, k);
            values.push_back(get(s.c_str(), k.c_str(), file));
        }
    }
    // The buffer holds only 3 characters and a NUL, so a longer value or the 7-character default
    // must be cut short without overrunning it.
    char small[4];
    GetPrivateProfileStringA("Globals", "x", "default", small, sizeof small, file.c_str());

    if (!WritePrivateProfileStringA("Fuzz", "written", "value", file.c_str())) std::abort();
    // The lookup is written in another case than the write, so the check needs section and key
    // names to match regardless of case.
    if (get("fuzz", "WRITTEN", file) != "value") std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [s, k] = entries[i];
        // The file may already hold this entry, whose value the write replaces, so it is left out
        // of the comparison.
        bool same_entry = strcasecmp(s.c_str(), "Fuzz") == 0 && strcasecmp(k.c_str(), "written") == 0;
        if (!same_entry && get(s.c_str(), k.c_str(), file) != values[i]) std::abort();
    }
    // A null value removes the key, after which the lookup falls back to the default.
    if (!WritePrivateProfileStringA("Fuzz", "written", nullptr, file.c_str())) std::abort();
    if (get("Fuzz", "written", file) != "\x01missing") std::abort();
    return 0;
}
