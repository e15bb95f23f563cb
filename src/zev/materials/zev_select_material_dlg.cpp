// The material picker's window: its start, its data exchange, the handlers of its controls,
// the drawing of its own buttons and preview, and the one open picker.
#include "zev_select_material_dlg.h"

#include "platform/gdi.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/dialogs/zev_button_drawing.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev_get_skp_files.h"
#include "zev_material_library_tree.h"
#include "zev_material_list.h"
#include "zev_material_picker_actions.h"
#include "zev_material_resources.h"
#include "zev_material_selection.h"
#include "zev_material_thumbnails.h"
#include "zev_script_functions.h"

namespace {

// The one picker the module keeps. open_material_picker sets it, and a failed Create, the
// destructor and PostNcDestroy clear it, so get_select_material_dlg returns null once that object
// is gone.
cl_select_material_dlg* g_picker = nullptr;

// The profile section that OnInitDialog reads the window's X, Y, W, H and the Thumbnails choice
// from.
constexpr const char* PLACEMENT_SECTION = "MaterialSelectDlg";
// Width and height in pixels of the default swatch; draw_default_material_swatch walks x and y
// from 0 to 95.
constexpr int DEFAULT_SWATCH_SIZE = 96;
constexpr COLORREF SWATCH_GREY = 0x808080;
constexpr COLORREF WHITE = 0xFFFFFF;
// Hovering never selects: the list's hover time is an hour.
constexpr LPARAM LIST_HOVER_TIME = 3600000;
// Full-row selection plus track-select. Track-select would pick the row under the pointer once the
// hover time passes. OnInitDialog applies these flags once before the first category is shown and
// again after it.
constexpr DWORD LIST_EXTENDED_STYLES = LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT;
constexpr int ICON_SPACING = 68;
// The replace list's small icons are 32 wide but keep MATERIAL_ICON_SIZE as their height.
constexpr int REPLACE_ICON_WIDTH = 32;
// Subtracted from the preview control's client size: a 110 x 90 client gives m_preview_width 104
// and m_preview_height 84.
constexpr int PREVIEW_MARGIN = 6;

// Indexed by material_button_picture. The order must match the enum, because OnInitDialog loads
// entry i into m_button_images[i] and button_picture looks pictures up by enum value.
const char* const BUTTON_PICTURES[PICTURE_COUNT] = {"expand_tree.png", "shrink_tree.png", "refresh.png",
                                                    "paint_16.png",    "map_matl24.png",  "select_24.png",
                                                    "model_24.png",    "new_matl.png",    "open24.png"};

// Runs a caption through the language handler. The Add caption and the window title are set
// without it.
CString translate(const char* text) { return get_language_handler().translate(text); }

// Stores a BOOL as a one-byte global flag, 1 or 0. The constructor reads these flags back, so a
// checkbox choice carries over to the next picker.
void set_bool(const char* name, BOOL value)
{
    BYTE b = value ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &b, 0);
}

}  // namespace

