// The picker's category tree: the tree records loaded from the model's materials and the
// material index, the tree control built from them, and the materials of the chosen category.
#include "zev_material_library_tree.h"

#include "zev/app/zev_host.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_sleep_dialog.h"
#include "zev/base/zev_trace.h"
#include "zev_get_skp_files.h"
#include "zev_material_index.h"
#include "zev_material_picker_actions.h"
#include "zev_select_material_dlg.h"

namespace {

CString translate(const char* text) { return get_language_handler().translate(text); }

}  // namespace

// Walks the host's active model, then its materials, then the current material, then its display
// name, and returns an empty name if there is no host or any step gives nil.
CString current_model_material_display_name()
{
    cl_zev_host* ruby = zev_host();
    if (!ruby) return CString();
    try {
        zev_host_value model = ruby->get_active_model();
        if (zev_host_is_nil(model)) return CString();
        zev_host_value materials = ruby->run_func0(model, "materials");
        if (zev_host_is_nil(materials)) return CString();
        zev_host_value current = ruby->run_func0(materials, "current");
        if (zev_host_is_nil(current)) return CString();
        zev_host_value name = ruby->run_func0(current, "display_name");
        return zev_host_is_nil(name) ? CString() : ruby->text_of_value(name);
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZTRACE("The model's current material cannot be read");
        return CString();
    }
}

// Rebuilds the control from the records in order, storing each record's index as its item data.
// level_items[k] holds the last item inserted at level k, which is the parent of the next level
// k+1 items. Returns the last item whose name equals selected_name, or null if none does.
HTREEITEM fill_libtree_control(CTreeCtrl& tree, const cl_material_libtree_data& data, const CString& selected_name,
                               CArray<HTREEITEM>& level_items)
{
    tree.DeleteAllItems();
    level_items.RemoveAll();
    HTREEITEM remembered = nullptr;
    for (int i = 0; i < data.items.GetSize(); ++i) {
        const cl_material_libtree_item& item = data.items[i];
        const int level = item.level;
        HTREEITEM parent = TVI_ROOT;
        if (level != 0) {
            // A record is skipped if its parent branch is not open. For example, after items at
            // levels 0 and 1, level_items has size 2, so a record at level 3 fails because 3 > 2.
            if (level < 0 || level > level_items.GetSize() || !level_items[level - 1]) {
                ZERROR("Incorrect hmenu level encountered %d.", level);
                continue;
            }
            parent = level_items[level - 1];
        }
        // Image 0 is shown normally and image 1 when selected. The lParam is the record's index
        // into data.items.
        HTREEITEM h = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, item.name, 0, 1, 0, 0,
                                      LPARAM(i), parent, TVI_LAST);
        if (!h) {
            ZERROR("Could not create tree control item for: %s.", item.name.GetString());
            continue;
        }
        if (item.name == selected_name) {
            remembered = h;
            ZTRACE("m_sCurItem  %s", item.name.GetString());
        }
        while (level_items.GetSize() <= level) level_items.Add(nullptr);
        level_items[level] = h;
        // A new item at this level ends the branches below it.
        for (int deeper = level + 1; deeper < level_items.GetSize(); ++deeper) level_items[deeper] = nullptr;
    }
    return remembered;
}

// Replaces the record's materials with a copy of the model's materials. Returns the index of the
// first one named selected_name, or -1 if the index is out of range or no name matches.
int fill_model_materials_item(cl_select_material_dlg& dlg, int item_index, const CString& selected_name)
{
    if (item_index < 0 || item_index >= dlg.m_libtree.items.GetSize()) return -1;
    CArray<cl_material_libtree_material>& materials = dlg.m_libtree.items[item_index].materials;
    materials.Copy(dlg.m_model_materials);
    for (int i = 0; i < materials.GetSize(); ++i)
        if (materials[i].name == selected_name) return i;
    return -1;
}

