// The command that the image side-by-side script times: decode a file, or decode one and encode
// it in another image type, as the library's callers do.
//   image_codec_tool decode FILE TYPE
//   image_codec_tool encode FILE OUT TYPE [OPTION]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/raster_image.h"

int main(int argc, char** argv)
{
    if (argc >= 4 && !strcmp(argv[1], "decode")) {
        CRasterImage img;
        if (!img.Load(argv[2], DWORD(atoi(argv[3])))) {
            fprintf(stderr, "decode: %s\n", img.GetLastError());
            return 1;
        }
        return 0;
    }
    if (argc >= 5 && !strcmp(argv[1], "encode")) {
        CRasterImage img;
        if (!img.Load(argv[2], 0)) {
            fprintf(stderr, "load: %s\n", img.GetLastError());
            return 1;
        }
        if (argc >= 6) img.SetEncodeOption(DWORD(atoi(argv[5])));
        if (!img.Save(argv[3], DWORD(atoi(argv[4])))) {
            fprintf(stderr, "encode: %s\n", img.GetLastError());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "usage: image_codec_tool decode FILE TYPE | encode FILE OUT TYPE [OPTION]\n");
    return 2;
}
