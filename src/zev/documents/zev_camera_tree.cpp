// The saved-views dialog's tree of categories and its thumbnails of saved views, over the
// dialog's tree and list controls.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/imagelist.h"
#include "platform/ui/afxcmn.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_list_boxes.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev_camera_command.h"
#include "zev_saved_views.h"

// Every category node now in the tree, found by its folder path or by its tree handle. A category
// node's name is empty. fill_camera_tree empties this list before it rebuilds the tree.
std::vector<cl_camera_tree_item> camera_tree_items;

namespace {

// The extended style the tree gets, and the list's framed selection.
constexpr LONG_PTR TREE_CLIENT_EDGE_STYLE = 0x40000;
constexpr DWORD LIST_BORDER_SELECT = 0x8000;
// Room below an icon for its text.
constexpr int CAMERA_ICON_TEXT_HEIGHT = 24;
constexpr COLORREF THUMBNAIL_BACKGROUND = 0xFFFFFF;
constexpr COLORREF THUMBNAIL_FRAME = 0x808080;
constexpr COLORREF THUMBNAIL_CELL_FRAME = 0xC8C8C8;

// Null for a missing item, so a caller tests one handle instead of testing the item and then its
// window.
HWND window_of(cl_dialog_item* item) { return item ? item->GetSafeHwnd() : nullptr; }

// The list's layout: 1 shows large icons, and any other value shows a report with 16-pixel cells.
// It is read again on each call, so a mode change shows at the next display or drawing.
int cameras_mode() { return get_global_variable_array().get_global_int("ilx_cameras_mode", false, 0); }

// The pixel size one thumbnail is drawn at. It is the item's thumbnail size, kept at least 1 by 1
// so the bitmap and the ratios in draw_camera_thumbnail never meet a zero. In report mode it is 16
// by 16.
void cell_size(cl_dialog_item* box, int& width, int& height)
{
    width = std::max(1, box->dcl_data.thumbnail_width);
    height = std::max(1, box->dcl_data.thumbnail_height);
    if (cameras_mode() == 0) width = height = CAMERA_SMALL_THUMBNAIL;
}

// The list's two image lists (the normal and the small one), made when the list has none.
void image_lists(cl_dialog_item* box, HIMAGELIST& normal, HIMAGELIST& small_list)
{
    zev_thumbnail_image_lists(box, CAMERA_SMALL_THUMBNAIL, normal, small_list);
}

// The file name without its folder or extension, taking either kind of slash: "C:\Views/House\View
// 1.jpg" gives "View 1".
CString file_title(const CString& path)
{
    CString name = path;
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (slash >= 0) name = name.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

}  // namespace

// Only category nodes (those with an empty name) match. A null handle, or the handle of any other
// node, gives an empty category.
CString camera_tree_category(HTREEITEM node)
{
    for (const cl_camera_tree_item& e : camera_tree_items)
        if (node && e.tree_item == node && e.name.IsEmpty()) return e.category;
    return CString();
}

// Creates, level by level, the tree nodes of a category path that are not yet in
// camera_tree_items, and records each one. For "House\Floor 1" with "House" already present, the
// loop finds "House" and takes it as parent. It then inserts " Floor 1" below it in sorted order
// and records that node under the path "House\Floor 1".
void add_camera_tree_item(HWND tree, int index, const CString& category, const CString& view_name)
{
    // An empty category gets no node, and a path already recorded needs no walk.
    if (category.IsEmpty() || !tree) return;
    for (const cl_camera_tree_item& e : camera_tree_items)
        if (e.name.IsEmpty() && e.category == category) return;
    HTREEITEM parent = TVI_ROOT;
    CString path;
    int start = 0;
    // Tokenize sets start to -1 once no folder is left, which ends the loop.
    for (CString folder = category.Tokenize("\\", start); start >= 0; folder = category.Tokenize("\\", start)) {
        // path grows to the full path of the current level, the key each node is recorded and
        // looked up by.
        path += (path.IsEmpty() ? "" : "\\") + folder;
        auto found = std::find_if(camera_tree_items.begin(), camera_tree_items.end(),
                                  [&](const cl_camera_tree_item& e) { return e.name.IsEmpty() && e.category == path; });
        if (found != camera_tree_items.end()) {
            parent = found->tree_item;
            if (path == category) ZTRACE("Found Parent: %s item: %p", path.GetString(), static_cast<void*>(parent));
            continue;
        }
        // The node shows a leading space, but the recorded category holds the folder without it,
        // and that is what camera_tree_category returns.
        CString text = " " + folder;
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_SORT;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = const_cast<char*>(text.GetString());
        insert.item.iImage = 0;
        insert.item.iSelectedImage = 0;
        // Every node inserted here carries lParam -1.
        insert.item.lParam = -1;
        HTREEITEM node = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        // A failed insert stops the walk. Levels already inserted stay recorded, so a later call
        // for the same path finds them and goes on below them.
        if (!node) return;
        cl_camera_tree_item e;
        e.category = path;
        e.tree_item = node;
        camera_tree_items.push_back(e);
        parent = node;
    }
}

// Rebuilds the category tree from saved_view_files. The recorded nodes are dropped first, even
// when the tree control is missing. Next every node of the control is removed. Then each file
// below the saved-views root adds its folder as a category.
void fill_camera_tree(cl_dynamic_dialog* dialog)
{
    camera_tree_items.clear();
    cl_dialog_item* item = dialog ? dialog->get_control("tree_select") : nullptr;
    HWND tree = window_of(item);
    if (!tree) return;
    ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The styles are set again on each fill: label editing is turned off, and the selection stays
    // shown when the tree loses focus.
    item->ModifyStyleEx(0, DWORD(TREE_CLIENT_EDGE_STYLE), SWP_FRAMECHANGED);
    item->ModifyStyle(TVS_EDITLABELS, TVS_SHOWSELALWAYS);
    CString root = get_saved_views_folder() + "\\";
    for (int i = 0; i < saved_view_files.GetSize(); ++i) {
        CString path = saved_view_files[i];
        // Files outside the root, compared without case, add nothing.
        if (path.Left(root.GetLength()).CompareNoCase(root) != 0) continue;
        CString rest = path.Mid(root.GetLength());
        int dot = rest.ReverseFind('.');
        if (dot >= 0) rest = rest.Left(dot);
        int slash = rest.ReverseFind('\\');
        // With root "...\Saved Views\" and file "...\Saved Views\House\Floor 1\View 1.jpg", rest
        // is "House\Floor 1\View 1" and the category is "House\Floor 1". A file directly in the
        // root has no slash and so no category.
        CString category = slash >= 1 ? rest.Left(slash) : CString();
        add_camera_tree_item(tree, i, category, "");
    }
}

// Both image lists are emptied along with the rows, so new rows and new images both start again at
// index 0.
void clear_camera_thumbnails(cl_dynamic_dialog* dialog)
{
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    HWND list = window_of(box);
    if (!list) return;
    HIMAGELIST normal, small_list;
    image_lists(box, normal, small_list);
    ImageList_RemoveAll(normal);
    ImageList_RemoveAll(small_list);
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

// Lists the pictures of one category. The category's folder is made if missing, and an empty
// category means the model's title. That folder selects the files of saved_view_files below it,
// one row each, and then each row's image is drawn in turn.
void display_cameras(cl_dynamic_dialog* dialog, cl_dialog_item* item, const CString& category)
{
    CString folder = make_saved_view_folder(category);
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    HWND list = window_of(box);
    if (!list) return;
    int mode = cameras_mode();
    // Icon mode spaces the cells by the thumbnail size plus 24 pixels for the caption and frames
    // the selection. Report mode turns the framed selection off.
    if (mode == 1) {
        box->ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_BORDER_SELECT, LIST_BORDER_SELECT);
        ::SendMessageA(list, LVM_SETICONSPACING, 0,
                       MAKELPARAM(box->dcl_data.thumbnail_width, box->dcl_data.thumbnail_height + CAMERA_ICON_TEXT_HEIGHT));
    } else {
        box->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_BORDER_SELECT, 0);
    }
    clear_camera_thumbnails(dialog);

