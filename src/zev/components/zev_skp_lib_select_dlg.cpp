// The component library dialog's window: its start, the category tree, the part list, choosing
// and placing a part, Refresh, the list's menu, the window's placement, and the one open dialog.
#include "zev_skp_lib_select_dlg.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/registry.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "platform/ui/menu.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_registry.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/materials/zev_get_skp_files.h"
#include "zev/materials/zev_material_list.h"
#include "zev/materials/zev_script_functions.h"
#include "zev_component_preview_link.h"
#include "zev_opengl_imager.h"

namespace {

// The one open library dialog. open_component_library sets it before Create, and the destructor,
// PostNcDestroy and OnCancel clear it only while it still points at this dialog, so
// get_skp_lib_select_dlg never hands out a dialog that is being torn down.
cl_skp_lib_select_dlg* g_library = nullptr;

// Hovering never selects: the list's hover time is an hour.
constexpr LPARAM LIST_HOVER_TIME = 3600000;
// Horizontal and vertical spacing, in pixels, between the cells of the list's icon (thumbnail)
// view, passed to SetIconSpacing in OnInitDialog.
constexpr int ICON_SPACING = 68;

// Text for titles and message boxes, passed through the application's language handler.
CString translate(const char* text) { return get_language_handler().translate(text); }

// The global variable store through which the dialog hands its choice of part to the scripts
// started by run_script_function.
cl_global_variable_array& store() { return get_global_variable_array(); }

void set_string(const char* name, const CString& value) { store().set_global_String(name, value, 0); }

void set_bool(const char* name, bool value)
{
    // The store takes a bool as a byte by pointer, so the value is first put in a local byte of 1
    // or 0.
    BYTE b = value ? 1 : 0;
    store().set_global_bool(name, &b, 0);
}

// A value's path under the dialog's registry key. For example, "X" gives the key, a backslash,
// then X. OnInitDialog reads the placement through these paths, and save_window_placement writes
// the same names.
CString registry_value(const char* name) { return CString(COMPONENT_DIALOG_REGISTRY_KEY) + "\\" + name; }

}  // namespace

// The controls subclassed as hover buttons in OnInitDialog. The position of an id here is the
// index of its button in m_hover_buttons, which hover_button relies on.
const int component_hover_button_ids[COMPONENT_HOVER_BUTTON_COUNT] = {
    IDC_CL_EXPAND,        IDC_CL_COLLAPSE,      IDC_CL_REFRESH,      IDC_CL_WEB_SEARCH,       IDC_CL_PART_SEARCH,
    IDC_CL_VIEW_ISO,      IDC_CL_VIEW_TOP,      IDC_CL_VIEW_FRONT,   IDC_CL_VIEW_RIGHT,       IDC_CL_VIEW_BACK,
    IDC_CL_VIEW_LEFT,     IDC_CL_VIEW_ISO2,     IDC_CL_PLACE,        IDC_CL_PLACE_ADJACENT,   IDC_CL_ROTATE_MINUS,
    IDC_CL_ROTATE_PLUS,   IDC_CL_CAMERA,        IDC_CL_PLACE_ADJACENT2, IDC_CL_WIREFRAME,     IDC_CL_ZOOM,
    IDC_CL_HEIGHT_TB,     IDC_CL_HEIGHT_TT,     IDC_CL_HEIGHT_BB,    IDC_CL_HEIGHT_BT,        IDC_CL_SPRAY};

// Tooltips set in OnInitDialog. A tip whose button is not in the template is skipped, because
// hover_button returns null for it.
const cl_component_button_tip component_button_tips[4] = {{IDC_CL_WEB_SEARCH, "Find part"},
                                                          {IDC_CL_PART_SEARCH, "Search for part..."},
                                                          {IDC_CL_EXPAND, "Expand selection"},
                                                          {IDC_CL_COLLAPSE, "Collapse selection tree"}};

