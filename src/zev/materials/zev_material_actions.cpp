// The material picker's actions on the model's materials: Edit (or add) the selected material,
// New, Assign library materials to model materials and Apply them in one undoable operation
// with backups, Clear All, Undo from the backups, and the right-click menus of the two lists.
#include <vector>

#include "platform/ui/menu.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_progress.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_text_box.h"
#include "zev/imaging/zev_list_thumbnails.h"
#include "zev_material_library_tree.h"
#include "zev_material_list.h"
#include "zev_material_picker_actions.h"
#include "zev_material_selection.h"
#include "zev_material_thumbnails.h"
#include "zev_script_functions.h"
#include "zev_select_material_dlg.h"

namespace {

// Dialog shown by material_new to ask for the new material's name.
constexpr const char* NEW_MATERIAL_DIALOG = "lumivex_new_material";
constexpr const char* RENAME_TITLE = "Rename SketchUp Material";
// Size of the pictures drawn in replace-list rows.
constexpr int REPLACE_PICTURE_WIDTH = 32;
constexpr int REPLACE_PICTURE_HEIGHT = 16;
// Menu command ids; TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is dismissed, so
// both ids are nonzero.
constexpr int MENU_ASSIGN = 1;
constexpr int MENU_RENAME_OR_ADD = 2;

cl_global_variable_array& store() { return get_global_variable_array(); }
CString setting(const char* name) { return store().get_global_String(name, false, 0); }

CString lower(CString text)
{
    text.MakeLower();
    return text;
}

CString with_slashes(CString path)
{
    path.Replace('\\', '/');
    return path;
}

bool model_has_material(const CString& name)
{
    cl_zev_host* ruby = zev_host();
    // False when there is no host as well as when the model has no material of that name.
    return ruby && !zev_host_is_nil(ruby->get_model_material(name));
}

// start_operation(text) or commit_operation on the active model; nothing without one.
void model_operation(const char* method, const CString* text)
{
    cl_zev_host* ruby = zev_host();
    if (!ruby) return;
    zev_host_value model = ruby->get_active_model();
    if (zev_host_is_nil(model)) return;
    // With text the method is called with one host string; without, with no arguments.
    zev_host_value argument = text ? ruby->host_text(*text) : zev_host_nil();
    ruby->call_method(model, method, text ? 1 : 0, text ? &argument : nullptr);
}

// The selected rows of a list, in order.
std::vector<int> selected_rows(CListCtrl& list)
{
    std::vector<int> rows;
    if (!list.GetSafeHwnd()) return rows;
    // Stops after at most as many rows as the list holds, so a repeating GetNextItem result cannot
    // loop forever.
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0 && rows.size() < size_t(list.GetItemCount());
         r = list.GetNextItem(r, LVNI_SELECTED))
        rows.push_back(r);
    return rows;
}

// The model-material record of a replace-list row, or null.
cl_material_libtree_material* replace_record(cl_select_material_dlg& dlg, int row)
{
    // A row's item data indexes m_model_materials; an index outside it gives null, and callers
    // skip that row.
    const int d = int(dlg.m_replace_list.GetItemData(row));
    return d >= 0 && d < dlg.m_model_materials.GetSize() ? &dlg.m_model_materials[d] : nullptr;
}

int assigned_count(const cl_select_material_dlg& dlg)
{
    int n = 0;
    for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i) n += dlg.m_model_materials[i].assigned_material.IsEmpty() ? 0 : 1;
    return n;
}

// The row's picture again: the material's own thumbnail (or colour), with the assigned one beside it.
void redraw_replace_row(cl_select_material_dlg& dlg, int row, cl_material_libtree_material& m, bool with_assigned)
{
    // The picture is redrawn only for rows that have an image slot; with_assigned draws
    // second_image beside the material's own.
    if (m.replace_image_index >= 0)
        add_thumbnail_to_image_list(&dlg, &dlg.m_replace_list, dlg.m_replace_small_images.GetSafeHandle(),
                                    m.replace_image_index, true, m.color, 0, 0, REPLACE_PICTURE_WIDTH,
                                    REPLACE_PICTURE_HEIGHT, 0, 0, 0, 0, 0,
                                    m.thumbnail.shown(), with_assigned ? &m.second_image.get() : nullptr);
    // The row text is remade in either case.
    dlg.m_replace_list.SetItemText(row, 0, replace_row_text(m));
    dlg.m_replace_list.Invalidate();
}

