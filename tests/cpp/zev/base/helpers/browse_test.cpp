// The file and folder dialogs: the mode table and generated filters, where the open and save
// dialogs start, what they answer, and the folder picker, answered by the UI driver.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/ui/uidriver.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_browse.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_std_windows.h"
#include "test_support.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/zev_test_support.h"

namespace fs = std::filesystem;

namespace {

// The error messages recorded after zev_test_record_errors() are read through this reference.
std::vector<std::string>& g_errors = zev_test_error_messages();
// The texts of a filter: label, pattern, label, pattern, ...
std::vector<std::string> split_filter(const std::string& filter)
{
    std::vector<std::string> out;
    size_t at = 0;
    // Each text runs to its own zero byte. The loop stops at an empty text, that is, at the second
    // zero that ends the list.
    while (at < filter.size() && filter[at]) {
        size_t end = filter.find('\0', at);
        out.push_back(filter.substr(at, end - at));
        at = end + 1;
    }
    // After the last text, at points at the final zero, so a well-formed list is exactly one byte
    // longer.
    EXPECT_EQ(at + 1, filter.size()) << "the list ends with one more zero byte";
    return out;
}

// Fixture for the dialog tests: it resets windows, queued answers and hooks, starts the window
// system, records errors and makes C:\work\a.txt in a temporary root.
class Browse : public ::testing::Test {
protected:
    zev_temp_root root{"browse"};
    void SetUp() override
    {
        // Windows and queued answers are cleared both before and after each test, so none carry
        // into another test.
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_start_window_system();
        g_tracing_on = true;
        zev_test_record_errors();
        fs::create_directories(root.c("work"));
        std::ofstream(root.c("work/a.txt")) << "x";
    }
    void TearDown() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        // The hooks are reset to their defaults so that a test's hook never reaches the next test.
        g_zev_ui_hooks = zev_ui_hooks();
    }
    // Queued entries answer the dialogs the UI driver shows, in the order they were queued.
    static void queue(const char* kind, const std::string& target)
    {
        zev_ui_queue(kind, target);
    }
    // Answers the recorded UI events that start with the prefix, with the prefix cut off.
    static std::vector<std::string> events(const char* prefix)
    {
        std::vector<std::string> out;
        for (auto& e : zev_ui_events())
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(strlen(prefix)));
        return out;
    }
};

TEST(FileDialogModes, TableRowsAndGeneratedFilters)
{
    struct Case {
        const char* mode;
        const char* extension;
        size_t texts;
        const char* first_label;
        const char* first_pattern;
    } cases[] = {
        {"image", "jpg", 8, "Image Files (*.jpg,*.png,*.bmp)", "*.jpg;*.jpeg;*.bmp;*.png"},
        {"Image", "jpg", 8, "Image Files (*.jpg,*.png,*.bmp)", "*.jpg;*.jpeg;*.bmp;*.png"},
        {"IMAGEHDRI", "jpg", 12, "Image Files (*.jpg,*.png,*.bmp, *.hdr)", "*.jpg;*.jpeg;*.bmp;*.png;*.hdr"},
        {"drawing", ".dr", 2, "ARRIS Drawings (*.dr)", "*.dr"},
        {"save_zynrender_images", "", 12, "Image Files (*.jpg,*.png,*.bmp)", "*.jpg;*.bmp;*.png"},
        {"kwomaterial_or_jpeg", "kwomaterial", 6, "KwoMaterial or JPEG Files (*.kwomaterial,*.jpg)",
         "*.kwomaterial;*.jpg"},
        {"zynscheme", ".ZynScheme", 2, "Scheme Files (*.ZynScheme)", "*.ZynScheme"},
        // A mode of no row names its own extension.
        {"skp", "skp", 2, "SKP Files (*.skp)", "*.skp"},
        {"Rb", "Rb", 2, "RB Files (*.rb)", "*.rb"},
    };
    // Mode names match regardless of case. texts counts labels and patterns together, so 8 means
    // four filter entries. The extension comes back as the row gives it, with or without a leading
    // dot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string filter;
        // The preset value shows that the call writes an extension for each of these modes.
        CString extension = "unchanged";
        ASSERT_TRUE(get_file_dialog_filter(c.mode, filter, extension));
        EXPECT_EQ(c.extension, extension.str());
        auto texts = split_filter(filter);
        ASSERT_EQ(c.texts, texts.size());
        EXPECT_EQ(c.first_label, texts[0]);
        EXPECT_EQ(c.first_pattern, texts[1]);
    }
    // Every pattern of a label naming one extension matches that extension.
    std::string filter;
    CString extension;
    ASSERT_TRUE(get_file_dialog_filter("animation", filter, extension));
    // Index 3 is the pattern of the second entry.
    EXPECT_EQ("*.avi", split_filter(filter)[3]);
    ASSERT_TRUE(get_file_dialog_filter("kwomaterial_or_jpeg", filter, extension));
    EXPECT_EQ("*.kwomaterial", split_filter(filter)[3]);
    // A generated filter that does not fit its buffer is refused.
    EXPECT_TRUE(get_file_dialog_filter(CString(std::string(300, 'x').c_str()), filter, extension));
    EXPECT_FALSE(get_file_dialog_filter(CString(std::string(400, 'x').c_str()), filter, extension));
}

TEST_F(Browse, OpenStartsInTheInitialFilesFolderAndAnswersThePath)
{
    // The answer is a bare name. The dialog starts in the folder of the initial file, and the
    // result joins the two.
    queue("file", "a.txt");
    CString result = "old";
    ASSERT_TRUE(browse_for_file(nullptr, "Pick", "C:\\work\\b.txt", result, "text", 0));
    EXPECT_EQ("C:\\work\\a.txt", result.str());
    ASSERT_EQ(1u, events("open dialog: ").size());
    // The event shows the title and the starting folder, which ends in a backslash.
    EXPECT_EQ("Pick in C:\\work\\", events("open dialog: ")[0]);
}

