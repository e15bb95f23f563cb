// The style folder and its scan, the styles tree, a style's thumbnails and model picture, and the
// styles dialog's command.
#include "zev_material_styles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "zev/app/VosTools.h"
#include "platform/fileapi.h"
#include "platform/gdi.h"
#include "platform/imagelist.h"
#include "platform/paths.h"
#include "platform/ui/afxcmn.h"
#include "platform/ui/winuser.h"
#include "zev/app/zev_host.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_list_boxes.h"
#include "zev/dialogs/zev_dialog_item.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev_material_style_files.h"

// The style files found by the last scan, in scan order; a style node's tree item data is its
// index here, so the list must not change between filling the tree and reading a selection back
// from it.
CStringArray material_style_file_list;
// One entry per styles tree node: category nodes have an empty name and their full category path
// with levels joined by "\", style nodes have both, so an existing category node is found instead
// of inserted twice.
std::vector<cl_style_tree_item> material_style_tree_items;

namespace {

constexpr DWORD LIST_BORDER_SELECT = 0x8000;
// Background painted into each thumbnail cell before the picture, so the margins around the square
// and cells whose picture fails to load show this grey.
constexpr COLORREF CELL_GREY = 0xC0C0C0;
// Outline colour drawn around the thumbnail square when framing is asked for.
constexpr COLORREF THUMBNAIL_FRAME = 0x808080;
// Cell side used for thumbnails when list mode 1 is set, and the side passed for the small image
// list.
constexpr int SMALL_CELL = 16;
// Added to the icon spacing's height in icon mode so each label has room under its thumbnail.
constexpr int ICON_TEXT_HEIGHT = 24;

cl_global_variable_array& store() { return get_global_variable_array(); }
CString get_text(const char* name) { return store().get_global_String(name, false, 0); }
void set_text(const char* name, const CString& v) { store().set_global_String(name, v, SAVE_NONE); }
int get_int(const char* name) { return store().get_global_int(name, false, 0); }

// Null when the dialog is null, the control does not exist or it has no window yet, so callers
// test once and stop.
HWND control_window(cl_dynamic_dialog* dialog, const char* sid)
{
    cl_dialog_item* item = dialog ? dialog->get_control(sid) : nullptr;
    return item ? item->GetSafeHwnd() : nullptr;
}

// Null when no item of that relation exists, which is what ends the tree walks below.
HTREEITEM next_item(HWND tree, UINT which, HTREEITEM from = nullptr)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(from)));
}

