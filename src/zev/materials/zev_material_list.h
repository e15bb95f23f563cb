// The picker's material list: where a material's file and picture are, the text of its row,
// and the drawing of its 66 x 66 thumbnail cell.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/cstring.h"
#include "platform/gdi.h"

class cl_material_libtree_material;
class cl_ext_image;

// A folder that names its drive ("C:...") or starts at the root ("\..." or "/...").
bool is_absolute_folder(const CString& folder);
// The library's base folder (the setting "sff_skp_materials_folder"), its separators mended.
CString material_library_base();
// The material's file: an absolute folder and the file; a folder relative to the library's base
// folder when the base holds the file, otherwise below the application's folder.
CString material_file_path(const cl_material_libtree_material& m);
// The picture file of a material: the file itself when it is a ".jpg" or ".png", otherwise the
// material's file; empty when it does not exist.
CString material_image_file(const cl_material_libtree_material& m);

// Where the files of many materials are, as material_file_path and material_image_file say,
// with each folder read once and the application's folder found once: the rows of a category
// share a folder or two, and asking the file system about every row (a missing name is looked
// up again without regard to case, which reads the whole folder) makes a large category slow.
// Made for one fill of the list, as the files may change between fills.
class material_file_finder {
public:
    CString file_path(const cl_material_libtree_material& m);
    CString image_file(const cl_material_libtree_material& m);
    // Whether the file exists, its name compared without regard to case.
    bool exists(const CString& path);

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> m_folders;  // lower-case names
    CString m_base, m_application;
    bool m_known = false;
};
// The row text: the name without ".skm", else the display name.
CString material_row_text(const cl_material_libtree_material& m);

// Where a picture of width x height goes in a square cell, keeping its proportions: the full
// height and centred across when it is taller than wide, else the full width and centred down.
RECT fit_in_cell(int width, int height, int cell);
// A swatch: grey all over, the colour inside a one-pixel frame, the transparency triangle when
// the transparency is above 0.1.
void draw_swatch_cell(HDC dc, COLORREF colour, double transparency, int cell);
// The picture fitted into the cell; nothing for a picture without width.
void draw_image_cell(HDC dc, cl_ext_image& image, int cell);
