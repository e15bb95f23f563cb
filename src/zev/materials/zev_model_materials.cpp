// The open model's materials in the material picker: read through Ruby into material records,
// filtered by category, their pictures, the replace list, and selecting a material by name.
#include "zev_model_materials.h"

#include <algorithm>

#include "platform/files.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_list_thumbnails.h"
#include "zev_app_material_array.h"
#include "zev_material_library_tree.h"
#include "zev_material_picker_actions.h"
#include "zev_material_thumbnails.h"
#include "zev_script_functions.h"
#include "zev_select_material_dlg.h"

namespace {

// The subfolders of the temporary folder: the saved textures of fill_material_array, and the
// scripts' thumbnails for the replace list.
constexpr const char* MODEL_IMAGES_FOLDER = "MODEL_MATERIAL_IMAGES";
constexpr const char* REPLACE_THUMBNAIL_FOLDER = "ZEV_SKP_MATERIAL_THUMBNAIL";
// An index of refraction of 0 or less means the material has none of its own.
constexpr double DEFAULT_IOR = 1.3;
// Glow becomes lumens by this factor: a glow of 0.5 gives 850.
constexpr double LUMENS_PER_GLOW = 1700.0;
// The size of each picture in the replace list's small image list.
constexpr int REPLACE_PICTURE_WIDTH = 32;
constexpr int REPLACE_PICTURE_HEIGHT = 16;

CString temporary_subfolder(const char* name)
{
    CString folder;
    folder.Format("%s\\%s", get_temporary_directory().GetString(), name);
    // Collapses the doubled separator you get when the temporary folder already ends in a
    // backslash: "C:\Temp\" and "X" give "C:\Temp\\X", then "C:\Temp\X".
    folder.Replace("\\\\", "\\");
    return folder;
}

cl_material_libtree_material default_material_record()
{
    cl_material_libtree_material m;
    // The default record uses the default name for its name, its display name and its file. It
    // takes the host's front face colour and is opaque, with a 1 x 1 texture text.
    m.name = m.display_name = m.file = DEFAULT_MATERIAL_NAME;
    m.info_text.Format("Texture: %g  x  %g", 1.0, 1.0);
    m.in_model = m.model_flag = 1;
    m.color = get_sketchup_face_front_color();
    m.opacity = 1.0;
    return m;
}

// The picture the scripts save of a textured material, cut to the square at its origin and
// kept as a JPEG named after the material; the two scales of the texture through x and y.
// Empty when there is no picture.
CString save_model_material_thumbnail(const CString& name, const CString& folder, double& x_scale, double& y_scale)
{
    cl_global_variable_array& store = get_global_variable_array();
    // The scripts talk through the global store: the name has to be written before the function
    // runs, and the scales and image path can only be read after it.
    store.set_global_String("sff_model_matl_name", name, 0);
    run_script_function(zev_script::SAVE_IMAGE_FOR_MODEL_MATERIAL);
    x_scale = store.get_global_double("rff_skp_material_xscale", false, 0);
    y_scale = store.get_global_double("rff_skp_material_yscale", false, 0);
    const CString image_file = store.get_global_String("sff_skp_material_image", false, 0);
    if (image_file.IsEmpty() || !does_file_exist(image_file, "Model material image", 1)) return CString();
    cl_ext_image image;
    if (!image.Load(image_file, 0) || image.GetWidth() == 0) return CString();
    // Crops to the shorter side from the origin: a 300 x 200 picture becomes 200 x 200.
    const long side = long(std::min(image.GetWidth(), image.GetHeight()));
    image.Crop(0, 0, side, side);
    CString jpeg;
    // The material name is escaped for the file name, so the JPEG stays inside the folder whatever
    // the name holds.
    jpeg.Format("%s\\CV_model_matl_%s.jpg", folder.GetString(), material_safe_file_name(name).GetString());
    // A save that fails gives an empty path, the same as having no picture.
    return image.save_typed(jpeg, RIMG_FORMAT_JPG) ? jpeg : CString();
}

// One material of the host into a record: names, colour, alpha, texture and light values.
cl_material_libtree_material read_model_material(cl_zev_host& ruby, zev_host_value material)
{
    cl_material_libtree_material m;
    m.in_model = m.model_flag = 1;
    m.color = ruby.value_to_COLORREF(ruby.run_func0(material, "color"));
    // A value the material does not give keeps the record's own (opaque, for alpha).
    if (zev_host_value alpha = ruby.run_func0(material, "alpha"); !zev_host_is_nil(alpha)) m.opacity = ruby.value_to_double(alpha);
    m.name = ruby.text_of_value(ruby.run_func0(material, "name"));
    ruby.run_func0(material, "materialType");  // asked for, not used
    m.display_name = ruby.text_of_value(ruby.run_func0(material, "display_name"));
    // With no display name of its own, the material shows its name.
    if (m.display_name.IsEmpty()) m.display_name = m.name;
    m.reflectivity = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Highlight_intensity", 0.0);
    m.glow = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Glow_intensity", 0.0);
    m.lumens = m.glow * LUMENS_PER_GLOW;
    m.self_glow = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Self_Glow_intensity", 0.0);
    m.light_channel = ruby.get_skp_attribute_int(material, MATERIAL_DICTIONARY, "LightChannel", 0);
    m.daylight = ruby.get_skp_attribute_bool(material, MATERIAL_DICTIONARY, "set_daylight", false);
    m.settings_saved = ruby.get_skp_attribute_bool(material, MATERIAL_DICTIONARY, "KWOZyn Material Saved", false);
    zev_host_value edited = ruby.get_skp_attribute_value(material, MATERIAL_DICTIONARY, "KWOZyn Material Settings", zev_host_nil());
    m.edited_settings = zev_host_is_nil(edited) ? CString() : ruby.text_of_value(edited);
    const double ior = ruby.get_skp_attribute_double(material, MATERIAL_DICTIONARY, "Ior", 0.0);
    m.factor1 = ior <= 0 ? DEFAULT_IOR : ior;
    // A plain colour is known by its number; a texture by its picture once one is made.
    m.file.Format("%lu", static_cast<unsigned long>(m.color & 0xFFFFFF));
    // With no texture, or with a texture that gives no width or height, the info text shows 1 for
    // that side. File example: blue 0x00FF0000 gives file "16711680".
    double x = 1.0, y = 1.0;
    zev_host_value texture = ruby.run_func0(material, "texture");
    if (!zev_host_is_nil(texture)) {
        // These four calls are made, but their results are thrown away.
        ruby.run_func0(texture, "average_color");
        ruby.run_func0(texture, "filename");
        ruby.run_func0(texture, "image_height");
        ruby.run_func0(texture, "image_width");
        if (zev_host_value w = ruby.run_func0(texture, "width"); !zev_host_is_nil(w)) x = ruby.value_to_double(w);
        if (zev_host_value h = ruby.run_func0(texture, "height"); !zev_host_is_nil(h)) y = ruby.value_to_double(h);
        m.width = x;
        m.height = y;
        // has_texture reads this flag; only materials with a texture get it set.
        m.draw_flag1 = 1;  // textured
    }
    m.info_text.Format("Texture: %g  x  %g", x, y);
    return m;
}

bool has_texture(const cl_material_libtree_material& m) { return m.draw_flag1 != 0; }

}  // namespace

