// The one application object of the module.
#include "VosTools.h"

#include "zev/base/zev_trace.h"

namespace {
CVosToolsApp the_app;
}

CVosToolsApp* get_vostools_app() { return &the_app; }

CVosToolsApp::CVosToolsApp() {}

BOOL CVosToolsApp::InitInstance()
{
    cl_skp_dll_app::InitInstance();
    ZTRACE("Return from InitInstance");
    return TRUE;
}