// Both list controls send NM_DBLCLK and NM_RCLICK; the control id routes each notice to its own
// handler.
BEGIN_MESSAGE_MAP(cl_select_material_dlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_MATL_TREE, &cl_select_material_dlg::OnTreeSelChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MATL_LIST, &cl_select_material_dlg::OnListItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_MATL_LIST, &cl_select_material_dlg::OnListDoubleClick)
    ON_NOTIFY(NM_RCLICK, IDC_MATL_LIST, &cl_select_material_dlg::OnListRightClick)
    ON_NOTIFY(NM_DBLCLK, IDC_MATL_REPLACE_LIST, &cl_select_material_dlg::OnReplaceDoubleClick)
    ON_NOTIFY(NM_RCLICK, IDC_MATL_REPLACE_LIST, &cl_select_material_dlg::OnReplaceRightClick)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MATL_REPLACE_LIST, &cl_select_material_dlg::OnReplaceItemChanged)
    ON_NOTIFY(TCN_SELCHANGE, IDC_MATL_TABS, &cl_select_material_dlg::OnTabChange)
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_MOVE()
    ON_WM_DRAWITEM()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_MATL_SHOW_LIST, &cl_select_material_dlg::OnShowList)
    ON_BN_CLICKED(IDC_MATL_SHOW_THUMBNAILS, &cl_select_material_dlg::OnShowThumbnails)
    ON_BN_CLICKED(IDC_MATL_PLACE, &cl_select_material_dlg::OnPlace)
    ON_BN_CLICKED(IDC_MATL_EDIT, &cl_select_material_dlg::OnEdit)
    ON_BN_CLICKED(IDC_MATL_SELECT, &cl_select_material_dlg::OnSelect)
    ON_BN_CLICKED(IDC_MATL_ASSIGN, &cl_select_material_dlg::OnAssign)
    ON_BN_CLICKED(IDC_MATL_APPLY, &cl_select_material_dlg::OnApply)
    ON_BN_CLICKED(IDC_MATL_EXPAND, &cl_select_material_dlg::OnExpandAll)
    ON_BN_CLICKED(IDC_MATL_COLLAPSE, &cl_select_material_dlg::OnCollapse)
    ON_BN_CLICKED(IDC_MATL_REFRESH, &cl_select_material_dlg::OnRefresh)
    ON_BN_CLICKED(IDC_MATL_SURFACE_ONLY, &cl_select_material_dlg::OnSurfaceOnly)
    ON_BN_CLICKED(IDC_MATL_REPLACE_EXISTING, &cl_select_material_dlg::OnReplaceExisting)
    ON_BN_CLICKED(IDC_MATL_MODEL, &cl_select_material_dlg::OnModel)
    ON_BN_CLICKED(IDC_MATL_DEFAULT, &cl_select_material_dlg::OnDefault)
    ON_BN_CLICKED(IDC_MATL_NEW, &cl_select_material_dlg::OnNewMaterial)
    ON_BN_CLICKED(IDC_MATL_STYLES, &cl_select_material_dlg::OnLoadStyles)
    ON_BN_CLICKED(IDC_MATL_UNDO, &cl_select_material_dlg::OnUndo)
    ON_BN_CLICKED(IDC_MATL_CLEAR_ALL, &cl_select_material_dlg::OnClearAll)
END_MESSAGE_MAP()

cl_select_material_dlg::cl_select_material_dlg(CWnd* parent) : CDialog(IDD_SELECT_MATERIAL, parent)
{
    // Runs on every construction, before Create builds the window from IDD_SELECT_MATERIAL.
    zev_register_material_resources();
    cl_global_variable_array& store = get_global_variable_array();
    // The two checkbox members start from the stored flags. The data exchange shows them when
    // OnInitDialog calls UpdateData(FALSE).
    m_surface_only = store.get_global_bool("bcv_apply_to_surface_only", false, 0) ? TRUE : FALSE;
    m_replace_existing = store.get_global_bool("bcv_replace_existing_material", false, 0) ? TRUE : FALSE;
    // The picture files of the last picker go; the folder is made again empty.
    CString folder = material_images_folder();
    delete_folder(folder);
    make_folder(folder, "Material images folder");
}

cl_select_material_dlg::~cl_select_material_dlg()
{
    // The global is cleared only when it points at this object, so destroying an older picker late
    // cannot unregister a newer one.
    if (g_picker == this) g_picker = nullptr;
}

// MFC calls this after the window's last message. open_material_picker allocates the picker with
// new and keeps only the raw pointer, so the object deletes itself here.
void cl_select_material_dlg::PostNcDestroy()
{
    if (g_picker == this) g_picker = nullptr;
    // Nothing may touch members after this; the destructor that runs here finds g_picker already
    // cleared.
    delete this;
}

void cl_select_material_dlg::DoDataExchange(CDataExchange* dx)
{
    // The first exchange attaches m_tabs, m_tree, m_list and m_replace_list to their controls.
    // OnInitDialog needs them attached before it uses them.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MATL_TABS, m_tabs);
    DDX_Control(dx, IDC_MATL_TREE, m_tree);
    DDX_Control(dx, IDC_MATL_LIST, m_list);
    DDX_Control(dx, IDC_MATL_REPLACE_LIST, m_replace_list);
    DDX_Check(dx, IDC_MATL_SURFACE_ONLY, m_surface_only);
    DDX_Check(dx, IDC_MATL_REPLACE_EXISTING, m_replace_existing);
    DDX_Text(dx, IDC_MATL_PART_NUMBER, m_part_number);
}

BOOL cl_select_material_dlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