// The item data of a tree item; -1 for none.
LPARAM item_data(HWND tree, HTREEITEM node)
{
    if (!tree || !node) return -1;
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = node;
    // A failed read also gives -1; category nodes are inserted with -1 too, so every node that is
    // not a style answers below 0.
    if (!::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return item.lParam;
}

UINT item_state(HWND tree, HTREEITEM node)
{
    TVITEMA item{};
    item.mask = TVIF_STATE;
    item.hItem = node;
    // Every bit is requested so the whole state comes back; 0 when the item cannot be read, which
    // callers take as not selected.
    item.stateMask = 0xFFFFFFFF;
    if (!::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return item.state;
}

void set_item_state(HWND tree, HTREEITEM node, UINT state, UINT mask)
{
    TVITEMA item{};
    item.mask = TVIF_STATE;
    item.hItem = node;
    item.state = state;
    item.stateMask = mask;
    ::SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

HTREEITEM insert_item(HWND tree, HTREEITEM parent, const CString& text, int image, int selected_image, LPARAM data)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    // TVI_SORT keeps each level's children in text order, so the order of insertion does not
    // matter.
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.GetString());
    insert.item.iImage = image;
    insert.item.iSelectedImage = selected_image;
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The thumbnail box's two image lists, made when the list has none.
void image_lists(cl_dialog_item* box, HIMAGELIST& normal, HIMAGELIST& small_list)
{
    zev_thumbnail_image_lists(box, SMALL_CELL, normal, small_list);
}

// Empties both image lists and the list rows together so no row keeps an image index past the
// lists' end; does nothing without the box or its window.
void clear_thumbnails(cl_dynamic_dialog* dialog)
{
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    if (!box || !box->GetSafeHwnd()) return;
    HIMAGELIST normal, small_list;
    image_lists(box, normal, small_list);
    ImageList_RemoveAll(normal);
    ImageList_RemoveAll(small_list);
    ::SendMessageA(box->GetSafeHwnd(), LVM_DELETEALLITEMS, 0, 0);
}

CString lower(CString text)
{
    text.MakeLower();
    return text;
}

// The file name of a member's stored name, without its folders and extension.
CString member_title(const CString& member)
{
    CString name = member;
    // Example: "mats\Oak Wood.png" has its slash at 4, leaving "Oak Wood.png" and then "Oak Wood";
    // "a.b.png" gives "a.b" since only the last dot counts.
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (slash >= 0) name = name.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

bool model_has_material(const CString& name)
{
    // True only when the host exists and returns a non-nil material of that name from the model.
    cl_zev_host* ruby = zev_host();
    return ruby && !zev_host_is_nil(ruby->get_model_material(name));
}

void scan_folder(const CString& folder, int depth)
{
    // Depth 0 is the style folder itself; folders deeper than the limit are not opened at all.
    if (depth > MATERIAL_STYLE_FOLDER_DEPTH) return;
    // Subfolders are collected and scanned only after this folder is closed, so one directory is
    // open at a time however deep the scan goes.
    std::vector<CString> folders;
    DIR dir;
    if (!dir.open_dir(folder)) return;
    while (dir.read_dir()) {
        CString path;
        path.Format("%s\\%s", folder.GetString(), dir.name.GetString());
        if (dir.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A linked folder could lead back up the tree or out of the style folder.
            if (!(dir.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path);
            continue;
        }
        // Files of other types are skipped; the extension is matched without regard to case.
        if (!ends_with_nocase(dir.name, ".matlstyle")) continue;
        // A pipe or a device of that name would hold up every reader and copier of it.
        struct stat st;
        if (::stat(zev_os_path(path.GetString()).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        ZTRACE("  %s", path.GetString());
        // Paths are only appended, so the list has to be emptied before each new scan.
        material_style_file_list.Add(path);
    }
    dir.close_dir();
    for (const CString& f : folders) scan_folder(f, depth + 1);
}

bool local_path(const CString& folder)
{
    // Only a drive path such as "C:\Styles" passes, with a colon at index 1 and a backslash at
    // index 2; a UNC path like "\\host\share" or a relative path fails, and then nothing is
    // scanned.
    return folder.Find('\\') >= 0 && folder.GetLength() >= 4 && folder[1] == ':' && folder[2] == '\\';
}

void tree_select(cl_dynamic_dialog* dialog, HWND window)
{
    HWND tree = control_window(dialog, "tree_select");
    if (!tree) return;
    // The caret item's data indexes material_style_file_list; a category node gives -1 and so
    // clears the thumbnails instead.
    LPARAM d = item_data(tree, next_item(tree, TVGN_CARET));
    if (d >= 0 && d < material_style_file_list.GetSize()) {
        CString path = material_style_file_list[int(d)];
        // Stored before refresh_dialog so the dialog shows the chosen style, and so a later refill
        // of the tree can select it again.
        set_text("slx_selected_style_name", style_name_of_path(path));
        set_text("slx_selected_material_style_category", style_category_of_path(path, get_material_style_folder()));
        dialog->refresh_dialog();
        display_materials(dialog, window, path);
        dialog->enable_control("load_style", TRUE);
    } else {
        clear_thumbnails(dialog);
        dialog->enable_control("load_style", FALSE);
    }
    // Runs last so that a caret item that is not actually in the selected state still clears the
    // stored selection.
    check_material_style_selection(dialog);
}

void expand_tree(cl_dynamic_dialog* dialog)
{
    HWND tree = control_window(dialog, "tree_select");
    if (!tree) return;
    // Taken before expanding so the selected item can be scrolled back into view at the end.
    HTREEITEM selected = next_item(tree, TVGN_CARET);
    HTREEITEM root = next_item(tree, TVGN_ROOT);
    // Expanding an item makes its children the next visible items, so the walk reaches every
    // level; the walk is bounded by the number of items.
    LRESULT count = ::SendMessageA(tree, TVM_GETCOUNT, 0, 0);
    HTREEITEM node = root;
    for (LRESULT i = 0; node && i <= count; ++i) {
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
        node = next_item(tree, TVGN_NEXTVISIBLE, node);
    }
    if (selected) ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(selected));
}

void shrink_tree(cl_dynamic_dialog* dialog)
{
    // Thumbnails go first because collapsing leaves no style selected.
    clear_thumbnails(dialog);
    HWND tree = control_window(dialog, "tree_select");
    if (!tree) return;
    LRESULT count = ::SendMessageA(tree, TVM_GETCOUNT, 0, 0);
    HTREEITEM node = next_item(tree, TVGN_ROOT);
    // Collapsing a node hides its children, so the walk moves on to the next item still visible;
    // the count bounds the walk.
    for (LRESULT i = 0; node && i <= count; ++i) {
        ::SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(node));
        set_item_state(tree, node, 0, TVIS_SELECTED);
        node = next_item(tree, TVGN_NEXTVISIBLE, node);
    }
    // A selected style inside a collapsed category is no longer selected either.
    if (HTREEITEM caret = next_item(tree, TVGN_CARET)) set_item_state(tree, caret, 0, TVIS_SELECTED);
    // Clears the stored name and category and hides the model picture, since no style stays
    // selected.
    check_material_style_selection(dialog);
}

}  // namespace

CString get_material_style_folder()
{
    // Both folders are created when absent on every call, and the result is also stored as
    // "slx_material_style_folder".
    CString folder = get_appdata_folder() + "\\ZEV";
    zev_make_sure_directory_exists(folder + "\\");
    folder += "\\Material Styles";
    zev_make_sure_directory_exists(folder + "\\");
    set_text("slx_material_style_folder", folder);
    return folder;
}

void get_material_styles(CString folder)
{
    // Anything but a drive path leaves the file list as it is, unscanned.
    if (!local_path(folder)) return;
    scan_folder(folder, 0);
}

// The file title, e.g. "C:\S\Wood\Teak.matlstyle" gives "Teak".
CString style_name_of_path(const CString& path) { return member_title(path); }

CString style_category_of_path(const CString& path, const CString& style_folder)
{
    CString root = style_folder + "\\";
    // A path outside the style folder, compared without regard to case, has no category.
    if (path.Left(root.GetLength()).CompareNoCase(root) != 0) return CString();
    CString rest = path.Mid(root.GetLength());
    // Example: folder "C:\S" and path "C:\S\Wood\Oak\Teak.matlstyle" leave
    // "Wood\Oak\Teak.matlstyle"; its last slash at 8 gives "Wood\Oak". A file directly in the
    // folder has no slash, so no category.
    int slash = rest.ReverseFind('\\');
    return slash >= 1 ? rest.Left(slash) : CString();
}

HTREEITEM add_material_style_tree_item(HWND tree, int index, const CString& category, const CString& name)
{
    if (!tree) return nullptr;
    HTREEITEM parent = TVI_ROOT;
    if (!category.IsEmpty()) {
        // A node made for the whole category by an earlier style is reused as the parent directly.
        auto whole = std::find_if(material_style_tree_items.begin(), material_style_tree_items.end(),
                                  [&](const cl_style_tree_item& e) { return e.name.IsEmpty() && e.category == category; });
        if (whole != material_style_tree_items.end()) {
            parent = whole->item;
        } else {
            CString path;
            int start = 0;
            // Otherwise each level is walked from the top: for "Wood\Oak" the paths "Wood" then
            // "Wood\Oak" are looked up, and each one missing gets a new node under the previous
            // level. Tokenize sets start to -1 after the last level, ending the loop.
            for (CString level = category.Tokenize("\\", start); start >= 0; level = category.Tokenize("\\", start)) {
                path += (path.IsEmpty() ? "" : "\\") + level;
                auto found = std::find_if(material_style_tree_items.begin(), material_style_tree_items.end(),
                                          [&](const cl_style_tree_item& e) { return e.name.IsEmpty() && e.category == path; });
                if (found != material_style_tree_items.end()) {
                    parent = found->item;
                    continue;
                }
                // Category nodes carry -1 as data so they never index the file list, and their
                // text begins with a blank.
                HTREEITEM node = insert_item(tree, parent, " " + level, 0, 1, -1);
                // A failed insert abandons the item, so no style node is added under a partial
                // category.
                if (!node) return nullptr;
                cl_style_tree_item e;
                e.category = path;
                e.item = node;
                material_style_tree_items.push_back(e);
                parent = node;
            }
        }
    }
    // An empty name only makes sure the category nodes exist and returns no item.
    if (name.IsEmpty()) return nullptr;
    // The style node's data is its index in material_style_file_list, read back on selection and
    // load.
    HTREEITEM node = insert_item(tree, parent, name, 0, 1, index);
    if (!node) return nullptr;
    cl_style_tree_item e;
    e.name = name;
    e.category = category;
    e.item = node;
    material_style_tree_items.push_back(e);
    return node;
}

void fill_material_styles_tree_control(cl_dynamic_dialog* dialog)
{
    // Emptied first because scan_folder only appends.
    material_style_file_list.RemoveAll();
    CString folder = get_material_style_folder();
    get_material_styles(folder);
    ZTRACE("icount: %d", int(material_style_file_list.GetSize()));
    // Cleared along with the tree's nodes below, since their stored handles would no longer be
    // valid.
    material_style_tree_items.clear();
    cl_dialog_item* item = dialog ? dialog->get_control("tree_select") : nullptr;
    HWND tree = item ? item->GetSafeHwnd() : nullptr;
    if (!tree) return;
    ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Label editing is switched off and the selection stays drawn while the tree lacks focus.
    item->ModifyStyle(TVS_EDITLABELS, TVS_SHOWSELALWAYS);
    CString selected_name = get_text("slx_selected_style_name");
    CString selected_category = get_text("slx_selected_material_style_category");
    HTREEITEM remembered = nullptr;
    for (int i = 0; i < material_style_file_list.GetSize(); ++i) {
        const CString& path = material_style_file_list[i];
        CString category = style_category_of_path(path, folder);
        CString name = style_name_of_path(path);
        ZTRACE("scategory: %s, style: %s", category.GetString(), name.GetString());
        HTREEITEM node = add_material_style_tree_item(tree, i, category, name);
        // The style last stored as selected, matched on both name and category, becomes the
        // selection again after the refill.
        if (node && !name.IsEmpty() && name == selected_name && category == selected_category) remembered = node;
    }
    if (remembered) ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(remembered));
}

CString get_zip_member_name(const cl_zip_file& zip, int index) { return zip.get_member_name(index); }

style_picture_crop model_picture_crop(int width, int height)
{
    style_picture_crop c{0, 0, width, height};
    // Products are taken in 64 bits so large sizes cannot overflow. Wider than 3:2 trims the
    // sides: 1920x1080 gives width 1620 and x 150.
    if (2LL * width > 3LL * height) {
        c.width = int(3LL * height / 2);
        c.x = (width - c.width) / 2;
    } else if (2LL * width < 3LL * height) {
        c.height = int(2LL * width / 3);
        c.y = (height - c.height) / 2;
    }
    return c;
}

void display_materials(cl_dynamic_dialog* dialog, HWND window, const CString& style_path)
{
    cl_fast_image picture;
    bool have_picture = false;
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    HWND list = box ? box->GetSafeHwnd() : nullptr;
    if (list) {
        // Mode 1 shows large icons with room for labels; any other value shows report rows.
        int mode = get_int("ilx_material_styles_mode");
        int load_mode = get_int("ilx_material_load_mode");
        if (mode == 1) {
            box->ModifyStyle(LVS_TYPEMASK, LVS_ICON);
            ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_BORDER_SELECT, LIST_BORDER_SELECT);
            ::SendMessageA(list, LVM_SETICONSPACING, 0,
                           MAKELPARAM(box->dcl_data.thumbnail_width, box->dcl_data.thumbnail_height + ICON_TEXT_HEIGHT));
        } else {
            box->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
            ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_BORDER_SELECT, 0);
        }
        clear_thumbnails(dialog);

        std::vector<CString> members;
        // A style saved again under the same path is read afresh.
        release_style_archives();
        if (does_file_exist(style_path, "STYLE FILE", 1)) {
            cl_zip_file& zip = get_vostools_app()->material_zip_file;
            // The shared material archive is closed before being opened on this path, so a
            // previously opened file is not read instead.
            zip.close_zip();
            // Zero means the archive opened; otherwise no members are listed and the model picture
            // stays hidden.
            if (zip.open_zip(style_path, 1, "") == 0) {
                std::vector<CString> stems;
                for (int i = 0; i < zip.get_member_count(); ++i) {
                    CString member = get_zip_member_name(zip, i);
                    // The model picture member goes to the picture box and is never listed as a
                    // material.
                    if (member == MODEL_STYLE_IMAGE_MEMBER) {
                        have_picture = picture.load_from_application("", member, style_path, "");
                        continue;
                    }
                    if (!member.str().ends_with(".png") && !member.str().ends_with(".jpg")) continue;
                    // The last four characters are cut and the rest lowered, so "Oak.png" and
                    // "oak.jpg" share the stem "oak" and only the first is listed.
                    CString stem = lower(member.Left(member.GetLength() - 4));
                    if (std::find(stems.begin(), stems.end(), stem) != stems.end()) continue;
                    // In load mode 0 only materials the model already has are listed, matched on
                    // the unescaped title.
                    if (load_mode == 0 && !model_has_material(unescape_bad_chars(member_title(member)))) continue;
                    stems.push_back(stem);
                    members.push_back(member);
                    ZTRACE("sname: %s", member.GetString());
                }
            }
            zip.close_zip();
        }
        ZTRACE("theApp.txtr_array, icnt: %d", int(members.size()));
        HIMAGELIST normal, small_list;
        image_lists(box, normal, small_list);
        // Both lists are sized to the member count first so each thumbnail can replace its own
        // slot by index.
        ImageList_SetImageCount(normal, UINT(members.size()));
        ImageList_SetImageCount(small_list, UINT(members.size()));
        if (!members.empty()) {
            std::vector<CString> texts;
            for (const CString& member : members) texts.push_back(unescape_bad_chars(member_title(member)));
            zev_fill_thumbnail_rows(list, mode == 0, "Name", texts);
            for (size_t i = 0; i < members.size(); ++i) {
                ZTRACE("draw_material_thumbnail: %d %s", int(i), members[i].GetString());
                // Row i and image slot i stay paired; each call fills one slot.
                draw_material_thumbnail(int(i), int(i), style_path, members[i], dialog, window ? window : list, true);
            }
        }
    }

    // The model's picture, cut to 3:2 about its middle.
    if (!dialog) return;
    cl_image_box* image_box = dialog->get_image_box("model_image");
    bool shown = false;
    // The picture stays hidden when there is no image box, no picture, an empty picture, or when
    // the crop or the set fails.
    if (image_box && have_picture && picture.GetWidth() >= 1 && picture.GetHeight() >= 1) {
        style_picture_crop c = model_picture_crop(picture.GetWidth(), picture.GetHeight());
        cl_fast_image cut;
        if (picture.crop(c.x, c.y, c.x + c.width, c.y + c.height, &cut)) shown = image_box->set_image_from_fast_image(cut);
    }
    dialog->hide_control("model_image", !shown);
}

