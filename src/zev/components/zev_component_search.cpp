// Finding a component in the library dialog: by the part number placed last, through the part
// search dialog, and on the component warehouse's web page; and the thumbnails of component
// files and of the model's definitions.
#include <cstdio>

#include "platform/gdi.h"
#include "platform/shell_thumbnail.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/materials/zev_script_functions.h"
#include "zev_skp_lib_select_dlg.h"
#include "zev_skp_part_search_dlg.h"

namespace {

// Lets the library dialog find a part, show it, and load thumbnails. A found part is shown by
// selecting its tree category with a depth-first walk, then selecting and choosing its list row
// through choose_part_row. The part search dialog exchanges its pattern, search type and chosen
// result index through named global variables. A model definition's thumbnail is saved by a script
// function that reports its file through another global.
CString translate(const char* text) { return get_language_handler().translate(text); }

// Selects the part's row (found by the part index it carries) and chooses it.
void choose_part_row(cl_skp_lib_select_dlg& dlg, const CString& number)
{
    // If a number repeats, the last match wins; with no match part stays -1, and a negative row
    // from row_of_part ends the call.
    int part = -1;
    for (int i = 0; i < dlg.m_data->parts.GetSize(); ++i)
        if (dlg.m_data->parts[i].part_number == number) part = i;
    const int row = dlg.row_of_part(part);
    if (row < 0) return;
    dlg.m_list.EnsureVisible(row, FALSE);
    dlg.m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.OnPartListCheckbox(row);
}

}  // namespace

// Each sibling is tested before its children are searched, and the first item whose data equals
// the category is selected. Returns false when nothing under first matches, including when first
// is null.
bool cl_skp_lib_select_dlg::select_tree_item_by_category(HTREEITEM first, int category)
{
    for (HTREEITEM item = first; item; item = m_tree.GetNextSiblingItem(item)) {
        if (int(m_tree.GetItemData(item)) == category) {
            m_tree.SelectItem(item);
            return true;
        }
        if (HTREEITEM child = m_tree.GetChildItem(item))
            if (select_tree_item_by_category(child, category)) return true;
    }
    return false;
}

void cl_skp_lib_select_dlg::select_part_by_number(const CString& number)
{
    int category = -1, part = -1;
    if (!find_part_by_number(*m_data, number, category, part)) {
        CString message;
        message.Format(translate("No Part No. matches found for: %s*").GetString(), number.GetString());
        do_message_box(message, translate("Item search"), MB_OK, nullptr);
        return;
    }
    const CString found = m_data->items[category].parts[part].part_number;
    // With no tree item for the category, the list and selection are left as they were.
    if (!select_tree_item_by_category(m_tree.GetRootItem(), category)) return;
    select_category(category);
    choose_part_row(*this, found);
    m_list.Invalidate();
}

void cl_skp_lib_select_dlg::OnPartSearch()
{
    UpdateData(TRUE);
    cl_global_variable_array& store = get_global_variable_array();
    store.set_global_String("scomm_search_pattern", m_search_text, 0);
    int type = 0;
    // The type is written as 0 and then 1, so 1 is stored when the dialog opens.
    store.set_global_int("i_comm_part_search_typ", &type, 0);
    type = 1;
    store.set_global_int("i_comm_part_search_typ", &type, 0);
    cl_skp_part_search_dlg search(this);
    if (do_modal_dialog(&search, "Search") != IDOK) return;
    m_search_text = store.get_global_String("scomm_search_pattern", true, 0);
    UpdateData(FALSE);
    const int index = store.get_global_int("i_part_search_index", true, 0);
    // An out-of-range index, such as -1, ends the lookup.
    if (index < 0 || index >= m_data->results.GetSize()) return;
    const CString number = m_data->results[index].fields[0];
    CString base, suffix;
    // An unsplittable number empties base, which skips the base fallback below.
    if (!split_part_number(number, base, suffix)) base.Empty();

    int category = -1;
    // First pass: match a part whose trimmed display text, cut at its first blank, equals the
    // number, so "A-100 Bolt" compares as "A-100". The break leaves only the inner loop, and the
    // outer test category < 0 stops the rest.
    for (int c = 0; c < m_data->items.GetSize() && category < 0; ++c)
        for (int p = 0; p < m_data->items[c].parts.GetSize(); ++p) {
            CString text = m_data->items[c].parts[p].display_text;
            text.Trim();
            int blank = text.Find(' ');
            if (blank > 0) text = text.Left(blank);
            if (text == number) {
                category = c;
                m_selection_name = m_data->items[c].parts[p].display_text;
                break;
            }
        }
    CString searched = number;
    // Fallback: match the base part number exactly, and choose the row by base instead.
    if (category < 0 && !base.IsEmpty()) {
        for (int c = 0; c < m_data->items.GetSize() && category < 0; ++c)
            for (int p = 0; p < m_data->items[c].parts.GetSize(); ++p)
                if (m_data->items[c].parts[p].part_number == base) {
                    category = c;
                    searched = base;
                    break;
                }
    }
    if (category < 0) {
        ZNOTE("tree_index not in TOC %d", category);
        return;
    }
    select_tree_item_by_category(m_tree.GetRootItem(), category);
    choose_part_row(*this, searched);
}

void cl_skp_lib_select_dlg::OnWebSearch()
{
    UpdateData(TRUE);
    CString text = m_search_text;
    text.Trim();
    // Text of only blanks counts as empty after Trim.
    if (text.IsEmpty()) {
        do_message_box(translate("No Search Field entered."), translate("Search Error"), MB_OK, this);
        return;
    }
    CString address = current_application_data.expand_macros(component_web_search_address(text));
    if (address.Find("://") < 0) address = "http://" + address;
    load_url(address);
}

cl_ext_image cl_skp_lib_select_dlg::get_component_thumbnail_image(bool in_model, const CString& path)
{
    cl_ext_image image;
    if (in_model) {
        ZTRACE("Thumbnail of the definition: %s", path.GetString());
        const CString name = component_base_name(path);
        cl_global_variable_array& store = get_global_variable_array();
        store.set_global_String("sff_skp_scomponent", name, 0);
        run_script_function(zev_script::LIBRARY_SAVE_THUMBNAIL);
        CString file = store.get_global_String("sff_skp_thumbnail", true, 0);
        // When the script reports no file, the name under the temporary directory's CV_TEMP_IMAGES
        // folder is tried; a missing file gives an empty image.
        if (file.IsEmpty()) file = get_temporary_directory() + "/CV_TEMP_IMAGES\\" + name + ".png";
        if (does_file_exist(file, "", 1)) image.load_small(file, 0, COMPONENT_THUMBNAIL_SIZE, COMPONENT_THUMBNAIL_SIZE);
        return image;
    }
    return component_file_thumbnail(path);
}

cl_ext_image component_file_thumbnail(const CString& path)
{
    cl_ext_image image;
    HBITMAP bitmap = zev_extract_file_thumbnail(path, COMPONENT_THUMBNAIL_SIZE, COMPONENT_THUMBNAIL_SIZE);
    // With no embedded thumbnail, an empty image is returned and the failure is logged.
    if (!bitmap) {
        ZDEVERROR("No thumbnail in the component file: %s", path.GetString());
        return image;
    }
    image.CreateFromHBITMAP(bitmap);
    DeleteObject(bitmap);
    return image;
}