bool model_material_in_category(const cl_material_libtree_material& m, const CString& category)
{
    // The default record belongs to no category except "" and "All", because every other branch
    // tests is_default.
    const bool is_default = m.name == DEFAULT_MATERIAL_NAME;
    if (category.IsEmpty() || category == "All") return true;
    if (category == "Reflective") return !is_default && m.reflectivity > 0;
    if (category == "Illuminated") return !is_default && m.glow > 0;
    if (category == "Self Glow") return !is_default && m.self_glow > 0;
    // This is an exact comparison, so an alpha of 0.999 counts as transparent.
    if (category == "Transparent") return !is_default && m.opacity != 1.0;
    if (category == "Edited") return !is_default && !m.edited_settings.IsEmpty();
    return !is_default;
}

void fill_material_array(CArray<cl_material_libtree_material>& materials, int thumbnails, const CString& category)
{
    // The folder is made before the host is checked, so it exists even when nothing is read.
    const CString images = temporary_subfolder(MODEL_IMAGES_FOLDER);
    make_folder(images, "Model material images folder");
    // The array is emptied before any early return, so a missing host, model or collection leaves
    // it empty.
    materials.RemoveAll();
    cl_zev_host* ruby = zev_host();
    if (!ruby) return;
    zev_host_value model = ruby->get_active_model();
    if (zev_host_is_nil(model)) return;
    zev_host_value collection = ruby->run_func0(model, "materials");
    if (zev_host_is_nil(collection)) return;
    const int count = ruby->value_to_int(ruby->run_func0(collection, "length"));
    // The default record is not in the model's collection, so it is added here by hand, and only
    // for the categories that keep it.
    if (category.IsEmpty() || category == "All") materials.Add(default_material_record());
    for (int i = 0; i < count; ++i) {
        zev_host_value material = ruby->get_array_item(collection, i);
        if (zev_host_is_nil(material)) continue;
        cl_material_libtree_material m = read_model_material(*ruby, material);
        if (!model_material_in_category(m, category)) continue;
        // The scripts' picture is only fetched when thumbnails is 1 and the material is textured.
        // Otherwise the file stays the colour number.
        if (thumbnails == 1 && has_texture(m)) {
            double x = 0, y = 0;
            CString jpeg = save_model_material_thumbnail(m.name, images, x, y);
            if (!jpeg.IsEmpty()) {
                // On success the file becomes the JPEG and the info text takes the scripts'
                // scales. On failure the file stays the colour number and the info text keeps the
                // texture's width and height.
                m.file = jpeg;
                m.info_text.Format("Texture: %g  x  %g", x, y);
            }
        }
        // draw_flag2 records whether m.file names an existing file. For a plain colour, the number
        // text itself is the path that gets checked.
        m.draw_flag2 = does_file_exist(m.file, "Model material thumbnail", 1) ? 1 : 0;
        ZTRACE("%d. matl.skp_file_name = %s, color: 0x%x, alpha: %f, rx_scale: %f", i, m.file.GetString(),
               unsigned(m.color), m.opacity, m.width);
        materials.Add(m);
    }
}

