// Selecting a material of the picker's list: its values shown and written to the settings the
// extension's scripts read, a picture file made for textures of the model's materials, and the
// scripts told to take the values over and, once the picker is up, to place the material.
#include "zev_material_selection.h"

#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev_material_list.h"
#include "zev_material_thumbnails.h"
#include "zev_script_functions.h"
#include "zev_select_material_dlg.h"

namespace {

// Sub-folder of the temporary directory that receives the square JPEGs cut from model textures.
constexpr const char* MODEL_IMAGES_FOLDER = "MODEL_MATERIAL_IMAGES";

// Every setter below writes with save type 0. set_bool passes a byte of 1 or 0.
cl_global_variable_array& store() { return get_global_variable_array(); }
void set_string(const char* name, const CString& value) { store().set_global_String(name, value, 0); }
void set_int(const char* name, int value) { store().set_global_int(name, &value, 0); }
void set_double(const char* name, double value) { store().set_global_double(name, &value, 0); }
void set_bool(const char* name, bool value)
{
    BYTE b = value ? 1 : 0;
    store().set_global_bool(name, &b, 0);
}

CString lower(CString text)
{
    text.MakeLower();
    return text;
}

CString without_kwomaterial(const CString& text)
{
    // Removes the 12 characters of ".kwomaterial" when the text ends with it in any case, so
    // "Oak.KWOMATERIAL" gives "Oak".
    return ends_with_nocase(text, ".kwomaterial") ? text.Left(text.GetLength() - 12) : text;
}

// The record's colour, size, opacity, reflectivity and sandpaper flag.
void write_record_values(const cl_material_libtree_material& m)
{
    // The COLORREF is split into its red, green and blue parts, each 0 to 255.
    set_int("iff_material_red", GetRValue(m.color));
    set_int("iff_material_grn", GetGValue(m.color));
    set_int("iff_material_blu", GetBValue(m.color));
    set_double("rff_material_x", m.width);
    set_double("rff_material_y", m.height);
    set_double("rff_material_alpha", m.opacity);
    set_double("rff_material_refl", m.reflectivity);
    set_bool("bff_material_sandpaper", m.sandpaper);
}

void publish(const cl_select_material_dlg& dlg)
{
    // The globals script always runs. Placing is started only once the dialog is initialised, so a
    // selection made while the dialog is being set up does not start placing.
    run_script_function(zev_script::SET_MATERIAL_GLOBALS);
    if (dlg.m_initialised) run_script_function(zev_script::PLACE_SELECTED_MATERIAL);
}

// The model's material of that name (nil without Ruby, a model or the material).
zev_host_value model_material(const CString& name)
{
    cl_zev_host* ruby = zev_host();
    if (!ruby || zev_host_is_nil(ruby->get_active_model())) return zev_host_nil();
    return ruby->get_model_material(name);
}

// A textured model material: its picture saved by the scripts, cut square and kept as a JPEG,
// which the record then names.
void picture_of_model_texture(cl_select_material_dlg& dlg, int index)
{
    // A reference, so the JPEG, scales and text written below change the shown record itself; the
    // copy taken after the call sees them.
    cl_material_libtree_material& record = dlg.m_shown_materials[index];
    zev_host_value material = model_material(record.name);
    if (zev_host_is_nil(material) || zev_host_is_nil(zev_host()->run_func0(material, "texture"))) return;
    CString folder;
    folder.Format("%s\\%s", get_temporary_directory().GetString(), MODEL_IMAGES_FOLDER);
    make_folder(folder, "Model material images folder");
    set_string("sff_model_matl_name", record.name);
    // The script writes the x and y scale and the saved image path back into the settings read on
    // the next lines.
    run_script_function(zev_script::SAVE_IMAGE_FOR_MODEL_MATERIAL);
    ZTRACE("after rb_save_image_for_model_material");
    const double x_scale = store().get_global_double("rff_skp_material_xscale", false, 0);
    const double y_scale = store().get_global_double("rff_skp_material_yscale", false, 0);
    const CString image_file = store().get_global_String("sff_skp_material_image", false, 0);
    if (image_file.IsEmpty() || !does_file_exist(image_file, "Model material image", 1)) return;
    cl_ext_image image;
    if (!image.Load(image_file, 0)) return;
    // Cut to the top-left square of the shorter side: a 300 by 200 picture becomes 200 by 200.
    const long side = long(std::min(image.GetWidth(), image.GetHeight()));
    image.Crop(0, 0, side, side);
    CString jpeg;
    jpeg.Format("%s\\CV_model_matl_%s.jpg", folder.GetString(), material_safe_file_name(record.name).GetString());
    // When saving fails the record is left unchanged.
    if (!image.save_typed(jpeg, RIMG_FORMAT_JPG)) return;
    record.info_text.Format("Texture: %g  x  %g", x_scale, y_scale);
    // With the folder empty, the file alone is the full path, so the JPEG path is used as it
    // stands.
    record.folder.Empty();
    record.file = jpeg;
    record.width = x_scale;
    record.height = y_scale;
}

}  // namespace

