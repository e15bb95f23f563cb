// Dialog-file errors: each reported with its file, line and message, and the load failing.
#include "dcl_fixture.h"

namespace {

struct error_case {
    const char* body;     // inside 'test_dlg : dialog {' on line 1
    const char* message;  // the first error's message
    int line;
};

const error_case error_cases[] = {
    {"font_size = 1.5;", "Cannot set this variable to a floating point value. Integer value expected.: '1.5'", 2},
    {"width = \"3\";", "Cannot set this variable to a string. Floating point value expected.: '3'", 2},
    {"font_size = \"big\";", "Cannot set this variable to a string. Integer value expected.: 'big'", 2},
    {"label = \"a\" \"b\";", "Missing semicolon after string constant: 'a'", 2},
    {"font_size = 3\nlabel = \"x\";", "Missing semicolon after int constant: '3'", 3},
    {"width = 2.5 label = \"x\";", "Missing semicolon after real value: '2.5'", 2},
    {"label = `t` width = 1;", "Missing semicolon after translated string: '`t`'", 2},
    {"command = \"dc_x\";", "Unknown dialog command. Either command is in quotes, or command is not defined.: 'dc_x'", 2},
    {"foo = 3;", "Unknown variable to left of '=': 'foo'", 2},
    {"\n\nok : push_button { }", "Main dialog definition was not closed properly - missing '}'", 4},
    {"label = \"abc\nwidth = 1;", "Unterminated quoted string - missing \"", 2},
    {"label = `abc\nwidth = 1;", "Unterminated quote - missing '", 2},
    {"help_text = \"ab\"\n  \"cd\";", "Continued quoted string does not contain a new line or space on additional line.", 3},
    {"{ }", "Unexpected '{}' group. Not preceeded by : dialog or a control name.", 2},
    {"value_table (\"x\") \"a\" = 1;", "Value table filter must be an integer followed by ')': 'x'", 2},
    {"#endif\n", "Unexected endif", 2},
    {"#define\tX\n", "#define line not properly formed: #define\tX", 2},
    {"#include \"\"x\n", "Missing semicolon after string: '#include'", 2},
    {"= ;", "Syntax error", 2},
    {"width = 1.;", "Syntax error", 2},
    {"label = \"x\";\r\n\r\nfoo = 1;", "Unknown variable to left of '=': 'foo'", 4},
    {"label = \"x\";\n\x01;", "Syntax error", 3},
    {"label = \"\xff\"; \xff", "Syntax error", 2},
    {"label = \"x\"; \n\n", "Zero byte in dialog file", 4},
};

}  // namespace

TEST_F(DclTest, ErrorsAreReportedWithFileAndLine)
{
    for (const error_case& c : error_cases) {
        std::string body(c.body);
        if (std::string(c.message) == "Zero byte in dialog file") body += std::string(1, '\0') + ";";
        std::string text = "test_dlg : dialog {\n" + body + "\n}\n";
        EXPECT_EQ(compile(text), -1) << c.body;
        // Only the first error is compared, in the form "app:file(line):  message" with two spaces
        // and then a blank line; later errors are ignored.
        std::string expected = "test:test_dlg.dcl(" + std::to_string(c.line) + "):  " + c.message + "\n\n";
        EXPECT_EQ(errors.substr(0, expected.size()), expected) << c.body << "\n" << errors;
    }
}

TEST_F(DclTest, SyntaxErrorTracesTheTokenItStoppedAt)
{
    struct {
        const char* body;  // inside 'test_dlg : dialog {' on line 1
        const char* trace;
    } cases[] = {
        {"= ;", "test:test_dlg.dcl(2): stopped at '='"},
        {"width = 1.;", "test:test_dlg.dcl(2): stopped at '.'"},
        {"width width;", "test:test_dlg.dcl(2): stopped at DCL_DOUBLE_VARIABLE 'width'"},
        {"\n1 2;", "test:test_dlg.dcl(3): stopped at DCL_CONSTANT '1'"},
        {"label = \"x\";\n\x01;", "test:test_dlg.dcl(3): stopped at character 1"},
    };
    for (const auto& c : cases) {
        // The debug output is cleared so that traced() sees only this compile's trace.
        zev_debug_output_clear();
        EXPECT_EQ(compile(std::string("test_dlg : dialog {\n") + c.body + "\n}\n"), -1) << c.body;
        // The shown message stays the fixed one; the trace says where and at what.
        EXPECT_NE(errors.find("Syntax error"), std::string::npos) << errors;
        EXPECT_TRUE(traced(std::string("*** DCL syntax error: ") + c.trace)) << c.body;
    }
}

TEST_F(DclTest, PlainSyntaxErrorCountsTwiceAndRecoveryGoesOn)
{
    // The stray "= ;" counts as two errors, yet parsing recovers and the label on the next line is
    // still applied.
    compile("test_dlg : dialog {\n= ;\nlabel = \"after\";\n}\n");
    EXPECT_EQ(error_count, 2) << errors;
    EXPECT_NE(errors.find("(2):  Unknown Syntax error in dialog"), std::string::npos) << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "after");
}

TEST_F(DclTest, MissingSemicolonCostsTheStatementAndTheNextToken)
{
    // Without the semicolon after 3, neither font_size nor margx is set: the margx token is
    // consumed in recovering. margy on the next line still applies.
    compile("test_dlg : dialog {\nfont_size = 3 margx = 4;\nmargy = 5;\n}\n");
    EXPECT_EQ(dialog->dialog_item.dcl_data.font_size, 0);
    EXPECT_EQ(dialog->dialog_item.dcl_data.margx, 3);  // the dialog's own default, not the 4
    EXPECT_EQ(dialog->dialog_item.dcl_data.margy, 5);
}

