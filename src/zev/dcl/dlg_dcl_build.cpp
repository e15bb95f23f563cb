// The loader's building operations behind the parser's actions: dialogs, prototypes, controls,
// attribute stores, value tables and command lists; and the resolution of included controls.
#include <algorithm>

#include "dlg_dcl.h"
#include "dlg_dcl_dialog.h"
#include "dlg_dcl_item.h"
#include "dlg_dcl_loader.h"
#include "zev/base/zev_trace.h"

namespace {

// Maps a parser row number to its keyword table entry. Rows outside 0 to DCL_KEYWORD_COUNT-1, such
// as the -1 that find_dcl_keyword returns for an unknown name, give null, and every action that
// calls this then does nothing.
const cl_dcl_keyword* keyword_row(int row)
{
    if (row < 0 || row >= DCL_KEYWORD_COUNT) return nullptr;
    return &dcl_keyword_table[row];
}

// Counts the item and all of its descendants, recursively. A leaf gives 1, and a row with two leaf
// children gives 3. The include check uses this count to see whether copying a prototype would
// pass the item limit.
int subtree_size(const cl_dcl_item* item)
{
    int n = 1;
    for (const cl_dcl_item* c = item->first_child; c; c = c->next_sibling) n += subtree_size(c);
    return n;
}

}  // namespace

// Only the header whose name equals the requested dialog's name is built. Any other dialog in the
// file sets skip, so its control and attribute actions are ignored until the next header. A match
// marks the dialog found and puts the root item at level 0 of the parent stack, so top-level
// controls become its children.
void cl_dcl_loader::dcl_start_dialog(const CString& name)
{
    if (!dialog || name != dialog->name) {
        skip = true;
        return;
    }
    skip = false;
    current_record = dialog->root_item();
    dialog->found = 1;
    set_parent_at(0, current_record);
    depth = 1;
}

// A prototype may only start at top level (depth 0). Otherwise the previous block was never
// closed, so this reports it and skips the prototype's contents. With no dialog or an unknown row,
// skip and depth stay as they were. The prototype item has no parent, and its index is its
// position in the prototype list, not in the item table.
void cl_dcl_loader::dcl_start_prototype(const CString& name, const CString& item_name, int row)
{
    const cl_dcl_keyword* k = keyword_row(row);
    if (depth != 0) {
        dlg_error("Main dialog definition was not closed properly - missing '}'");
        skip = true;
        return;
    }
    if (!dialog || !k) return;
    cl_dcl_item* item = dialog->make_item(item_name, k->control_type, nullptr);
    current_record = item;
    item->index = dialog->add_prototype(name, item);
    skip = false;
    set_parent_at(0, item);
    depth = 1;
}

// Each control becomes the last child of the item at stack level depth-1, then takes level depth
// itself, so nested braces build the tree. An empty name takes the keyword's short name. The id
// comes from the table index: index 3 gives control_id (3 + 700) * 10 = 7030 and sid "edit-3" for
// a control named edit.
void cl_dcl_loader::dcl_start_control(int row, CString name)
{
    const cl_dcl_keyword* k = keyword_row(row);
    if (skip || depth == 0 || !dialog || !k) return;
    if (dialog->item_count() >= DCL_MAX_DIALOG_ITEMS) dlg_fatal("Too many controls in dialog");
    if (name.IsEmpty()) name = k->short_name;
    // A button tab control keyword is built as a tab control, so the item gets the tab control's
    // class and type defaults.
    unsigned type = k->control_type == DCL_TYPE_BUTTON_TAB_CONTROL ? DCL_TYPE_TAB_CTRL : k->control_type;
    cl_dcl_item* item = dialog->make_item(name, type, parent_at(depth - 1));
    item->index = dialog->add_item(item);
    item->dcl_data.sid.Format("%s-%d", name.GetString(), item->index);
    item->control_id = UINT((item->index + 700) * 10);
    item->source_file = current_file_name;
    item->source_line = line_number;
    current_record = item;
    set_parent_at(depth, item);
    ++depth;
}