void fill_material_array(cl_select_material_dlg& dlg, const CString& category, int thumbnails)
{
    fill_material_array(dlg.m_model_materials, thumbnails, category);
    if (dlg.GetSafeHwnd() && dlg.m_current_tab == 0 && dlg.m_model_materials.GetSize() == 0) {
        for (int id : {IDC_MATL_PLACE, IDC_MATL_EDIT})
            if (CWnd* c = dlg.GetDlgItem(id)) c->EnableWindow(FALSE);
    }
}

void show_layers_or_model_materials(cl_select_material_dlg& dlg)
{
    CMyListCtrl& list = dlg.m_replace_list;
    if (!list.GetSafeHwnd()) return;
    // m_list_ready stays 0 while the list is rebuilt and only becomes 1 again once every picture
    // has been added.
    dlg.m_list_ready = 0;
    list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_NOCOLUMNHEADER);
    list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_BORDERSELECT, 0);
    dlg.m_list.SetBkColor(RGB(255, 255, 255));
    list.SetImageList(&dlg.m_replace_small_images, LVSIL_SMALL);
    list.SetRedraw(FALSE);
    // Both image lists are emptied. The large one gets a slot for every material and the small one
    // starts with none, so each picture is added later at its row's index.
    ImageList_RemoveAll(dlg.m_replace_large_images.GetSafeHandle());
    ImageList_RemoveAll(dlg.m_replace_small_images.GetSafeHandle());
    dlg.m_replace_large_images.SetImageCount(UINT(dlg.m_model_materials.GetSize()));
    dlg.m_replace_small_images.SetImageCount(0);
    list.DeleteAllItems();
    // DeleteColumn returns false once no column is left, and that ends the loop.
    while (list.DeleteColumn(0)) {
    }
    ZTRACE("pImgList->m_hImageList: %#lx", (unsigned long)(uintptr_t)dlg.m_replace_small_images.GetSafeHandle());
    RECT client;
    list.GetClientRect(&client);
    int width = client.right - client.left - 1;
    const int rows = dlg.m_model_materials.GetSize();
    // When the rows are taller than the client area, 16 pixels are left for the scroll bar: 20
    // rows of 16 come to 320, which is more than a height of 300.
    if (rows * REPLACE_PICTURE_HEIGHT > client.bottom - client.top) width -= 16;
    list.InsertColumn(0, "Name", LVCFMT_LEFT, width);

    dlg.m_replace_row_texts.RemoveAll();
    int row_number = 0;
    // row_number only counts rows that were actually inserted. Each row's item data holds its
    // material's index in m_model_materials, which select_material_by_name reads back, and
    // replace_image_index holds its picture slot.
    for (int i = 0; i < rows; ++i) {
        cl_material_libtree_material& m = dlg.m_model_materials[i];
        if (m.name == DEFAULT_MATERIAL_NAME) continue;
        const CString text = replace_row_text(m);
        int row = list.InsertItem(row_number, text, row_number);
        if (row < 0) continue;
        list.SetItemData(row, DWORD_PTR(i));
        m.replace_image_index = row_number;
        dlg.m_replace_row_texts.Add(text);
        ++row_number;
    }
    list.SetRedraw(TRUE);
    list.Invalidate();

    // The pictures: the scripts' coloured thumbnail of each material; where they make none, the
    // material's image file or its colour.
    const CString folder = temporary_subfolder(REPLACE_THUMBNAIL_FOLDER);
    CString script_folder = folder;
    script_folder.Replace('\\', '/');
    if (script_folder.Right(1) != "/") script_folder += "/";
    for (int i = 0; i < rows; ++i) {
        cl_material_libtree_material& m = dlg.m_model_materials[i];
        if (m.name == DEFAULT_MATERIAL_NAME) continue;
        // The folder is made and emptied before every script call, so a bare name that comes back
        // can only be this material's picture.
        make_folder(folder, "Material thumbnail folder");
        clear_folder(folder, false, "");
        m.thumbnail = cl_ext_image();
        cl_zev_host* ruby = zev_host();
        zev_host_value answer = run_script_function(zev_script::SAVE_COLORIZED_TEXTURE_THUMBNAIL, {m.name, script_folder});
        // The answer is used only when Ruby is there and the answer is a string; anything else
        // counts as no picture.
        CString picture = ruby && !zev_host_is_nil(answer) && ruby->is_string(answer) ? ruby->text_of_value(answer) : CString();
        if (!picture.IsEmpty()) {
            ZTRACE("Save a textured imaged");
            // A bare name is a file of the folder; anything else is taken as it stands.
            const bool bare = picture.FindOneOf("\\/:") < 0;
            // A bare name is joined to the folder only when that file exists; otherwise the name
            // is loaded as it stands.
            if (bare && does_file_exist(folder + "\\" + picture, "Material thumbnail", 1)) picture = folder + "\\" + picture;
            m.thumbnail.get().load_small(picture, 0, REPLACE_PICTURE_WIDTH, REPLACE_PICTURE_HEIGHT);
        } else if (ends_with_nocase(m.file, "jpg") || ends_with_nocase(m.file, "png")) {
            m.thumbnail.get().load_small(m.file, 0, REPLACE_PICTURE_WIDTH, REPLACE_PICTURE_HEIGHT);
        }
        add_thumbnail_to_image_list(&dlg, &list, dlg.m_replace_small_images.GetSafeHandle(), m.replace_image_index, false,
                                    m.color, 0, 0, REPLACE_PICTURE_WIDTH, REPLACE_PICTURE_HEIGHT, 0, 0, 0, 0, 0,
                                    m.thumbnail.shown(), nullptr);
    }
    dlg.m_list_ready = 1;
}

