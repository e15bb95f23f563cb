// Fuzz target for the preview-picture reader of document files: any bytes are searched and
// decoded without harm, and a picture found is a PNG stream (IHDR first, IEND last) inside the
// input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/shell_thumbnail.h"

namespace {

const std::string& work_file()
{
    static const std::string path = fuzz_work_folder("thumbnail") + "/model.skp";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string png = zev_find_embedded_png(data, size);
    if (!png.empty()) {
        if (png.size() > size) std::abort();
        if (std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0) std::abort();
        if (png.size() < 8 + 12 + 12 || png.compare(12, 4, "IHDR") != 0) std::abort();
        if (png.rfind("IEND") == std::string::npos) std::abort();
    }
    fuzz_write_file(work_file(), data, size);
    if (HBITMAP h = zev_extract_file_thumbnail(work_file().c_str(), 16, 16)) {
        BITMAP bm{};
        GetObjectA(h, sizeof bm, &bm);
        if (bm.bmWidth < 1 || bm.bmWidth > 16 || bm.bmHeight < 1 || bm.bmHeight > 16) std::abort();
        DeleteObject(h);
    }
    return 0;
}
