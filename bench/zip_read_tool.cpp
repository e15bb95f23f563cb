// Reads zip archives the way the module does (find a member by name, extract it into memory),
// writing the bytes to standard output, for timing beside the peer extractors.
//
//   zip_read_tool all ARCHIVE          every member, in archive order
//   zip_read_tool one ARCHIVE MEMBER   one member
//   zip_read_tool make ARCHIVE COUNT   an archive of COUNT small text members
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zip/ZipperArchive.h"
#include "zip/ZipperException.h"

namespace {

constexpr DWORD LIMIT = 0xFFFFFFFF;

bool extract(CZipperArchive& archive, const char* name)
{
    int index = archive.FindFile(name, CZipperArchive::ffNoCaseSens);
    if (index < 0) {
        std::fprintf(stderr, "not found: %s\n", name);
        return false;
    }
    CZipperMemFile mem;
    if (!archive.ExtractFile(WORD(index), mem, true, 65536, LIMIT)) return true;  // a folder
    if (mem.GetLength()) std::fwrite(mem.GetData(), 1, size_t(mem.GetLength()), stdout);
    return true;
}

int make(const char* path, int count)
{
    CZipperArchive archive;
    archive.Open(path, CZipperArchive::zipCreate);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text.clear();
        int lines = 5 + i % 40;
        for (int k = 0; k < lines; ++k) text += "member " + std::to_string(i) + " line " + std::to_string(k) + "\n";
        std::string name = "dir" + std::to_string(i % 100) + "\\file" + std::to_string(i) + ".txt";
        archive.AddMember(name.c_str(), text.data(), DWORD(text.size()));
    }
    archive.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s all ARCHIVE | one ARCHIVE MEMBER | make ARCHIVE COUNT\n", argv[0]);
        return 2;
    }
    static char out_buffer[1 << 20];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    try {
        if (!std::strcmp(argv[1], "make") && argc == 4) return make(argv[2], std::atoi(argv[3]));
        CZipperArchive archive;
        archive.Open(argv[2], CZipperArchive::zipOpenReadOnly);
        archive.EnableFindFast();
        if (!std::strcmp(argv[1], "one") && argc == 4) return extract(archive, argv[3]) ? 0 : 1;
        if (!std::strcmp(argv[1], "all")) {
            for (WORD i = 0; i < archive.GetCount(); ++i) {
                CString name = archive.GetHeader(i)->GetFileName();
                if (!extract(archive, name)) return 1;
            }
            return 0;
        }
    } catch (CException* e) {
        char text[1024];
        e->GetErrorMessage(text, sizeof text);
        std::fprintf(stderr, "error: %s\n", text);
        e->Delete();
        return 1;
    }
    return 2;
}
