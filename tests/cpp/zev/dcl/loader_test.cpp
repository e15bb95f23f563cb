// The loader: includes and the common control file with their lines, loose files against
// archive members, names with a dot, missing files, and include chains that must end.
#include <cstdlib>

#include "dcl_fixture.h"
#include "fifo_watchdog.h"
#include "zev/dialogs/zev_dialog_controls.h"

namespace {

// Makes an archive of the named files of a folder with the zip program (bounded in time).
void make_archive(const std::filesystem::path& folder, const std::filesystem::path& archive,
                  const std::string& files)
{
    std::filesystem::remove(archive);
    std::string command = "cd '" + folder.string() + "' && timeout 30 zip -q '" + archive.string() + "' " + files;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void set_age(const std::filesystem::path& p, int seconds_ago)
{
    std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

}  // namespace

TEST_F(DclTest, NestedIncludesReturnToTheLineAfterTheirInclude)
{
    write("test", "inc1.dcl", "// inc1\n#include \"inc2.dcl\"\nfoo = 1;\n");
    write("test", "inc2.dcl", "#include \"inc3\"\n\nfoo = 2;\n");
    write("test", "inc3.dcl", "\n\nfoo = 3;\n");
    compile("test_dlg : dialog {\n#include \"inc1.dcl\"\nfoo = 4;\n}\n");
    EXPECT_EQ(errors,
              "inc3(3):  Unknown variable to left of '=': 'foo'\n\n"
              "inc2.dcl(3):  Unknown variable to left of '=': 'foo'\n\n"
              "inc1.dcl(3):  Unknown variable to left of '=': 'foo'\n\n"
              "test:test_dlg.dcl(3):  Unknown variable to left of '=': 'foo'\n\n");
}

TEST_F(DclTest, CommonControlFileIsReadAfterAClean)
{
    write("test", "shared_extra.dcl", "extra : text { label = \"extra\"; }\n");
    write("comm", "comm_vode_common.dcl",
          "comm_ok : push_button { label = \"OK\"; }\n#include \"shared_extra.dcl\"\ncomm_after : spacer { }\n");
    EXPECT_EQ(compile("test_dlg : dialog {\ncomm_ok;\nextra;\ncomm_after;\n}\n"), 0) << errors;
    EXPECT_EQ(dialog->items[1]->dcl_data.label, "OK");
    EXPECT_EQ(dialog->items[2]->dcl_data.label, "extra");
    EXPECT_EQ(dialog->items[3]->control_type, 17u);

    // With an error in the main file the common file is skipped.
    EXPECT_EQ(compile("test_dlg : dialog {\nfoo = 1;\ncomm_ok;\n}\n"), -1);
    EXPECT_EQ(dialog->find_prototype("comm_ok"), nullptr);
    EXPECT_TRUE(traced("There were errors in the main dialog. Common controls are being skipped"));
    EXPECT_NE(errors.find("Control to include not found: comm_ok"), std::string::npos);

    // A missing common file is a counted error.
    std::filesystem::remove(dcl_folder("comm") / "comm_vode_common.dcl");
    EXPECT_EQ(compile("test_dlg : dialog { }\n"), -1);
    EXPECT_NE(errors.find("***** Common control file: comm_vode_common.dcl not found."), std::string::npos);
}

TEST_F(DclTest, CommentLeftOpenCarriesIntoTheCommonFile)
{
    EXPECT_EQ(compile("test_dlg : dialog { }\n/* open"), 0) << errors;
    EXPECT_EQ(dialog->find_prototype("comm_ok"), nullptr);
}

TEST_F(DclTest, ArchiveMembersAndLooseFiles)
{
    std::filesystem::path app = temp.c("app/appl/test");
    std::filesystem::path archive = app / "test_dcl.zpl";
    std::filesystem::path staging = temp.c("staging");
    std::filesystem::create_directories(staging);
    {
        FILE* f = std::fopen((staging / "test_dlg.dcl").c_str(), "wb");
        std::fputs("test_dlg : dialog { label = \"from archive \xe9\"; }\n", f);
        std::fclose(f);
    }
    make_archive(staging, archive, "test_dlg.dcl");

    // Only the archive: its member.
    EXPECT_EQ(load("test_dlg"), 0) << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "from archive \xe9");

    // A loose file newer than the archive is read from disk; an older one is not.
    write("test", "test_dlg.dcl", "test_dlg : dialog { label = \"loose\"; }\n");
    set_age(archive, 100);
    EXPECT_EQ(load("test_dlg"), 0);
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "loose");
    set_age(dcl_folder("test") / "test_dlg.dcl", 200);
    EXPECT_EQ(load("test_dlg"), 0);
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "from archive \xe9");

    // Archive-only mode: another application takes only its archive ("comm" has one); "test"
    // is exempt.
    make_archive(dcl_folder("comm"), temp.c("app/appl/comm/comm_dcl.zpl"), "comm_vode_common.dcl");
    int one = 1;
    get_global_variable_array().preset_global_int("iapgn_use_zpl_only", 1, &one, 0, 0, false, 0);
    get_global_variable_array().set_global_int("iapgn_use_zpl_only", &one, 1);
    set_age(archive, 300);
    EXPECT_EQ(load("test_dlg"), 0) << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "loose");
    write("other", "other_dlg.dcl", "other_dlg : dialog { }\n");
    cl_dynamic_dialog other(nullptr, "other", "other_dlg");
    cl_dcl_loader loader;
    loader.dialog = &other;
    EXPECT_EQ(loader.load_from_dcl("other", "other_dlg", "", false), -1);
    EXPECT_TRUE(traced("Cannot open DCL input file: other_dlg.dcl (appl: other)"));
}

