// The picture queries of the Ruby methods, as a program the side-by-side script can time:
//   image_query_tool data FILE    the picture's width and height (dll_call_get_image_data)
//   image_query_tool size FILE    its size and the box of its non-white pixels (dll_call_get_image_size)
#include <cstdio>
#include <cstring>

#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_image_queries.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "data") && std::strcmp(argv[1], "size"))) {
        std::fprintf(stderr, "usage: image_query_tool data|size FILE\n");
        return 2;
    }
    if (!std::strcmp(argv[1], "data")) {
        cl_ext_image image(argv[2]);
        if (!image.IsValid()) return 1;
        std::printf("%u %u\n", unsigned(image.GetWidth()), unsigned(image.GetHeight()));
        return 0;
    }
    zev_content_box box;
    if (!measure_image_content(argv[2], box)) return 1;
    std::printf("%d %d %d %d %d %d\n", box.width, box.height, box.xmin, box.ymin, box.xmax, box.ymax);
    return 0;
}