void draw_material_thumbnail(int index, int image_index, const CString& style_path, CString member_name,
                             cl_dynamic_dialog* dialog, HWND window, bool frame)
{
    cl_dialog_item* box = dialog ? dialog->get_control("thumbnail") : nullptr;
    HWND list = box ? box->GetSafeHwnd() : nullptr;
    if (!list) return;
    int cell_w = std::max(1, box->dcl_data.thumbnail_width), cell_h = std::max(1, box->dcl_data.thumbnail_height);
    // List mode 1 uses small square cells whatever the box's thumbnail size.
    if (get_int("ivos_sel_txtr_list_mode") == 1) cell_w = cell_h = SMALL_CELL;

    HDC window_dc = ::GetDC(window ? window : list);
    HDC dc = ::CreateCompatibleDC(window_dc);
    // The cell is made compatible with the window's DC, which is released as soon as the memory DC
    // and bitmap exist.
    HBITMAP cell = ::CreateCompatibleBitmap(window_dc, cell_w, cell_h);
    ::ReleaseDC(window ? window : list, window_dc);
    HGDIOBJ old_bitmap = ::SelectObject(dc, cell);
    RECT all{0, 0, cell_w, cell_h};
    HBRUSH grey = ::CreateSolidBrush(CELL_GREY);
    ::FillRect(dc, &all, grey);
    ::DeleteObject(grey);

    // A member named without an image extension is looked up as its ".png".
    if (!ends_with_nocase(member_name, ".png") && !ends_with_nocase(member_name, ".jpg")) member_name += ".png";
    cl_fast_image image;
    if (!image.load_from_application("", member_name, style_path, "") || image.GetWidth() < 1 || image.GetHeight() < 1) {
        ZDEVERROR("Cannot get bitmap, sfile_name: %s ", member_name.GetString());
    } else {
        // The picture's top-left square, as wide as its shorter side, is stretched into a square
        // centred in the cell: a 96x64 cell and a 200x100 picture copy (0,0)-(100,100) into 64x64
        // at left 16.
        int side = std::min(image.GetWidth(), image.GetHeight());
        int target = std::min(cell_w, cell_h);
        RECT square{(cell_w - target) / 2, (cell_h - target) / 2, 0, 0};
        square.right = square.left + target;
        square.bottom = square.top + target;
        HDC source = image.GetDC();
        ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, square.left, square.top, target, target, source, 0, 0, side, side, SRCCOPY);
        image.ReleaseDC();
        if (frame) {
            HBRUSH edge = ::CreateSolidBrush(THUMBNAIL_FRAME);
            ::FrameRect(dc, &square, edge);
            ::DeleteObject(edge);
        }
    }
    ::SelectObject(dc, old_bitmap);
    ::DeleteDC(dc);
    HIMAGELIST normal, small_list;
    image_lists(box, normal, small_list);
    // The image lists keep their own copy of the cell, so the bitmap is deleted after both
    // replacements.
    ImageList_Replace(normal, image_index, cell, nullptr);
    ImageList_Replace(small_list, image_index, cell, nullptr);
    ::DeleteObject(cell);
    ::InvalidateRect(list, nullptr, FALSE);
}

