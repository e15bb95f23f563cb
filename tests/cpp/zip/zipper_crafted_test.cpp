// Hand-made archives, each with one defect: the reader refuses them with its code or reads what is sound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zip/ZipperArchive.h"
#include "zip/ZipperException.h"
#include "zip_test_support.h"

using namespace zip_test;

namespace {

enum Outcome { Content, False, Code };

struct Case {
    const char* file;
    int open_code;       // 0: opens
    const char* member;  // looked up without regard to case
    Outcome outcome;
    int code;
    const char* content;
};

const Case CASES[] = {
    {"dup_offsets.zip", CZipperException::badZipFile, nullptr, Content, 0, nullptr},
    {"truncated_cd.zip", CZipperException::badZipFile, nullptr, Content, 0, nullptr},
    {"entries_no_cd.zip", CZipperException::badZipFile, nullptr, Content, 0, nullptr},
    {"cd_beyond_end.zip", CZipperException::badZipFile, nullptr, Content, 0, nullptr},
    {"zip64.zip", CZipperException::badZipFile, nullptr, Content, 0, nullptr},
    // The end signature inside the comment is passed over for the record the comment belongs to.
    {"eocd_in_comment.zip", 0, "a.txt", Content, 0, "hello, archive\n"},
    {"trailing_bytes.zip", 0, "A.TXT", Content, 0, "hello, archive\n"},
    {"wrong_local_size.zip", 0, "a.txt", Code, CZipperException::badZipFile, nullptr},
    {"short_deflate.zip", 0, "short.txt", False, 0, nullptr},
    {"bad_crc.zip", 0, "crc.txt", Code, CZipperException::badCrc, nullptr},
    {"longer_than_stored.zip", 0, "long.txt", Code, CZipperException::badZipFile, nullptr},
    {"enc_short.zip", 0, "e.txt", Code, CZipperException::badZipFile, nullptr},
    // Encrypted with another password that shares the one-byte check with "pw": the data fails.
    {"enc_check_passes.zip", 0, "s.txt", Code, CZipperException::badCrc, nullptr},
    {"descriptor_nosig.zip", 0, "d.txt", Content, 0, nullptr},
    {"descriptor_mismatch.zip", 0, "d.txt", Code, CZipperException::badZipFile, nullptr},
    {"dos_name.zip", 0, "GR\xFCN.TXT", Content, 0, "hello, archive\n"},
    // Two names differing only in case, asked for in a third spelling: the later member.
    {"dup_names.zip", 0, "Same.TXT", Content, 0, "second\n"},
    {"traversal.zip", 0, "..\\evil.txt", Content, 0, "payload of ..\\evil.txt\n"},
    {"traversal.zip", 0, "../up.txt", Content, 0, "payload of ../up.txt\n"},
    {"traversal.zip", 0, "c:\\windows\\x.txt", Content, 0, "payload of C:\\Windows\\x.txt\n"},
};

}  // namespace

TEST(CraftedArchives, EachDefectHasItsOutcome)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.member ? c.member : ""));
        CZipperArchive archive;
        try {
            archive.Open(data_file(c.file).c_str(), CZipperArchive::zipOpenReadOnly);
            EXPECT_EQ(c.open_code, 0) << "opened";
        } catch (CException* e) {
            auto* z = dynamic_cast<CZipperException*>(e);
            EXPECT_EQ(z ? z->m_iCause : -1, c.open_code) << error_text(e).c_str();
            if (z) EXPECT_TRUE(z->m_szMemberName.IsEmpty()) << "a failure of the whole archive";
            e->Delete();
            EXPECT_TRUE(archive.IsClosed());
            continue;
        }
        if (!c.member) continue;
        archive.SetPassword("pw");
        int index = archive.FindFile(c.member, CZipperArchive::ffNoCaseSens);
        ASSERT_GE(index, 0);
        CZipperMemFile mem;
        try {
            bool ok = archive.ExtractFile(WORD(index), mem);
            EXPECT_NE(c.outcome, Code) << "no exception";
            EXPECT_EQ(ok, c.outcome == Content);
            if (c.content) {
                EXPECT_EQ(std::string(mem.GetData(), size_t(mem.GetLength())), c.content);
            }
        } catch (CException* e) {
            auto* z = dynamic_cast<CZipperException*>(e);
            EXPECT_EQ(c.outcome, Code) << error_text(e).c_str();
            EXPECT_EQ(z ? z->m_iCause : -1, c.code);
            // The failure names the archive and the member.
            if (z) {
                EXPECT_EQ(z->m_szMemberName, archive.GetHeader(WORD(index))->GetFileName());
                EXPECT_EQ(z->GetErrorPlace(), archive.GetArchivePath() + ": " + z->m_szMemberName);
            }
            e->Delete();
        }
        // Whatever happened, no member is left open.
        EXPECT_EQ(archive.EndExtract(), 0);
    }
}

