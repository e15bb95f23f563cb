// Material styles without the host: which archives, names and categories are refused, the styles
// tree's shared category items, the model picture's 3:2 cut, the application material array's
// name index and cross reference, the list-box dialog, and a failed save that keeps the old style.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "zev/app/VosTools.h"
#include "materials_fixture.h"
#include "platform/fault.h"
#include "platform/paths.h"
#include "zev/dialogs/dialogs_fixture.h"
#include "zev/materials/zev_app_material_array.h"
#include "zev/materials/zev_material_style_files.h"
#include "zev/materials/zev_material_styles.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stored zip whose first member is marked as a Unix symbolic link.
std::string zip_with_link(const std::string& name, const std::string& target)
{
    // Builds a stored archive, then finds the first central directory header by its signature.
    std::string zip = make_stored_zip({{name, target}});
    size_t central = zip.find("PK\x01\x02");
    // Byte 5 of the header is the high byte of "version made by"; 3 marks the host as Unix, so the
    // external attributes are read as a Unix mode.
    zip[central + 5] = 3;  // made by: Unix
    // The Unix mode sits in the high 16 bits of the external attributes; 0120777 is the
    // symbolic-link file type with permissions 0777.
    uint32_t mode = (0120777u << 16);
    // Writes the 4 attribute bytes at header offset 38, little-endian and lowest byte first.
    for (int i = 0; i < 4; ++i) zip[central + 38 + i] = char((mode >> (8 * i)) & 0xFF);
    return zip;
}

