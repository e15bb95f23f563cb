// Fuzz target for the registry's hive files: any file reads without harm, and a write keeps
// what could be read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/registry.h"

namespace {

// The path is built once, and building it sets ZEV_REGISTRY_DIR to the work folder, so this must
// run before the first zev_registry_reload for the registry to read the hive written here.
const std::string& hive_file()
{
    static const std::string path = [] {
        const std::string& dir = fuzz_work_folder("registry");
        setenv("ZEV_REGISTRY_DIR", dir.c_str(), 1);
        return dir + "/HKEY_CURRENT_USER.hive";
    }();
    return path;
}

// The type and bytes of a value, or "-" when the key or value is missing.
std::string probe(const char* key, const char* name)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "-";
    std::string out = "-";
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // The first query only asks for the size, and this one fills the buffer; substr keeps just
        // the bytes the second call reports.
        std::string data(size, '\0');
        if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
            std::abort();
        out = std::to_string(type) + ":" + data.substr(0, size);
    }
    RegCloseKey(k);
    return out;
}

// These probe mixed case, nested and empty key and value names; none of them lie under Fuzz\Key,
// so writing that key must leave every answer unchanged.
const char* const PROBES[][2] = {
    {"Software\\A", "a"}, {"Software\\A", ""}, {"software\\a\\b", "x"}, {"A", "a"}, {"", ""}, {"x", "y"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = hive_file();
    // Clears the ".damaged" file an earlier input may have left beside the hive.
    std::filesystem::remove(file + ".damaged");
    fuzz_write_file(file, data, size);
    zev_registry_reload();
    // Each answer is recorded after the fuzzed hive is loaded, for comparison after the write.
    std::string before[sizeof PROBES / sizeof PROBES[0]];
    for (size_t i = 0; i < sizeof PROBES / sizeof PROBES[0]; ++i) before[i] = probe(PROBES[i][0], PROBES[i][1]);

    HKEY k = nullptr;
    // The key must be creatable whatever the loaded hive held.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Fuzz\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        std::abort();
    DWORD v = 7;
    if (RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != ERROR_SUCCESS) std::abort();
    RegCloseKey(k);

    zev_registry_reload();  // read back what was written
    // The lookup differs in case from what was written. The expected text is 4 (REG_DWORD), a
    // colon, and the four bytes of v.
    if (probe("fuzz\\KEY", "V") != std::string("4:") + std::string(reinterpret_cast<const char*>(&v), 4)) std::abort();
    for (size_t i = 0; i < sizeof PROBES / sizeof PROBES[0]; ++i)
        if (probe(PROBES[i][0], PROBES[i][1]) != before[i]) std::abort();
    return 0;
}
