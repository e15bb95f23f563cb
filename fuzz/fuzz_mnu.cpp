// Fuzz target for context-menu files: any bytes read as a ".mnu" file into entries or a
// reported failure, and each line run as a menu command line, without harm and without hanging.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "zev/commands/dlg_commands.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_cmenu.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

int fuzz_command(cl_dialog_command*) { return 0; }

// The application folder with the menu folder of "fuzz"; made once.
const std::string& menu_file()
{
    static const std::string file = [] {
        const std::string& root = fuzz_work_folder("mnu");
        std::filesystem::create_directories(root + "/appl/fuzz/DCL");
        current_application_data.application_folder = root.c_str();
        get_dialog_command_table().add_command(2, "dc_a", fuzz_command, 1, "s");
        get_dialog_command_table().add_command(2, "dc_command_not_found", fuzz_command, 1, "s");
        g_zev_dialog_ruby_hook = [](const CString&) {};
        return root + "/appl/fuzz/DCL/fuzz_menu.mnu";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = menu_file();
    fuzz_write_file(path, data, size);
    cl_cmenu_values menu;
    menu.load_from_file("fuzz_menu");
    // Every line as a command line of a menu entry.
    cl_dynamic_dialog dialog(nullptr, "fuzz", "fuzz_dlg");
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int n = 0; n < 64 && start <= text.size(); ++n) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        menu.run_command(("dc_a(" + line).c_str(), &dialog, &dialog.dialog_item);
        menu.run_command(line.c_str(), &dialog, &dialog.dialog_item);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}
