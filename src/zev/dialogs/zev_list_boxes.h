// The list items of dynamic dialogs whose rows other commands fill: the thumbnail box (a list
// in icon view with its image lists) and the selection list box (a report view).
#pragma once

#include <vector>

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"
#include "zev_my_list_ctrl.h"

class cl_thumbnail_box;
class dlg_selection_list_box;

// The sid of the material thumbnails, whose narrow thumbnails are widened.
constexpr const char* ROOF_MATERIAL_THUMBNAIL_SID = "roof_matl_thumbnail";
constexpr int ROOF_MATERIAL_NARROWEST = 61;
constexpr int ROOF_MATERIAL_THUMBNAIL_WIDTH = 200;
// The small images of a list.
constexpr int LIST_SMALL_IMAGE_SIZE = 16;

// The icon-view list of a thumbnail box (its window is also the item's).
class dlg_thumbnail_ctrl : public CListCtrl {
public:
    cl_thumbnail_box* owner = nullptr;
    int current_item = 0;
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class cl_thumbnail_box : public cl_dialog_item {
public:
    cl_thumbnail_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_thumbnail_box() override;

    // Creates the list and its three image lists; the creation's result.
    int create_thumbnail_box(cl_dynamic_dialog* dialog);
    // Adds a row showing the picture fitted into the thumbnail size (its aspect kept, centred on
    // the list's background); the row's index, -1 when it could not be added.
    int add_picture(const CString& text, HBITMAP picture);
    CString describe_value() override;

    dlg_thumbnail_ctrl list;
    CImageList image_list;        // thumbnail size
    CImageList large_image_list;  // twice the thumbnail size
    CImageList small_image_list;  // 16 x 16
    int thumbnail_width = 0;
    int thumbnail_height = 0;
};

// The report-view list of a selection list box.
class dlg_selection_ctrl : public CMyListCtrl {
public:
    dlg_selection_list_box* owner = nullptr;
    int selected_index = -1;
    bool click_mode = false;
    CImageList image_list;
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    // A new first selected row runs the command (not in click mode).
    void OnSelchanged();
    // In click mode, a click runs the command and a double click the double-click command.
    void OnNMClick();
    void OnNMDoubleClick();
};

class dlg_selection_list_box : public cl_dialog_item {
public:
    dlg_selection_list_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~dlg_selection_list_box() override;

    int create_selection_list_box(cl_dynamic_dialog* dialog);
    CString describe_value() override;

    dlg_selection_ctrl list;
};

// The two image lists of a thumbnail box's list, made when the list has none: the normal one at
// the box's thumbnail size, the small one `small_size` pixels square.
void zev_thumbnail_image_lists(cl_dialog_item* box, int small_size, HIMAGELIST& normal, HIMAGELIST& small_list);
// Puts one row per text into a thumbnail box's list, row i showing image i and carrying i. In
// report view the list gets one column titled `column`, narrowed for the scroll bar when the
// rows overflow the list.
void zev_fill_thumbnail_rows(HWND list, bool report_view, const char* column, const std::vector<CString>& texts);