void cl_select_material_dlg::OnOK()
{
    // Reads the checkboxes and part number back before hiding. The window only hides, so
    // get_select_material_dlg still returns it.
    UpdateData(TRUE);
    ShowWindow(SW_HIDE);
}

// Hides without UpdateData, so a part number typed since the last exchange is not read back.
void cl_select_material_dlg::OnCancel() { ShowWindow(SW_HIDE); }

void cl_select_material_dlg::draw_default_material_swatch()
{
    // The host's face colours are read each time the swatch is drawn.
    const COLORREF front = get_sketchup_face_front_color(), back = get_sketchup_face_back_color();
    const int last = DEFAULT_SWATCH_SIZE - 1;
    m_default_swatch.Create(DEFAULT_SWATCH_SIZE, DEFAULT_SWATCH_SIZE, 24);
    for (int y = 0; y < DEFAULT_SWATCH_SIZE; ++y)  // rows from the bottom
        for (int x = 0; x < DEFAULT_SWATCH_SIZE; ++x) {
            // Pixels whose x + y exceeds 95 take the front colour: (90,10) sums to 100 and is
            // front, (10,10) sums to 20 and is back.
            COLORREF c = x + y > last ? front : back;
            // The frame and the diagonal x + y == 95 are grey, for example (0,95), (95,0) and
            // (40,55).
            if (x == 0 || y == 0 || x == last || y == last || x + y == last) c = SWATCH_GREY;
            m_default_swatch.SetPixelColor(x, y, c);
        }
}

