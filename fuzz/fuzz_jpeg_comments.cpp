// JPEG pictures from outside through the comment module: the segment reader and its EXIF reader,
// then a comment write and a second read of the written bytes, which must give back the
// comment and the image data unchanged.
#include <cstdint>
#include <string>

#include "zev/documents/jpeg_comments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    cl_jpeg_sections sections;
    if (!sections.read_sections(bytes, "fuzz.jpg")) return 0;
    std::string image = std::string(reinterpret_cast<const char*>(sections.data(sections.get_sections().back())),
                                    sections.get_sections().back().size);
    sections.replace_exif_segment("2020:01:02 03:04:05");
    bool ok = true;
    sections.set_comment("*@Zyn;View:\n*@Zyn;Persp: 1", ok);
    std::string out;
    if (!ok || !sections.write_bytes(out)) return 0;

    cl_jpeg_sections again;
    if (!again.read_sections(out, "fuzz.jpg")) __builtin_trap();
    if (again.get_comment() != "*@Zyn;View:\r\n*@Zyn;Persp: 1") __builtin_trap();
    const auto& last = again.get_sections().back();
    if (std::string(reinterpret_cast<const char*>(again.data(last)), last.size) != image) __builtin_trap();
    return 0;
}