bool material_selection_changed(cl_select_material_dlg& dlg, int row)
{
    if (row == -1) {
        ZDEVERROR("Index not set for materials data, Cannot select material.");
        return false;
    }
    // The list sorts its rows by label, so each row's item data carries the index into
    // m_shown_materials. Without a list window, the row is taken as that index.
    const int index = dlg.m_list.GetSafeHwnd() ? int(dlg.m_list.GetItemData(row)) : row;
    if (index < 0 || index >= dlg.m_shown_materials.GetSize()) return false;
    // The list row is remembered, not the index into the shown materials.
    dlg.m_current_list_index = row;

    const cl_material_libtree_material& shown = dlg.m_shown_materials[index];
    CString reflectivity, transparency;
    // Reflectivity 0.5 shows "Reflectivity: 50%". Opacity 0.75 shows "Transparency:  25%". Both
    // are cut to whole numbers.
    reflectivity.Format("Reflectivity: %d%%", int(shown.reflectivity * 100));
    transparency.Format("Transparency:  %d%%", int((1.0 - shown.opacity) * 100));

    // A model material whose file has no dot has no picture yet, so one is made first. The copy on
    // the next line must follow this call to see the new file.
    if (dlg.m_material_origin == MATERIAL_ORIGIN_MODEL && shown.file.Find('.') < 0) picture_of_model_texture(dlg, index);
    const cl_material_libtree_material m = dlg.m_shown_materials[index];

    // The folder and file are joined, doubled backslashes are collapsed, and the separators become
    // "/". Folder "C:\Mat\" and file "Oak.skm" give "C:\Mat\\Oak.skm", then "C:\Mat\Oak.skm", then
    // "C:/Mat/Oak.skm".
    CString full = m.folder.IsEmpty() ? m.file : m.folder + "\\" + m.file;
    full.Replace("\\\\", "\\");
    full.Replace('\\', '/');
    set_string("sff_material_selected_fullpath", full);
    set_string("sff_material_display_name", m.display_name);
    set_string("sff_material_selected_material", m.name);
    dlg.m_selected_display_name = m.display_name;
    dlg.m_part_number = without_kwomaterial(m.display_name);
    dlg.SetDlgItemText(IDC_MATL_PART_NUMBER, dlg.m_part_number);
    dlg.m_list_info.Empty();
    for (int id : {IDC_MATL_PLACE, IDC_MATL_EDIT, IDC_MATL_SELECT})
        if (CWnd* c = dlg.GetDlgItem(id)) c->EnableWindow(TRUE);
    for (int id : {IDC_MATL_INFO1, IDC_MATL_INFO2, IDC_MATL_INFO3}) dlg.SetDlgItemText(id, "");
    set_string("slx_cur_texture_fullpath", "");

    const CString file_lower = lower(m.file);
    // A file with neither a dot nor a colon is a plain colour. For such a material the file text
    // is the default material's name or a number read as the COLORREF.
    const bool colour = m.file.Find('.') < 0 && m.file.Find(':') < 0;
    if (colour) {
        COLORREF c = m.file == DEFAULT_MATERIAL_NAME ? get_sketchup_face_front_color() : COLORREF(zev_atoi(m.file));
        dlg.m_current_preview = dlg.get_material_thumbnail(m.file, true, index);
        if (CWnd* preview = dlg.GetDlgItem(IDC_MATL_PREVIEW)) preview->Invalidate();
        CString line;
        line.Format("Color - RGB: %d, %d, %d", GetRValue(c), GetGValue(c), GetBValue(c));
        dlg.m_info_line = line;
        dlg.SetDlgItemText(IDC_MATL_INFO1, line);
    } else {
        // Partner textures ("generic:", "mfgr:") address tables nothing fills: no values of their own.
        const bool partner = file_lower.Left(8) == "generic:" || file_lower.Left(5) == "mfgr:";
        if (!partner) {
            CString path = m.folder + "\\" + m.file;
            // It counts as a library material only when the name ends in ".kwomaterial", a folder
            // is set and the file exists. Then its path is published and the model flag is
            // cleared; otherwise the path is empty and the flag is set.
            const bool kwo = file_lower.str().ends_with(".kwomaterial") && !m.folder.IsEmpty() &&
                             does_file_exist(path, "Material file", 1);
            set_string("sff_material_path", kwo ? path : CString());
            set_bool("bff_is_model_material", !kwo);
            write_record_values(m);
        }
        // The scripts run once before sff_material_name is set and once after it, so only the
        // second run sees the new name.
        publish(dlg);
        dlg.m_info_line = m.info_text;
        dlg.SetDlgItemText(IDC_MATL_INFO1, m.info_text);
        dlg.SetDlgItemText(IDC_MATL_INFO2, reflectivity);
        dlg.SetDlgItemText(IDC_MATL_INFO3, transparency);
        set_string("sff_material_name", m.name);
        publish(dlg);
    }

    // The last three letters pick out picture files. This also holds for the JPEG made by
    // picture_of_model_texture, so such a model texture is published again here as a model
    // material with its picture as the path.
    const CString ext = lower(m.file.Right(3));
    if (ext == "jpg" || ext == "png") {
        dlg.m_current_preview.Load(m.file, 0);
        if (CWnd* preview = dlg.GetDlgItem(IDC_MATL_PREVIEW)) preview->Invalidate();
        dlg.m_info_line = without_kwomaterial(m.info_text);
        dlg.SetDlgItemText(IDC_MATL_INFO1, dlg.m_info_line);
        dlg.SetDlgItemText(IDC_MATL_INFO2, reflectivity);
        dlg.SetDlgItemText(IDC_MATL_INFO3, transparency);
        write_record_values(m);
        set_string("sff_material_name", m.name);
        set_bool("bff_is_model_material", true);
        set_string("sff_material_path", m.file);
        publish(dlg);
    } else if (!colour) {
        // A library material file. The index writes its folders relative to the library's base
        // folder; a relative folder found nowhere there means the library is not set up yet.
        CString folder = m.folder;
        // A relative folder is resolved under the library's base folder. When the base is unset or
        // the joined folder is missing, the folder becomes empty and the material is skipped.
        if (!folder.IsEmpty() && !is_absolute_folder(folder)) {
            const CString base = material_library_base();
            folder = base.IsEmpty() || !does_folder_exist(base + "\\" + folder) ? CString() : base + "\\" + folder;
        }
        if (m.folder.IsEmpty()) {
            ZTRACE("return, sfolder not set.");
        } else if (folder.IsEmpty()) {
            ZTRACE("return, No Materials folder yet.");
        } else {
            const CString path = folder + "\\" + m.file;
            if (!does_file_exist(folder, "Material folder", 0)) {
                ZTRACE("return, sfolder does_file_exist.");
            } else if (!does_file_exist(path, "Material file", 0)) {
                ZTRACE("return, skm_file does_file_exist.");
            } else {
                CString bare = m.file;
                // The last extension is dropped: "Oak.skm" gives "Oak".
                if (int dot = bare.ReverseFind('.'); dot >= 0) bare = bare.Left(dot);
                set_string("sff_skm_fullpath", path);
                set_string("sff_skm_material", bare);
                // UpdateData(FALSE) copies the dialog's member values into its controls, and only
                // while the window exists.
                if (dlg.GetSafeHwnd()) dlg.UpdateData(FALSE);
                dlg.m_selected_display_name = bare;
                dlg.get_material_thumbnail(path, false, index);
            }
        }
    }

    // When the model's materials are shown, the selected material becomes the model's current one
    // through materials.current= with one argument. Nothing happens without a host, a model or
    // that material.
    if (dlg.m_current_category == IN_MODEL_CATEGORY) {
        zev_host_value material = model_material(m.name);
        zev_host_value model = zev_host_is_nil(material) ? zev_host_nil() : zev_host()->get_active_model();
        if (!zev_host_is_nil(model)) {
            zev_host_value materials = zev_host()->run_func0(model, "materials");
            zev_host()->call_method(materials, "current=", 1, &material);
        }
    }
    return true;
}

void material_list_item_changed(cl_select_material_dlg& dlg, int row)
{
    // Rows outside the list, or a list without a window, are ignored.
    if (row < 0 || !dlg.m_list.GetSafeHwnd() || row >= dlg.m_list.GetItemCount()) return;
    const int index = int(dlg.m_list.GetItemData(row));
    if (index < 0 || index >= dlg.m_shown_materials.GetSize()) return;
    const cl_material_libtree_material& m = dlg.m_shown_materials[index];
    // Only a display name other than the last one handled is published, so repeated notifications
    // for the same row do not rerun the scripts. The last names are stored before the call.
    if (m.display_name != dlg.m_last_display_name) {
        dlg.m_last_file_name = m.file;
        dlg.m_last_display_name = m.display_name;
        material_selection_changed(dlg, row);
    }
    // The material pane of the "Place" tab, and its special functions, are not part of this picker.
}