// An unset or negative level gives null, and make_item then creates the control without a parent.
cl_dcl_item* cl_dcl_loader::parent_at(int level) const
{
    if (level < 0 || level >= int(m_parents.size())) return nullptr;
    return m_parents[level];
}

// The stack grows with nulls as needed. A level is overwritten by each new sibling, so entries
// above the current depth can still hold items from branches already closed.
void cl_dcl_loader::set_parent_at(int level, cl_dcl_item* item)
{
    if (level < 0) return;
    if (level >= int(m_parents.size())) m_parents.resize(level + 1, nullptr);
    m_parents[level] = item;
}

void cl_dcl_loader::dcl_end_control()
{
    // A closing brace pops one level. While skipping, or at depth 0, nothing changes, so a stray
    // brace cannot push depth below zero.
    if (!skip && depth > 0) --depth;
}

// Appends an entry to the value table of the most recently started item (control, prototype or
// dialog root). Entries keep the order in which they were read.
void cl_dcl_loader::dcl_add_value(const CString& text, int value, int has_filter, int filter)
{
    if (skip || !current_record) return;
    cl_dcl_value entry;
    entry.text = text;
    entry.value = value;
    entry.has_filter = has_filter;
    entry.filter = filter;
    current_record->add_dcl_value(entry);
}

// Field numbers 201 to 203 go to the item's own members. Every other number is looked up in the
// record: INT fields take the whole value, and FLAG fields keep only the low byte, so 257 is
// stored as 1. Other kinds, and numbers with no field, are ignored.
void cl_dcl_loader::dcl_set_int(int row, int value)
{
    const cl_dcl_keyword* k = keyword_row(row);
    if (skip || !current_record || !k) return;
    switch (k->field) {
    case DCL_ITEM_FIELD_MODELESS: current_record->modeless = value; return;
    case DCL_ITEM_FIELD_ALWAYS_ON_TOP: current_record->always_on_top = value; return;
    case DCL_ITEM_FIELD_MINIMIZABLE: current_record->minimizable = value; return;
    default: break;
    }
    dcl_field_kind kind;
    void* field = current_record->dcl_data.field_address(int(k->field), &kind);
    if (kind == DCL_FIELD_INT)
        *static_cast<int*>(field) = value;
    else if (kind == DCL_FIELD_FLAG)
        *static_cast<BYTE*>(field) = BYTE(value & 0xFF);
}

// Only DOUBLE fields are set. Setting moveable_x or moveable_y also updates the global default, so
// records constructed after this start with the new value.
void cl_dcl_loader::dcl_set_double(int row, double value)
{
    const cl_dcl_keyword* k = keyword_row(row);
    if (skip || !current_record || !k) return;
    dcl_field_kind kind;
    void* field = current_record->dcl_data.field_address(int(k->field), &kind);
    if (kind != DCL_FIELD_DOUBLE) return;
    *static_cast<double*>(field) = value;
    if (field == &current_record->dcl_data.moveable_x) g_dcl_moveable_x_default = value;
    if (field == &current_record->dcl_data.moveable_y) g_dcl_moveable_y_default = value;
}

// Only TEXT fields are set, and a later value replaces an earlier one. For keywords that begin
// with "skip", a second non-empty value is reported, yet it still overwrites the first.
void cl_dcl_loader::dcl_set_string(int row, const CString& text)
{
    const cl_dcl_keyword* k = keyword_row(row);
    if (skip || !current_record || !k) return;
    dcl_field_kind kind;
    void* field = current_record->dcl_data.field_address(int(k->field), &kind);
    if (kind != DCL_FIELD_TEXT) return;
    CString& target = *static_cast<CString*>(field);
    if (!target.IsEmpty() && CString(k->keyword).Left(4) == "skip")
        ZDEVERROR("Setting DCL SKIP_IF variable twice: %s ('%s' and '%s') %s", k->keyword, target.GetString(),
                  text.GetString(), main_file_name.GetString());
    target = text;
}

