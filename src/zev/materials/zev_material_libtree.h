// The material picker's value records: the category tree with its categories, one record per
// material (library files, plain colours, partner textures and the model's own materials), and
// the entries of the partner texture tables. Plain records with value semantics: copies are
// deep, pictures included.
#pragma once

#include <memory>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/app/zev_app_records.h"
#include "zev/imaging/zev_ext_image.h"

// A picture a record may hold, kept apart from the record: the many records that hold none (the
// rows of a large library category) stay small, and copying them copies no empty pictures.
// Copies are deep, as the records' are.
class cl_record_picture {
public:
    cl_record_picture() = default;
    cl_record_picture(const cl_record_picture& other);
    cl_record_picture& operator=(const cl_record_picture& other);
    cl_record_picture(cl_record_picture&&) noexcept = default;
    cl_record_picture& operator=(cl_record_picture&&) noexcept = default;
    // Holds the picture; an empty one holds nothing.
    cl_record_picture& operator=(cl_ext_image picture);
    // The picture to load or draw into, made empty when there is none.
    cl_ext_image& get();
    // The picture when it has a width, else null.
    cl_ext_image* shown();

private:
    std::unique_ptr<cl_ext_image> m_picture;
};

// One material.
class cl_material_libtree_material {
public:
    CString name;          // the key: model material name, library file name, colour number, partner key
    CString display_name;
    CString info_text;     // info line 1 ("Texture: %g  x  %g", ...)
    BYTE in_model = 0;     // set for the model's own materials
    BYTE model_flag = 0;
    double width = 0;      // inches
    double height = 0;
    COLORREF color = 0;
    double opacity = 1.0;  // 1.0 is opaque
    long long drawing_flags = 0;  // the first byte goes to the thumbnail drawing
    CString folder;
    CString file;
    CString extra_text;
    CString short_name;
    double reflectivity = 0.0;
    BYTE draw_flag1 = 0, draw_flag2 = 0, draw_flag3 = 0;
    long long numbers[4] = {0, 0, 0, 0};  // the first goes to the thumbnail drawing as a double
    double factor1 = 1.3;  // the index of refraction of a model material
    double factor2 = 1.0;
    CString spare_text;
    bool sandpaper = false;
    // The model material's light values (its "Lumivex_material" attributes).
    double glow = 0.0;         // "Glow_intensity"
    double lumens = 0.0;       // the glow x 1700
    double self_glow = 0.0;    // "Self_Glow_intensity"
    int light_channel = 0;     // "LightChannel"
    bool daylight = false;     // "set_daylight"
    bool settings_saved = false;  // "KWOZyn Material Saved"
    CString edited_settings;      // "KWOZyn Material Settings": not empty for an edited material
    CString assigned_full_path;
    CString assigned_material;
    CString assigned_display_name;
    int list_image_index = -1;
    int replace_image_index = -1;
    cl_record_picture thumbnail;
    cl_record_picture second_image;  // the assigned or preview picture
};

// One category of the tree.
class cl_material_libtree_item {
public:
    CString name;
    int level = 0;         // 0 for top-level categories
    int parent_index = 0;
    CArray<cl_material_libtree_material> materials;
};

// The category tree.
class cl_material_libtree_data {
public:
    cl_material_libtree_data();
    virtual ~cl_material_libtree_data();
    cl_material_libtree_data(const cl_material_libtree_data&) = default;
    cl_material_libtree_data& operator=(const cl_material_libtree_data&) = default;

    CArray<cl_material_libtree_item> items;
    int current_material_index = -1;  // in "In Model", the material selected at load time
    CString texts[3];
    long long number = 0;
    BYTE spare[20] = {};
    double factor = 1.0;
    CString more_texts[3];
    CArray<cl_skp_xref_data> xref;
};

// Both arrays and the first three texts emptied, the index -1, the numbers zeroed, the factor 1.0.
void reset_material_libtree_data(cl_material_libtree_data& data);

// One entry of a partner texture table.
class cl_material_texture {
public:
    CString code, category, short_name, name, file_name;
    double width = 0, height = 0;
    int values[7] = {0, 0, 0, 0, 0, 0, 0};  // the colour is one of them
    COLORREF color = 0;
    double reflectivity = 0.05;
    double transparency = 0;
    int index = -1;
};

// A category of a partner texture table.
class cl_material_texture_category {
public:
    CString name;
    int count = 0;
};

// The partner texture tables: one of each kind for the generic and the manufacturer library.
// Nothing fills them, so a "generic:" or "mfgr:" reference never resolves.
struct cl_material_texture_tables {
    CArray<cl_material_texture> textures;
    CArray<cl_material_texture_category> categories;
};
cl_material_texture_tables& generic_texture_tables();
cl_material_texture_tables& manufacturer_texture_tables();