class StylesTest : public DialogTest {
protected:
    // Clears injected faults and the shared style list and tree items before each test, so styles
    // found by an earlier test cannot leak in. It also records error messages and allows child
    // processes 60 seconds.
    void SetUp() override
    {
        DialogTest::SetUp();
        zev_fault_clear();
        zev_test_record_errors();
        setenv("ZEV_CHILD_TIMEOUT_MS", "60000", 1);
        material_style_file_list.RemoveAll();
        material_style_tree_items.clear();
    }
    void TearDown() override
    {
        // Clears faults again, so a fault injected but not consumed cannot affect the next test.
        zev_fault_clear();
        DialogTest::TearDown();
    }
    fs::path style_folder() const { return zev_os_path(get_material_style_folder().GetString()); }
    // Writes the bytes below the style folder and returns that path in Windows form. For example,
    // "A/B/one.MatlStyle" becomes the folder followed by "\A\B\one.MatlStyle".
    CString write_style(const std::string& relative, const std::string& bytes) const
    {
        zev_test_write_file(style_folder() / relative, bytes);
        CString path = get_material_style_folder() + "\\" + CString(relative.c_str());
        path.Replace('/', '\\');
        return path;
    }
    // Looks for a UI event that begins with "message box: " and contains the given text anywhere.
    static bool message_shown(const std::string& part)
    {
        for (const std::string& e : zev_ui_events())
            if (e.rfind("message box: ", 0) == 0 && e.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(StylesTest, ArchivesThatAreDamagedEmptyOrClimbOutAreRefused)
{
    // Member names are percent-encoded, so "Oak%20Board" stands for a name with a space.
    std::string good = make_stored_zip({{"Oak%20Board.skm", "skm"}, {"Oak%20Board.png", "png"}});
    // Two members that claim 600 MB each when unpacked.
    std::string bomb = make_stored_zip({{"a.skm", "x"}, {"b.skm", "y"}});
    // In each central directory header, offset 24 holds the 4-byte uncompressed size. 600 << 20 is
    // 629,145,600 bytes, patched into every member while the real data stays one byte long. The
    // search moves 4 bytes past each match.
    for (size_t at = 0; (at = bomb.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        for (int i = 0; i < 4; ++i) bomb[at + 24 + i] = char(((600u << 20) >> (8 * i)) & 0xFF);
    // The problem text is matched as a substring, so each row names only a key word of the
    // message.
    struct row {
        const char* file;
        std::string bytes;
        const char* problem;  // empty: accepted
    } rows[] = {
        {"good.MatlStyle", good, ""},
        {"sub.MatlStyle", make_stored_zip({{"ref/one.png", "x"}, {"..a.skm", "x"}}), ""},
        {"damaged.MatlStyle", good.substr(0, good.size() / 2), "damaged"},
        {"noise.MatlStyle", std::string(300, 'Z'), "damaged"},
        {"empty.MatlStyle", make_stored_zip({}), "holds nothing"},
        {"climb.MatlStyle", make_stored_zip({{"../../evil.skm", "x"}}), "leads out"},
        {"inner.MatlStyle", make_stored_zip({{"a/../../evil.skm", "x"}}), "leads out"},
        {"backslash.MatlStyle", make_stored_zip({{"..\\evil.skm", "x"}}), "leads out"},
        {"absolute.MatlStyle", make_stored_zip({{"/tmp/evil.skm", "x"}}), "leads out"},
        {"drive.MatlStyle", make_stored_zip({{"C:evil.skm", "x"}}), "leads out"},
        {"link.MatlStyle", zip_with_link("evil.skm", "/etc/passwd"), "link"},
        {"bomb.MatlStyle", bomb, "too large"},
    };
    // An accepted archive has an empty problem text; a refused one names the reason. A member name
    // that merely begins with ".." is accepted, while "..", absolute paths, a backslash climb and
    // a drive prefix are all refused.
    for (const row& r : rows) {
        CString path = write_style(r.file, r.bytes);
        std::string problem = material_style_archive_problem(path).str();
        if (!*r.problem)
            EXPECT_EQ(problem, "") << r.file;
        else
            EXPECT_NE(problem.find(r.problem), std::string::npos) << r.file << ": " << problem;
    }
}

// A name may hold letters, spaces, hyphens and underscores. Exactly 100 characters pass and 300 do
// not. A colon is refused with the same wording as quotes.
TEST_F(StylesTest, NamesAndCategoriesNoFileNameHoldsAreRefused)
{
    struct row {
        std::string name;
        const char* problem;
    } names[] = {
        {"Cabin", ""},
        {"Oak Board-2_x", ""},
        {"", "blank"},
        {"   ", "blank"},
        {"say \"hi\"", "quotes"},
        {"it's", "quotes"},
        {"a/b", "slashes"},
        {"a\\b", "slashes"},
        {"a:b", "quotes"},
        {"tab\there", "control"},
        {"trailing.", "end with a dot"},
        {"..", "end with a dot"},
        {std::string(300, 'n'), "at most 100"},
        {std::string(100, 'n'), ""},
    };
    for (const row& r : names) {
        std::string problem = material_style_name_problem(r.name.c_str()).str();
        if (!*r.problem)
            EXPECT_EQ(problem, "") << r.name;
        else
            EXPECT_NE(problem.find(r.problem), std::string::npos) << r.name << ": " << problem;
    }
    // Accepted categories come back with forward slashes turned into backslashes and with doubled
    // and trailing backslashes dropped. An empty category is accepted as empty. Parent steps, a
    // part that starts with a space, and a quote are refused.
    struct category_row {
        const char* category;
        const char* normalised;  // null: refused
    } categories[] = {
        {"", ""},
        {"Wood/Oak", "Wood\\Oak"},
        {"Wood\\\\Oak\\", "Wood\\Oak"},
        {"../../escape", nullptr},
        {"Wood\\..\\..\\x", nullptr},
        {"Wood/ Oak", nullptr},
        {"Wood\"", nullptr},
    };
    for (const category_row& r : categories) {
        // The normalised text is checked only for accepted rows.
        CString normalised;
        std::string problem = material_style_category_problem(r.category, normalised).str();
        if (r.normalised) {
            EXPECT_EQ(problem, "") << r.category;
            EXPECT_EQ(normalised.str(), r.normalised) << r.category;
        } else {
            EXPECT_NE(problem, "") << r.category;
        }
    }
}

TEST_F(StylesTest, StylesShareTheirCategoryItems)
{
    // A modeless dialog with one tree control, which receives the styles.
    cl_dynamic_dialog* dialog = open("test_dlg : dialog { label = \"S\"; modeless = 1;\n"
                                     "list_tree_nochk { sid = \"tree_select\"; width = 30; height = 10; }\n}\n");
    ASSERT_NE(dialog, nullptr) << debug_text();
    // Two styles share the category A, one sits at the top, and a text file has a name that is not
    // a style.
    write_style("A/B/one.MatlStyle", "x");
    write_style("A/C/two.MatlStyle", "x");
    write_style("top.MatlStyle", "x");
    write_style("A/B/notes.txt", "x");
    // A pipe of a style's name is no style: reading or copying it would wait for ever.
    ASSERT_EQ(mkfifo((style_folder() / "A" / "pipe.MatlStyle").c_str(), 0600), 0);
    fill_material_styles_tree_control(dialog);
    // Exactly three styles are listed; neither the text file nor the pipe is taken.
    ASSERT_EQ(material_style_file_list.GetSize(), 3);
    HWND tree = dialog->get_control("tree_select")->GetSafeHwnd();
    // Text and item data of every item, children indented under their parents.
    std::string outline;
    // Walks siblings through TVGN_NEXT and descends through TVGN_CHILD. Category items carry a
    // negative item datum, printed as -1. Style items carry an index into
    // material_style_file_list, printed as the file name after its last backslash.
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int depth) {
        for (; node; node = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(node)))) {
            char text[64] = {};
            TVITEMA item{};
            item.mask = TVIF_TEXT | TVIF_PARAM;
            item.hItem = node;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&item));
            std::string data = item.lParam < 0 ? "-1" : std::string(material_style_file_list[int(item.lParam)].str());
            data = data.substr(data.rfind('\\') + 1);
            outline += std::string(size_t(depth) * 2, ' ') + "[" + text + "] " + data + "\n";
            walk(reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(node))), depth + 1);
        }
    };
    walk(reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
    // A appears once, with both B and C under it. Category texts begin with a space, and style
    // texts lose their extension.
    EXPECT_EQ(outline,
              "[ A] -1\n"
              "  [ B] -1\n"
              "    [one] one.MatlStyle\n"
              "  [ C] -1\n"
              "    [two] two.MatlStyle\n"
              "[top] top.MatlStyle\n");
}

