// Reading the model's materials into the application's array, the array's name index and TLK
// cross reference, and the list-box dialog's command.
#include "zev_app_material_array.h"

#include <cstdint>

#include "zev/app/VosTools.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dialog_item.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

// Caller name stored in every cross-reference entry that add_app_material makes, so each entry
// tells which path set it.
constexpr const char* ADD_APP_MATERIAL_CALLER = "add_app_material";

// The material's values as the record keeps them.
cl_material_info read_material(cl_zev_host& ruby, zev_host_value material)
{
    // Each property is fetched by calling the named Ruby method on the material; the raw values
    // are converted only when the record is filled below.
    zev_host_value color = ruby.run_func0(material, "color");
    zev_host_value alpha = ruby.run_func0(material, "alpha");
    zev_host_value name = ruby.run_func0(material, "name");
    zev_host_value type = ruby.run_func0(material, "materialType");
    zev_host_value display_name = ruby.run_func0(material, "display_name");
    zev_host_value texture = ruby.run_func0(material, "texture");
    zev_host_value use_alpha = ruby.run_func0(material, "use_alpha?");

    // The renderer's values come from the material's attribute dictionary, with false or 0.0 when
    // an attribute is absent.
    bool daylight = ruby.get_skp_attribute_bool(material, MATERIAL_DICTIONARY, "set_daylight", false);
    double glow = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Glow_intensity", 0.0);
    ZTRACE("illumination_factor: %g", glow);
    double highlight = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Highlight_intensity", 0.0);

    // Without a texture the average colour stays white and width and height stay 0, so size_text
    // then reads "Width: 0 Height: 0".
    COLORREF average = 0xFFFFFF;
    double width = 0, height = 0;
    if (!zev_host_is_nil(texture)) {
        average = ruby.value_to_COLORREF(ruby.run_func0(texture, "average_color"));
        height = ruby.value_to_double(ruby.run_func0(texture, "height"));
        width = ruby.value_to_double(ruby.run_func0(texture, "width"));
    }

    cl_material_info r;
    r.display_name = ruby.text_of_value(display_name);
    r.material_name = ruby.text_of_value(name);
    r.material_type = ruby.value_to_int(type);
    r.use_alpha = ruby.value_to_int(use_alpha);
    r.texture_average_color = average;
    r.texture_height2 = height;
    r.texture_width = width;
    r.texture_height = height;
    // Truncated toward zero; a width no int holds is taken as 0.
    r.texture_width_int = width > -2147483648.0 && width < 2147483648.0 ? int(width) : 0;
    // Holds only when daylight is off, glow is exactly 0 and the saved attribute is true; by
    // short-circuit the attribute is read only when the first two hold.
    r.saved_by_renderer = !daylight && glow == 0.0 &&
                          ruby.get_skp_attribute_bool(material, MATERIAL_DICTIONARY, "KWOZyn Material Saved", false);
    r.size_text.Format("Width: %g Height: %g", width, height);
    r.flag = true;
    r.text.Empty();
    // Masked to the low 24 bits so only the RGB part is kept; color_text is its decimal value,
    // e.g. 0x0000FF gives "255".
    r.color = ruby.value_to_COLORREF(color) & 0xFFFFFF;
    r.color_text.Format("%d", int(r.color));
    // Transparency is the complement of alpha: an alpha of 0.25 gives 0.75.
    r.transparency = 1.0 - ruby.value_to_double(alpha);
    r.highlight_intensity = highlight;
    r.daylight = daylight;
    r.glow_intensity = glow;
    return r;
}

}  // namespace

CString unescape_name(const CString& name) { return unescape_bad_chars(name); }

int cl_app_material_array::add_app_material(cl_material_info record)
{
    // The index key is the decoded name, so find_app_material must be given a decoded name; a
    // later record with the same key takes over the index entry while both records stay in the
    // array.
    CString key = unescape_name(unescape_bad_chars(record.material_name));
    ZTRACE("smaterial_name: %s", key.GetString());
    int apm_index = Add(record);
    // The array position is stored in the map's void* value through intptr_t; find_app_material
    // casts it back the same way.
    name_index.SetAt(key, reinterpret_cast<void*>(intptr_t(apm_index)));
    add_TLK_cross_references(*this, apm_index, record, ADD_APP_MATERIAL_CALLER);
    return apm_index;
}