void clear_assignment(cl_select_material_dlg& dlg, int row, cl_material_libtree_material& m)
{
    m.assigned_material.Empty();
    m.assigned_full_path.Empty();
    // The assigned display name goes too, or the row would show the cleared assignment again
    // the next time its text is made.
    m.assigned_display_name.Empty();
    m.second_image = cl_ext_image();
    redraw_replace_row(dlg, row, m, false);
    // The cleared row is also deselected.
    dlg.m_replace_list.SetItemState(row, 0, LVIS_SELECTED);
}

// The display name of the model's current material, or the fallback when there is none.
CString current_display_name_or(const CString& fallback)
{
    CString name = current_model_material_display_name();
    return name.IsEmpty() ? fallback : name;
}

// A library material's path as the scripts can open it: a folder relative to the library (as
// an index may hold it) is made whole.
CString whole_library_path(const CString& path)
{
    CString windows = path;
    windows.Replace('/', '\\');
    // Absolute paths and "generic:" entries (checked without regard to case) come back as given,
    // with backslashes.
    if (is_absolute_folder(windows) || lower(windows).Left(8) == "generic:") return windows;
    cl_material_libtree_material m;
    const int cut = windows.ReverseFind('\\');
    // A relative "Wood\oak.skm" is split into folder "Wood" and file "oak.skm" and resolved by
    // material_file_path; a bare file name has no folder and is returned unchanged.
    m.folder = cut >= 0 ? windows.Left(cut) : CString();
    m.file = cut >= 0 ? windows.Mid(cut + 1) : windows;
    return m.folder.IsEmpty() ? windows : material_file_path(m);
}

CString backup_file(const cl_material_libtree_material& m)
{
    // Material_undo builds the same name inside the undo folder, so both must stay in step.
    return material_undo_folder() + "\\" + material_safe_file_name(m.name) + ".skm";
}

void rename_model_material(cl_select_material_dlg& dlg, const CString& old_name, const CString& display_name)
{
    cl_input_box box(&dlg);
    box.m_title = RENAME_TITLE;
    box.m_prompt = "Enter new Material name.";
    box.m_text = display_name;
    if (box.DoModal() != IDOK) return;
    CString entry = box.m_text;
    entry.Trim();
    // An empty entry or the unchanged name is reported and nothing is renamed.
    if (entry.IsEmpty() || entry == display_name) {
        do_message_box("Material name: '" + entry + "' was not changed.", RENAME_TITLE, MB_OK, &dlg);
        return;
    }
    // The new name must differ from every model material's display name and assigned material
    // name.
    for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i) {
        const cl_material_libtree_material& m = dlg.m_model_materials[i];
        if (m.display_name == entry) {
            do_message_box("Material name: '" + entry + "' is already being used in this model.", RENAME_TITLE, MB_OK, &dlg);
            return;
        }
        if (m.assigned_material == entry) {
            do_message_box("Material [base] name: '" + entry + "' is already being used in this model.", RENAME_TITLE,
                           MB_OK, &dlg);
            return;
        }
    }
    ZTRACE("Rename material: %s -> %s", old_name.GetString(), entry.GetString());
    const CString operation = "ZEV Rename material";
    // Start and commit wrap the rename script so it forms one operation on the model.
    model_operation("start_operation", &operation);
    run_script_function(zev_script::RENAME_MATERIAL, {old_name, entry});
    model_operation("commit_operation", nullptr);

    // The dialog's records are renamed in place instead of being read from the model again; any
    // match on name or display name sets both to the new name.
    for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i) {
        cl_material_libtree_material& m = dlg.m_model_materials[i];
        if (m.name == old_name || m.display_name == old_name) {
            ZTRACE("%s <> %s", m.name.GetString(), entry.GetString());
            m.name = m.display_name = entry;
        }
        if (m.assigned_material == old_name || m.assigned_display_name == old_name)
            m.assigned_material = m.assigned_display_name = entry;
    }
    for (int i = 0; i < dlg.m_shown_materials.GetSize(); ++i) {
        cl_material_libtree_material& m = dlg.m_shown_materials[i];
        if (m.name == old_name || m.display_name == old_name) m.name = m.display_name = entry;
    }
    dlg.m_selected_display_name = entry;
    store().set_global_String("sff_material_selected_material", entry, 0);
    store().set_global_String("sff_material_display_name", entry, 0);
    // List texts are replaced only outside thumbnail mode (m_thumbnails 0).
    if (dlg.m_thumbnails == 0)
        for (int row : selected_rows(dlg.m_list)) dlg.m_list.SetItemText(row, 0, entry);
    dlg.m_list.Invalidate();
    // Every replace-list row's text is remade, as any of them may show the old name as its
    // assignment.
    for (int r = 0; r < dlg.m_replace_list.GetItemCount(); ++r)
        if (cl_material_libtree_material* m = replace_record(dlg, r)) dlg.m_replace_list.SetItemText(r, 0, replace_row_text(*m));
    dlg.m_replace_list.Invalidate();
}