// Message map. IDC_CL_PLACE_ADJACENT and IDC_CL_PLACE_ADJACENT2 share OnPlaceAdjacent, and
// IDC_CL_WIREFRAME and IDC_CL_WIREFRAME2 share OnWireframe. IDC_CL_WHEEL has separate handlers for
// a single and a double click.
BEGIN_MESSAGE_MAP(cl_skp_lib_select_dlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_CL_TREE, &cl_skp_lib_select_dlg::OnTreeSelChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_CL_LIST, &cl_skp_lib_select_dlg::OnListItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_CL_LIST, &cl_skp_lib_select_dlg::OnListDoubleClick)
    ON_NOTIFY(NM_RCLICK, IDC_CL_LIST, &cl_skp_lib_select_dlg::OnListRightClick)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_ERASEBKGND()
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(IDC_CL_EXPAND, &cl_skp_lib_select_dlg::OnExpand)
    ON_BN_CLICKED(IDC_CL_COLLAPSE, &cl_skp_lib_select_dlg::OnCollapse)
    ON_BN_CLICKED(IDC_CL_REFRESH, &cl_skp_lib_select_dlg::OnRefresh)
    ON_BN_CLICKED(IDC_CL_SHOW_LIST, &cl_skp_lib_select_dlg::OnShowList)
    ON_BN_CLICKED(IDC_CL_SHOW_THUMBNAILS, &cl_skp_lib_select_dlg::OnShowThumbnails)
    ON_BN_CLICKED(IDC_CL_PLACE, &cl_skp_lib_select_dlg::OnPlace)
    ON_BN_CLICKED(IDC_CL_WEB_SEARCH, &cl_skp_lib_select_dlg::OnWebSearch)
    ON_BN_CLICKED(IDC_CL_PART_SEARCH, &cl_skp_lib_select_dlg::OnPartSearch)
    ON_BN_CLICKED(IDC_CL_SPRAY, &cl_skp_lib_select_dlg::OnSpray)
    ON_BN_CLICKED(IDC_CL_PANEL_TITLE, &cl_skp_lib_select_dlg::OnAdjacentPanel)
    ON_BN_CLICKED(IDC_CL_PLACE_ADJACENT, &cl_skp_lib_select_dlg::OnPlaceAdjacent)
    ON_BN_CLICKED(IDC_CL_PLACE_ADJACENT2, &cl_skp_lib_select_dlg::OnPlaceAdjacent)
    ON_BN_CLICKED(IDC_CL_WHEEL, &cl_skp_lib_select_dlg::OnWheel)
    ON_BN_DOUBLECLICKED(IDC_CL_WHEEL, &cl_skp_lib_select_dlg::OnWheelDouble)
    ON_BN_CLICKED(IDC_CL_ROTATE_PLUS, &cl_skp_lib_select_dlg::OnRotatePlus)
    ON_BN_CLICKED(IDC_CL_ROTATE_MINUS, &cl_skp_lib_select_dlg::OnRotateMinus)
    ON_BN_CLICKED(IDC_CL_CAMERA, &cl_skp_lib_select_dlg::OnCamera)
    ON_BN_CLICKED(IDC_CL_WIREFRAME, &cl_skp_lib_select_dlg::OnWireframe)
    ON_BN_CLICKED(IDC_CL_WIREFRAME2, &cl_skp_lib_select_dlg::OnWireframe)
    ON_BN_CLICKED(IDC_CL_ZOOM, &cl_skp_lib_select_dlg::OnZoom)
    ON_BN_CLICKED(IDC_CL_HEIGHT_TB, &cl_skp_lib_select_dlg::OnHeightTB)
    ON_BN_CLICKED(IDC_CL_HEIGHT_TT, &cl_skp_lib_select_dlg::OnHeightTT)
    ON_BN_CLICKED(IDC_CL_HEIGHT_BB, &cl_skp_lib_select_dlg::OnHeightBB)
    ON_BN_CLICKED(IDC_CL_HEIGHT_BT, &cl_skp_lib_select_dlg::OnHeightBT)
    ON_BN_CLICKED(IDC_CL_VIEW_ISO, &cl_skp_lib_select_dlg::OnViewIso)
    ON_BN_CLICKED(IDC_CL_VIEW_ISO2, &cl_skp_lib_select_dlg::OnViewIso2)
    ON_BN_CLICKED(IDC_CL_VIEW_TOP, &cl_skp_lib_select_dlg::OnViewTop)
    ON_BN_CLICKED(IDC_CL_VIEW_LEFT, &cl_skp_lib_select_dlg::OnViewLeft)
    ON_BN_CLICKED(IDC_CL_VIEW_RIGHT, &cl_skp_lib_select_dlg::OnViewRight)
    ON_BN_CLICKED(IDC_CL_VIEW_FRONT, &cl_skp_lib_select_dlg::OnViewFront)
    ON_BN_CLICKED(IDC_CL_VIEW_BACK, &cl_skp_lib_select_dlg::OnViewBack)
END_MESSAGE_MAP()

cl_skp_lib_select_dlg::cl_skp_lib_select_dlg(CWnd* parent) : CDialog(IDD_SKP_LIB_SELECT, parent)
{
    // The adjacent direction and whether the adjacent panel is shown carry over from the shared
    // preview view state. The last dialog's thumbnail is destroyed so that no stale picture shows.
    zev_register_component_resources();
    m_component_image.load_from_application("comm", "component.bmp", nullptr);
    cl_component_preview_view& view = component_view_state();
    set_adjacent_direction(view.adjacent_direction);
    m_adjacent_shown = view.adjacent_panel_shown;
    view.thumbnail.Destroy();
    // The library folder is captured once here. The paths of library parts and their list
    // thumbnails are built against it.
    m_component_folder = get_component_library_folder();
}

cl_skp_lib_select_dlg::~cl_skp_lib_select_dlg()
{
    if (g_library == this) g_library = nullptr;
}

// The dialog is modeless and deletes itself once its window is gone, so no other code may delete
// it after DestroyWindow.
void cl_skp_lib_select_dlg::PostNcDestroy()
{
    if (g_library == this) g_library = nullptr;
    delete this;
}

