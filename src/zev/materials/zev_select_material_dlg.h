// cl_select_material_dlg: the material picker, a modeless window over the host's main window
// with the category tree of the material library and the model, the list (or grid of
// thumbnails) of a category's materials, the preview of the selected one and the replace list.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/gdi_mfc.h"
#include "platform/ui/afxcmn.h"
#include "zev/dialogs/zev_my_list_ctrl.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev_material_libtree.h"

class cl_sleep_dialog;
class cl_zip_file;

// The dialog resource and its controls.
constexpr UINT IDD_SELECT_MATERIAL = 4003;
constexpr int IDC_MATL_PLACE = 31020;
constexpr int IDC_MATL_TREE = 31009;
constexpr int IDC_MATL_EXPAND = 31007;
constexpr int IDC_MATL_PREVIEW = 31008;
constexpr int IDC_MATL_COLLAPSE = 31010;
constexpr int IDC_MATL_LIST = 31013;
constexpr int IDC_MATL_REFRESH = 31037;
constexpr int IDC_MATL_SHOW_LIST = 31004;
constexpr int IDC_MATL_SHOW_THUMBNAILS = 31005;
constexpr int IDC_MATL_INFO1 = 31019;
constexpr int IDC_MATL_SURFACE_ONLY = 31064;
constexpr int IDC_MATL_MODEL = 31038;
constexpr int IDC_MATL_EDIT = 31063;
constexpr int IDC_MATL_SELECT = 31022;
constexpr int IDC_MATL_DEFAULT = 31067;
constexpr int IDC_MATL_NEW = 31066;
constexpr int IDC_MATL_INFO2 = 31021;
constexpr int IDC_MATL_INFO3 = 31024;
constexpr int IDC_MATL_OPEN = 31069;
constexpr int IDC_MATL_REPLACE_EXISTING = 31065;
constexpr int IDC_MATL_TABS = 45075;
constexpr int IDC_MATL_REPLACE_LIST = 31014;
constexpr int IDC_MATL_APPLY = 31023;
constexpr int IDC_MATL_GROUP = 7014;
constexpr int IDC_MATL_ASSIGN = 31025;
constexpr int IDC_MATL_STYLES = 31070;
constexpr int IDC_MATL_CLEAR_ALL = 5553;
constexpr int IDC_MATL_UNDO = 31027;
constexpr int IDC_MATL_PART_NUMBER = 31018;
// The tree's icon strip (16 x 16 icons, pure red transparent).
constexpr UINT IDB_MATL_TREE_ICONS = 31027;

// The "In Model" category: always the first, so index 0 means the model's materials.
constexpr int IN_MODEL_CATEGORY = 0;
// Material origins.
constexpr int MATERIAL_ORIGIN_LIBRARY = 0;
constexpr int MATERIAL_ORIGIN_MODEL = 1;
constexpr int MATERIAL_ORIGIN_LIBRARY_SKM = 2;
constexpr int MATERIAL_ORIGIN_LIBRARY_FILE = 3;
// Sizes of the list pictures.
constexpr int MATERIAL_THUMBNAIL_SIZE = 66;
constexpr int MATERIAL_ICON_SIZE = 16;
// The list background of the thumbnail view.
constexpr COLORREF MATERIAL_LIST_BACKGROUND = 0xE4E4E4;
// A material more transparent than this shows the transparency triangle.
constexpr double MATERIAL_TRIANGLE_TRANSPARENCY = 0.1;
// The reference of the default material.
constexpr const char* DEFAULT_MATERIAL_NAME = "*Default Material";

// The button pictures, in the order of the dialog's image members.
enum material_button_picture {
    PICTURE_EXPAND_TREE,
    PICTURE_SHRINK_TREE,
    PICTURE_REFRESH,
    PICTURE_PAINT,
    PICTURE_MAP_MATERIAL,
    PICTURE_SELECT,
    PICTURE_MODEL,
    PICTURE_NEW_MATERIAL,
    PICTURE_OPEN,
    PICTURE_COUNT
};

class cl_select_material_dlg : public CDialog {
public:
    explicit cl_select_material_dlg(CWnd* parent);
    ~cl_select_material_dlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Escape (and closing the window) hide the picker; it stays the open one.
    void OnOK() override;
    void OnCancel() override;
    // The window is gone: the object goes with it, and the module forgets it.
    void PostNcDestroy() override;

