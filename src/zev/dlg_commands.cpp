// The command table: entries by name, and the lookup rules for "dc_" and "rb_" names.
#include "dlg_commands.h"

bool g_dialog_command_table_initialized = false;

cl_dialog_command_table& get_dialog_command_table()
{
    // One table for the process, built on first use.
    static cl_dialog_command_table table;
    return table;
}

// 2003 sets the map's bucket count.
cl_dialog_command_table::cl_dialog_command_table() { InitHashTable(2003); }

cl_dialog_command_table::~cl_dialog_command_table() { delete_all(); }

// The table owns its entries: each one is deleted before the map is emptied.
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
    // A name added twice keeps the newer entry, and the older one is deleted.
    if (Lookup(name, old)) delete static_cast<cl_dialog_command_table_entry*>(old);
    SetAt(name, entry);
}

cl_dialog_command_table_entry* cl_dialog_command_table::find_command(const CString& name)
{
    // Only names starting with "dc_" or "rb_" are looked up; any other name gets null.
    CString prefix = name.Left(3);
    if (prefix != "dc_" && prefix != "rb_") return nullptr;
    void* found = nullptr;
    if (Lookup(name, found)) return static_cast<cl_dialog_command_table_entry*>(found);
    // An unknown "rb_" name gets an entry of its own, with category 0xFFFFFFFF and the handler of
    // "dc_run_rb_auto" (null when that entry is absent). The next lookup then finds it directly.
    if (prefix == "rb_") {
        void* auto_entry = nullptr;
        dialog_command_handler handler = nullptr;
        if (Lookup("dc_run_rb_auto", auto_entry))
            handler = static_cast<cl_dialog_command_table_entry*>(auto_entry)->handler;
        add_command(0xFFFFFFFFu, name, handler, 0, "");
        if (Lookup(name, found)) return static_cast<cl_dialog_command_table_entry*>(found);
    }
    // An unknown "dc_" name gets the "dc_command_not_found" entry, or null when there is none.
    if (Lookup("dc_command_not_found", found)) return static_cast<cl_dialog_command_table_entry*>(found);
    return nullptr;
}