TEST_F(StylesTest, TheModelPictureIsCutToThreeByTwoAboutItsMiddle)
{
    // Each row gives width and height, then the expected x, y, width and height. A 300x100 picture
    // keeps 150x100 starting at x 75. A 100x300 picture keeps 100x66, since 100*2/3 truncates to
    // 66, and y = (300-66)/2 = 117. A 1x1 picture gets height 0.
    struct row {
        int w, h, x, y, cw, ch;
    } rows[] = {{300, 100, 75, 0, 150, 100}, {100, 300, 0, 117, 100, 66}, {300, 200, 0, 0, 300, 200}, {1, 1, 0, 0, 1, 0}};
    for (const row& r : rows) {
        style_picture_crop c = model_picture_crop(r.w, r.h);
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.width, c.height}), (std::vector<int>{r.x, r.y, r.cw, r.ch})) << r.w << "x" << r.h;
    }
}

TEST_F(StylesTest, TheNameIndexDecodesTwiceAndTheLastMaterialOfANameWins)
{
    cl_app_material_array array;
    cl_material_info a;
    // "%2541" decodes once to "%41" and again to "A", so both records are named A.
    a.material_name = "%2541";
    // Index 3 makes the cross reference 4 entries long, with entry 3 pointing at record 0. Index
    // -1 stores nothing, so entry 1 stays -1.
    a.tlk_indices.Add(3);
    a.tlk_indices.Add(-1);
    cl_material_info b;
    b.material_name = "A";
    EXPECT_EQ(array.add_app_material(a), 0);
    EXPECT_EQ(array.add_app_material(b), 1);
    EXPECT_EQ(array.GetSize(), 2);
    // The name index holds the later record, index 1.
    EXPECT_EQ(array.find_app_material("A"), 1);
    ASSERT_EQ(array.tlk_xref.GetSize(), 4);
    EXPECT_EQ(array.tlk_xref[3].apm_index, 0);
    EXPECT_EQ(array.tlk_xref[3].caller.str(), "add_app_material");
    EXPECT_EQ(array.tlk_xref[1].apm_index, -1);
    // An APM index beyond the records stores nothing.
    array.set_TLK_to_APM_cross_reference(1, 5, "test");
    EXPECT_EQ(array.tlk_xref[1].apm_index, -1);
    // An index past the end grows the cross reference to index + 1 entries, here 7.
    array.set_TLK_to_APM_cross_reference(6, 2, "test");
    ASSERT_EQ(array.tlk_xref.GetSize(), 7);
    EXPECT_EQ(array.tlk_xref[6].apm_index, 2);
}