void cl_skp_lib_select_dlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CL_TREE, m_tree);
    DDX_Control(dx, IDC_CL_LIST, m_list);
    // The description control is optional in the template, so its exchange is skipped when the
    // control is absent.
    if (GetDlgItem(IDC_CL_DESCRIPTION)) DDX_Text(dx, IDC_CL_DESCRIPTION, m_description);
    DDX_Text(dx, IDC_CL_SEARCH_TEXT, m_search_text);
}

// Enter does nothing: the dialog closes only through OnCancel.
void cl_skp_lib_select_dlg::OnOK() {}

// Close: the pane and the preview go, the module forgets the dialog, the window goes.
void cl_skp_lib_select_dlg::OnCancel()
{
    // The placing pane is a separate window made in OnInitDialog. It is destroyed before the
    // dialog, and the pointer is dropped.
    if (m_place_pane && m_place_pane->GetSafeHwnd()) m_place_pane->DestroyWindow();
    m_place_pane = nullptr;
    if (m_window_box.GetSafeHwnd()) m_window_box.DestroyWindow();
    // The preview's imager and the shared thumbnail go with the window, so the next dialog starts
    // blank.
    preview_destroy();
    component_view_state().thumbnail.Destroy();
    if (g_library == this) g_library = nullptr;
    // This leads to PostNcDestroy, which deletes the object, so no member may be used after this
    // call.
    DestroyWindow();
}