BOOL cl_select_material_dlg::OnInitDialog()
{
    // CDialog::OnInitDialog runs the first data exchange, which attaches the controls used below.
    CDialog::OnInitDialog();
    cl_global_variable_array& store = get_global_variable_array();

    m_tabs.InsertItem(0, translate("Place"));
    m_tabs.InsertItem(1, translate("Color/Texture"));
    // Only a stored 1 selects tab 1; any other value, including an unset one, gives tab 0.
    m_current_tab = store.get_global_int("ivos_cur_select_material_tab", false, 0) == 1 ? 1 : 0;
    m_tabs.SetCurSel(m_current_tab);

    m_list.SetBkColor(MATERIAL_LIST_BACKGROUND);
    CRect list_client;
    m_list.GetClientRect(&list_client);
    // The list's width is taken before layout_material_dialog resizes the controls.
    m_list_width = list_client.Width();

    // The window where it was last, kept on the screen.
    int x = get_profile_int(PLACEMENT_SECTION, "X", 0, 1), y = get_profile_int(PLACEMENT_SECTION, "Y", 0, 1);
    int w = get_profile_int(PLACEMENT_SECTION, "W", 0, 1), h = get_profile_int(PLACEMENT_SECTION, "H", 0, 1);
    // With no stored width, the template's current size is used at the stored (or zero) position.
    if (w < 1) {
        CRect now;
        GetWindowRect(&now);
        w = now.Width();
        h = now.Height();
    }
    // A stored zero height skips placing the window at all.
    if (w >= 1 && h > 0) {
        RECT r{x, y, x + w, y + h};
        fit_window_to_screen(this, r);
    }
    // Only a stored 1 opens the thumbnail view; anything else gives the list.
    m_thumbnails = get_profile_int(PLACEMENT_SECTION, "Thumbnails", 0, 1) == 1 ? 1 : 0;

    m_selected_category = store.get_global_String("sff_material_selected_item", false, 0);
    m_selected_display_name = store.get_global_String("sff_material_display_name", false, 0);

    // The strip is split into 16-pixel icons, and pure red is treated as transparent.
    m_tree_images.Create(IDB_MATL_TREE_ICONS, MATERIAL_ICON_SIZE, 1, RGB(255, 0, 0));
    m_tree.SetImageList(&m_tree_images, TVSIL_NORMAL);
    if (CWnd* preview = GetDlgItem(IDC_MATL_PREVIEW)) {
        CRect r;
        preview->GetClientRect(&r);
        m_preview_height = r.Height() - PREVIEW_MARGIN;
        m_preview_width = r.Width() - PREVIEW_MARGIN;
    }
    // Busy while filling, so tree selection notices raised by the fill take the busy path, and
    // list item notices are ignored.
    m_busy = 1;

    fill_material_array(*this, "All", m_thumbnails);
    fill_material_libtree(*this);
    layout_material_dialog(*this);
    whiten_static_backgrounds(*this);
    show_libtree();

    // Checks one of the two adjacent radio ids to match m_thumbnails.
    CheckRadioButton(IDC_MATL_SHOW_LIST, IDC_MATL_SHOW_THUMBNAILS,
                     m_thumbnails == 1 ? IDC_MATL_SHOW_THUMBNAILS : IDC_MATL_SHOW_LIST);

    // Entry i of BUTTON_PICTURES goes into m_button_images[i].
    for (int i = 0; i < PICTURE_COUNT; ++i) m_button_images[i].load_from_application("comm", BUTTON_PICTURES[i], nullptr);
    m_styles_image.load_from_application("zev", "material_styles.png", nullptr);
    draw_default_material_swatch();

    m_list.SetExtendedStyle(LIST_EXTENDED_STYLES);
    m_list.SetIconSpacing(ICON_SPACING, ICON_SPACING);
    m_large_images.Create(MATERIAL_THUMBNAIL_SIZE, MATERIAL_THUMBNAIL_SIZE, ILC_COLOR24, 0, 1);
    m_small_images.Create(MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE, ILC_COLOR24, 0, 1);
    m_list.SetImageList(&m_large_images, LVSIL_NORMAL);
    m_list.SetImageList(&m_small_images, LVSIL_SMALL);
    // The hover time is passed in lParam, in milliseconds.
    m_list.SendMessage(LVM_SETHOVERTIME, 0, LIST_HOVER_TIME);
    // From here on, OnListItemChanged passes row selections on to material_list_item_changed.
    m_list_ready = 1;
    m_busy = 0;
    // Until here, OnTabChange ignores tab notices and OnSize does not save the placement, so
    // sizing during setup is never stored.
    m_initialised = true;
    UpdateData(FALSE);

    SetWindowText(current_application_data.name + " - Select Material to Place or Edit");
    ShowWindow(SW_SHOW);

    // The tree selection left by show_libtree picks the first category; the item data is an index
    // into m_libtree.items.
    if (HTREEITEM selected = m_tree.GetSelectedItem()) show_category_materials(*this, int(m_tree.GetItemData(selected)));
    m_list.SetExtendedStyle(LIST_EXTENDED_STYLES);

    m_replace_list.SetIconSpacing(ICON_SPACING, ICON_SPACING);
    m_replace_large_images.Create(MATERIAL_THUMBNAIL_SIZE, MATERIAL_THUMBNAIL_SIZE, ILC_COLOR24, 0, 1);
    m_replace_small_images.Create(REPLACE_ICON_WIDTH, MATERIAL_ICON_SIZE, ILC_COLOR24, 0, 1);
    m_replace_list.SetImageList(&m_replace_large_images, LVSIL_NORMAL);
    m_replace_list.SetImageList(&m_replace_small_images, LVSIL_SMALL);
    m_replace_list.SendMessage(LVM_SETHOVERTIME, 0, LIST_HOVER_TIME);
    show_layers_or_model_materials(*this);

    // The backups of the last Apply start empty.
    const CString undo_folder = material_undo_folder();
    make_folder(undo_folder, "Material reset folder");
    // The folder is made first so that clearing it has something to work on.
    clear_folder(undo_folder, true, "");
    enable_replace_buttons(*this);
    return TRUE;
}

// ---- tree and lists ----

void cl_select_material_dlg::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // While busy, any selection change shows category -1. The code that set busy then shows the
    // category it wants itself.
    if (m_busy) {
        show_category_materials(*this, -1);
        return;
    }
    auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
    // Reselecting the same item keeps the part number and info lines.
    if (tv->itemNew.hItem == tv->itemOld.hItem) return;
    m_part_number.Empty();
    for (int id : {IDC_MATL_PART_NUMBER, IDC_MATL_INFO1, IDC_MATL_INFO2, IDC_MATL_INFO3}) SetDlgItemText(id, "");
    // A null item, or item data outside m_libtree.items (such as 7 with 5 items), leaves the
    // fields cleared and shows nothing.
    const int index = tv->itemNew.hItem ? int(m_tree.GetItemData(tv->itemNew.hItem)) : -1;
    if (index < 0 || index >= m_libtree.items.GetSize()) return;
    // Stored in the global that the next OnInitDialog reads into m_selected_category.
    get_global_variable_array().set_global_String("sff_material_selected_item", m_libtree.items[index].name, 0);
    show_category_materials(*this, index);
}