// Names that differ only in case, in either order in the central directory: each member is
// found by its own spelling, whether the index was built without regard to case (as the module
// opens archives) or with it, and by its last component alone; another spelling finds the later.
TEST(CraftedArchives, OfNamesDifferingOnlyInCaseTheExactSpellingWins)
{
    zev_temp_folder dir("zip_case");
    const char* upper = "dir\\RuntimeConfig.class";
    const char* lower = "dir\\Runtimeconfig.class";
    for (bool upper_first : {true, false}) {
        SCOPED_TRACE(upper_first ? "RuntimeConfig first" : "Runtimeconfig first");
        fs::path path = dir.root / (upper_first ? "upper_first.zip" : "lower_first.zip");
        {
            CZipperArchive writer;
            writer.Open(path.c_str(), CZipperArchive::zipCreate);
            for (const char* name : upper_first ? std::vector<const char*>{upper, lower} : std::vector<const char*>{lower, upper})
                ASSERT_TRUE(writer.AddMember(name, name, DWORD(strlen(name))));
            writer.Close();
        }
        // The member expected (its content is its name); none: the later one.
        struct Lookup { const char* name; int mode; bool name_only; const char* member; } lookups[] = {
            {upper, CZipperArchive::ffNoCaseSens, false, upper},
            {lower, CZipperArchive::ffNoCaseSens, false, lower},
            {"dir/RuntimeConfig.class", CZipperArchive::ffNoCaseSens, false, upper},
            {"RuntimeConfig.class", CZipperArchive::ffNoCaseSens, true, upper},
            {"Runtimeconfig.class", CZipperArchive::ffNoCaseSens, true, lower},
            {"DIR\\RUNTIMECONFIG.CLASS", CZipperArchive::ffNoCaseSens, false, nullptr},
            // Last: a default search rebuilds a case-sensitive index without regard to case.
            {"dir/Runtimeconfig.class", CZipperArchive::ffDefault, false, lower},
        };
        for (bool case_sensitive_index : {false, true}) {
            CZipperArchive archive;
            archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
            if (case_sensitive_index) EXPECT_EQ(archive.FindFile("none", CZipperArchive::ffCaseSens), -1);
            else archive.EnableFindFast(true);
            for (const Lookup& l : lookups) {
                if (case_sensitive_index && !l.member) continue;  // either of the two
                int index = archive.FindFile(l.name, l.mode, l.name_only);
                ASSERT_GE(index, 0) << l.name;
                CZipperMemFile mem;
                ASSERT_TRUE(archive.ExtractFile(WORD(index), mem)) << l.name;
                EXPECT_EQ(std::string(mem.GetData(), size_t(mem.GetLength())), l.member ? l.member : (upper_first ? lower : upper))
                    << l.name << (case_sensitive_index ? " in a case-sensitive index" : "");
            }
        }
    }
}

TEST(CraftedArchives, TheRightPasswordReadsWhatAWrongOnePassingTheCheckCannot)
{
    CZipperArchive archive;
    archive.Open(data_file("enc_check_passes.zip").c_str(), CZipperArchive::zipOpenReadOnly);
    archive.SetPassword("secret");
    CZipperMemFile mem;
    ASSERT_TRUE(archive.ExtractFile(0, mem));
    EXPECT_EQ(std::string(mem.GetData(), size_t(mem.GetLength())), "only the right password reads this\n");
}

TEST(CraftedArchives, MemberClaimingGigabytesIsRefusedOrBoundedBeforeInflating)
{
    CZipperArchive archive;
    archive.Open(data_file("huge_claim.zip").c_str(), CZipperArchive::zipOpenReadOnly);
    ASSERT_EQ(archive.GetHeader(0)->m_uUncomprSize, 3u << 30);
    CZipperMemFile mem;
    try {
        archive.ExtractFile(0, mem, true, 65536, 1 << 20);
        ADD_FAILURE();
    } catch (CException* e) {
        auto* z = dynamic_cast<CZipperException*>(e);
        EXPECT_EQ(z ? z->m_iCause : -1, CZipperException::tooLarge);
        if (z) EXPECT_EQ(z->m_szMemberName, archive.GetHeader(0)->GetFileName());
        e->Delete();
    }
    EXPECT_TRUE(mem.IsClosed());  // nothing was allocated for it
    // Without a limit the room made is bounded by what the compressed bytes can give, and the
    // member fails as soon as its data ends.
    EXPECT_FALSE(archive.ExtractFile(0, mem));
    EXPECT_EQ(mem.GetLength(), 64u);
}

TEST(CraftedArchives, NamesThatClimbOutOfAFolderAreOnlyNames)
{
    CZipperArchive archive;
    archive.Open(data_file("traversal.zip").c_str(), CZipperArchive::zipOpenReadOnly);
    ASSERT_EQ(archive.GetCount(), 5);
    const char* stored[] = {"..\\up.txt", "..\\evil.txt", "C:\\Windows\\x.txt", "\\abs.txt", "ok\\..\\..\\twice.txt"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(archive.GetHeader(WORD(i))->GetFileName().GetString(), stored[i]);
        CZipperMemFile mem;
        EXPECT_TRUE(archive.ExtractFile(WORD(i), mem));
    }
}