BOOL cl_skp_lib_select_dlg::OnInitDialog()
{
    BOOL result = CDialog::OnInitDialog();
    // The same icon serves as both the large and the small window icon.
    HICON icon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_COMPONENT_LIBRARY));
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    SetWindowText(current_application_data.name + " - Select SketchUp Component to Place");

    // The pictures load into m_images by position. Index 13 comes from the "VosTools" application
    // folder and every other index from "comm", so inserting a name moves that special case.
    static const char* const pictures[] = {
        "view_iso.bmp",  "view_iso2.bmp", "view_top.bmp",     "view_left.bmp",    "view_right.bmp",   "view_front.bmp",
        "view_back.bmp", "ccw.bmp",       "cw.bmp",           "cursor_arrow.bmp", "spraypaint.bmp",   "expand_tree.bmp",
        "shrink_tree.bmp", "3d_search.bmp", "binocula.bmp",   "refresh.bmp",      "wireframe.bmp",    "solid.bmp",
        "zoomin.bmp",    "zoomout.bmp",   "z-tb.png",         "z-tbs.png",        "z-tt.png",         "z-tts.png",
        "z-bb.png",      "z-bbs.png",     "z-bt.png",         "z-bts.png"};
    for (size_t i = 0; i < std::size(pictures); ++i)
        m_images[i].load_from_application(i == 13 ? "VosTools" : "comm", pictures[i], nullptr);
    // Only buttons present in the template are subclassed. Any other slot stays without a window,
    // which hover_button reports as null.
    for (int i = 0; i < COMPONENT_HOVER_BUTTON_COUNT; ++i)
        if (GetDlgItem(component_hover_button_ids[i])) m_hover_buttons[i].SubclassDlgItem(UINT(component_hover_button_ids[i]), this);
    for (const cl_component_button_tip& tip : component_button_tips) {
        // SetToolTipText takes a pointer to a CString, so the text is held in a local that
        // outlives the call.
        const CString text = tip.text;
        if (CHoverButton* button = hover_button(tip.id)) button->SetToolTipText(&text);
    }

    // The window where it was last, kept on the screen.
    m_view_mode = get_int_from_registry(registry_value("Thumbnails"), 0, 1) == 1 ? 1 : 0;
    // The last saved position and size, each 0 when absent.
    const int x = get_int_from_registry(registry_value("X"), 0, 1), y = get_int_from_registry(registry_value("Y"), 0, 1);
    const int w = get_int_from_registry(registry_value("W"), 0, 1), h = get_int_from_registry(registry_value("H"), 0, 1);
    // A saved width or height below 1 means no placement was saved, and the template's placement
    // stands. Otherwise the saved rectangle is fitted onto the screen.
    if (w >= 1 && h >= 1) {
        RECT r{x, y, x + w, y + h};
        fit_window_to_screen(this, r);
    }

    // The preview box over the frame; an imager left from before goes.
    if (CWnd* frame = GetDlgItem(IDC_CL_PREVIEW)) {
        frame->ShowWindow(SW_SHOW);
        // An imager left over from an earlier dialog is destroyed before the new preview box is
        // made.
        preview_destroy();
        CRect r;
        frame->GetWindowRect(&r);
        // The frame's screen rectangle becomes client coordinates. The box, created at 1 by 1, can
        // then be moved exactly over the frame and raised above it in z-order.
        ScreenToClient(&r);
        if (m_window_box.Create(this, CRect(0, 0, 1, 1))) {
            m_window_box.MoveWindow(&r);
            ::SetWindowPos(m_window_box.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
    m_part_number.Empty();
    m_description.Empty();
    // The pane loader returns the pane as an integer. Only a value above 2 is taken as the pane's
    // address.
    long long pane = dlg_load_dialog_or_sub("vostools_place_sub", this, "", 0, 0, true);
    if (pane > 2) {
        m_place_pane = reinterpret_cast<cl_dynamic_dialog*>(pane);
        CRect r;
        m_place_pane->GetClientRect(&r);
        // The pane's client size is kept for later layout, and the pane starts hidden.
        m_pane_width = r.Width();
        m_pane_height = r.Height();
        if (m_place_pane->GetSafeHwnd()) m_place_pane->ShowWindow(SW_HIDE);
    }
    ShowWindow(SW_SHOW);
    set_view_from_camera();
    // m_data points at the module's libtree data, which lives beyond the dialog and is also filled
    // through open_component_library.
    m_data = &get_component_libtree_data();
    int one = 1;
    store().set_global_int("istart_with_catalog", &one, 0);

    // m_busy keeps tree and list notifications from loading a category while the data and the tree
    // are built.
    m_busy = 1;
    fill_component_libtree_data(*m_data, get_skp_files_csv_name());
    add_model_definitions(*m_data);
    position_buttons();
    show_libtree();
    // show_libtree ends by clearing m_busy, so the flag is raised again for the rest of the setup.
    m_busy = 1;
    // The tree's image list is made only once. Pure red in the bitmap is the transparent mask
    // colour.
    if (!m_tree_images.GetSafeHandle()) m_tree_images.Create(IDB_COMPONENT_TREE_ICONS, COMPONENT_ICON_SIZE, 1, RGB(255, 0, 0));
    m_tree.SetImageList(&m_tree_images, TVSIL_NORMAL);
    // Place stays disabled until a part is chosen.
    if (CWnd* place = GetDlgItem(IDC_CL_PLACE)) place->EnableWindow(FALSE);
    CheckRadioButton(IDC_CL_SHOW_LIST, IDC_CL_SHOW_THUMBNAILS, m_view_mode == 1 ? IDC_CL_SHOW_THUMBNAILS : IDC_CL_SHOW_LIST);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT);
    m_list.SetIconSpacing(ICON_SPACING, ICON_SPACING);
    m_thumbnail_images.Create(COMPONENT_THUMBNAIL_SIZE, COMPONENT_THUMBNAIL_SIZE, ILC_COLOR24, 0, 1);
    m_list.SetImageList(&m_thumbnail_images, LVSIL_NORMAL);
    m_list.SendMessage(LVM_SETHOVERTIME, 0, LIST_HOVER_TIME);
    // With m_list_filled at 0, OnListItemChanged ignores rows while the list is set up.
    m_list_filled = 0;
    // The category the tree opened at shows its parts.
    if (HTREEITEM selected = m_tree.GetSelectedItem()) {
        // select_category returns early while busy, leaving the list empty, so the flag is cleared
        // just before the call.
        m_busy = 0;
        select_category(int(m_tree.GetItemData(selected)));
    } else {
        // With no category selected, the list is filled from whatever parts the data already
        // holds.
        fill_part_list();
    }
    m_busy = 0;

    // The part last placed (stored by set_place_settings) is selected again if there is one.
    const CString last_part = store().get_global_String("sff_skp_spartno", true, 0);
    store().get_global_String("sff_skp_desc", true, 0);
    store().get_global_String("sff_skp_fullpath", true, 0);
    if (!last_part.IsEmpty()) {
        m_part_number = last_part;
        select_part_by_number(last_part);
    }
    // save_window_placement does nothing until this flag is set, so moves and sizes made during
    // setup are not saved.
    m_initialised = true;
    UpdateData(FALSE);
    return result;
}

CHoverButton* cl_skp_lib_select_dlg::hover_button(int id)
{
    for (int i = 0; i < COMPONENT_HOVER_BUTTON_COUNT; ++i)
        if (component_hover_button_ids[i] == id) return m_hover_buttons[i].GetSafeHwnd() ? &m_hover_buttons[i] : nullptr;
    return nullptr;
}

// ---- the tree ----

void cl_skp_lib_select_dlg::show_libtree()
{
    // While m_busy is set, OnTreeSelChanged only clears the list, so rebuilding and reselecting
    // the tree loads no category.
    m_busy = 1;
    m_tree.DeleteAllItems();
    m_level_items.RemoveAll();
    HTREEITEM remembered = nullptr;
    // Each item is inserted under the last item seen at the level above it. For example, levels 0,
    // 1, 2, 1 put the fourth item under the first. An item with a negative level, or with no item
    // recorded one level above it, is reported and skipped.
    for (int i = 0; i < m_data->items.GetSize(); ++i) {
        const cl_component_libtree_item& item = m_data->items[i];
        HTREEITEM parent = TVI_ROOT;
        if (item.level > 0) {
            if (item.level > m_level_items.GetSize() || !m_level_items[item.level - 1]) {
                ZERROR("Incorrect hmenu level encountered %d.", item.level);
                continue;
            }
            parent = m_level_items[item.level - 1];
        } else if (item.level < 0) {
            ZERROR("Incorrect hmenu level encountered %d.", item.level);
            continue;
        }
        // The item data is the index into m_data->items, which OnTreeSelChanged reads back as the
        // category. Image 0 shows normally and image 1 when selected.
        HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, item.name, 0, 1, 0, 0,
                                        LPARAM(i), parent, TVI_LAST);
        if (!h) {
            ZERROR("Could not create tree control item for: %s.", item.name.GetString());
            continue;
        }
        while (m_level_items.GetSize() <= item.level) m_level_items.Add(nullptr);
        m_level_items[item.level] = h;
        // The item at the data's selection_index is selected after the fill. Because m_busy is
        // still set, that selection only clears the list.
        if (i == m_data->selection_index) remembered = h;
    }
    // Only the root is expanded. Deeper branches stay collapsed, which is also what OnCollapse
    // relies on.
    if (HTREEITEM root = m_tree.GetRootItem()) m_tree.Expand(root, TVE_EXPAND);
    if (remembered) m_tree.SelectItem(remembered);
    m_busy = 0;
}