void add_and_edit(cl_select_material_dlg& dlg)
{
    // The first call adds the selected library material; after the rebuild, the row whose item
    // data is the last index is selected alone and the second call works on it.
    material_edit(dlg);
    if (dlg.m_tree.GetSelectedItem() != dlg.m_tree.GetRootItem()) dlg.rebuild_tree_and_show_model();
    const int rows = dlg.m_list.GetItemCount();
    int chosen = -1;
    for (int r = 0; r < rows; ++r) {
        if (int(dlg.m_list.GetItemData(r)) == rows - 1) {
            chosen = r;
        } else {
            dlg.m_list.SetItemState(r, 0, LVIS_SELECTED);
        }
    }
    if (chosen >= 0) {
        dlg.m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        dlg.m_list.EnsureVisible(chosen, FALSE);
    }
    material_edit(dlg);
    if (chosen >= 0) dlg.m_list.EnsureVisible(chosen, FALSE);
    dlg.m_list.Invalidate();
}

}  // namespace

CString material_undo_folder()
{
    CString folder;
    folder.Format("%s\\%s", get_temporary_directory().GetString(), "ZEV_SKP_MATERIAL_RESET");
    // Collapses the doubled backslash that a temporary folder ending in one would give.
    folder.Replace("\\\\", "\\");
    return folder;
}

void material_edit(cl_select_material_dlg& dlg)
{
    // Only the first selected row is used.
    const int row = dlg.m_list.GetSafeHwnd() ? dlg.m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row < 0) return;
    const int index = int(dlg.m_list.GetItemData(row));
    if (index < 0 || index >= dlg.m_shown_materials.GetSize()) return;
    // Taken by value, so the record stays as read while the list is rebuilt below.
    const cl_material_libtree_material m = dlg.m_shown_materials[index];
    if (m.display_name == DEFAULT_MATERIAL_NAME) {
        do_message_box("Cannot Edit the Default Material.", "Select Material to Place or Edit", MB_OK, &dlg);
        return;
    }
    if (m.in_model) {
        // The model's own material: its category shown again and the material selected in it.
        HTREEITEM selected = dlg.m_tree.GetSelectedItem();
        // The category to show comes from the selected tree item's data, or IN_MODEL_CATEGORY when
        // nothing is selected.
        const int category = selected ? int(dlg.m_tree.GetItemData(selected)) : IN_MODEL_CATEGORY;
        ZTRACE("show_materials itree_index %d", category);
        show_category_materials(dlg, category);
        int found = -1;
        for (int r = 0; r < dlg.m_list.GetItemCount() && found < 0; ++r)
            if (int(dlg.m_list.GetItemData(r)) == index) found = r;
        if (found >= 0) {
            dlg.m_list.EnsureVisible(found, FALSE);
            material_selection_changed(dlg, found);
            select_list_item_by_display_name(dlg, found);
        }
        return;
    }
    // An existing library file with this extension is placed instead of being added by name.
    if (ends_with_nocase(m.file, ".kwomaterial") && !m.folder.IsEmpty() &&
        does_file_exist(m.folder + "\\" + m.file, "Material file", 1)) {
        place_selected_library_material(dlg, false);
        return;
    }
    // The scripts read the name from sff_material_name after SET_MATERIAL_GLOBALS, so it is stored
    // first.
    const CString name = unique_model_material_name(m.name);
    store().set_global_String("sff_material_name", name, 0);
    run_script_function(zev_script::SET_MATERIAL_GLOBALS);
    // When the unique name is the default material's, nothing is added and only the shown name
    // changes.
    if (name != DEFAULT_MATERIAL_NAME) {
        run_script_function(zev_script::ADD_SELECTED_MATERIAL_TO_MODEL);
        dlg.m_selected_display_name = current_display_name_or(dlg.m_selected_display_name);
    } else {
        dlg.m_selected_display_name = name;
    }
}

