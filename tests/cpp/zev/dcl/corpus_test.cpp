// The corpus: dialog files covering every construct compile into the expected items.
#include <cstdlib>

#include "dcl_fixture.h"

namespace {

std::filesystem::path data_folder() { return zev_test_data("dcl"); }

}  // namespace

TEST_F(DclTest, CorpusCompilesIntoTheExpectedDialog)
{
    for (const auto& entry : std::filesystem::directory_iterator(data_folder()))
        if (entry.path().extension() == ".dcl")
            write("test", entry.path().filename().string(), read(entry.path()));
    ASSERT_EQ(load("test_constructs"), 0) << errors;
    std::string described = dcl_describe(&dialog->dialog_item);
    std::string expected = read(data_folder() / "test_constructs.expected");
    if (std::getenv("ZEV_DCL_WRITE_EXPECTED")) {
        FILE* f = std::fopen((data_folder() / "test_constructs.expected").c_str(), "wb");
        std::fwrite(described.data(), 1, described.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(described, expected);
    // The prototypes of the included file and of the common control file are both known.
    EXPECT_NE(dialog->find_prototype("proto_ok"), nullptr);
    EXPECT_NE(dialog->find_prototype("comm_ok"), nullptr);
}