void cl_skp_lib_select_dlg::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // During a rebuild any change of selection just empties the list (a category of -1).
    if (m_busy) {
        select_category(-1);
        return;
    }
    auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
    // Reselecting the item already selected keeps the current list and part.
    if (tv->itemNew.hItem == tv->itemOld.hItem) return;
    SetDlgItemText(IDC_CL_DESCRIPTION, "");
    m_part_number.Empty();
    UpdateData(FALSE);
    // A null new item gives -1, which only clears the list.
    select_category(tv->itemNew.hItem ? int(m_tree.GetItemData(tv->itemNew.hItem)) : -1);
}

void cl_skp_lib_select_dlg::select_category(int category)
{
    // Whatever the category, the earlier part is cleared first: its description, the thumbnail
    // (painted in the button face colour), the Place button and the list rows.
    m_part_number.Empty();
    m_description.Empty();
    if (GetSafeHwnd()) UpdateData(FALSE);
    cl_ext_image& thumbnail = component_view_state().thumbnail;
    if (thumbnail.IsValid())
        thumbnail.fill_rect(0, 0, int(thumbnail.GetWidth()), int(thumbnail.GetHeight()), GetSysColor(COLOR_BTNFACE));
    if (CWnd* place = GetDlgItem(IDC_CL_PLACE)) place->EnableWindow(FALSE);
    if (CWnd* preview = GetDlgItem(IDC_CL_PREVIEW)) preview->Invalidate();
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    m_list.SetRedraw(TRUE);
    m_data->parts.RemoveAll();
    // A negative category or a busy dialog stops after clearing. This is how -1 serves other
    // methods as "clear".
    if (category < 0 || m_busy) return;
    // An index past the end leaves the parts empty, and the list is still refilled, empty.
    if (category < m_data->items.GetSize()) {
        const cl_component_libtree_item& item = m_data->items[category];
        // A category with no parts of its own is expanded so that its subcategories show.
        if (item.parts.GetSize() == 0) {
            if (HTREEITEM h = m_tree.GetSelectedItem()) m_tree.Expand(h, TVE_EXPAND);
        }
        // Each part of the category is copied into m_data->parts along with the library's two
        // texts. The list rows index into that copy.
        for (int i = 0; i < item.parts.GetSize(); ++i) {
            const cl_skp_cat_data& p = item.parts[i];
            cl_component_parts_data part;
            part.display_text = p.display_text;
            part.part_number = p.part_number;
            part.library_text1 = m_data->library_text1;
            part.library_text2 = m_data->library_text2;
            part.description = p.description;
            part.folder = p.folder;
            part.file = p.file;
            m_data->parts.Add(part);
        }
    }
    fill_part_list();
}

// ---- the list ----

