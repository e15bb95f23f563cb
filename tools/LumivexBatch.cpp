// Stand-in for the renderer's batch program: the one job the module gives it, converting a
// Radiance ".hdr" picture to an ordinary picture.
//
//   LumivexBatch CONVERT_HDR: <hdr file> TO: <picture file>
//
// Paths are Windows or Linux paths; a path split at its blanks (an unquoted command line) is
// joined again. The picture's type follows its extension (PNG for one the image library does not
// write). Tone mapping: the global photographic operator on luminance (key 0.18 over the
// picture's log-average luminance, L / (1 + L)) with the sRGB curve; see radiance_reader.h.
// A missing or unreadable file, a bad header, a run past its row or a picture over the image
// library's size limits is refused with a message on standard error, exit status 1 and no file.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/raster_image.h"
#include "picture_type.h"
#include "platform/paths.h"
#include "radiance_reader.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: LumivexBatch CONVERT_HDR: <hdr file> TO: <picture file>\n");
    return 2;
}

int refuse(const std::string& file, const std::string& why)
{
    std::fprintf(stderr, "LumivexBatch: %s: %s\n", file.c_str(), why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "CONVERT_HDR:") return usage();
    std::string input, output;
    bool after_to = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (!after_to && args[i] == "TO:") {
            after_to = true;
            continue;
        }
        std::string& part = after_to ? output : input;
        if (!part.empty()) part += ' ';
        part += args[i];
    }
    if (input.empty() || output.empty()) return usage();

    std::string in_path = zev_os_path(input);
    struct stat st;
    if (stat(in_path.c_str(), &st) != 0) return refuse(input, "cannot be read");
    if (!S_ISREG(st.st_mode)) return refuse(input, "is not a regular file");
    std::vector<unsigned char> data;
    if (FILE* f = std::fopen(in_path.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    } else {
        return refuse(input, "cannot be read");
    }

    radiance_picture picture;
    std::string error;
    if (!read_radiance(data.data(), data.size(), picture, error, RIMG_MAX_SIDE, RIMG_MAX_PIXELS)) return refuse(input, error);
    std::vector<uint8_t> rgb = tone_map(picture);

    CRasterImage image(DWORD(picture.width), DWORD(picture.height), 24, picture_type_of(output));
    if (!image.IsValid()) return refuse(input, "no memory for the picture");
    for (int y = 0; y < picture.height; ++y) {
        BYTE* row = image.GetBits(DWORD(picture.height - 1 - y));  // the image's rows run from the bottom
        const uint8_t* src = &rgb[size_t(y) * size_t(picture.width) * 3];
        for (int x = 0; x < picture.width; ++x) {
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
    }
    if (!image.Save(zev_os_path(output).c_str(), picture_type_of(output))) return refuse(output, "cannot be written");
    return 0;
}