void select_material_by_name(cl_select_material_dlg& dlg, const CString& name, const CString& display_name)
{
    if (!dlg.GetSafeHwnd()) return;
    // On the "Color/Texture" tab every replace-list row with that name is selected; there is no
    // break, unlike the main list below.
    if (dlg.m_current_tab == 1) {
        CMyListCtrl& list = dlg.m_replace_list;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            const int d = int(list.GetItemData(r));
            // Item data is checked against the array's size before it is used as an index.
            if (d >= 0 && d < dlg.m_model_materials.GetSize() && dlg.m_model_materials[d].name == name) {
                list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
                list.EnsureVisible(r, FALSE);
            }
        }
        return;
    }
    const bool initialised = dlg.m_initialised;
    // m_initialised is false for the whole selection and is put back at the end.
    dlg.m_initialised = false;
    // A filtered view is first reset to "All". The tree root is selected with m_busy set, the
    // array is refilled, it is copied into the shown materials and into the in-model library
    // category, and then the list is refilled.
    if (dlg.m_category_text != "All") {
        if (HTREEITEM root = dlg.m_tree.GetRootItem()) {
            dlg.m_busy = 1;
            dlg.m_tree.SelectItem(root);
            dlg.m_busy = 0;
        }
        dlg.m_category_text = "All";
        fill_material_array(dlg, "All", dlg.m_thumbnails);
        dlg.m_shown_materials.Copy(dlg.m_model_materials);
        // The only guard is that the library tree has items; IN_MODEL_CATEGORY is used as an index
        // without a further check.
        if (dlg.m_libtree.items.GetSize() > 0) dlg.m_libtree.items[IN_MODEL_CATEGORY].materials.Copy(dlg.m_model_materials);
        dlg.FillMyListCtrl(-1);
    }
    // Rows are matched by display name, and only the first match is selected and focused.
    for (int r = 0; r < dlg.m_list.GetItemCount(); ++r) {
        const int d = int(dlg.m_list.GetItemData(r));
        if (d >= 0 && d < dlg.m_shown_materials.GetSize() && dlg.m_shown_materials[d].display_name == display_name) {
            dlg.m_list.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            dlg.m_list.EnsureVisible(r, FALSE);
            break;
        }
    }
    dlg.m_initialised = initialised;
}