void cl_skp_lib_select_dlg::fill_part_list()
{
    // m_list_filled is 0 during the fill, so the selection notifications raised by inserting and
    // reselecting rows are ignored.
    m_list_filled = 0;
    const bool thumbnails = m_view_mode == 1;
    // Thumbnails use the icon view, and the plain list uses the report view.
    m_list.ModifyStyle(thumbnails ? LVS_TYPEMASK : LVS_TYPEMASK, thumbnails ? LVS_ICON : LVS_REPORT);
    m_list.SetRedraw(FALSE);
    // Remove(-1) empties the image list. The thumbnails are added again below in part order.
    if (m_thumbnail_images.GetSafeHandle()) m_thumbnail_images.Remove(-1);
    m_list.DeleteAllItems();
    m_row_names.RemoveAll();
    if (!thumbnails) {
        // DeleteColumn returns false once no column is left. The report view then gets one Name
        // column as wide as the client area.
        while (m_list.DeleteColumn(0)) {
        }
        CRect client;
        m_list.GetClientRect(&client);
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, client.Width());
    }
    int selected_row = -1;
    const int count = m_data ? m_data->parts.GetSize() : 0;
    for (int i = 0; i < count; ++i) {
        const cl_component_parts_data& part = m_data->parts[i];
        // Thumbnail cells have no text, and list rows show component_row_text of the part's file.
        CString text = thumbnails ? CString() : component_row_text(part.file);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = m_list.GetItemCount();
        item.pszText = const_cast<char*>(text.GetString());
        // Both a row's image and its item data are the part's index. Images therefore stay indexed
        // by part even if the rows are ordered differently, which row_of_part handles.
        item.iImage = i;
        item.lParam = LPARAM(i);
        int row = m_list.InsertItem(&item);
        m_row_names.Add(text);
        // The row whose part has the remembered display text is selected again after the fill. If
        // there is none, the remembered name is dropped.
        if (row >= 0 && !m_selection_name.IsEmpty() && part.display_text == m_selection_name) selected_row = row;
    }
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
    if (selected_row < 0) m_selection_name.Empty();

    // The thumbnails, one cell a part.
    if (m_thumbnail_images.GetSafeHandle()) {
        HWND hwnd = m_list.GetSafeHwnd();
        for (int i = 0; i < count; ++i) {
            const cl_component_parts_data& part = m_data->parts[i];
            // A model part's thumbnail comes from its definition, named by its file. A library
            // part's thumbnail comes from its path under the library folder.
            const bool in_model = part.folder == IN_MODEL_FOLDER;
            cl_skp_cat_data as_part;
            as_part.folder = part.folder;
            as_part.file = part.file;
            cl_ext_image picture =
                get_component_thumbnail_image(in_model, in_model ? part.file : component_part_path(as_part, m_component_folder));
            // The screen DC is needed only to make a compatible DC and bitmap, and it is released
            // at once.
            HDC screen = ::GetDC(hwnd);
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, COMPONENT_THUMBNAIL_SIZE, COMPONENT_THUMBNAIL_SIZE);
            ::ReleaseDC(hwnd, screen);
            HGDIOBJ old = SelectObject(dc, bitmap);
            RECT all{0, 0, COMPONENT_THUMBNAIL_SIZE, COMPONENT_THUMBNAIL_SIZE};
            FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
            draw_image_cell(dc, picture, COMPONENT_THUMBNAIL_SIZE);
            // The bitmap is deselected before the DC is deleted and before the image list takes
            // it. It is deleted afterwards, since the image list keeps its own copy.
            SelectObject(dc, old);
            DeleteDC(dc);
            // Slot i is replaced when it exists and appended otherwise, so that image i always
            // belongs to part i.
            if (i < ImageList_GetImageCount(m_thumbnail_images.GetSafeHandle()))
                ImageList_Replace(m_thumbnail_images.GetSafeHandle(), i, bitmap, nullptr);
            else
                ImageList_Add(m_thumbnail_images.GetSafeHandle(), bitmap, nullptr);
            DeleteObject(bitmap);
        }
        m_list.Invalidate();
    }

    // Only a list with rows takes focus and starts answering selection changes.
    if (m_list.GetItemCount() > 0) {
        m_list.SetFocus();
        m_list_filled = 1;
    }
    if (selected_row < 0) {
        SetDlgItemText(IDC_CL_DESCRIPTION, "");
    } else {
        // The reselected row is both selected and focused, and scrolled fully into view.
        m_list.SetItemState(selected_row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(selected_row, FALSE);
    }
}

int cl_skp_lib_select_dlg::row_of_part(int part) const
{
    // Rows are sorted by text: the row is found by the part's index it carries.
    if (part < 0) return -1;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (int(m_list.GetItemData(row)) == part) return row;
    return -1;
}

void cl_skp_lib_select_dlg::OnListItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* lv = reinterpret_cast<NMLISTVIEW*>(header);
    // Notifications are ignored while busy, before the list is filled, or for a row outside the
    // list.
    if (m_busy || !m_list_filled || lv->iItem < 0 || lv->iItem >= m_list.GetItemCount()) return;
    // Only a row becoming selected acts. Deselection and repeat notifications for a row already
    // selected are dropped.
    if (!(lv->uNewState & LVIS_SELECTED) || (lv->uOldState & LVIS_SELECTED)) return;
    // The dialog's fields are read into the members first, so that the part's own values set
    // afterwards are not overwritten.
    UpdateData(TRUE);
    OnPartListCheckbox(lv->iItem);
}

