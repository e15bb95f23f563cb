// Fuzz target: arbitrary bytes opened as a zip archive, every member looked up and extracted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zip/ZipperArchive.h"
#include "zip/ZipperException.h"

namespace {

void extract_all(CZipperArchive& archive)
{
    for (int i = 0; i < archive.GetCount(); ++i) {
        CZipperFileHeader header;
        if (!archive.GetFileInfo(header, WORD(i))) continue;
        int found = archive.FindFile(header.GetFileName(), CZipperArchive::ffNoCaseSens);
        archive.FindFile(header.GetFileName(), CZipperArchive::ffCaseSens, true);
        CZipperMemFile out;
        try {
            // Members are read up to 16 MB, as a caller with a limit would.
            archive.ExtractFile(WORD(found >= 0 ? found : i), out, true, 65536, 16u << 20);
        } catch (CException* e) {
            char text[256];
            e->GetErrorMessage(text, sizeof text);
            e->Delete();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The archive reads from a copy it may not change.
    std::vector<char> bytes(data, data + size);
    CZipperMemFile file(bytes.data(), bytes.size());
    CZipperArchive archive;
    try {
        archive.Open(file, CZipperArchive::zipOpenReadOnly);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    extract_all(archive);
    archive.SetPassword("pw");
    extract_all(archive);
    try {
        archive.Close();
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
