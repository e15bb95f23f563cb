// The model-document work the side-by-side script times: a JPEG comment rewrite, and a sign
// stored (compressed, hex-coded, cut into chunks) and read back.
//   documents_tool comment <picture.jpg> <text> [times]   replaces the picture's comment (that
//                                                 many times, one after the other)
//   documents_tool store <document.rtf>           stores the document as a sign's chunks
//   documents_tool round <document.rtf>           stores it and reads it back, checking the bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "zev/documents/jpeg_comments.h"
#include "zev/documents/skp_dll_rtf.h"

namespace {

// The chunks as they would go to the model's attributes.
std::vector<std::string> store(const char* document, cl_rtf_data& sign)
{
    std::vector<std::string> chunks;
    if (!sign.read_and_compress(document)) return chunks;
    for (int i = 0; i < sign.chunk_count(); ++i) chunks.push_back(sign.get_chunk_from_buffer(i));
    return chunks;
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "comment") == 0) {
        int times = argc == 5 ? std::atoi(argv[4]) : 1;
        for (int i = 0; i < times; ++i)
            if (!write_jpeg_comment(argv[2], argv[3])) return 1;
        return 0;
    }
    if (argc == 3 && (std::strcmp(argv[1], "store") == 0 || std::strcmp(argv[1], "round") == 0)) {
        cl_rtf_data sign;
        std::vector<std::string> chunks = store(argv[2], sign);
        if (chunks.empty()) return 1;
        if (std::strcmp(argv[1], "store") == 0) return 0;
        std::string stored;
        for (const std::string& c : chunks) stored += c;
        cl_rtf_data back;
        if (!back.set_from_stored_text(stored, sign.string_length, sign.compressed)) return 1;
        std::string original;
        return zev_read_file(argv[2], original) && original == back.text ? 0 : 1;
    }
    std::fprintf(stderr, "usage: documents_tool comment <picture.jpg> <text> | store <document.rtf> | round <document.rtf>\n");
    return 2;
}
