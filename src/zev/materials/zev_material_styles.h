// Material styles: named sets of the model's materials kept as zip archives ("<name>.MatlStyle")
// in the style folder or its category sub-folders. The styles dialog shows them as a tree of
// categories, the materials of the selected style as thumbnails and the picture of the model the
// style was saved from; its items run dc_material_styles with an action word.
#pragma once

#include <vector>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/ui/commctrl.h"

class cl_dialog_command;
class cl_dynamic_dialog;
class cl_zip_file;
class cl_fast_image;

constexpr char MATERIAL_STYLE_EXTENSION[] = ".MatlStyle";
// The member holding the picture of the model's view when the style was saved.
constexpr char MODEL_STYLE_IMAGE_MEMBER[] = "zev_model_style_image.jpg";
// The dialog the picker's "map_materials" action opens.
constexpr char MATERIAL_PICKER_DIALOG_NAME[] = "lumivex_material_picker";
// Category folders deeper than this are not scanned.
constexpr int MATERIAL_STYLE_FOLDER_DEPTH = 32;

// One item of the styles tree: a category (empty name) or a style.
struct cl_style_tree_item {
    CString name;
    CString category;  // levels joined by "\"
    HTREEITEM item = nullptr;
    std::vector<int> children;
};

// The paths of the style files of the last scan, in scan order; a style item's data is its
// index here. Grows when a style is renamed; rebuilt by every fill of the tree.
extern CStringArray material_style_file_list;
extern std::vector<cl_style_tree_item> material_style_tree_items;

// "<application data>\ZEV\Material Styles", both levels made when missing; written to
// slx_material_style_folder.
CString get_material_style_folder();
// Appends every style file below the folder (recursively) to material_style_file_list. The
// folder must be a local path ("C:\..."); linked folders are not followed.
void get_material_styles(CString folder);
// Rescans the style folder and rebuilds the tree "tree_select"; the selected style stays
// selected.
void fill_material_styles_tree_control(cl_dynamic_dialog* dialog);
// Inserts the category items the style needs and then the style item (sorted, item data =
// index). Null for an empty name (only the categories are made).
HTREEITEM add_material_style_tree_item(HWND tree, int index, const CString& category, const CString& name);
// Fills the thumbnail box with the style's materials and shows the model's picture.
void display_materials(cl_dynamic_dialog* dialog, HWND window, const CString& style_path);
// Draws one material's thumbnail into both image lists of the thumbnail box.
void draw_material_thumbnail(int index, int image_index, const CString& style_path, CString member_name,
                             cl_dynamic_dialog* dialog, HWND window, bool frame);
// The stored name of the archive's member at the index; empty when there is none.
CString get_zip_member_name(const cl_zip_file& zip, int index);

// The style name and category of a style file's path (relative to the style folder).
CString style_name_of_path(const CString& path);
CString style_category_of_path(const CString& path, const CString& style_folder);

// The largest centred rectangle of width:height 3:2 in a picture: left, bottom offset (rows
// counted from the bottom, as cl_fast_image::crop counts them), width and height.
struct style_picture_crop {
    int x = 0, y = 0, width = 0, height = 0;
};
style_picture_crop model_picture_crop(int width, int height);

// The selection check: without a selected style item the selected style settings are emptied,
// the model picture hidden and the thumbnails emptied.
void check_material_style_selection(cl_dynamic_dialog* dialog);

// The styles dialog's command: "init", "refresh", "save_style", "tree_select", "load_style",
// "expand_tree", "shrink_tree", "map_materials", "right_click_tree". "xxx" does nothing and
// answers 0; every other action answers 1.
int dc_material_styles(cl_dialog_command* command);
// The material-mapping dialog's command: "xxx" answers 0, every other action does nothing and
// answers 1.
int dc_material_picker(cl_dialog_command* command);
