// CVosToolsApp: the one application object of the module.
#pragma once

#include "zev/app/skp_dll_app.h"

class CVosToolsApp : public cl_skp_dll_app {
public:
    CVosToolsApp();
    BOOL InitInstance() override;

    CArray<cl_model_layer_data> m_layers;
    cl_app_material_array m_materials;
    CArray<CL_TLK_info> m_tlk_info;
    CArray<int> m_ints;
    cl_skp_component_data m_component_data;
    int m_number = 0;
    CString m_text;
    CString m_module_name = "VosTools";
};

// The address of the module's single application object, which is a namespace-scope variable, so
// the result is never null.
CVosToolsApp* get_vostools_app();