void cl_app_material_array::set_TLK_to_APM_cross_reference(int tlk_index, int apm_index, const CString& caller)
{
    if (apm_index > GetSize()) {
        ZDEVERROR("APM_mat_index out of range: %d (%d)", apm_index, GetSize());
        return;
    }
    if (tlk_index < 0) return;
    // Grows the cross reference so that tlk_index exists, e.g. size 3 and tlk_index 7 give size 8;
    // the entries in between are default-constructed.
    if (tlk_index >= tlk_xref.GetSize()) tlk_xref.SetSize(tlk_index + 1);
    tlk_xref[tlk_index].apm_index = apm_index;
    tlk_xref[tlk_index].caller = caller;
}

int cl_app_material_array::find_app_material(const CString& name) const
{
    void* found = nullptr;
    // -1 for a name that was never indexed.
    if (!name_index.Lookup(name, found)) return -1;
    return int(reinterpret_cast<intptr_t>(found));
}

void add_TLK_cross_references(cl_app_material_array& array, int apm_index, const cl_material_info& record,
                              const CString& caller)
{
    for (int i = 0; i < record.tlk_indices.GetSize(); ++i) {
        int t = record.tlk_indices[i];
        // Negative TLK indices in the record are skipped, so they never grow the cross reference.
        if (t >= 0) array.set_TLK_to_APM_cross_reference(t, apm_index, caller);
    }
}

void fill_wizard_app_materials_array()
{
    CString images;
    // The picture folder is made before the model is looked at, so it exists even when the array
    // ends up empty.
    images.Format("%s\\%s", get_temporary_directory().GetString(), MODEL_MATERIAL_IMAGES_FOLDER);
    zev_make_sure_directory_exists(images + "\\");

    cl_app_material_array& array = get_vostools_app()->m_materials;
    // Records and name index are emptied together so no index entry can point past the array;
    // tlk_xref is left as it is.
    array.RemoveAll();
    array.name_index.RemoveAll();

    cl_zev_host* ruby = zev_host();
    // Each early return leaves the array empty.
    if (!ruby) return;
    zev_host_value model = ruby->get_active_model();
    if (zev_host_is_nil(model)) return;
    zev_host_value materials = ruby->call_method(model, "materials", 0, nullptr);
    if (zev_host_is_nil(materials)) return;
    // The count comes from the collection's Ruby "length"; nil items are skipped and do not take a
    // position.
    int count = ruby->value_to_int(ruby->run_func0(materials, "length"));
    for (int i = 0; i < count; ++i) {
        zev_host_value material = ruby->get_array_item(materials, i);
        if (zev_host_is_nil(material)) continue;
        array.add_app_material(read_material(*ruby, material));
    }
}

int dc_comm_list_box(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString action = c->get_string_parameter(1, "");
    c->get_string_parameter(2, "");
    if (!dialog) return 0;
    cl_global_variable_array& store = get_global_variable_array();
    const CStringArray& texts = get_vostools_app()->m_list_box_texts;
    if (action == "init") {
        // The title is set only when the dialog has a window.
        if (dialog->GetSafeHwnd()) dialog->SetWindowText(store.get_global_String("scomm_list_box_title", false, 0));
        if (cl_dialog_item* text = dialog->get_control("item_text"))
            text->set_item_text(store.get_global_String("scomm_list_box_list", false, 0));
    } else if (action == "post_init") {
        CString chosen = store.get_global_String("scomm_list_box_list_sel", false, 0);
        if (cl_dialog_item* list = dialog->get_control("item_list")) {
            list->clear_list_box();
            for (int k = 0; k < texts.GetSize(); ++k) {
                CString entry = texts[k];
                entry.Trim();
                // Blank entries get no row, but the others keep their position k as value, so
                // "select" can index texts directly; e.g. {"A", " ", "B"} gives values 0 and 2.
                if (!entry.IsEmpty()) list->add_list_box_value(entry, k);
            }
            // The text chosen earlier is looked up so it shows as selected again.
            if (!chosen.IsEmpty()) list->find_list_box_string(chosen);
        }
    } else if (action == "select") {
        if (cl_dialog_item* list = dialog->get_control("item_list")) {
            int k = list->get_value_from_list_box();
            // The range check rejects a negative value (no selection) and any value no longer
            // inside the texts.
            if (k >= 0 && k < texts.GetSize()) store.set_global_String("scomm_list_box_list_sel", texts[k], 0);
        }
    }
    return 0;
}