// ---- command lists ---------------------------------------------------------------------------

int cl_dcl_loader::dcl_start_command_list(int row)
{
    // While skipping, this returns 0 so the parser carries on without recording anything.
    if (skip) return 0;
    // A command line still open when a new list starts is reported and closed, so that later
    // parameters cannot attach to it.
    if (m_line_open) {
        ZERROR("Last command line not terminated properly: %s", m_line_name.GetString());
        m_line_open = false;
    }
    const cl_dcl_keyword* k = keyword_row(row);
    // The keyword's field picks one of the DCL_COMMAND_LIST_COUNT lists. A field of 16 or more, or
    // no current item, gives -1 and leaves the previous list target in place.
    if (!current_record || !k || k->field >= unsigned(DCL_COMMAND_LIST_COUNT)) {
        ZNOTE("Current control not set in dcl_start_command_list. symno: %d", row);
        return -1;
    }
    // Later command lines go to this item and list until the next list starts.
    m_list_item = current_record;
    m_list_index = int(k->field);
    return 0;
}

// Appends a named line to the current command list and opens it, so that following parameters
// attach to it. This returns -1 when no item exists or no list has been started.
int cl_dcl_loader::dcl_start_command(const CString& name, const CString& text)
{
    if (skip) return 0;
    if (!text.IsEmpty()) ZTRACE("dcl_start_command: %s: %s", name.GetString(), text.GetString());
    if (!current_record) {
        ZNOTE("current_control is empty in dcl_start_command");
        return -1;
    }
    if (!m_list_item || !dialog) {
        ZNOTE("current_command_list is empty in dcl_start_command");
        return -1;
    }
    dialog->add_command_line(m_list_item, m_list_index, name);
    m_line_open = true;
    m_line_item = m_list_item;
    m_line_list = m_list_index;
    m_line_name = name;
    return 0;
}

// A parameter goes to the last line of the list that was recorded when the line opened. With no
// open line, the parameter is dropped with a note.
void cl_dcl_loader::dcl_add_parameter(const CString& text, UINT type)
{
    if (skip) return;
    if (!m_line_open || !dialog) {
        ZNOTE("current_command_line is empty in dcl_add_parameter");
        return;
    }
    dialog->add_command_parameter(m_line_item, m_line_list, text, type);
}

// ---- included controls -----------------------------------------------------------------------

void cl_dcl_loader::dlg_resolve_includes(cl_dcl_dialog* target, cl_dcl_item* item)
{
    // Points the loader at the target dialog while its items are resolved, so that make_item and
    // add_item work on that dialog. The previous dialog is restored afterwards, also when
    // cl_dcl_abort stops the walk.
    if (!target || !item) return;
    cl_dcl_dialog* saved = dialog;
    dialog = target;
    // Holds the names of the includes being expanded on the current path from the root, which is
    // how cycles are found.
    std::vector<CString> chain;
    try {
        resolve_item(item, chain);
    } catch (const cl_dcl_abort&) {
        // the error limit: the rest stays unresolved, and the load has failed anyway
    }
    dialog = saved;
}