void material_new(cl_select_material_dlg& dlg)
{
    CString base = "Material";
    CString entered;
    for (;;) {
        CString proposal;
        // Proposes the first unused "MaterialN": with Material1 and Material2 in the model it
        // offers Material3; the n limit ends the search after one more number than there are
        // materials.
        for (int n = 1;; ++n) {
            proposal.Format("%s%d", base.GetString(), n);
            bool used = false;
            for (int i = 0; i < dlg.m_model_materials.GetSize() && !used; ++i) used = dlg.m_model_materials[i].name == proposal;
            if (!used || n > dlg.m_model_materials.GetSize()) break;
        }
        store().set_global_String("slx_new_material_name", proposal, 0);
        // Any dialog result other than 1 ends without creating a material.
        if (dlg_load_dialog_or_sub(NEW_MATERIAL_DIALOG, &dlg, "", 0, 0, true) != 1) return;
        entered = setting("slx_new_material_name");
        entered.Trim();
        CString problem;
        if (entered.IsEmpty())
            problem = "A new material needs a name.";
        else if (model_has_material(entered))
            problem.Format("Material named: '%s' already exists in model.", entered.GetString());
        if (problem.IsEmpty()) break;
        if (do_message_box(problem, "Create Material", MB_RETRYCANCEL, &dlg) != IDRETRY) return;
        // After Retry the entered text becomes the base of the next proposal: "Wall" already used
        // leads to "Wall1" being offered.
        if (!entered.IsEmpty()) base = entered;
    }
    dlg.m_selected_display_name = entered;
    store().set_global_String("sff_material_name", entered, 0);
    run_script_function(zev_script::SET_MATERIAL_GLOBALS);
    run_script_function(zev_script::ADD_NEW_MATERIAL_TO_MODEL);
    dlg.m_selected_display_name = current_display_name_or(dlg.m_selected_display_name);
    dlg.rebuild_tree_and_show_model();
}

void material_assign(cl_select_material_dlg& dlg)
{
    // Assign uses the picker's current selection as kept in these settings.
    const CString material = setting("sff_material_selected_material");
    const CString full_path = setting("sff_material_selected_fullpath");
    const CString display_name = setting("sff_material_display_name");
    const std::vector<int> rows = selected_rows(dlg.m_replace_list);
    for (int row : rows) {
        cl_material_libtree_material* m = replace_record(dlg, row);
        if (!m) continue;
        m->assigned_material = material;
        m->assigned_full_path = full_path;
        m->assigned_display_name = display_name;
        // A current preview of zero width is replaced by the fallback picture.
        m->second_image = dlg.m_current_preview.GetWidth() > 0 ? dlg.m_current_preview : dlg.m_fallback_preview;
        redraw_replace_row(dlg, row, *m, true);
        ZTRACE("Item %d was selected!  index: %d", row, int(dlg.m_replace_list.GetItemData(row)));
    }
    if (rows.empty()) {
        do_message_box("No Materials in the model were selected to replace.\nSelect a material in the Replace tab window first.",
                       "", MB_OK, &dlg);
        ZTRACE("No items were selected!\n");
    }
    enable_replace_buttons(dlg);
}

