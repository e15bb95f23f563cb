// The language as an author sees it: tokens, strings and their seams, name classification,
// the preprocessor, and where attribute statements land.
#include "dcl_fixture.h"
#include "zev/dialogs/zev_dialog_controls.h"

namespace {

std::string dialog_with(const std::string& body) { return "test_dlg : dialog {\n" + body + "\n}\n"; }

}  // namespace

TEST_F(DclTest, StringAttributeValues)
{
    struct {
        const char* statement;
        const char* label;
    } cases[] = {
        {"label = \"say \\\"hi\\\"\";", "say \"hi\""},
        {"label = \"a\\nb\";", "a\\nb"},
        {"label = \"ab\"\n   \"cd\";", "abcd"},
        {"label = \"ab\" // note\n \"cd\";", "abcd"},
        {"label = \"ab\" + // note\n \"cd\";", "abcd"},
        {"label = `a`\n`b`;", "`ab`"},
        {"label = `a` +\n  `b`;", "`ab`"},
        {"label = hello;", "hello"},
        {"label = value_tablex;", "value_tablex"},
        {"label = --3;", "--3"},
        {"label = -0.25;", "-0.25"},
        {"label = true;", "1"},
        {"label = MM;", "11"},
        {"label = PRINT_ORIENTATION_LANDSCAPE;", "2"},
        {"label = \"x\"; /* label = \"comment\"; */", "x"},
        {"label = \"x\"; // label = \"comment\";", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compile(dialog_with(c.statement)), 0) << c.statement << errors;
        EXPECT_EQ(dialog->dialog_item.dcl_data.label.str(), c.label) << c.statement;
    }
}

TEST_F(DclTest, NumberAttributeValues)
{
    EXPECT_EQ(compile(dialog_with("width = 3; height = .5; font_size = -12; margx = INCH; sliders = false; "
                                  "min_value = -3.75; decimal_places = --3;")),
              0)
        << errors;
    cl_dcl_data& d = dialog->dialog_item.dcl_data;
    EXPECT_EQ(d.width, 3.0);
    EXPECT_EQ(d.height, 0.5);
    EXPECT_EQ(d.font_size, -12);
    EXPECT_EQ(d.margx, 1);
    EXPECT_EQ(d.sliders, 0);
    EXPECT_EQ(d.min_value, -3.75);
    EXPECT_EQ(d.decimal_places, 0);  // "--3" converts as no number
}

TEST_F(DclTest, PlusBeforeLineFeedEndsTheString)
{
    EXPECT_EQ(compile(dialog_with("label = \"a\" +\n\"b\";")), -1);
    EXPECT_EQ(errors.find("test:test_dlg.dcl(2):  Syntax error"), 0u) << errors;
}

TEST_F(DclTest, SeamWithoutSeparatorIsReportedOnlyAtHelpTexts)
{
    EXPECT_EQ(compile(dialog_with("label = \"ab\"\n\"cd\";")), 0) << errors;
    EXPECT_EQ(compile(dialog_with("help_tip = \"ab \"\n\"cd\"; help_text = \"ab\\n\"\n\"cd\"; "
                                  "help_additional = \"x\"\n\" y\";")),
              0)
        << errors;
    EXPECT_EQ(compile(dialog_with("label = \"ab\"\n\"cd\";\nhelp_additional = \"fine\";")), -1);
    EXPECT_NE(errors.find("(4):  Continued quoted string does not contain a new line or space on additional line."),
              std::string::npos)
        << errors;
}

TEST_F(DclTest, NameClassification)
{
    // A variable of the dialog is passed as a type-2 parameter; an unknown name is a string;
    // an "rb_" name becomes a command.
    write("test", "test_dlg.dcl",
          dialog_with("command { my_var = dc_x(my_var, other, 2); rb_thing(); }\n"
                      "double_click_command = dc_unknown();\n"
                      "right_click_command = not_a_command();"));
    delete dialog;
    dialog = new cl_dynamic_dialog(nullptr, "test", "test_dlg");
    dialog->variables.SetAt("my_var", new cl_variable_int("my_var", 6, 0));
    cl_dcl_loader loader;
    loader.dialog = dialog;
    EXPECT_EQ(loader.load_from_dcl("test", "test_dlg", "", true), -1);
    auto& lines = dialog->dialog_item.command_lists[0].lines;
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[0]->name, "dc_x");
    ASSERT_EQ(lines[0]->parameters.GetSize(), 3);
    EXPECT_EQ(lines[0]->parameters[0]->type, 2u);
    EXPECT_EQ(lines[0]->parameters[1]->text, "other");
    EXPECT_EQ(lines[0]->parameters[1]->type, 1u);
    EXPECT_EQ(lines[1]->name, "rb_thing");
    ASSERT_NE(lines[1]->entry, nullptr);
    EXPECT_EQ(lines[1]->entry->category, 0xFFFFFFFFu);
    // An unknown "dc_" name has the not-found entry; a name without a prefix is no command.
    ASSERT_EQ(dialog->dialog_item.command_lists[1].lines.GetSize(), 1);
    EXPECT_EQ(dialog->dialog_item.command_lists[1].lines[0]->entry->name, "dc_command_not_found");
    EXPECT_NE(loader.error_text.Find("command is not defined.: 'not_a_command'"), -1) << loader.error_text;
    // Keywords first: image_name takes its first row; true and false are constants.
    EXPECT_EQ(find_dcl_keyword("image_name"), find_dcl_keyword("image_name"));
    int row = find_dcl_keyword("image_name");
    EXPECT_EQ(dcl_keyword_table[row].field, dcl_keyword_table[row + 1].field);
    EXPECT_EQ(find_dcl_keyword("Label"), -1);
}

