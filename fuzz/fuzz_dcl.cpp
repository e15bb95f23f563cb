// Fuzz target for the dialog language compiler and the layout: any bytes compile as a dialog
// file (and as a file it includes) into a laid-out dialog or into reported errors, without harm
// and without hanging.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dcl/dlg_layout.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

int fuzz_command(cl_dialog_command*) { return 0; }

// The application folder with the dialog folders of "fuzz" and "comm"; made once.
const std::string& dcl_folder()
{
    static const std::string folder = [] {
        const std::string& root = fuzz_work_folder("dcl");
        std::filesystem::create_directories(root + "/appl/fuzz/dcl");
        std::filesystem::create_directories(root + "/appl/comm/dcl");
        const char common[] = "comm_ok : push_button { label = \"OK\"; }\n";
        fuzz_write_file(root + "/appl/comm/dcl/comm_vode_common.dcl", reinterpret_cast<const uint8_t*>(common),
                        sizeof common - 1);
        current_application_data.application_folder = root.c_str();
        cl_dialog_command_table& table = get_dialog_command_table();
        for (const char* name : {"dc_a", "dc_b", "dc_print", "dc_command_not_found", "dc_run_rb_auto"})
            table.add_command(2, name, fuzz_command, 1, "s");
        g_dialog_command_table_initialized = true;
        return root + "/appl/fuzz/dcl/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = dcl_folder();
    fuzz_write_file(folder + "fuzz_dlg.dcl", data, size);
    fuzz_write_file(folder + "fuzz_inc.dcl", data, size);
    g_dcl_moveable_x_default = 0.0;
    g_dcl_moveable_y_default = 0.0;
    cl_dynamic_dialog dialog(nullptr, "fuzz", "fuzz_dlg");
    cl_dcl_loader loader;
    loader.dialog = &dialog;
    loader.defined_names = "modal";
    loader.load_from_dcl("fuzz", "fuzz_dlg", "", false);
    loader.dlg_resolve_includes(&dialog, &dialog.dialog_item);
    // The layout of whatever tree was built (the window is not made); unknown controls count
    // as errors and may reach the error limit.
    try {
        size_item(dialog, &dialog.dialog_item);
        place_item(&dialog.dialog_item, 0, 0);
        set_control_defaults(&dialog.dialog_item);
        dialog.collect_control_rects(&dialog.dialog_item);
    } catch (const cl_dcl_abort&) {
    }
    return 0;
}