    std::vector<CString> pictures;
    // A file in a subfolder of the category's folder also matches the prefix.
    if (does_folder_exist(folder)) {
        CString prefix = folder + "\\";
        for (int i = 0; i < saved_view_files.GetSize(); ++i)
            if (saved_view_files[i].Left(prefix.GetLength()).CompareNoCase(prefix) == 0) pictures.push_back(saved_view_files[i]);
    }
    ZTRACE("image_files.GetCount: %d", int(pictures.size()));
    HIMAGELIST normal, small_list;
    image_lists(box, normal, small_list);
    // Both lists get one slot per picture up front, so draw_camera_thumbnail can replace slot i
    // for row i. A picture that fails to load leaves its slot unreplaced.
    ImageList_SetImageCount(normal, UINT(pictures.size()));
    ImageList_SetImageCount(small_list, UINT(pictures.size()));
    if (pictures.empty()) return;

    std::vector<CString> texts;
    // Report rows get two leading spaces. The caption is the file title with unescape_bad_chars
    // applied.
    for (const CString& picture : pictures) texts.push_back((mode == 0 ? "  " : "") + unescape_bad_chars(file_title(picture)));
    zev_fill_thumbnail_rows(list, mode == 0, "Saved Views", texts);
    HWND window = window_of(item);
    // The item's window supplies the device context to draw with, or the list's window when the
    // item has none.
    for (size_t i = 0; i < pictures.size(); ++i) draw_camera_thumbnail(int(i), pictures[i], dialog, window ? window : list, true);
}

