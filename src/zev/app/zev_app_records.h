// Records the application object keeps for the material, component and document subsystems.
// Each starts as its subsystem's construction gives it; the subsystems add their own fields.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "zev/components/zev_component_library.h"

// A model layer, kept for the material wizard.
struct cl_model_layer_data {
    CString name;
};

// One entry of the TLK cross reference of the material wizard.
struct CL_TLK_info {
    int apm_index = -1;
    CString caller;
};

// A button of the plot-to-PDF options.
struct cl_pdf_button {
    CString name;
};

// A font of the component parts report.
struct cl_report_font {
    CString name;
};

// The settings block inside every material record.
struct cl_material_settings {
    bool flag = false;
    CString texts[3];
    long long numbers1[4] = {0, 0, 0, 0};
    COLORREF colors[2] = {0xFFFFFF, 0xFFFFFF};
    long long numbers2[2] = {0, 0};
    double factor = double(1.3f);
    COLORREF color3 = 0xFFFFFF;
    long long number3 = 0;
    BYTE spare[12] = {};
};

// One material of the model, as the material wizard reads it.
struct cl_material_info {
    CString display_name;
    CString material_name;
    CString uniq_mat_name;
    CString orig_mat_name;
    int material_type = 0;
    int use_alpha = 0;
    COLORREF texture_average_color = 0xFFFFFF;
    double texture_height2 = 1.0;
    double texture_width = 1.0;
    double texture_height = 5.0;
    int texture_width_int = 0;
    CArray<int> tlk_indices;
    bool saved_by_renderer = false;
    CString size_text;
    bool flag = false;
    CString text;
    CString color_text;
    COLORREF color = 0xFFFFFF;
    COLORREF colors[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    double transparency = 0.0;
    double highlight_intensity = 0.0;
    bool daylight = false;
    double glow_intensity = 0.0;
    cl_material_settings settings;
};

// The model's materials: records in the order added, an index by name, the TLK cross reference.
class cl_app_material_array : public CArray<cl_material_info> {
public:
    // Appends a copy of the record under its twice-decoded name (the last of a name wins in the
    // index) and its TLK cross references; the new record's APM index. Defined with the
    // material wizard's array in src/zev/materials.
    int add_app_material(cl_material_info record);
    // Entry t of the cross reference becomes (a, caller); the reference grows as needed. An APM
    // index beyond the records, or a negative t, stores nothing.
    void set_TLK_to_APM_cross_reference(int tlk_index, int apm_index, const CString& caller);
    // The APM index the name index gives for a decoded name; -1 when there is none.
    int find_app_material(const CString& name) const;

    CMapStringToPtr name_index;  // decoded name -> APM index (as a pointer-sized integer)
    CArray<CL_TLK_info> tlk_xref;
    CArray<int> numbers;
};

// The component library data held by the application object.
struct cl_skp_component_data {
    cl_component_libtree_data libtree;
};