void cl_skp_lib_select_dlg::OnPartListCheckbox(int row)
{
    const bool use_opengl = store().get_global_bool("bvos_use_opengl", true, 0);
    // A row's item data is the part's index into m_data->parts. An index outside that range is
    // reported, and nothing is chosen.
    const int index = int(m_list.GetItemData(row));
    if (index < 0 || index >= m_data->parts.GetSize()) {
        ZNOTE("Index not set for parts data, Cannot select part.");
        return;
    }
    const cl_component_parts_data& part = m_data->parts[index];
    m_selection_name = part.display_text;
    // A library part needs both its folder and its file to exist. Otherwise the method returns
    // with the earlier part's number and path unchanged.
    if (part.folder != IN_MODEL_FOLDER) {
        const CString folder = component_part_folder(part.folder, m_component_folder);
        if (!does_file_exist(folder, "Component folder", 0)) return;
        const CString path = folder + "\\" + part.file;
        if (!does_file_exist(path, "Component file", 0)) return;
        m_part_number = part.part_number;
        m_full_path = path;
        // The description is stored with a leading space.
        m_description = " " + part.description;
        m_in_model = false;
        set_string("sff_skp_fullpath", m_full_path);
        set_string("sff_skp_scomponent", component_base_name(part.file));
    } else {
        cl_zev_host* ruby = zev_host();
        // A model part must still have a definition in the host's model. Otherwise its remembered
        // name is dropped and nothing is chosen.
        if (!ruby || zev_host_is_nil(ruby->get_model_definition(part.file))) {
            m_selection_name.Empty();
            return;
        }
        set_string("sff_skp_scomponent", part.file);
        set_string("sff_skp_fullpath", part.file);
        m_part_number = part.part_number;
        // For a model part, both the path and the description are the definition's name.
        m_full_path = m_description = part.file;
        m_in_model = true;
    }
    UpdateData(FALSE);
    // With OpenGL on, the preview comes from the part's geometry and this method ends here.
    // Otherwise the thumbnail is shown and Place is enabled.
    if (use_opengl) {
        load_selection_geometry();
        return;
    }
    cl_ext_image& thumbnail = component_view_state().thumbnail;
    thumbnail = get_component_thumbnail_image(m_in_model, m_full_path);
    if (CWnd* preview = GetDlgItem(IDC_CL_PREVIEW)) preview->Invalidate();
    if (CWnd* place = GetDlgItem(IDC_CL_PLACE)) place->EnableWindow(TRUE);
}

void cl_skp_lib_select_dlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A double click places at once, with the part as the last selection left it.
    OnPlace();
}

void cl_skp_lib_select_dlg::OnListRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_CL_SELECT_INSTANCES, "select all instances");
    menu.AppendMenu(MF_STRING, ID_CL_DELETE_INSTANCES, "delete nstances");
    CPoint at;
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command. A dismissed
    // menu gives 0, which the next check drops.
    const UINT chosen = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr));
    if (chosen != ID_CL_SELECT_INSTANCES && chosen != ID_CL_DELETE_INSTANCES) return;
    const int selected = int(m_list.GetSelectedCount());
    if (selected == 0) return;
    // Deleting asks first, showing the count of selected rows. Selecting does not ask.
    if (chosen == ID_CL_DELETE_INSTANCES) {
        CString question;
        question.Format(translate("Delete all instances of the %d selected components from current SketchUp model?").GetString(),
                        selected);
        if (do_message_box(question, translate("Delete Selected Components"), MB_OKCANCEL, this) != IDOK) return;
    }
    // Each selected row's first-column text is passed as the current definition, and the script
    // runs once per row.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        set_string("srb_cur_definition", m_list.GetItemText(row, 0));
        run_script_function(chosen == ID_CL_DELETE_INSTANCES ? zev_script::DELETE_DEFINITION_INSTANCES
                                                            : zev_script::SELECT_DEFINITION_INSTANCES);
    }
}

// ---- placing ----

void cl_skp_lib_select_dlg::set_place_settings()
{
    const CString name = component_base_name(m_full_path);
    // The part counts as in the model only when it came from the model, has a path, and that path
    // is not an existing file as does_file_exist reports.
    set_bool("bis_in_skp_model", m_in_model && !m_full_path.IsEmpty() && !does_file_exist(m_full_path, "", 1));
    set_string("sff_skp_spartno", m_part_number);
    set_string("sff_skp_desc", m_description);
    set_string("sff_skp_fullpath", m_full_path);
    set_string("sff_skp_scomponent", name);
}

void cl_skp_lib_select_dlg::OnPlace()
{
    // The scripts read the chosen part from the globals, so those are written before the script
    // runs. Focus then goes back to the host window.
    set_place_settings();
    run_script_function(zev_script::LIBRARY_PLACE);
    set_focus_to_parent_window();
}

void cl_skp_lib_select_dlg::OnSpray()
{
    cl_zev_host* ruby = zev_host();
    CString version;
    // The host application's version text. It stays empty without a host, which lets the spray go
    // ahead.
    if (ruby && !zev_host_is_nil(ruby->host_application()))
        version = ruby->text_of_value(ruby->run_func0(ruby->host_application(), "version"));
    // A version starting with "8" is refused with a message. Any other version sprays through the
    // same settings as Place.
    if (version.Left(1) == "8") {
        do_message_box(translate("Component Spray tool not yet implemented for SketchUp 8"), translate("Component Spray"), MB_OK,
                       this);
        return;
    }
    set_place_settings();
    run_script_function(zev_script::LIBRARY_SPRAY);
    set_focus_to_parent_window();
}

// ---- buttons of the tree and the list ----

void cl_skp_lib_select_dlg::OnExpand()
{
    // m_busy keeps the expansion from changing the category shown.
    m_busy = 1;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) {
        // With nothing selected, each visible item from the root is expanded in turn. Since
        // expanding makes the children visible, the walk goes on into them.
        for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextVisibleItem(item)) m_tree.Expand(item, TVE_EXPAND);
    } else {
        HTREEITEM parent = m_tree.GetParentItem(selected);
        m_tree.Expand(selected, TVE_EXPAND);
        // With a selection, the items after it are expanded until the first visible item that
        // shares its parent.
        for (HTREEITEM item = m_tree.GetNextVisibleItem(selected); item && m_tree.GetParentItem(item) != parent;
             item = m_tree.GetNextVisibleItem(item))
            m_tree.Expand(item, TVE_EXPAND);
        m_tree.EnsureVisible(selected);
    }
    m_busy = 0;
}

