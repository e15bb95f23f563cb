// What the fuzz targets share: a work folder of the process, memory-backed when there is one
// (every input writes files), removed when the program ends; the input written as a whole
// file; and a memory device context to draw into.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gdi.h"

namespace fuzz_support_detail {

struct work_folder {
    explicit work_folder(const char* tag)
    {
        std::error_code ec;
        std::string root = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        path = root + "/zev_fuzz_" + tag + "_" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
    }
    ~work_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace fuzz_support_detail

// The program's work folder, made at the first call (the tag names it; one tag a program).
inline const std::string& fuzz_work_folder(const char* tag)
{
    static const fuzz_support_detail::work_folder folder(tag);
    return folder.path;
}

// Writes the input as the whole file.
inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// A memory device context holding a 32-bit picture of w x h; made once by each caller and kept.
inline HDC fuzz_memory_dc(int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0));
    return dc;
}