TEST_F(DclTest, FileNamesAndPaths)
{
    write("test", "x.dlg", "\"x.dlg\" : dialog { label = \"dotted\"; }\n");
    EXPECT_EQ(load("x.dlg"), 0) << errors;
    EXPECT_EQ(dialog->dialog_item.dcl_data.label, "dotted");

    EXPECT_EQ(load("missing_dlg"), -1);
    EXPECT_TRUE(traced("Cannot open DCL input file: missing_dlg.dcl (appl: test)"));

    // A file given by path; its errors carry the path.
    write("test", "by_path.dcl", "path_dlg : dialog {\nfoo = 1;\n}\n");
    cl_dynamic_dialog by_path(nullptr, "test", "path_dlg");
    cl_dcl_loader loader;
    loader.dialog = &by_path;
    EXPECT_EQ(loader.load_from_dcl("test", "path_dlg", "C:\\app\\appl\\test\\dcl\\by_path.dcl", true), -1);
    EXPECT_NE(loader.error_text.Find("by_path.dcl(2):  Unknown variable"), -1) << loader.error_text;
}

TEST_F(DclTest, IncludeChainsEnd)
{
    // A loop of two files, a file including itself and a chain deeper than the limit.
    write("test", "loop_a.dcl", "#include \"loop_b.dcl\"\n");
    write("test", "loop_b.dcl", "#include \"loop_a.dcl\"\n");
    write("test", "self.dcl", "#include \"self.dcl\"\n");
    for (int i = 0; i < DCL_MAX_INCLUDE_DEPTH + 2; ++i)
        write("test", "deep" + std::to_string(i) + ".dcl", "#include \"deep" + std::to_string(i + 1) + ".dcl\"\n");
    write("test", "deep" + std::to_string(DCL_MAX_INCLUDE_DEPTH + 2) + ".dcl", "\n");
    struct {
        const char* include;
        const char* message;
    } cases[] = {
        {"loop_a.dcl", "loop_b.dcl(1):  #include of a file that is being read: loop_a.dcl"},
        {"self.dcl", "self.dcl(1):  #include of a file that is being read: self.dcl"},
        {"deep0.dcl", "#include nested too deeply: deep16.dcl"},
        {"no_such_file.dcl", nullptr},
    };
    for (const auto& c : cases) {
        int r = compile(std::string("test_dlg : dialog {\n#include \"") + c.include + "\"\nlabel = \"after\";\n}\n");
        if (c.message) {
            EXPECT_EQ(r, -1) << c.include;
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        } else {
            EXPECT_EQ(r, 0) << errors;  // a missing include is traced, not counted
            EXPECT_TRUE(traced("Cannot open DCL input file: no_such_file.dcl"));
        }
        EXPECT_EQ(dialog->dialog_item.dcl_data.label, "after") << c.include;
    }
}

