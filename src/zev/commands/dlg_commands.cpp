// The command table: entries by name, and the lookup rules for "dc_" and "rb_" names.
#include "dlg_commands.h"

#include "zev/dialogs/zev_cmenu.h"
#include "zev/documents/skp_dll_plot_to_pdf.h"
#include "zev/documents/skp_dll_rtf.h"
#include "zev/documents/zev_camera_command.h"
#include "zev/materials/zev_app_material_array.h"
#include "zev/materials/zev_material_picker_actions.h"
#include "zev/materials/zev_material_styles.h"

// Set by add_dialog_commands before it adds any row, so it reads true even while the table is
// still being filled.
bool g_dialog_command_table_initialized = false;

// Built on the first call and destroyed at program exit, when its destructor deletes every entry.
cl_dialog_command_table& get_dialog_command_table()
{
    static cl_dialog_command_table table;
    return table;
}

// MFC needs InitHashTable before the first insert. 2003 is the bucket count, comfortably above the
// number of built-in rows.
cl_dialog_command_table::cl_dialog_command_table() { InitHashTable(2003); }

cl_dialog_command_table::~cl_dialog_command_table() { delete_all(); }

// The map stores entries as void*, so each one is deleted through the entry type. RemoveAll then
// drops the slots so no pointer to freed memory stays in the map.
void cl_dialog_command_table::delete_all()
{
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        void* value = nullptr;
        GetNextAssoc(pos, key, value);
        delete static_cast<cl_dialog_command_table_entry*>(value);
    }
    RemoveAll();
}

// Each call allocates a new entry that the table owns. Any entry already stored under the same
// name is deleted before the slot is overwritten, so a name maps to exactly one entry and
// re-adding frees the old one.
void cl_dialog_command_table::add_command(UINT category, const CString& name, dialog_command_handler handler,
                                          UINT parameter_count, const CString& signature)
{
    auto* entry = new cl_dialog_command_table_entry;
    entry->category = category;
    entry->name = name;
    entry->handler = handler;
    entry->parameter_count = parameter_count;
    entry->signature = signature;
    void* old = nullptr;
    if (Lookup(name, old)) delete static_cast<cl_dialog_command_table_entry*>(old);
    SetAt(name, entry);
}

// The prefix test is case-sensitive. A stored name returns its entry. A missing "rb_export" is
// added with category 0xFFFFFFFF and dc_run_rb_auto's handler (null if that entry is absent) and
// returned, so the next lookup finds it directly. A missing "dc_x" gives the dc_command_not_found
// entry, and "xx_x" gives null.
cl_dialog_command_table_entry* cl_dialog_command_table::find_command(const CString& name)
{
    CString prefix = name.Left(3);
    if (prefix != "dc_" && prefix != "rb_") return nullptr;
    void* found = nullptr;
    if (Lookup(name, found)) return static_cast<cl_dialog_command_table_entry*>(found);
    if (prefix == "rb_") {
        void* auto_entry = nullptr;
        dialog_command_handler handler = nullptr;
        if (Lookup("dc_run_rb_auto", auto_entry))
            handler = static_cast<cl_dialog_command_table_entry*>(auto_entry)->handler;
        add_command(0xFFFFFFFFu, name, handler, 0, "");
        // add_command has just stored this name, so the new entry is what comes back here.
        if (Lookup(name, found)) return static_cast<cl_dialog_command_table_entry*>(found);
    }
    // Null when dc_command_not_found has not been added, as before add_dialog_commands runs.
    if (Lookup("dc_command_not_found", found)) return static_cast<cl_dialog_command_table_entry*>(found);
    return nullptr;
}