void check_material_style_selection(cl_dynamic_dialog* dialog)
{
    HWND tree = control_window(dialog, "tree_select");
    if (!tree) return;
    HTREEITEM selected = next_item(tree, TVGN_CARET);
    // The stored selection stays only when the caret item is both in the selected state and a
    // style node; a category or no caret clears it.
    if (selected && (item_state(tree, selected) & TVIS_SELECTED) && item_data(tree, selected) >= 0) return;
    set_text("slx_selected_style_name", "");
    set_text("slx_selected_material_style_category", "");
    dialog->hide_control("model_image", TRUE);
    dialog->refresh_dialog();
    clear_thumbnails(dialog);
}

int dc_material_styles(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString action = c->get_string_parameter(1, "");
    ZTRACE("dc_material_styles: %s", action.GetString());
    // "xxx" is the only action answered with 0; every other action, known or not, returns 1.
    if (action == "xxx") return 0;
    if (!dialog) return 1;
    // The sending control's window, handed on as the window thumbnails are drawn against.
    HWND window = c->item ? c->item->GetSafeHwnd() : nullptr;
    if (action == "init" || action == "refresh") {
        fill_material_styles_tree_control(dialog);
        check_material_style_selection(dialog);
    } else if (action == "save_style") {
        save_material_style(c);
        // Refilled after saving so a new or replaced style appears and the stored selection picks
        // it again.
        fill_material_styles_tree_control(dialog);
        check_material_style_selection(dialog);
    } else if (action == "tree_select") {
        tree_select(dialog, window);
    } else if (action == "load_style") {
        HWND tree = control_window(dialog, "tree_select");
        // Only a style node's index loads; a category node or no selection shows a message
        // instead.
        LPARAM d = tree ? item_data(tree, next_item(tree, TVGN_CARET)) : -1;
        if (d >= 0 && d < material_style_file_list.GetSize())
            load_material_style(material_style_file_list[int(d)], dialog);
        else
            do_style_message("No Material Style is selected to load.", "Load Material Style", dialog);
    } else if (action == "expand_tree") {
        expand_tree(dialog);
        check_material_style_selection(dialog);
    } else if (action == "shrink_tree") {
        shrink_tree(dialog);
    } else if (action == "map_materials") {
        // Opens the material picker dialog with this dialog passed along.
        c->load_dialog(MATERIAL_PICKER_DIALOG_NAME, dialog);
    } else if (action == "right_click_tree") {
        right_click_material_style_tree(c);
    }
    return 1;
}

int dc_material_picker(cl_dialog_command* c)
{
    // Same convention as dc_material_styles: 0 only for "xxx".
    return c->get_string_parameter(1, "") == "xxx" ? 0 : 1;
}