TEST_F(Browse, KindsAskForExistingFilesOrAnyNameOrSave)
{
    CString result;
    // Kind 0: a missing file is refused by the dialog (a message), then the next answer taken.
    queue("file", "missing.txt");
    queue("answer", "OK");
    queue("file", "a.txt");
    ASSERT_TRUE(browse_for_file(nullptr, "Open", "C:\\work\\", result, "text", 0));
    EXPECT_EQ("C:\\work\\a.txt", result.str());
    EXPECT_EQ(1u, events("message box: ").size());
    // Kind 1: any name, in an open dialog.
    queue("file", "new.txt");
    ASSERT_TRUE(browse_for_file(nullptr, "Open", "C:\\work\\", result, "text", 1));
    EXPECT_EQ("C:\\work\\new.txt", result.str());
    // Kind 2: a save dialog; the mode's default extension is added to a bare name.
    queue("file", "report");
    ASSERT_TRUE(browse_for_file(nullptr, "Save", "C:\\work\\", result, "text", 2));
    EXPECT_EQ("C:\\work\\report.txt", result.str());
    EXPECT_EQ(1u, events("save dialog: ").size());
    // A leading dot of a default extension gives one dot in the name.
    queue("file", "plan");
    ASSERT_TRUE(browse_for_file(nullptr, "Save", "C:\\work\\", result, "drawing", 2));
    EXPECT_EQ("C:\\work\\plan.dr", result.str());
}

TEST_F(Browse, CancelKeepsTheResultAndResetsTheNumericLocale)
{
    // A locale other than "C" is set first, so its reset can be seen.
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    CString result = "kept";
    // Nothing is queued, so the dialog is cancelled.
    EXPECT_FALSE(browse_for_file(nullptr, "Open", "", result, "image", 0));
    EXPECT_EQ("kept", result.str());
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ(1u, events("file dialog cancelled: ").size());
    // A cancel is not reported as an error.
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(Browse, InitialTextsBeyondTheirBuffersAreRefusedOrCut)
{
    CString result = "kept";
    // A 300-character folder and, below, an 1100-character name exceed their buffers. Each is
    // refused with an error message before any dialog opens.
    CString long_folder = CString("C:\\") + CString(std::string(300, 'f').c_str()) + "\\";
    EXPECT_FALSE(browse_for_file(nullptr, "Open", long_folder, result, "image", 0));
    CString long_name = CString("C:\\work\\") + CString(std::string(1100, 'n').c_str());
    EXPECT_FALSE(browse_for_file(nullptr, "Open", long_name, result, "image", 0));
    EXPECT_EQ("kept", result.str());
    ASSERT_EQ(2u, g_errors.size());
    EXPECT_NE(std::string::npos, g_errors[0].find("BROWSE FOR FILE error getting original_file_name"));
    EXPECT_TRUE(events("open dialog: ").empty());
    // A long title is cut to what its buffer holds; the dialog still opens.
    queue("file", "a.txt");
    EXPECT_TRUE(browse_for_file(nullptr, CString(std::string(400, 't').c_str()), "C:\\work\\", result, "text", 0));
    ASSERT_EQ(1u, events("open dialog: ").size());
    // 259 characters of the title are kept.
    EXPECT_EQ(std::string(259, 't') + " in C:\\work\\", events("open dialog: ")[0]);
}

TEST_F(Browse, FolderPickerStartsAtTheInitialFolderAndAnswersTheChoice)
{
    queue("folder", "C:\\work");
    CString result = "old";
    // The queued folder answers the picker. The first "folder selected" event shows it was started
    // at the initial folder.
    ASSERT_TRUE(browse_for_folder(nullptr, "Where", "C:\\start", result));
    EXPECT_EQ("C:\\work", result.str());
    auto selected = events("folder selected: ");
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ("C:\\start", selected[0]);
    // Cancelled: false, result unchanged.
    result = "kept";
    // Nothing is queued, so the picker is cancelled.
    EXPECT_FALSE(browse_for_folder(nullptr, "Where", "", result));
    EXPECT_EQ("kept", result.str());
}

TEST_F(Browse, LaunchCommandLetsTheUserChooseTheProgramForAnExtension)
{
    fs::create_directories(root.c("Editors"));
    std::ofstream(root.c("Editors/edit.exe")) << "x";
    auto& store = get_global_variable_array();
    // The launch command takes its file from this variable, and the dialog title names that file's
    // extension.
    store.set_global_String("scomm_launch_file_name", "C:\\work\\a.txt", 0);
    // Cancelled: nothing is remembered.
    EXPECT_EQ(0, run_launch_file_command("browse"));
    EXPECT_EQ("", store.get_global_String("scomm_launch_txt_file_name", false, 2).str());
    ASSERT_EQ(1u, events("open dialog: ").size());
    EXPECT_EQ("Program to open txt files", events("open dialog: ")[0]);

    queue("file", "C:\\Editors\\edit.exe");
    EXPECT_EQ(0, run_launch_file_command("browse"));
    // The full path is stored under a name built from the extension, and the program's bare file
    // name under scomm_launch_application.
    EXPECT_EQ("C:\\Editors\\edit.exe", store.get_global_String("scomm_launch_txt_file_name", false, 2).str());
    EXPECT_EQ("edit.exe", store.get_global_String("scomm_launch_application", false, 0).str());
    // The next time the dialog starts in the remembered program's folder.
    EXPECT_EQ(0, run_launch_file_command("browse"));
    EXPECT_EQ("Program to open txt files in C:\\Editors\\", events("open dialog: ").back());
}

}  // namespace