// Each row goes through add_command in table order, so a repeated name keeps its last row, and a
// second call to this function replaces every entry with a fresh one. Several names share one
// handler: dc_update_display runs dc_update_dialog, and dc_no_effect_0 or dc_no_effect_1 serve
// several no-op names.
void add_dialog_commands()
{
    g_dialog_command_table_initialized = true;
    cl_dialog_command_table& t = get_dialog_command_table();
    struct row {
        UINT category;
        const char* name;
        dialog_command_handler handler;
        UINT count;
        const char* signature;
    };
    // Each row holds category, name, handler, parameter count and signature. Nothing here checks
    // that a count matches its signature's length.
    const row rows[] = {
        {0, "dc_load_dialog", dc_load_dialog, 1, "si"},
        {0, "dc_load_support_dialog", dc_load_support_dialog, 1, "s"},
        {0, "dc_replace_tab_dialog", dc_replace_tab_dialog, 2, "ss"},
        {0, "dc_load_dialog_from_global", dc_load_dialog_from_global, 1, "ss"},
        {1, "dc_window_add_rect", dc_no_effect_1, 1, "s"},
        {2, "dc_set_focus", dc_set_focus, 1, "ss"},
        {2, "dc_restore_focus", dc_restore_focus, 0, ""},
        {2, "dc_update_dialog", dc_update_dialog, 0, ""},
        {2, "dc_set_check_box", dc_set_check_box, 2, "si"},
        {2, "dc_set_trace_values", dc_set_trace_values, 0, ""},
        {2, "dc_show_debug_file", dc_show_debug_file, 0, ""},
        {2, "dc_show_error_file", dc_show_error_file, 1, "i"},
        {2, "dc_zip_batch_folder", dc_no_effect_0, 0, ""},
        {2, "dc_launch_file", dc_launch_file, 1, "s"},
        {0, "dc_kwodll_rtf_dlg", dc_kwodll_rtf_dlg, 0, ""},
        {0, "dc_kwodll_pdf_dlg", dc_kwodll_pdf_dlg, 0, ""},
        {0, "dc_run_rb_auto", dc_run_rb_auto, 0, ""},
        {2, "dc_command_not_found", dc_command_not_found, 3, "ssssi"},
        {2, "dc_test_command", dc_test_command, 0, ""},
        {2, "dc_get_ad", dc_get_ad, 1, "s"},
        {2, "dc_help", dc_no_effect_0, 0, ""},
        {0, "dc_enable_control", dc_enable_control, 2, "sis"},
        {2, "dc_set_global_int", dc_set_global_int, 2, "si"},
        {2, "dc_set_global_double", dc_set_global_double, 2, "sr"},
        {2, "dc_set_global_bool", dc_set_global_bool, 2, "si"},
        {2, "dc_set_global_String", dc_set_global_String, 2, "ss"},
        {0, "dc_load_webpage", dc_load_webpage, 1, "s"},
        {0, "dc_check_for_updates", dc_check_for_updates, 0, ""},
        {0, "dc_send_email", dc_send_email, 1, "s"},
        {0, "dc_load_help", dc_load_help, 1, "s"},
        {0, "dc_show_stats", dc_no_effect_1, 1, "s"},
        {2, "dc_load_image", dc_load_image, 1, "sss"},
        {0, "dc_apply_view_text", dc_apply_view_text, 1, "s"},
        {0, "dc_browse_folder", dc_browse_folder, 2, "sss"},
        {0, "dc_browse_file", dc_browse_file, 4, "ssssi"},
        {2, "dc_add_tab", dc_add_tab, 2, "ssss"},
        {2, "dc_do_tab", dc_do_tab, 0, "ss"},
        {2, "dc_start_tab", dc_start_tab, 0, "ss"},
        {2, "dc_update_subdlg", dc_update_subdlg, 0, "s"},
        {2, "dc_sel_tab", dc_sel_tab, 1, "iss"},
        {2, "dc_sel_tab_from_global", dc_sel_tab_from_global, 1, "sss"},
        {2, "dc_set_item_radio", dc_set_item_radio, 2, "si"},
        {2, "dc_get_item_text", dc_get_item_text, 1, "s"},
        {2, "dc_set_item_text", dc_set_item_text, 2, "ss"},
        {2, "dc_get_item_check", dc_get_item_check, 1, "s"},
        {2, "dc_set_item_check", dc_set_item_check, 2, "si"},
        {2, "dc_get_item_radio", dc_get_item_radio, 1, "s"},
        {2, "dc_dynamic_tab", dc_dynamic_tab, 0, "s"},
        {2, "dc_select_material", dc_select_material, 2, "ss"},
        {2, "dc_set_color", dc_set_color, 1, "sss"},
        {2, "dc_material_styles", dc_material_styles, 1, "s"},
        {2, "dc_material_picker", dc_material_picker, 1, "s"},
        {2, "dc_skp_cameras", dc_skp_cameras, 1, "s"},
        {2, "rb_lumivex_support_dlg", rb_lumivex_support_dlg, 0, ""},
        {0, "dc_comm_list_box", dc_comm_list_box, 0, ""},
        {2, "dc_update_display", dc_update_dialog, 0, ""},
        {2, "dc_sky_color", dc_sky_color, 2, "ss"},
        {2, "dc_lumivex_resume", dc_no_effect_0, 1, "s"},
        {2, "dc_lumivex_new_material", dc_lumivex_new_material, 1, "s"},
    };
    for (const row& r : rows) t.add_command(r.category, r.name, r.handler, r.count, r.signature);
}
