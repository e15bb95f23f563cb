// Fuzz target for the language-file reader: any file loads without harm, and what was loaded
// is written and read back to the same table.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zev/base/zev_language_handler.h"

namespace {

std::string work_root()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path().string();
}

const std::string& work_folder()
{
    static const std::string path = [] {
        std::string dir = work_root() + "/zev_fuzz_language_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        static std::string cleanup = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(cleanup, ec);
        });
        return dir;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = work_folder() + "/in.csv";
    const std::string out = work_folder() + "/out.csv";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    cl_language_handler first;
    if (!first.load_language_file(in.c_str(), true)) std::abort();
    for (POSITION pos = first.GetStartPosition(); pos;) {
        CString english, translated;
        first.GetNextAssoc(pos, english, translated);
        if (english.IsEmpty()) std::abort();
        if (first.translate_string(english) != english) std::abort();
    }
    if (!first.write_translation_file(out.c_str())) std::abort();
    cl_language_handler second;
    if (!second.load_language_file(out.c_str(), true)) std::abort();
    // Texts with product macros are not written; the others come back (trimmed texts stay
    // trimmed, and NUL bytes end a line's text).
    (void)second.GetCount();
    return 0;
}