// Rebuilding the tree leaves only the root expanded and the remembered item selected.
void cl_skp_lib_select_dlg::OnCollapse() { show_libtree(); }

void cl_skp_lib_select_dlg::OnRefresh()
{
    // On OK the tree and the libtree data are emptied and the list cleared. The component files
    // are then scanned again and the data rebuilt while busy.
    if (do_message_box(translate("Rebuild list of Components?"), translate("Refresh List"), MB_OKCANCEL, this) == IDOK) {
        m_busy = 1;
        m_tree.DeleteAllItems();
        reset_component_libtree_data(*m_data);
        m_busy = 0;
        select_category(-1);
        m_busy = 1;
        get_skp_files(true);
        m_part_number.Empty();
        m_description.Empty();
        UpdateData(FALSE);
        fill_component_libtree_data(*m_data, get_skp_files_csv_name());
        add_model_definitions(*m_data);
        m_busy = 0;
    }
    // The tree is rebuilt from m_data even when the rebuild is cancelled.
    show_libtree();
}

void cl_skp_lib_select_dlg::OnShowList()
{
    m_view_mode = 0;
    // The view mode is saved with the window placement before the list is refilled in the new
    // view.
    save_window_placement();
    fill_part_list();
}

void cl_skp_lib_select_dlg::OnShowThumbnails()
{
    m_view_mode = 1;
    save_window_placement();
    fill_part_list();
}

// ---- the window ----

void cl_skp_lib_select_dlg::save_window_placement()
{
    // Nothing is saved before setup ends, without a window, or while minimised. A window at
    // exactly (0, 0) is also not saved.
    if (!m_initialised || !GetSafeHwnd() || IsIconic()) return;
    CRect r;
    GetWindowRect(&r);
    if (r.left == 0 && r.top == 0) return;
    // The key without its leading hive name, since set_registry_int_data takes the hive
    // separately. The value names match those read in OnInitDialog.
    const CString key = CString(COMPONENT_DIALOG_REGISTRY_KEY).Mid(int(strlen("HKEY_CURRENT_USER\\")));
    set_registry_int_data(HKEY_CURRENT_USER, key + "\\X", DWORD(r.left), 0);
    set_registry_int_data(HKEY_CURRENT_USER, key + "\\Y", DWORD(r.top), 0);
    set_registry_int_data(HKEY_CURRENT_USER, key + "\\W", DWORD(r.Width()), 0);
    set_registry_int_data(HKEY_CURRENT_USER, key + "\\H", DWORD(r.Height()), 0);
    set_registry_int_data(HKEY_CURRENT_USER, key + "\\Thumbnails", DWORD(m_view_mode), 0);
}

void cl_skp_lib_select_dlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // Every move saves the placement, including the view mode.
    save_window_placement();
}

void cl_skp_lib_select_dlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The size grip is invalidated and the buttons laid out again for the new size.
    invalidate_size_grip_fixed(this);
    position_buttons();
}

BOOL cl_skp_lib_select_dlg::OnEraseBkgnd(CDC* dc)
{
    BOOL done = CDialog::OnEraseBkgnd(dc);
    // The size grip is drawn after the default erase so that the erase does not cover it.
    draw_size_grip_fixed(this, dc);
    return done;
}

// ---- the one open dialog ----

cl_skp_lib_select_dlg* get_skp_lib_select_dlg() { return g_library; }

bool open_component_library()
{
    // The library path comes from the global store with forward slashes turned to backslashes. It
    // becomes both the module's library folder and the libtree data's folder.
    CString folder = store().get_global_String("sff_skp_component_path", true, 0);
    folder.Replace('/', '\\');
    fix_path_slashes(folder);
    set_component_library_folder(folder);
    get_component_libtree_data().library_folder = folder;
    get_skp_files(false);
    int zero = 0;
    // The place mode global is reset to 0 on each opening.
    store().set_global_int("iff_skp_place_mode", &zero, 0);
    // An open dialog is not made twice: only its selection geometry is refreshed.
    if (g_library) {
        g_library->refresh_selection_geometry();
        return true;
    }
    CWnd* host_window = zev_dialog_owner_window();
    auto* dialog = new cl_skp_lib_select_dlg(host_window);
    // The pointer is set before Create, so it is already set while OnInitDialog runs inside
    // Create.
    g_library = dialog;
    // If Create fails there is no window, so PostNcDestroy never runs. The pointer is cleared and
    // the object deleted here. The function returns true either way.
    if (!dialog->Create(IDD_SKP_LIB_SELECT, host_window)) {
        ZERROR("Cannot create the component library dialog");
        g_library = nullptr;
        delete dialog;
    }
    return true;
}