    // ---- thumbnails and values ----
    // The picture of a material reference (a colour number, "*Default Material", or a material
    // file); with no_values false a material file's values are published as well. list_index is
    // the row of the shown materials the reference belongs to, or -1.
    cl_ext_image get_material_thumbnail(CString reference, bool no_values, int list_index);
    // The values of the open material file into the settings, the previews and the info lines.
    void publish_skm_values(cl_zip_file& zip, const CString& reference, const cl_ext_image& picture, int list_index,
                            const CString& folder);
    // The 16 x 16 icon of one list row.
    void show_current_list_ctrl_bitmap(int list_index, cl_sleep_dialog* progress);
    // The 96 x 96 swatch of the default material: the face front colour above the diagonal,
    // the back colour below it, grey on the border and the diagonal.
    void draw_default_material_swatch();

    // ---- the library tree ----
    void add_file_to_list(CString path, CString root_name);
    void show_libtree();

    // ---- the list ----
    void FillMyListCtrl(int category);
    void draw_thumbnail_cell(int index);

    // Rebuilds the tree (busy around it), selects its root and shows the model's materials.
    void rebuild_tree_and_show_model();

    // ---- members ----
    CString m_mode;  // "set_ground_plane" is never set: the dialog runs in its ordinary mode
    int m_current_tab = 0;
    int m_current_list_index = -1;
    CString m_part_number;
    CString m_category_text = "All";
    cl_material_libtree_data m_libtree;
    CArray<HTREEITEM> m_level_items;
    CTabCtrl m_tabs;
    CTreeCtrl m_tree;
    CString m_selected_category;
    CString m_selected_display_name;
    CString m_selected_extra;
    int m_current_category = 0;
    int m_material_origin = MATERIAL_ORIGIN_LIBRARY;
    CArray<cl_material_libtree_material> m_shown_materials;
    CArray<cl_material_libtree_material> m_model_materials;
    CString m_texture_name, m_texture_file, m_last_file_name, m_last_display_name;
    cl_ext_image m_fallback_preview;
    cl_ext_image m_current_preview;
    cl_ext_image m_button_images[PICTURE_COUNT];
    cl_ext_image m_default_swatch;
    cl_ext_image m_styles_image;
    BOOL m_surface_only = FALSE;
    BOOL m_replace_existing = FALSE;
    CMyListCtrl m_list;
    CString m_list_info;
    CImageList m_large_images;
    CImageList m_small_images;
    CMyListCtrl m_replace_list;
    CString m_replace_info;
    CImageList m_replace_large_images;
    CImageList m_replace_small_images;
    bool m_initialised = false;
    int m_thumbnails = 0;  // 0 list, 1 thumbnails
    BYTE m_busy = 0;
    BYTE m_list_ready = 0;
    CImageList m_tree_images;
    int m_preview_height = 0;
    int m_preview_width = 0;
    int m_list_width = 0;
    bool m_texture_loaded = false;
    CString m_info_line;  // info line 1 of the shown material
    CStringArray m_row_texts;
    CStringArray m_replace_row_texts;
    int m_selected_row = -1;
    // Where the materials' files are, and what the rows' thumbnails share, while the list is filled.
    class material_file_finder* m_file_finder = nullptr;
    class material_thumbnail_files* m_thumbnail_files = nullptr;

protected:
    void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    void OnListItemChanged(NMHDR* header, LRESULT* result);
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnListRightClick(NMHDR* header, LRESULT* result);
    void OnReplaceDoubleClick(NMHDR* header, LRESULT* result);
    void OnReplaceRightClick(NMHDR* header, LRESULT* result);
    void OnReplaceItemChanged(NMHDR* header, LRESULT* result);
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnMove(int x, int y);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    void OnShowList();
    void OnShowThumbnails();
    void OnPlace();
    void OnEdit();
    void OnSelect();
    void OnAssign();
    void OnApply();
    void OnExpandAll();
    void OnCollapse();
    void OnRefresh();
    void OnSurfaceOnly();
    void OnReplaceExisting();
    void OnModel();
    void OnDefault();
    void OnNewMaterial();
    void OnLoadStyles();
    void OnUndo();
    void OnClearAll();
    // The button's picture (null for none) and its caption.
    cl_ext_image* button_picture(int id, CString& caption);

    DECLARE_MESSAGE_MAP()
};

// The open picker (null when there is none).
cl_select_material_dlg* get_select_material_dlg();
// Opens the picker over the host window: the library index is made when missing, an open
// picker goes (window and object), and a new one is made modeless. Always true.
bool open_material_picker();