void cl_select_material_dlg::OnListItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (m_busy) return;
    auto* lv = reinterpret_cast<NMLISTVIEW*>(header);
    // LVN_ITEMCHANGED fires for every state change. Only a row going from unselected to selected
    // passes; deselections and focus changes return here.
    if (!(lv->uNewState & LVIS_SELECTED) || (lv->uOldState & LVIS_SELECTED)) return;
    // Reads the checkboxes and part number before the selection handler uses them.
    UpdateData(TRUE);
    if (m_list_ready) material_list_item_changed(*this, lv->iItem);
}

void cl_select_material_dlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Double-click assigns only on the Color/Texture tab (index 1); on the Place tab it does
    // nothing.
    if (m_current_tab == 1) material_assign(*this);
}

void cl_select_material_dlg::OnListRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    material_list_menu(*this);
}

void cl_select_material_dlg::OnReplaceDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Unlike the material list, a double-click here assigns on either tab.
    material_assign(*this);
}

void cl_select_material_dlg::OnReplaceRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    replace_list_clear_selected(*this);
}

void cl_select_material_dlg::OnReplaceItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Runs on every item change of the replace list, deselections included, so the buttons follow
    // its selection.
    enable_replace_buttons(*this);
}

void cl_select_material_dlg::OnTabChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int tab = m_tabs.GetCurSel();
    // Ignores notices before initialisation, a click on the current tab, and -1 for no selection.
    if (!m_initialised || tab == m_current_tab || tab < 0) return;
    m_current_tab = tab;
    // Stored so that the next picker opens on this tab.
    get_global_variable_array().set_global_int("ivos_cur_select_material_tab", &m_current_tab, 0);
    layout_material_dialog(*this);
    // Reruns the current row's selection under the new tab's layout; this is skipped when no row
    // is selected (-1).
    if (m_current_list_index >= 0) material_selection_changed(*this, m_current_list_index);
}

// ---- the window ----

void cl_select_material_dlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // Saves on every move, so the last position is stored without waiting for a close.
    save_material_dialog_placement(*this);
}

void cl_select_material_dlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    invalidate_size_grip(this);
    layout_material_dialog(*this);
    // Minimising never overwrites the stored size.
    if (m_initialised && type != SIZE_MINIMIZED) save_material_dialog_placement(*this);
}

BOOL cl_select_material_dlg::OnEraseBkgnd(CDC* dc)
{
    BOOL done = CDialog::OnEraseBkgnd(dc);
    // The grip is drawn after the base erase, so the background fill cannot cover it.
    draw_size_grip(this, dc);
    return done;
}

void cl_select_material_dlg::OnMouseHover(UINT, CPoint) { Default(); }

void cl_select_material_dlg::OnMouseLeave() { Default(); }

cl_ext_image* cl_select_material_dlg::button_picture(int id, CString& caption)
{
    // Cleared first, so ids without a case below draw as picture-only buttons.
    caption.Empty();
    switch (id) {
    case IDC_MATL_PLACE: caption = translate("Place     "); return &m_button_images[PICTURE_PAINT];
    case IDC_MATL_SELECT: caption = translate("Pick      "); return &m_button_images[PICTURE_SELECT];
    case IDC_MATL_EDIT:
        // Only the In Model category (0) shows Edit. Any other category, including -1 after
        // Refresh, shows Add with the model picture.
        if (m_current_category != IN_MODEL_CATEGORY) {
            caption = "Add     ";
            return &m_button_images[PICTURE_MODEL];
        }
        caption = translate("Edit    ");
        return &m_button_images[PICTURE_MAP_MATERIAL];
    case IDC_MATL_EXPAND: return &m_button_images[PICTURE_EXPAND_TREE];
    case IDC_MATL_COLLAPSE: return &m_button_images[PICTURE_SHRINK_TREE];
    case IDC_MATL_REFRESH: return &m_button_images[PICTURE_REFRESH];
    case IDC_MATL_MODEL: return &m_button_images[PICTURE_MODEL];
    case IDC_MATL_DEFAULT: return &m_default_swatch;
    case IDC_MATL_NEW: return &m_button_images[PICTURE_NEW_MATERIAL];
    case IDC_MATL_OPEN: return &m_button_images[PICTURE_OPEN];
    case IDC_MATL_STYLES: return &m_styles_image;
    // Null makes OnDrawItem fall back to default drawing.
    default: return nullptr;
    }
}

