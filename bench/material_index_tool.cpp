// The material library index as a program the side-by-side script can time:
//   material_index_tool scan LIBRARY APPDATA   scans the library's category folders and writes
//                                              APPDATA/Bench/VosR_materials.csv (prints its path)
//   material_index_tool read INDEX              reads the index into the picker's tree records
//                                              and fills a tree control with the categories
//                                              (prints the counts)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/afxcmn.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/materials/zev_get_skp_files.h"
#include "zev/materials/zev_material_index.h"
#include "zev/materials/zev_material_libtree.h"
#include "zev/materials/zev_material_library_tree.h"

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "scan") && std::strcmp(argv[1], "read")) ||
        (!std::strcmp(argv[1], "scan") && argc != 4)) {
        std::fprintf(stderr, "usage: material_index_tool scan LIBRARY APPDATA | read INDEX\n");
        return 2;
    }
    current_application_data.name = current_application_data.product_name = "Bench";
    current_application_data.host_version = "16";
    if (!std::strcmp(argv[1], "scan")) {
        setenv("ZEV_APPDATA", argv[3], 1);
        get_global_variable_array().set_global_String("sff_skp_materials_folder", argv[2], 0);
        if (!get_skm_files(true)) return 1;
        std::printf("%s\n", get_skm_files_csv_name().GetString());
        return 0;
    }
    cl_material_libtree_data tree;
    if (!read_material_index_file(argv[2], "SketchUp", tree)) return 1;
    CWnd host;
    CTreeCtrl control;
    if (!host.CreateEx(0, "Static", "bench", WS_POPUP, 0, 0, 400, 400, nullptr, 0) ||
        !control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &host, 1))
        return 1;
    CArray<HTREEITEM> levels;
    fill_libtree_control(control, tree, "", levels);
    long materials = 0;
    for (const cl_material_libtree_item& item : tree.items) materials += item.materials.GetSize();
    std::printf("%d categories, %ld materials, %u tree items\n", tree.items.GetSize() - 1, materials, control.GetCount());
    host.DestroyWindow();
    return 0;
}