// A dialog file or an include that is a pipe is refused with its reason, never waited on.
TEST_F(DclTest, PipesAreRefusedWithoutWaiting)
{
    {
        fifo_watchdog fifo(dcl_folder("test") / "pipe_dlg.dcl");
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(load("pipe_dlg"), -1);
        EXPECT_FALSE(fifo.finish()) << "the dialog file was waited on";
        EXPECT_TRUE(traced("Cannot open DCL input file: pipe_dlg.dcl (appl: test)"));
        EXPECT_TRUE(traced("pipe_dlg.dcl was denied.")) << errors;
    }
    {
        fifo_watchdog fifo(dcl_folder("test") / "pipe.dcl");
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(compile("test_dlg : dialog {\n#include \"pipe.dcl\"\nlabel = \"after\";\n}\n"), 0) << errors;
        EXPECT_FALSE(fifo.finish()) << "the include was waited on";
        EXPECT_TRUE(traced("Cannot open DCL input file: pipe.dcl"));
        EXPECT_EQ(dialog->dialog_item.dcl_data.label, "after");
    }
}

TEST_F(DclTest, IncludedControlsAreCopiesWithTheirOwnClass)
{
    EXPECT_EQ(compile("pic : image_box { image_name = \"a.png\"; command = dc_a(); }\n"
                      "grp : group_row { label = \"g\"; value_box { sid = \"vb\"; } pic; }\n"
                      "test_dlg : dialog {\n grp;\n grp;\n pic; command = dc_b(); value_table \"v\" = 1;\n"
                      " label = \"later\";\n}\n"),
              0)
        << errors;
    cl_dialog_item* first = dialog->items[3];
    cl_dialog_item* second = dialog->items[4];
    cl_dialog_item* picture = dialog->items[5];
    ASSERT_EQ(first->control_type, 8u);
    ASSERT_EQ(second->control_type, 8u);
    EXPECT_NE(first->first_child, second->first_child);
    ASSERT_NE(first->first_child, nullptr);
    EXPECT_EQ(first->first_child->dcl_data.sid, "vb");
    EXPECT_EQ(second->first_child->dcl_data.sid, "vb");
    EXPECT_NE(dynamic_cast<cl_value_box*>(first->first_child), nullptr);
    EXPECT_NE(dynamic_cast<cl_image_box*>(first->first_child->next_sibling), nullptr);
    // The include item itself takes the prototype's class and keeps its own commands and
    // values; the prototype's commands stay behind; a later statement is replaced.
    ASSERT_NE(dynamic_cast<cl_image_box*>(picture), nullptr);
    EXPECT_EQ(picture->dcl_data.image_name, "a.png");
    EXPECT_EQ(picture->dcl_data.label, "");
    ASSERT_EQ(picture->command_lists[0].lines.GetSize(), 1);
    EXPECT_EQ(picture->command_lists[0].lines[0]->name, "dc_b");
    EXPECT_EQ(picture->get_dcl_value_count(), 1);
    EXPECT_EQ(picture->parent, &dialog->dialog_item);
    EXPECT_EQ(dialog->dialog_item.last_child, picture);
    EXPECT_EQ(dialog->items[picture->index], picture);
    EXPECT_EQ(picture->control_id, UINT((picture->index + 700) * 10));
}

TEST_F(DclTest, PrototypeIncludingItselfIsReported)
{
    EXPECT_EQ(compile("loop : row { text { } loop; }\nping : row { pong; }\npong : row { ping; }\n"
                      "test_dlg : dialog { loop; ping; }\n"),
              0);
    EXPECT_NE(errors.find("Control includes itself: loop"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Control includes itself: ping"), std::string::npos) << errors;
    EXPECT_LT(dialog->items.GetSize(), 20);
}

TEST_F(DclTest, PrototypeNamingAnotherPrototypeStaysUnresolved)
{
    compile("base : push_button { }\nalias : base { }\ntest_dlg : dialog { alias; }\n");
    EXPECT_NE(errors.find("Control to include not found: alias"), std::string::npos) << errors;
}
