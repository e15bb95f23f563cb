// cl_skp_lib_select_dlg: the component library dialog, a modeless window over the host's main
// window: the category tree of the component index and the model's definitions, the list (or
// grid of thumbnails) of a category's parts, the preview of the chosen part, placing it through
// the extension's scripts, placing it beside the model's selection, and the part searches.
#pragma once

#include <initializer_list>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/gdi_mfc.h"
#include "platform/ui/afxcmn.h"
#include "zev/dialogs/zev_hover_button.h"
#include "zev/dialogs/zev_my_list_ctrl.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev_component_library.h"
#include "zev_component_preview.h"
#include "zev_component_resources.h"

class cl_dynamic_dialog;

// Sizes of the list's thumbnails and the tree's icons.
constexpr int COMPONENT_THUMBNAIL_SIZE = 66;
constexpr int COMPONENT_ICON_SIZE = 16;
// Where the window's placement and view mode are kept.
constexpr const char* COMPONENT_DIALOG_REGISTRY_KEY = "HKEY_CURRENT_USER\\Software\\Quorvane Systems\\SkpLibSelectDlg";
// The image buttons that track the pointer, and the four that carry tips with their texts.
constexpr int COMPONENT_HOVER_BUTTON_COUNT = 25;
extern const int component_hover_button_ids[COMPONENT_HOVER_BUTTON_COUNT];
struct cl_component_button_tip {
    int id;
    const char* text;
};
extern const cl_component_button_tip component_button_tips[4];
// The texts of sff_adjacent_cmd for the placement sides 0 to 8.
const char* adjacent_command_text(int direction);
// The side a click on the direction wheel chooses: the click's offset (dx, dy) from the wheel's
// centre in pixels (y down), the wheel's half width, the preview's view angle, and the half
// width and depth of the footprint drawn on the wheel. -1 when the click is too near the centre
// (13 pixels) or outside the wheel.
int direction_wheel_side(int dx, int dy, int half_wheel, double view_angle, double half_width, double half_depth);

class cl_skp_lib_select_dlg : public CDialog {
public:
    explicit cl_skp_lib_select_dlg(CWnd* parent);
    ~cl_skp_lib_select_dlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnOK() override;
    void PostNcDestroy() override;

    // ---- the library ----
    void show_libtree();
    void select_category(int category);
    void fill_part_list();
    void OnPartListCheckbox(int row);
    // The row of the list showing the part with this index in the parts array (-1: none).
    int row_of_part(int part) const;

    // ---- searches and thumbnails ----
    void select_part_by_number(const CString& number);
    bool select_tree_item_by_category(HTREEITEM first, int category);
    cl_ext_image get_component_thumbnail_image(bool in_model, const CString& path);

    // ---- preview and placement ----
    void set_adjacent_direction(int direction);
    void display_opengl();
    void load_selection_geometry();
    void refresh_selection_geometry();
    void set_view_from_camera();
    void position_buttons();
    void save_window_placement();

    // ---- members ----
    cl_component_libtree_data* m_data = nullptr;
    CTreeCtrl m_tree;
    CArray<HTREEITEM> m_level_items;
    CImageList m_tree_images;
    CMyListCtrl m_list;
    CImageList m_thumbnail_images;
    CStringArray m_row_names;
    CString m_selection_name;   // display text of the chosen part
    CString m_part_number, m_description, m_full_path;
    bool m_in_model = false;
    CString m_search_text;
    int m_view_mode = 0;  // 0 list, 1 thumbnails
    BYTE m_busy = 0;
    BYTE m_list_filled = 0;
    bool m_initialised = false;
    bool m_adjacent_shown = false;
    bool m_in_adjacent_command = false;
    cl_d1_window_box m_window_box;  // over the preview frame
    cl_dynamic_dialog* m_place_pane = nullptr;
    int m_pane_width = 0, m_pane_height = 0;
    int m_wheel_size = 0;
    double m_footprint_half_width = 0, m_footprint_half_depth = 0;
    cl_ext_image m_component_image;  // drawn on Place Adj
    cl_ext_image m_images[40];
    CHoverButton m_hover_buttons[COMPONENT_HOVER_BUTTON_COUNT];
    // The hover button over the control (null for the others).
    CHoverButton* hover_button(int id);
    CString m_component_folder;

protected:
    void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    void OnListItemChanged(NMHDR* header, LRESULT* result);
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnListRightClick(NMHDR* header, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    void OnExpand();
    void OnCollapse();
    void OnRefresh();
    void OnShowList();
    void OnShowThumbnails();
    void OnPlace();
    void OnWebSearch();
    void OnPartSearch();
    void OnSpray();
    void OnAdjacentPanel();
    void OnPlaceAdjacent();
    void OnWheel();
    void OnWheelDouble();
    void OnRotatePlus();
    void OnRotateMinus();
    void OnCamera();
    void OnWireframe();
    void OnZoom();
    void OnHeightTB();
    void OnHeightTT();
    void OnHeightBB();
    void OnHeightBT();
    void OnViewIso();
    void OnViewIso2();
    void OnViewTop();
    void OnViewLeft();
    void OnViewRight();
    void OnViewFront();
    void OnViewBack();
    void set_view(int azimuth, int elevation);
    void set_height_mode(int mode);
    void after_toggle(std::initializer_list<int> repaint);
    bool wheel_click(bool run_place);
    void set_place_settings();
    cl_ext_image* button_picture(int id, bool& selected);
    void draw_wheel(HDC dc, const RECT& r);

    DECLARE_MESSAGE_MAP()
};

// The 66 x 66 thumbnail a component file carries; empty (with a trace) when the file is missing
// or is not a model with a picture.
cl_ext_image component_file_thumbnail(const CString& path);

// The open library dialog (null when there is none).
cl_skp_lib_select_dlg* get_skp_lib_select_dlg();
// Opens the library dialog over the host window, or refreshes the open one's selection. The
// component folder comes from sff_skp_component_path; the index is made when missing.
bool open_component_library();