TEST_F(StylesTest, TheListBoxDialogShowsTheApplicationsTextsAndKeepsTheChoice)
{
    CStringArray& texts = get_vostools_app()->m_list_box_texts;
    texts.RemoveAll();
    // Four application texts, one of them blank and one padded with spaces.
    for (const char* t : {"Oak", "   ", "Pine", " Teak "}) texts.Add(t);
    cl_global_variable_array& s = get_global_variable_array();
    s.set_global_String("scomm_list_box_title", "Pick a wood", 0);
    s.set_global_String("scomm_list_box_list", "Woods of the model", 0);
    // The stored choice "pine" selects "Pine", so the match ignores case.
    s.set_global_String("scomm_list_box_list_sel", "pine", 0);
    cl_dynamic_dialog* dialog = open(
        "test_dlg : dialog { label = \"L\"; modeless = 1; init_command = dc_comm_list_box(\"init\");\n"
        "post_init_command = dc_comm_list_box(\"post_init\");\n"
        "text { sid = \"item_text\"; width = 30; }\n"
        "list_box { sid = \"item_list\"; width = 30; height = 6; command = dc_comm_list_box(\"select\"); }\n}\n");
    ASSERT_NE(dialog, nullptr) << debug_text();
    CString title;
    dialog->GetWindowText(title);
    EXPECT_EQ(title.str(), "Pick a wood");
    cl_dialog_item* list = dialog->get_control("item_list");
    ASSERT_NE(list, nullptr);
    // Blank texts leave no entry; the values are the positions in the application's list.
    ASSERT_EQ(list->dcl_values.GetSize(), 3);
    EXPECT_EQ(list->dcl_values[1].text.str(), "Pine");
    EXPECT_EQ(list->dcl_values[1].value, 2);
    EXPECT_EQ(list->dcl_values[2].text.str(), "Teak");
    EXPECT_EQ(list->get_value_from_list_box(), 2);
    // Selects list row 2. The choice stored is the application's own text for that entry, spaces
    // included.
    list->SendMessage(ZEV_UM_USER_SELECT, WPARAM(2), 0);
    EXPECT_EQ(global_string("scomm_list_box_list_sel"), " Teak ");
    // Empties the shared application texts, so the next test starts without them.
    texts.RemoveAll();
}

TEST_F(StylesTest, AFailedSaveLeavesTheOldStyleAsItWas)
{
    // The save dialog edits the category and name through the globals set below.
    write("lumivex", "lumivex_save_material_style.dcl",
          "lumivex_save_material_style : dialog { label = \"Save Material Style\";\n"
          "edit_box { sid = \"style_category\"; global = \"slx_material_style_category\"; }\n"
          "edit_box { sid = \"style_name\"; global = \"slx_material_style_name\"; }\n"
          "comm_ok; }\n");
    std::string old_bytes = make_stored_zip({{"Old%20Oak.skm", "old material"}, {"Old%20Oak.png", "png"}});
    write_style("Wood/Cabin.MatlStyle", old_bytes);
    get_global_variable_array().set_global_String("slx_selected_style_name", "", 0);
    get_global_variable_array().set_global_String("slx_material_style_name", "Cabin", 0);
    get_global_variable_array().set_global_String("slx_material_style_category", "Wood", 0);
    // The old style unpacks; the archiver cannot be started for packing.
    zev_fault_inject(zev_fault::process, 1, 1);
    // Queued in the order the dialogs come up: the Save button, OK in the save dialog, then OK to
    // the overwrite question.
    queue("click", "Save");
    queue("click", "OK");    // the save dialog
    queue("answer", "OK");   // overwrite
    run("test_dlg : dialog { label = \"S\"; push_button { label = \"Save\"; command = dc_material_styles(\"save_style\"); } comm_ok; }\n");
    EXPECT_TRUE(message_shown("Material Style 'Cabin' was not saved. The style file that was there is unchanged."))
        << debug_text();
    // The style file keeps its old bytes, and no other file is left beside it in the folder.
    EXPECT_EQ(read_file(style_folder() / "Wood" / "Cabin.MatlStyle"), old_bytes);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(style_folder() / "Wood")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Cabin.MatlStyle"});
}