void material_apply(cl_select_material_dlg& dlg)
{
    // With nothing assigned no undo folder, progress or operation is made.
    const int n = assigned_count(dlg);
    if (n == 0) return;
    const CString undo_folder = material_undo_folder();
    make_folder(undo_folder, "Material reset folder");
    zev_open_progress(&dlg);
    const CString operation = "ZEV Map/Replace materials";
    model_operation("start_operation", &operation);
    int k = 0;
    // k counts assigned materials for the progress: the second of three shows 2*100/3, i.e. 66.
    for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i) {
        const cl_material_libtree_material m = dlg.m_model_materials[i];
        if (m.assigned_material.IsEmpty()) continue;
        ++k;
        CString text;
        text.Format("%d/%d. Replacing %s with %s", k, n, m.name.GetString(), m.assigned_material.GetString());
        zev_show_progress(k * 100 / n, "Replacing Materials", text);
        // The lower-cased path chooses the branch by its ending, so extensions match regardless of
        // case.
        const CString path = lower(m.assigned_full_path);
        if (path.str().ends_with(".skm")) {
            // The first backup of a material is kept, so Undo goes back to before the first Apply.
            if (!does_file_exist(backup_file(m), "Material backup", 1))
                run_script_function(zev_script::SAVE_MODEL_MATERIAL_TO_FOLDER, {m.name, with_slashes(undo_folder)});
            const CString file = with_slashes(whole_library_path(m.assigned_full_path));
            ZTRACE("Load %s", file.GetString());
            run_script_function(zev_script::IMPORT_SKM, {file, m.name});
        } else if (path.str().ends_with(".kwomaterial")) {
            // The override base name is cleared before the apply script runs.
            store().set_global_String("slx_kwomaterial_override_base_name", "", 0);
            run_script_function(zev_script::APPLY_LIBRARY_MATERIAL,
                                {m.name, with_slashes(whole_library_path(m.assigned_full_path))});
        } else if (path.Left(8) == "generic:") {
            // Assignments to "generic:" entries are left out and change nothing.
            continue;  // the partner texture tables are empty
        } else {
            ZTRACE("Map: %s to %s", m.assigned_material.GetString(), m.name.GetString());
            // Any other assignment is applied as a model material onto this one.
            run_script_function(zev_script::APPLY_MODEL_MATERIAL,
                                {m.assigned_material, m.name, with_slashes(m.assigned_full_path)});
        }
    }
    zev_close_progress();
    // The operation is committed after the progress window closes, so all replacements form one
    // model operation.
    model_operation("commit_operation", nullptr);
}

void material_clear_all(cl_select_material_dlg& dlg)
{
    const int n = assigned_count(dlg);
    if (n == 0) {
        do_message_box("No Materials are Assigned.", "", MB_OK, &dlg);
        return;
    }
    CString question;
    if (n == 1) {
        // With exactly one assignment the question names that material.
        for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i)
            if (!dlg.m_model_materials[i].assigned_material.IsEmpty())
                question.Format("Clear Assignment from Material: '%s'?", dlg.m_model_materials[i].display_name.GetString());
    } else {
        question.Format("Clear Assignment from all %d Materials?", n);
    }
    if (do_message_box(question, "Clear Assignments", MB_OKCANCEL, &dlg) != IDOK) return;
    // Every row with a record is cleared, assigned or not, which also deselects all rows.
    for (int r = 0; r < dlg.m_replace_list.GetItemCount(); ++r) {
        cl_material_libtree_material* m = replace_record(dlg, r);
        if (!m) continue;
        clear_assignment(dlg, r, *m);
        ZTRACE("Clear All: %d. %s %d", r, m->name.GetString(), m->replace_image_index);
    }
    enable_replace_buttons(dlg);
}

