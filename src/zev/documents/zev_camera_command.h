// The saved-views dialog command: a tree of the categories of saved views, thumbnails of the
// views of the selected category, the picture and camera of the selected view, saving the host's
// current view, applying a view's camera to the host and choosing one for rendering.
#pragma once

#include <vector>

#include "platform/cstring.h"
#include "platform/ui/commctrl.h"

class cl_dialog_command;
class cl_dialog_item;
class cl_dynamic_dialog;

// The dialog a new view's category and name are edited in.
constexpr char SAVE_VIEW_DIALOG_NAME[] = "lumivex_save_view";
// The setup dialog that is refreshed when a view is chosen for rendering.
constexpr char SETUP_TAB_DIALOG_NAME[] = "lumivex_setup_tab";
// Names a new view gets ("View 1" ... "View 999").
constexpr int SAVED_VIEW_MAX_NUMBER = 999;
// The cells of the list in report view (mode 0).
constexpr int CAMERA_SMALL_THUMBNAIL = 16;

// One category node of the tree: its folder path below "Saved Views" ("House\Floor 1").
struct cl_camera_tree_item {
    CString name;      // empty for a category node
    CString category;  // folders joined with "\"
    HTREEITEM tree_item = nullptr;
    std::vector<int> children;
};

extern std::vector<cl_camera_tree_item> camera_tree_items;
extern bool first_selection_done;

// The command: "init", "tree_select", "thumb_select", "save_camera", "load_camera", "browse",
// "use_camera".
int dc_skp_cameras(cl_dialog_command* command);

// The tree of categories rebuilt from saved_view_files.
void fill_camera_tree(cl_dynamic_dialog* dialog);
// Adds the nodes of a category path that are missing.
void add_camera_tree_item(HWND tree, int index, const CString& category, const CString& view_name);
// The category of a tree node (its full folder path); empty when the node is no category.
CString camera_tree_category(HTREEITEM node);
// The thumbnails of a category's views.
void display_cameras(cl_dynamic_dialog* dialog, cl_dialog_item* item, const CString& category);
// Draws one thumbnail into both image lists of the thumbnail list.
void draw_camera_thumbnail(int index, const CString& picture, cl_dynamic_dialog* dialog, HWND window, bool framed);
// Empties the thumbnail list and its image lists.
void clear_camera_thumbnails(cl_dynamic_dialog* dialog);
// Reads and shows the selected view.
void show_selected_camera(cl_dynamic_dialog* dialog);
