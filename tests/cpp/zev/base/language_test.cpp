// The language handler: reading a language file (header, factor, numbered fields, skipped
// lines), writing it back, adding without replacing, and missing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_trace.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test writes its files under its own temporary root, and tracing is switched on.
class Language : public ::testing::Test {
protected:
    zev_temp_root root{"language"};
    void SetUp() override { g_tracing_on = true; }
    // Writes the text under the temporary root and returns its full path as a CString, ready for
    // the handler.
    CString write(const char* name, const std::string& text)
    {
        fs::path p = root.root / name;
        zev_test_write_file(p, text);
        return CString(p.string());
    }
    // Loading sets this global from a "Factor" line in the file. It reads as 0 when no factor was
    // set.
    static int size_increase()
    {
        return get_global_variable_array().get_global_int("icomm_translation_size_increase", false, 0);
    }
    static std::string translation(cl_language_handler& h, const char* english)
    {
        CString t;
        return h.Lookup(english, t) ? t.str() : "<none>";
    }
};

TEST_F(Language, ReadsNumberedFieldsAndTheFactor)
{
    // The header line is skipped and the factor becomes 12. Lines numbered as "NNNN:" or "NNNN "
    // have their prefix stripped and their text trimmed. "Hello" has no number and is dropped, as
    // are blank English texts such as 1002 and 1005. Quoted fields may hold ';' and doubled
    // quotes. Open, Save as, a;b and Close leave 4 entries.
    CString file = write("de.csv",
                         "\"English\";\"Translated\"\r\n"
                         "Factor;12\r\n"
                         "1000: Open;1000: \xC3\x96" "ffnen\r\n"
                         "1001: Save as;1001:   Speichern unter  \r\n"
                         "Hello;Hallo\r\n"
                         "1002: ;1002: leer\r\n"
                         "\"1003: a;b\";\"1003: say \"\"hi\"\"\"\r\n"
                         "   \r\n"
                         "1004 Close;1004 Schliessen\r\n"
                         // A zero byte ends a text: this English text is empty.
                         + std::string("1005: \0zero;1005: x\r\n", 21));
    // The std::string built with length 21 keeps the zero byte and everything after it: 6 for
    // "1005: ", 1 for the zero byte, 4 for "zero", 1 for ';', 6 for "1005: ", 1 for 'x' and 2 for
    // CRLF. A plain char pointer would stop at the zero byte.
    cl_language_handler h;
    ASSERT_TRUE(h.load_language_file(file, true));
    EXPECT_TRUE(h.m_loaded);
    EXPECT_EQ(12, size_increase());
    EXPECT_EQ(4, h.GetCount());
    EXPECT_EQ("\xC3\x96" "ffnen", translation(h, "Open"));
    EXPECT_EQ("Speichern unter", translation(h, "Save as"));
    EXPECT_EQ("say \"hi\"", translation(h, "a;b"));
    EXPECT_EQ("Schliessen", translation(h, "Close"));
    EXPECT_EQ("<none>", translation(h, "Hello"));
    // translate hands a lone '%' back unchanged. translate_string gives "Open" back as English
    // even though the table holds a translation for it.
    EXPECT_EQ("%", h.translate("%").str());
    EXPECT_EQ("Open", h.translate_string("Open").str());
}

TEST_F(Language, WrittenFileReadsBackToTheSameTable)
{
    cl_language_handler h;
    h.SetAt("Open", "Oeffnen");
    h.SetAt("Name; with \"quotes\"", "Name; mit \"Zeichen\"");
    h.SetAt(" padded ", "");
    h.SetAt("About %APPVER%", "Ueber");
    h.m_second.SetAt("Second", "Zweite");
    // The written file starts with a plain header. The second table's entry goes into the same
    // file as a numbered line. An entry whose English holds a macro is not written.
    CString file = CString((root.root / "out.csv").string());
    ASSERT_TRUE(h.write_translation_file(file));
    std::string text = zev_test_read_file(root / "out.csv");
    EXPECT_EQ(0u, text.find("English;Translated\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("1003: Second")) << text;
    EXPECT_EQ(std::string::npos, text.find("APPVER")) << text;

    cl_language_handler back;
    ASSERT_TRUE(back.load_language_file(file, true));
    // Reading back gives 4 entries, because the second table's entry lands in the main table. The
    // padded key comes back trimmed, and its empty translation is kept rather than dropped.
    EXPECT_EQ(4, back.GetCount());
    EXPECT_EQ("Oeffnen", translation(back, "Open"));
    EXPECT_EQ("Name; mit \"Zeichen\"", translation(back, "Name; with \"quotes\""));
    EXPECT_EQ("", translation(back, "padded"));
    EXPECT_EQ("Zweite", translation(back, "Second"));
    // No factor line is written, so loading the file resets the size increase to 0.
    EXPECT_EQ(0, size_increase());
}

TEST_F(Language, AFailedWriteLeavesTheOldFile)
{
    cl_language_handler h;
    h.SetAt("Open", "Auf");
    CString file = write("keep.csv", "English;Translated\r\n1: Old;1: Alt\r\n");
    // The next write fails. The old file must keep its content and no ".zevtmp" file may be left
    // beside it. Once the fault is cleared, the same call replaces the file.
    zev_fault_inject(zev_fault::write, 1);
    EXPECT_FALSE(h.write_translation_file(file));
    zev_fault_clear();
    EXPECT_EQ("English;Translated\r\n1: Old;1: Alt\r\n", zev_test_read_file(file.GetString()));
    EXPECT_FALSE(fs::exists(std::string(file.GetString()) + ".zevtmp"));
    EXPECT_TRUE(h.write_translation_file(file));
    cl_language_handler back;
    ASSERT_TRUE(back.load_language_file(file, true));
    EXPECT_EQ("Auf", translation(back, "Open"));
}

TEST_F(Language, AddingKeepsTranslationsAlreadyHeld)
{
    cl_language_handler h;
    // The first load replaces the table and the second only adds to it. A translation already held
    // ("Auf") wins. An empty translation ("Close") is filled from the second file, and new keys
    // such as "New" are added. The third load replaces the whole table, leaving 1 entry.
    ASSERT_TRUE(h.load_language_file(write("a.csv", "1: Open;1: Auf\r\n1: Close;1: \r\n"), true));
    ASSERT_TRUE(h.load_language_file(write("b.csv", "1: Open;1: Oeffnen\r\n1: Close;1: Zu\r\n1: New;1: Neu\r\n"), false));
    EXPECT_EQ("Auf", translation(h, "Open"));
    EXPECT_EQ("Zu", translation(h, "Close"));
    EXPECT_EQ("Neu", translation(h, "New"));
    ASSERT_TRUE(h.load_language_file(write("c.csv", "1: Other;1: Andere\r\n"), true));
    EXPECT_EQ(1, h.GetCount());
}

TEST_F(Language, MissingFileLeavesTheTable)
{
    cl_language_handler h;
    h.SetAt("Open", "Auf");
    // When the file is missing, load returns false, the table keeps its entry and m_loaded stays
    // false. The factor global is still reset from 12 to 0.
    int twelve = 12;
    set_global_int("icomm_translation_size_increase", &twelve, 0);
    EXPECT_FALSE(h.load_language_file(CString((root.root / "none.csv").string()), true));
    EXPECT_EQ(1, h.GetCount());
    EXPECT_EQ(0, size_increase());
    EXPECT_FALSE(h.m_loaded);
    // A path inside a folder that does not exist cannot be written, so the write returns false.
    EXPECT_FALSE(h.write_translation_file(CString((root.root / "no" / "folder" / "x.csv").string())));
}

}  // namespace