TEST_F(DclTest, EleventhErrorEndsTheCompile)
{
    // Twenty unknown-variable errors come first, but the compile stops at the eleventh, so
    // error_count is 11 and the label statement after them never runs.
    std::string text = "test_dlg : dialog {\n";
    for (int i = 0; i < 20; ++i) text += "foo = 1;\n";
    text += "label = \"never\";\n}\n";
    EXPECT_EQ(compile(text), -1);
    EXPECT_EQ(error_count, 11);
    EXPECT_TRUE(dialog->dialog_item.dcl_data.label.IsEmpty());
    EXPECT_TRUE(traced("Too many syntax errors in dialog"));
}

TEST_F(DclTest, DeepNestingOverflowsTheParserStack)
{
    // Each level adds a "row {" line and a "}" line; 60 levels compile, while 67 overflow the
    // parser stack.
    auto nested = [](int depth) {
        std::string t = "test_dlg : dialog {\n";
        for (int i = 0; i < depth; ++i) t += "row {\n";
        for (int i = 0; i < depth; ++i) t += "}\n";
        return t + "}\n";
    };
    EXPECT_EQ(compile(nested(60)), 0) << errors;
    EXPECT_EQ(compile(nested(67)), -1);
    EXPECT_NE(errors.find("Parser stack overflow"), std::string::npos) << errors;
}

TEST_F(DclTest, HugeTokensAndLongStrings)
{
    // A name of 500 characters stops the compile; a string of 10,000 characters does not.
    EXPECT_EQ(compile("test_dlg : dialog {\nlabel = " + std::string(500, 'n') + ";\n}\n"), -1);
    // A 500-character name overflows the token buffer and a 499-character one does not. Quoted
    // strings are not held to that length: 10,000 characters load whole.
    EXPECT_NE(errors.find("(2):  Token buffer overflow"), std::string::npos) << errors;
    EXPECT_TRUE(traced("Token buffer overflow"));
    EXPECT_EQ(compile("test_dlg : dialog {\nlabel = " + std::string(499, 'n') + ";\n}\n"), 0) << errors;
    EXPECT_EQ(compile("test_dlg : dialog {\nlabel = \"" + std::string(10000, 's') + "\";\n}\n"), 0) << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label.GetLength(), 10000);
    // Blanks make no token: a long run of them is no overflow.
    EXPECT_EQ(compile("test_dlg : dialog {\nlabel = " + std::string(5000, ' ') + "\"x\";\n}\n"), 0) << errors;
}

TEST_F(DclTest, ElseAtTheEndOfAFileWithoutLineFeedIsAName)
{
    EXPECT_EQ(compile("test_dlg : dialog { label = \"x\"; }\n#else"), -1);
    // The name's statement goes on with the first token of the common control file.
    EXPECT_EQ(errors.find("comm_vode_common.dcl(2):  Missing semicolon after string: '#else'"), 0u) << errors;
    EXPECT_EQ(compile("test_dlg : dialog { label = \"x\"; }\n#else\n"), 0) << errors;
}

TEST_F(DclTest, TruncatedFilesFailCleanly)
{
    // The common control file is read on after the dialog file: a cut that leaves a string or a
    // statement open is reported where the common file goes on.
    struct Case {
        const char* text;
        const char* first_error;
        // found is false only for the text cut inside "dialog", before the definition is complete.
        bool found;  // the dialog's own definition was seen
    } cases[] = {
        {"test_dlg : dialog {\n row { label = \"x", "comm_vode_common.dcl(1):  Unterminated quoted string - missing \"",
         true},
        {"test_dlg : dialog {\n /* comment", "test:test_dlg.dcl(2):  Syntax error", true},
        {"test_dlg : dialog {\n label = ", "comm_vode_common.dcl(2):  Syntax error", true},
        {"test_dlg : dia", "comm_vode_common.dcl(2):  Syntax error", false},
        {"test_dlg : dialog {\n#ifdef NOTDEFINED\n label = 1;\n", "test:test_dlg.dcl(4):  Syntax error", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), -1) << c.text;
        // Only the text before the first newline of errors, that is, the first error, is compared.
        EXPECT_EQ(errors.substr(0, errors.find('\n')), c.first_error) << c.text << "\n" << errors;
        EXPECT_EQ(bool(dialog->found), c.found) << c.text;
    }
}

TEST_F(DclTest, UnresolvedIncludeIsReportedWhenIncludesAreResolved)
{
    write("test", "inc.dcl", "\n\nrow { another_unknown; }\n");
    // Unresolved include names are reported, but the load still returns 0.
    EXPECT_EQ(compile("test_dlg : dialog {\nunknown_proto;\n#include \"inc.dcl\"\n}\n"), 0);
    EXPECT_EQ(errors,
              "test:test_dlg.dcl(2):  Control to include not found: unknown_proto\n\n"
              "inc.dcl(3):  Control to include not found: another_unknown\n\n")
        << errors;
    // The unresolved name stays in the dialog as an include-type item rather than being dropped.
    EXPECT_EQ(dialog->items[1]->control_type, DCL_TYPE_INCLUDE);
}