void fill_material_libtree(cl_select_material_dlg& dlg)
{
    // Runs only once: records that are already loaded, or a control without a window, leave
    // everything as it is.
    if (dlg.m_libtree.items.GetSize() > 0 || !dlg.m_tree.GetSafeHwnd()) return;
    dlg.m_tree.DeleteAllItems();
    cl_global_variable_array& store = get_global_variable_array();
    const CString selected = store.get_global_String("sff_skm_smaterial_name", false, 0);
    store.get_global_String("sff_skm_desc", false, 0);
    store.get_global_String("sff_skm_fullpath", false, 0);

    // The in-model record is added before its materials are filled. fill_model_materials_item
    // returns -1 and changes nothing if IN_MODEL_CATEGORY is not a valid record index.
    cl_material_libtree_item in_model;
    in_model.name = IN_MODEL_NAME;
    dlg.m_libtree.items.Add(in_model);
    int current = fill_model_materials_item(dlg, IN_MODEL_CATEGORY, selected);
    if (current >= 0) dlg.m_libtree.current_material_index = current;

    cl_sleep_dialog wait(translate("Corvisk Materials"),
                         translate("Loading Material Libraries") + "\n" +
                             translate("This may take a few minutes the first time.") + "\n" + translate("Please wait..."),
                         &dlg);
    wait.set_progress(0, "Loading Materials Libraries");
    wait.set_progress(80, "Loading Generic Material Library");
    // The library categories are placed one level under a LIBRARY_ROOT_NAME category. Whether the
    // file could be opened is not checked here.
    dlg.add_file_to_list(get_skm_files_csv_name(), LIBRARY_ROOT_NAME);
    wait.close();
}

void cl_select_material_dlg::add_file_to_list(CString path, CString root_name)
{
    read_material_index_file(path, root_name, m_libtree);
}

void cl_select_material_dlg::show_libtree()
{
    m_busy = 1;
    if (m_tree.GetSafeHwnd()) {
        // The remembered category is matched by name, not by record index.
        HTREEITEM remembered = fill_libtree_control(m_tree, m_libtree, m_selected_category, m_level_items);
        HTREEITEM first = m_tree.GetRootItem();
        if (first) m_tree.Expand(first, TVE_EXPAND);
        // Selects the item matching m_selected_category, otherwise the first root item. Nothing is
        // selected when the tree is empty.
        if (remembered || first) m_tree.SelectItem(remembered ? remembered : first);
    }
    m_busy = 0;
}

// Makes index the current category and fills the shown list from that record's materials.
void show_category_materials(cl_select_material_dlg& dlg, int index)
{
    if (!dlg.m_tree.GetSafeHwnd()) return;
    dlg.m_current_category = index;
    // Choosing any other category turns a model origin into a library origin. The in-model
    // category sets the origin back to model and reloads the model's materials.
    if (dlg.m_material_origin == MATERIAL_ORIGIN_MODEL) dlg.m_material_origin = MATERIAL_ORIGIN_LIBRARY;
    if (index == IN_MODEL_CATEGORY) {
        dlg.m_material_origin = MATERIAL_ORIGIN_MODEL;
        dlg.m_selected_display_name = current_model_material_display_name();
        fill_material_array(dlg, dlg.m_category_text, dlg.m_thumbnails);
        fill_model_materials_item(dlg, IN_MODEL_CATEGORY, "");
    }
    if (CWnd* edit = dlg.GetDlgItem(IDC_MATL_EDIT)) edit->Invalidate();
    enable_replace_buttons(dlg);

    dlg.m_shown_materials.RemoveAll();
    // An index of -1 only empties the list, without refilling the list control. Any other invalid
    // index refills the control with an empty list.
    if (index == -1) return;
    if (index < 0 || index >= dlg.m_libtree.items.GetSize()) {
        dlg.FillMyListCtrl(-1);
        return;
    }
    dlg.m_shown_materials.Copy(dlg.m_libtree.items[index].materials);
    // When a category has no materials of its own, its tree node is expanded instead.
    if (dlg.m_shown_materials.GetSize() == 0) {
        if (HTREEITEM selected = dlg.m_tree.GetSelectedItem()) dlg.m_tree.Expand(selected, TVE_EXPAND);
    }
    dlg.FillMyListCtrl(-1);
}