// Makes the item an object of the class of the control type, in the same place of the tree
// and of the dialog's items; its command lists and value table move with it.
cl_dcl_item* cl_dcl_loader::replace_with_class(cl_dcl_item* item, unsigned control_type)
{
    // The item is returned unchanged when its type needs no class of its own, or when it is not
    // the entry at its own index in the item table.
    if (!dialog->type_has_own_class(control_type) || item->index < 0 || item->index >= dialog->item_count() ||
        dialog->item_at(item->index) != item)
        return item;
    // The copy is made without a parent, so nothing is appended. It takes the old item's place
    // through the link edits below.
    cl_dcl_item* copy = dialog->make_item(item->name, control_type, nullptr);
    copy->index = item->index;
    copy->control_id = item->control_id;
    copy->modeless = item->modeless;
    copy->always_on_top = item->always_on_top;
    copy->minimizable = item->minimizable;
    copy->source_file = item->source_file;
    copy->source_line = item->source_line;
    // The record is not copied, because the only caller overwrites it from the prototype right
    // after this.
    copy->dcl_values = item->dcl_values;
    dialog->move_command_lists(item, copy);
    copy->parent = item->parent;
    copy->next_sibling = item->next_sibling;
    copy->first_child = item->first_child;
    copy->last_child = item->last_child;
    // Children now belong to the copy.
    for (cl_dcl_item* c = copy->first_child; c; c = c->next_sibling) c->parent = copy;
    // Either the parent's first_child or the previous sibling's next_sibling pointed at the old
    // item, and the loop redirects that previous sibling.
    if (cl_dcl_item* p = item->parent) {
        if (p->first_child == item) {
            p->first_child = copy;
        } else {
            for (cl_dcl_item* c = p->first_child; c; c = c->next_sibling)
                if (c->next_sibling == item) c->next_sibling = copy;
        }
        if (p->last_child == item) p->last_child = copy;
    }
    // The old item is freed here, so callers must continue with the returned pointer.
    dialog->set_item_at(item->index, copy);
    delete item;
    return copy;
}

// Reports an error about an item at the place where the file wrote it.
void cl_dcl_loader::item_error(const cl_dcl_item* item, const CString& message)
{
    // Reports at the file and line where the item was read, when those were recorded. The loader's
    // current position is restored even if dlg_error throws, as it does at the error limit.
    CString saved_file = current_file_name;
    int saved_line = line_number;
    if (!item->source_file.IsEmpty()) {
        current_file_name = item->source_file;
        line_number = item->source_line;
    }
    try {
        dlg_error(message);
    } catch (...) {
        current_file_name = saved_file;
        line_number = saved_line;
        throw;
    }
    current_file_name = saved_file;
    line_number = saved_line;
}

// Walks depth first, turning each include whose name matches a prototype into a copy of that
// prototype. For example, if prototype A includes B and B includes A, A is on the chain while B is
// expanded, so the inner A is reported as including itself. The size check adds the prototype's
// whole subtree, root included, to the current item count.
void cl_dcl_loader::resolve_item(cl_dcl_item* item, std::vector<CString>& chain)
{
    bool pushed = false;
    // With no prototypes defined, no lookup happens, and every include is then reported as not
    // found.
    if (item->control_type == DCL_TYPE_INCLUDE && !dialog->prototypes.IsEmpty()) {
        cl_dcl_item* prototype = dialog->find_prototype(item->name);
        if (prototype && std::find(chain.begin(), chain.end(), item->name) != chain.end()) {
            item_error(item, CString("Control includes itself: ") + item->name);
            return;
        }
        if (prototype && dialog->item_count() + subtree_size(prototype) > DCL_MAX_DIALOG_ITEMS) {
            item_error(item, CString("Too many controls in dialog: ") + item->name);
            return;
        }
        if (prototype) {
            CString included = item->name;
            item = replace_with_class(item, prototype->control_type);
            // Set even when replace_with_class kept the old item. The copied children are resolved
            // by the loop below, so includes nested inside the prototype are expanded with this
            // name on the chain.
            item->control_type = prototype->control_type;
            dlg_copy_prototype(dialog, item, prototype);
            chain.push_back(included);
            pushed = true;
        }
    }
    if (item->control_type == DCL_TYPE_INCLUDE) item_error(item, CString("Control to include not found: ") + item->name);
    for (cl_dcl_item* child = item->first_child; child;) {
        // The next sibling is read first, because resolving the child may delete it and replace
        // it.
        cl_dcl_item* next = child->next_sibling;
        resolve_item(child, chain);
        child = next;
    }
    // Popped so that other branches may include the same prototype.
    if (pushed) chain.pop_back();
}
