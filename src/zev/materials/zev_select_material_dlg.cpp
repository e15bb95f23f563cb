// The material picker's window: construction, the single open picker.
#include "zev_select_material_dlg.h"

#include "zev/base/zev_std_files.h"
#include "zev_material_thumbnails.h"

cl_select_material_dlg::cl_select_material_dlg(CWnd* parent) : CDialog(IDD_SELECT_MATERIAL, parent)
{
    // The picture files of the last picker go; the folder is made again empty.
    CString folder = material_images_folder();
    delete_folder(folder);
    make_folder(folder, "Material images folder");
}

cl_select_material_dlg::~cl_select_material_dlg() = default;
