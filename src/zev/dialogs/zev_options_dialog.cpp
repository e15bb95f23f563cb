// The renderer options dialog: whether it is up, closing it, and bringing its pages up to date
// with the settings after the model changed.
#include "zev_options_dialog.h"

#include <vector>

#include "zev/commands/dlg_command_line.h"
#include "zev_dialog_tabs.h"
#include "zev_dynamic_dialog.h"

namespace {

// The tab control of the options dialog that holds its pages.
constexpr const char* OPTIONS_TABS_SID = "subdlg";

// One command line run on a page: the command and up to two parameters.
struct page_command {
    const char* name;
    int count;
    const char* parameter1;
    const char* parameter2;
};

// The pages that are brought up to date, each with its commands in order.
struct page_update {
    const char* page;
    std::vector<page_command> commands;
};

const std::vector<page_update>& page_updates()
{
    static const std::vector<page_update> updates = [] {
        std::vector<page_command> hdri = {{"dc_lumivex_options_setup", 1, "init", ""},
                                          {"dc_lumivex_options_setup", 1, "show_hdri_thumbnail", ""},
                                          {"dc_lumivex_options_setup", 1, "show_hdri_title", ""}};
        return std::vector<page_update>{
            {"lumivex_hdri_tab1", hdri},
            {"lumivex_hdri_tab2", hdri},
            {"lumivex_hdri_tab3", hdri},
            {"lumivex_background_tab",
             {{"dc_lumivex_options_setup", 1, "init", ""},
              {"dc_background_dlg", 2, "%dlg%", "init"},
              {"dc_background_dlg", 2, "%dlg%", "load_background_image"},
              {"dc_background_dlg", 2, "%dlg%", "enable_buttons"}}},
            {"lumivex_foreground_tab",
             {{"dc_load_image", 1, "szyn_foreground_image", ""},
              {"dc_foreground_dlg", 2, "%dlg%", "set_foreground_image"},
              {"dc_foreground_dlg", 2, "%dlg%", "enable_buttons"}}},
        };
    }();
    return updates;
}

}  // namespace

bool is_options_dialog_up() { return get_dialog_table().find_dialog(ZEV_OPTIONS_DIALOG_NAME) != nullptr; }

void close_options_dialog()
{
    if (cl_dynamic_dialog* options = get_dialog_table().find_dialog(ZEV_OPTIONS_DIALOG_NAME)) options->OnCancel();
}

void update_options_dialog(bool save)
{
    cl_dynamic_dialog* options = get_dialog_table().find_dialog(ZEV_OPTIONS_DIALOG_NAME);
    cl_tabs_box* tabs = options ? as_tabs_box(options->get_control(OPTIONS_TABS_SID)) : nullptr;
    if (!tabs) return;
    cl_dynamic_dialog* page = get_dialog_table().find_dialog(tabs->get_cur_tab_name());
    if (page && page->GetSafeHwnd()) page->UpdateData(save ? TRUE : FALSE);
    for (const page_update& update : page_updates()) {
        cl_dynamic_dialog* open_page = get_dialog_table().find_dialog(update.page);
        if (!open_page) continue;
        for (const page_command& c : update.commands) {
            // A command may close the page: it is looked for again before each line.
            if (!get_dialog_table().contains(open_page)) break;
            run_dc_command(open_page, c.name, c.count, c.parameter1, c.parameter2);
        }
    }
}