void material_undo(cl_select_material_dlg& dlg)
{
    std::vector<int> backed_up;
    // Undo loads each material that has a backup file, whether or not it is still assigned; the
    // backups stay in the folder afterwards.
    for (int i = 0; i < dlg.m_model_materials.GetSize(); ++i)
        if (does_file_exist(backup_file(dlg.m_model_materials[i]), "Material backup", 1)) backed_up.push_back(i);
    if (backed_up.empty()) return;
    CString folder = with_slashes(material_undo_folder());
    // The scripts get a path with forward slashes, so a trailing "/" is added before file names
    // are appended.
    if (folder.Right(1) != "/") folder += "/";
    zev_open_progress(&dlg);
    const int n = int(backed_up.size());
    int k = 0;
    for (int i : backed_up) {
        const cl_material_libtree_material m = dlg.m_model_materials[i];
        ++k;
        CString text;
        text.Format("%d/%d Loading Material: %s", k, n, m.name.GetString());
        zev_show_progress(k * 100 / n, "Load Material Style", text);
        // Named the same way as backup_file, with forward slashes.
        const CString file = folder + material_safe_file_name(m.name) + ".skm";
        ZTRACE("Load %s", file.GetString());
        run_script_function(zev_script::IMPORT_SKM, {file, m.name});
    }
    zev_close_progress();
}

void material_list_menu(cl_select_material_dlg& dlg)
{
    const CString material = setting("sff_material_selected_material");
    const CString display_name = setting("sff_material_display_name");
    ZTRACE("sff_material_selected_material: %s", material.GetString());
    ZTRACE("sff_material_display_name: %s", display_name.GetString());
    // No menu appears while no material is selected.
    if (display_name.IsEmpty()) return;
    const bool model = dlg.m_material_origin == MATERIAL_ORIGIN_MODEL;
    CMenu menu;
    menu.CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, MENU_ASSIGN, "Assign");
    // The second item renames a model material, or adds and edits a library one.
    AppendMenuA(menu, MF_STRING, MENU_RENAME_OR_ADD, model ? "Rename" : "Add and Edit");
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, dlg.GetSafeHwnd(), nullptr);
    menu.DestroyMenu();
    if (chosen == MENU_ASSIGN)
        material_assign(dlg);
    else if (chosen == MENU_RENAME_OR_ADD && model)
        rename_model_material(dlg, material, display_name);
    else if (chosen == MENU_RENAME_OR_ADD)
        add_and_edit(dlg);
}

void replace_list_clear_selected(cl_select_material_dlg& dlg)
{
    const std::vector<int> rows = selected_rows(dlg.m_replace_list);
    int assigned = 0;
    CString one_name;
    for (int row : rows) {
        ZTRACE("Item %d was selected!  index: %d", row, int(dlg.m_replace_list.GetItemData(row)));
        // Counts the selected rows that have an assignment and remembers one name for the
        // question.
        if (cl_material_libtree_material* m = replace_record(dlg, row); m && !m->assigned_material.IsEmpty()) {
            ++assigned;
            one_name = m->name;
        }
    }
    if (rows.empty()) {
        do_message_box("No materials in the model were selected to replace.", "", MB_OK, &dlg);
        ZTRACE("No items were selected!\n");
        return;
    }
    // When none of the selected rows is assigned, nothing is asked or changed.
    if (assigned == 0) return;
    CString question;
    if (assigned == 1)
        question.Format("Clear Assignment from %s?", ("selected Material: " + one_name).GetString());
    else
        question.Format("Clear Assignment from all %d selected Materials?", assigned);
    if (do_message_box(question, "Clear Assignments", MB_OKCANCEL, &dlg) != IDOK) return;
    // Every selected row with a record is cleared, including unassigned ones, which deselects
    // them.
    for (int row : rows)
        if (cl_material_libtree_material* m = replace_record(dlg, row)) clear_assignment(dlg, row, *m);
    enable_replace_buttons(dlg);
}