void cl_select_material_dlg::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    if (id == IDC_MATL_PREVIEW) {
        // The current preview is used when it has a width, then the fallback; with neither, the
        // control is filled with the button face.
        cl_ext_image& image = m_current_preview.GetWidth() > 0 ? m_current_preview : m_fallback_preview;
        if (image.GetWidth() > 0) {
            // The brush is created and deleted within each paint.
            HBRUSH white = CreateSolidBrush(WHITE);
            FillRect(draw->hDC, &draw->rcItem, white);
            DeleteObject(white);
            image.Draw(draw->hDC, draw->rcItem);
        } else {
            FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        }
        return;
    }
    CString caption;
    cl_ext_image* picture = button_picture(id, caption);
    if (!picture) {
        Default();
        return;
    }
    HDC dc = draw->hDC;
    RECT button = draw->rcItem;
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    if (caption.IsEmpty()) {
        // A picture-only button with an invalid image shows just the face fill.
        if (picture->IsValid()) draw_cbutton_image(dc, button, nullptr, draw->itemState, *picture, false, false, "", "");
        return;
    }
    // A text button: its picture at the left, its edge, its text in one line 6 pixels below the top.
    const int side = button.bottom - button.top - 4;
    // Buttons 4 pixels high or less get no picture.
    if (picture->IsValid() && side > 0) {
        RECT image = fit_in_cell(int(picture->GetWidth()), int(picture->GetHeight()), side);
        // fit_in_cell returns a rectangle at the origin; this moves it to the button's 2-pixel
        // inset.
        OffsetRect(&image, button.left + 2, button.top + 2);
        picture->Draw(dc, image);
    }
    // The edge is drawn after the picture, so the picture cannot cover it.
    DrawEdge(dc, &button, (draw->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The previous font is put back afterwards, so the DC is returned as it came.
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    RECT text = button;
    text.top += 6;
    DrawTextA(dc, caption.GetString(), caption.GetLength(), &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
    SelectObject(dc, old_font);
}

// ---- buttons ----

void cl_select_material_dlg::OnShowList()
{
    m_thumbnails = 0;
    // Saved at once, as OnMove does.
    save_material_dialog_placement(*this);
    FillMyListCtrl(-1);
}

void cl_select_material_dlg::OnShowThumbnails()
{
    m_thumbnails = 1;
    save_material_dialog_placement(*this);
    // In the model view, switching to thumbnails refills the array and copies the model materials
    // into the shown list and the In Model entry. The size check makes sure items[0] exists.
    if (m_material_origin == MATERIAL_ORIGIN_MODEL && m_libtree.items.GetSize() > 0) {
        fill_material_array(*this, m_category_text, m_thumbnails);
        m_shown_materials.Copy(m_model_materials);
        m_libtree.items[IN_MODEL_CATEGORY].materials.Copy(m_model_materials);
    }
    FillMyListCtrl(-1);
}

void cl_select_material_dlg::OnPlace()
{
    // Reads the checkboxes before placing.
    UpdateData(TRUE);
    place_selected_library_material(*this, true);
}

void cl_select_material_dlg::OnEdit() { material_edit(*this); }

void cl_select_material_dlg::OnSelect() { run_script_function(zev_script::SELECT_MATERIAL); }

void cl_select_material_dlg::OnAssign() { material_assign(*this); }

void cl_select_material_dlg::OnApply() { material_apply(*this); }

void cl_select_material_dlg::OnExpandAll()
{
    // Busy, so expansion that moves the tree's selection takes the busy path.
    m_busy = 1;
    HTREEITEM selected = m_tree.GetSelectedItem();
    // GetNextVisibleItem runs after each expand, so newly shown children are visited too and every
    // level opens.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextVisibleItem(item)) m_tree.Expand(item, TVE_EXPAND);
    // Scrolls back to the item that was selected before.
    if (selected) m_tree.EnsureVisible(selected);
    m_busy = 0;
}

void cl_select_material_dlg::rebuild_tree_and_show_model()
{
    m_busy = 1;
    show_libtree();
    m_busy = 1;  // selecting the root shows nothing by itself; the model's materials follow
    if (HTREEITEM root = m_tree.GetRootItem()) m_tree.SelectItem(root);
    m_busy = 0;
    // Called after busy is cleared, because the busy path would have shown category -1.
    show_category_materials(*this, IN_MODEL_CATEGORY);
}

void cl_select_material_dlg::OnCollapse() { rebuild_tree_and_show_model(); }

void cl_select_material_dlg::OnRefresh()
{
    // Anything but OK returns with nothing changed.
    if (zev_show_message_box(translate("Rebuild list of Materials?"), translate("Refresh List"), ZEV_MB_OKCANCEL, this) !=
        ZEV_IDOK)
        return;
    m_busy = 1;
    // Busy before the tree is emptied, so deletion notices show nothing.
    m_tree.DeleteAllItems();
    m_shown_materials.RemoveAll();
    CString data = get_appdata_product_folder();
    make_folder(data + "\\ZEV_Cache", "ZEV_Cache folder");
    make_folder(data + "\\ZEV_Cache\\helvane_libary_images", "ZEV_Cache Images folder");
    clear_folder(data + "\\ZEV_Cache\\helvane_libary_images", true, "");
    // -1 makes the edit button read Add until a category is shown.
    m_current_category = -1;
    FillMyListCtrl(-1);
    // Passes true here, where open_material_picker passes false.
    get_skm_files(true);
    m_selected_display_name.Empty();
    m_selected_extra.Empty();
    m_list_info.Empty();
    clear_material_selection(*this);
    // Pushes the emptied fields to the controls.
    UpdateData(FALSE);
    reset_material_libtree_data(m_libtree);
    fill_material_libtree(*this);
    show_libtree();
    // Cleared so that rebuild_tree_and_show_model can set and clear it again.
    m_busy = 0;
    rebuild_tree_and_show_model();
}

void cl_select_material_dlg::OnSurfaceOnly()
{
    UpdateData(TRUE);
    // Stored for the next picker's constructor.
    set_bool("bcv_apply_to_surface_only", m_surface_only);
}

void cl_select_material_dlg::OnReplaceExisting()
{
    UpdateData(TRUE);
    set_bool("bcv_replace_existing_material", m_replace_existing);
}

void cl_select_material_dlg::OnModel()
{
    // Does nothing when the root is already selected.
    if (m_tree.GetSelectedItem() == m_tree.GetRootItem()) return;
    rebuild_tree_and_show_model();
}

void cl_select_material_dlg::OnDefault()
{
    rebuild_tree_and_show_model();
    // Set after the rebuild so that select_list_item_by_display_name looks for the default
    // material among the shown model materials.
    m_selected_display_name = DEFAULT_MATERIAL_NAME;
    select_list_item_by_display_name(*this, 0);
}

void cl_select_material_dlg::OnNewMaterial() { material_new(*this); }

void cl_select_material_dlg::OnLoadStyles() { run_script_function(zev_script::LOAD_MATERIAL_STYLES); }

void cl_select_material_dlg::OnUndo() { material_undo(*this); }

void cl_select_material_dlg::OnClearAll() { material_clear_all(*this); }

// ---- the one open picker ----

cl_select_material_dlg* get_select_material_dlg() { return g_picker; }

bool open_material_picker()
{
    // Passes false, where OnRefresh passes true.
    get_skm_files(false);
    if (g_picker) {
        // Its window goes, and the object with it.
        cl_select_material_dlg* old = g_picker;
        // Cleared before the old picker is destroyed, so its destructor and PostNcDestroy leave
        // the global alone.
        g_picker = nullptr;
        // A picker with a window is deleted through PostNcDestroy; one without a window never gets
        // that call, so it is deleted here.
        if (old->GetSafeHwnd())
            old->DestroyWindow();
        else
            delete old;
    }
    CWnd* host_window = zev_dialog_owner_window();
    auto* picker = new cl_select_material_dlg(host_window);
    // Set before Create, so get_select_material_dlg already returns the new picker while it
    // initialises.
    g_picker = picker;
    if (!picker->Create(IDD_SELECT_MATERIAL, host_window)) {
        ZERROR("Cannot create the material picker");
        g_picker = nullptr;
        // No window was made, so PostNcDestroy will not run; the object is deleted here.
        delete picker;
    }
    // Returned on both paths.
    return true;
}
