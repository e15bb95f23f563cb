// CSV fields: reading, quoting on writing, and round trips through real files.
#include <gtest/gtest.h>


#include "platform/debug.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_trace.h"
#include "test_support.h"

// Each case gives a line, the separator, the field read_field_csv should return and the text it
// should leave in line, which it takes by reference and shortens past the field and its separator.
// Inside quotes, a quote followed by n or r stands for a line feed or carriage return, so "x"ny"
// reads as x, line feed, y.
TEST(CsvRead, FieldsAndWhatIsLeft)
{
    struct Case {
        const char* line;
        char sep;
        const char* field;
        const char* rest;
    } cases[] = {
        {"a,b,c", ',', "a", "b,c"},
        {"\"a,b\",c", ',', "a,b", "c"},
        {"\"say \"\"hi\"\"\",x", ',', "say \"hi\"", "x"},
        {"\"x\"ny\"", ',', "x\ny", ""},
        {"\"x\"ry\"", ',', "x\ry", ""},
        {"\"ab\"cd,e", ',', "abcd,e", ""},       // after the closing quote the separator is kept
        {"ab\"c,d", ',', "abc", "d"},             // a quote inside a bare field escapes the next character
        {"\"a\nb\",c", ',', "a", "b\",c"},        // a line feed ends the field even inside quotes
        {"", ',', "", ""},
        {",x", ',', "", "x"},
        {"  a  ,b", ',', "a", "b"},
        {"a,b;c", ';', "a,b", "c"},
        {"\"x\"\r\"", ',', "x", ""},              // a carriage return at the end is trimmed
        {"\"a\";b", ';', "a", "b"},               // the escaped separator ends a quoted field
    };
    for (const Case& c : cases) {
        CString line = c.line;
        EXPECT_EQ(cl_input_file::read_field_csv(line, c.sep), c.field) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

// A 10000-character bare field comes back at full length, and the separator after it is consumed,
// leaving only tail.
TEST(CsvRead, LongFieldsAreReadWhole)
{
    std::string big(10000, 'z');
    CString line = CString(big) + ",tail";
    EXPECT_EQ(cl_input_file::read_field_csv(line, ',').GetLength(), 10000);
    EXPECT_EQ(line, "tail");
}

// A value is quoted when it holds the separator, a leading or trailing space, a quote, a line feed
// or a carriage return. Quotes are doubled and line breaks become a quote followed by n or r, so
// the record stays on one line. With ',' as separator, a;b stays bare and an empty value writes
// nothing.
TEST(CsvWrite, QuotingOfOneValue)
{
    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {"a,b", "\"a,b\""}, {" lead", "\" lead\""}, {"trail ", "\"trail \""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"plain", "plain"}, {"", ""},               {"a;b", "a;b"},           {"two\nlines", "\"two\"nlines\""},
        {"cr\rx", "\"cr\"rx\""},
    };
    for (const Case& c : cases) EXPECT_EQ(zev_csv_field_text(c.value, ','), c.text) << c.value;
}

// write_csv_cell puts the separator before every cell but the first, while write_field_csv puts it
// after each value, leaving a trailing comma. Each "\n" given to write_formatted reaches the file
// as a carriage return and line feed, and C:\data\out.csv lands under the temp root as
// data/out.csv.
TEST(CsvFiles, CellsFieldsAppendAndRoundTrip)
{
    zev_temp_root env("csv");
    g_tracing_on = true;
    CString path = "C:\\data\\out.csv";
    std::filesystem::create_directories(env.c("data"));
    {
        cl_output_file f;
        ASSERT_TRUE(f.open(path, 0));
        f.write_csv_cell("one", true, ',');
        f.write_csv_cell("two", false, ',');
        f.write_csv_cell("three", false, ',');
        f.write_formatted("\n");
        f.write_field_csv("one", ',');
        f.write_field_csv("two", ',');
        f.write_field_csv("three", ',');
        f.write_formatted("\n");
        f.Close();
    }
    EXPECT_EQ(zev_test_read_file(env.c("data/out.csv")), "one,two,three\r\none,two,three,\r\n");
    {
        cl_output_file f;
        // open_for_append keeps the two earlier lines; the file is not closed explicitly, so
        // leaving the block must still get ",\r\n" into it before the next check.
        ASSERT_TRUE(f.open_for_append(path, 0));
        f.write_field_csv("", ',');
        f.write_formatted("\n");
    }
    EXPECT_EQ(zev_test_read_file(env.c("data/out.csv")), "one,two,three\r\none,two,three,\r\n,\r\n");

    // Whatever is written comes back, line ends and quotes included.
    const char* values[] = {"a,b", "say \"hi\"", "two\nlines", "x\ry", "", "plain", "semi;colon", "\"", "end\"n"};
    {
        cl_output_file f;
        // open with mode 0 replaces the earlier content, since the read below expects these values
        // on the first line.
        ASSERT_TRUE(f.open(path, 0));
        bool first = true;
        for (const char* v : values) {
            f.write_csv_cell(v, first, ',');
            first = false;
        }
        f.write_formatted("\n");
    }
    cl_input_file in;
    ASSERT_TRUE(in.open(path, 0, __FILE__, __LINE__));
    CString line;
    // One ReadString reads the whole record because the writer encoded every line break inside the
    // values.
    ASSERT_TRUE(in.ReadString(line));
    for (const char* v : values) EXPECT_EQ(cl_input_file::read_field_csv(line, ','), v);
    EXPECT_EQ(line, "");
}

// A second argument of 1 keeps a failed open quiet; 0 writes an error naming the path, and for
// input files also the caller's file and line. Trace settings and captured output are reset first.
TEST(CsvFiles, OpenFailuresAndRelativeNames)
{
    zev_temp_root env("csvopen");
    g_tracing_on = true;
    g_trace_settings = cl_trace_settings();
    zev_debug_output_clear();
    cl_input_file in;
    EXPECT_FALSE(in.open("C:\\nowhere\\missing.txt", 1, "caller.cpp", 12));
    EXPECT_TRUE(zev_debug_output_lines().empty());  // quiet: only a note, and notes are off
    EXPECT_FALSE(in.open("C:\\nowhere\\missing.txt", 0, "caller.cpp", 12));
    auto lines = zev_debug_output_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("*** ERROR: Cannot open file: 'C:\\nowhere\\missing.txt' "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(": caller.cpp 12"), std::string::npos) << lines[0];

    zev_debug_output_clear();
    cl_output_file out;
    EXPECT_FALSE(out.open("C:\\nowhere\\x.txt", 1));
    EXPECT_TRUE(zev_debug_output_lines().empty());
    EXPECT_FALSE(out.open("C:\\nowhere\\x.txt", 0));
    lines = zev_debug_output_lines();  // the message's own line breaks split it
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("*** ERROR: Cannot create file: 'C:\\nowhere\\x.txt'. "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], "Make sure that the file path exists and that the file is not in use by another program.");
}

#include "platform/fault.h"

TEST(CsvFiles, FailedWriteIsReportedAsAFailure)
{
    zev_temp_root env("csvwrite");
    g_tracing_on = true;
    cl_output_file f;
    ASSERT_TRUE(f.open_binary("C:\\data.bin", 0));
    EXPECT_TRUE(f.write_data("abc", 3));
    // The injected fault makes the next write fail: write_data returns false and logs one error
    // line, and clearing it keeps later writes unaffected.
    zev_fault_inject(zev_fault::write);
    zev_debug_output_clear();
    EXPECT_FALSE(f.write_data("def", 3));
    zev_fault_clear();
    ASSERT_EQ(zev_debug_output_lines().size(), 1u);
    EXPECT_NE(zev_debug_output_lines()[0].find("*** ERROR: Cannot write to file: "), std::string::npos);
}