// Renders a picture into a cell-sized bitmap and copies it into slot index of both image lists.
// Take a 160x120 cell in icon mode. A 300x400 picture has 400/300 > 120/160, so its width becomes
// 300*120/400 = 90, spanning x 35..125 at full height. A 400x100 picture gets height 100*160/400 =
// 40, spanning y 80..120 at the cell's bottom.
void draw_camera_thumbnail(int index, const CString& picture, cl_dynamic_dialog* dialog, HWND window, bool framed)
{
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    HWND list = window_of(box);
    if (!list) return;
    int cell_w, cell_h;
    cell_size(box, cell_w, cell_h);
    // A memory DC compatible with the window's DC. The window DC is needed only to create the
    // memory DC and the bitmap, so it is released at once.
    HDC window_dc = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(window_dc);
    HBITMAP cell = ::CreateCompatibleBitmap(window_dc, cell_w, cell_h);
    ::ReleaseDC(window, window_dc);
    HGDIOBJ old_bitmap = ::SelectObject(dc, cell);
    RECT all{0, 0, cell_w, cell_h};
    // White background, so any part of the cell the picture leaves uncovered shows white.
    HBRUSH white = ::CreateSolidBrush(THUMBNAIL_BACKGROUND);
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);

    // Only a cell's worth is shown: a picture whose header claims more than a small picture is
    // refused before its pixels are decoded, and a JPEG decodes at the reduction that covers the cell.
    cl_ext_image small;
    cl_fast_image image;
    // The thumbnail is drawn only when the small load, the conversion into the image and a
    // non-empty size all succeed.
    bool loaded = small.load_small(picture, 0, cell_w, cell_h) && SUCCEEDED(image.CImage::Load(small)) && !image.IsNull() &&
                  image.GetWidth() > 0 && image.GetHeight() > 0;
    if (!loaded) {
        ZDEVERROR("Cannot get bitmap, sfile_name: %s ", picture.GetString());
    } else {
        int sx = 0, sy = 0, sw = image.GetWidth(), sh = image.GetHeight();
        // Report mode crops the centre square: a 400x300 picture gives side 300, sx 50, sy 0.
        if (cameras_mode() == 0) {  // a square of the smaller side, from the middle
            int side = std::min(sw, sh);
            sx = (sw - side) / 2;
            sy = (sh - side) / 2;
            sw = sh = side;
        }
        RECT target;
        // A picture relatively taller than the cell fills the cell's height and is centred across
        // it. Otherwise it fills the cell's width and sits at the bottom.
        if (double(sh) / sw > double(cell_h) / cell_w) {
            int w = std::max(1, int(double(sw) * cell_h / sh));
            target = RECT{(cell_w - w) / 2, 0, (cell_w - w) / 2 + w, cell_h};
        } else {
            int h = std::max(1, int(double(sh) * cell_w / sw));
            target = RECT{0, cell_h - h, cell_w, cell_h};
        }
        // HALFTONE averages source pixels when shrinking. The image's DC is released right after
        // the copy.
        HDC source = image.GetDC();
        ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, sx, sy, sw,
                     sh, SRCCOPY);
        image.ReleaseDC();
        // The frame outlines only the drawn picture, not the empty margins.
        if (framed) {
            HBRUSH grey = ::CreateSolidBrush(THUMBNAIL_FRAME);
            ::FrameRect(dc, &target, grey);
            ::DeleteObject(grey);
        }
        // Icon cells also get a light outline around the whole cell.
        if (cameras_mode() == 1) {
            HBRUSH light = ::CreateSolidBrush(THUMBNAIL_CELL_FRAME);
            ::FrameRect(dc, &all, light);
            ::DeleteObject(light);
        }
    }
    ::SelectObject(dc, old_bitmap);
    ::DeleteDC(dc);
    // The cell was deselected from the memory DC before the image lists take it. The lists keep
    // their own copies, so the bitmap is deleted afterwards in either case.
    if (loaded) {
        HIMAGELIST normal, small_list;
        image_lists(box, normal, small_list);
        ImageList_Replace(normal, index, cell, nullptr);
        ImageList_Replace(small_list, index, cell, nullptr);
        ::InvalidateRect(list, nullptr, FALSE);
    }
    ::DeleteObject(cell);
}