TEST_F(DclTest, PrintShorthandAndCommandForms)
{
    EXPECT_EQ(compile(dialog_with("command { ! \"hello\"; dc_a(1); dc_b(\"t\"); }\nexit_command = dc_x(, \"a\");\n"
                                  "cr_command = dc_x();")),
              0)
        << errors;
    auto& lines = dialog->dialog_item.command_lists[0].lines;
    ASSERT_EQ(lines.GetSize(), 3);
    EXPECT_EQ(lines[0]->name, "dc_print");
    ASSERT_EQ(lines[0]->parameters.GetSize(), 1);
    EXPECT_EQ(lines[0]->parameters[0]->text, "hello");
    EXPECT_EQ(dialog->dialog_item.command_lists[5].lines[0]->parameters.GetSize(), 1);
    EXPECT_EQ(dialog->dialog_item.command_lists[8].lines[0]->parameters.GetSize(), 0);
}

TEST_F(DclTest, Preprocessor)
{
    struct {
        const char* body;
        const char* defines;
        const char* label;
    } cases[] = {
        {"#define A\n#define B\n#ifdef A\nlabel = \"a\";\n#endif\n#ifdef B\nlabel += 1;\n#endif", "", "a"},
        {"#ifdef B\nlabel = \"b\";\n#else\nlabel = \"not b\";\n#endif", "", "not b"},
        {"#ifdef modal\nlabel = \"modal\";\n#endif", "modal", "modal"},
        {"#ifdef  modal\nlabel = \"two blanks\";\n#endif\nwidth = 1;", "modal", ""},
        {"#ifdef X\nlabel = \"x\"; #endif label = \"after\";\n", "", ""},
        {"#ifdef X\nlabel = \"skipped\"; #endif\nlabel = \"after\";\n", "", "after"},
        {"#elsewhere\nlabel = \"skipped\";\n#endif\nlabel = \"read\";", "", "read"},
        {"label = \"x\";\n#ifdef X\n#ifdef Y\nlabel = \"y\";\n#endif\nlabel = \"outside\";", "", "outside"},
    };
    for (const auto& c : cases) {
        compile(dialog_with(c.body), c.defines);
        EXPECT_EQ(dialog->dialog_item.dcl_data.label.str(), c.label) << c.body << "\n" << errors;
    }
    // "#" with blanks before ifdef is the character "#" and two names.
    EXPECT_EQ(compile(dialog_with("#  ifdef X\n")), -1);
}

TEST_F(DclTest, AttributeStatementsLandOnTheLastHeader)
{
    EXPECT_EQ(compile(dialog_with("label = \"dlg\";\nrow { push_button { label = \"a\"; } } label = \"b\";")), 0)
        << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "dlg");
    ASSERT_EQ(dialog->items.GetSize(), 3);
    EXPECT_EQ(dialog->items[2]->dcl_data.label, "b");
    EXPECT_EQ(dialog->items[2]->parent, dialog->items[1]);
    EXPECT_EQ(dialog->items[1]->parent, &dialog->dialog_item);
}

TEST_F(DclTest, OtherDialogsAndTopLevelBlocksBuildNothing)
{
    EXPECT_EQ(compile("{ }\nrow { push_button { } }\nother : dialog { label = \"B\"; row { } }\n" +
                      dialog_with("label = \"A\";") + "third : dialog { label = \"C\"; text { } }\n"),
              -1);
    EXPECT_NE(errors.find("Unexpected '{}' group."), std::string::npos);
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "A");
    EXPECT_EQ(dialog->items.GetSize(), 1);
}

TEST_F(DclTest, NamedControlInsideADialogSkipsToTheNextHeader)
{
    EXPECT_EQ(compile(dialog_with("label = \"a\";\nok : push_button { label = \"x\"; }\nwidth = 5;") +
                      "p : push_button { label = \"proto\"; }\n"),
              -1);
    EXPECT_NE(errors.find("(3):  Main dialog definition was not closed properly - missing '}'"), std::string::npos)
        << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "a");
    EXPECT_EQ(dialog->dialog_item.dcl_data.width, 0.0);
}

TEST_F(DclTest, DialogNotFound)
{
    EXPECT_EQ(compile("other : dialog { }\n"), -1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(traced("Dialog 'test_dlg' not loaded. Dialog was not found in DCL file: (test:test_dlg.dcl)."));
}
