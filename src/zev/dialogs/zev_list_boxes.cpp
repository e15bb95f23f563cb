// The thumbnail box and the selection list box: their lists and image lists, pictures added as
// thumbnails, and the list notices turned into the item's commands.
#include "zev_list_boxes.h"

#include <algorithm>
#include <cstdlib>

#include "platform/imagelist.h"
#include "zev/dcl/dlg_layout.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev_dynamic_dialog.h"

namespace {

// Runs one of the item's command lists when it has lines.
void run_list(cl_dialog_item* item, dcl_command_list_index which)
{
    // Does nothing for a null item, a list with no lines, or an item that has no dialog.
    if (!item || !item->has_lines(which)) return;
    if (cl_dynamic_dialog* dialog = item->get_dialog()) item->list(which).run_commands(dialog, item);
}

// The item's notices run its commands; an exception other than Ruby's unwinding is reported.
template <class F>
void guarded(cl_dialog_item* item, F body)
{
    // Ruby's unwind exception is rethrown so it keeps unwinding; any other exception is logged
    // with the item's sid and stopped here, so it never leaves the notification handler.
    try {
        body();
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZDEVERROR("list notice failed: %s", item ? item->dcl_data.sid.GetString() : "");
    }
}

}  // namespace

// ---- the thumbnail box --------------------------------------------------------------------------------

cl_thumbnail_box::cl_thumbnail_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
    // The back pointer lets the list's notification handlers reach the item and run its commands.
    list.owner = this;
}

cl_thumbnail_box::~cl_thumbnail_box()
{
    // The window belongs to the list object; the item only shares its handle.
    if (list.GetSafeHwnd() && IsWindow(list.GetSafeHwnd())) list.DestroyWindow();
    // The item's copy of the handle is cleared because the window was just destroyed through the
    // list object.
    m_hWnd = nullptr;
}

int cl_thumbnail_box::create_thumbnail_box(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    DWORD list_style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LVS_ICON | LVS_SINGLESEL |
                       LVS_SHOWSELALWAYS | LVS_AUTOARRANGE;
    // The item's rectangle, mapped from dialog units to pixels, places the list; the dialog is its
    // parent and control_id its identifier.
    if (!list.CreateEx(0, WC_LISTVIEWA, "", list_style, px, dialog, control_id)) return 0;
    m_hWnd = list.GetSafeHwnd();
    cl_dcl_data& d = dcl_data;
    // A too-narrow roof material thumbnail is widened in dcl_data itself, so later readers of
    // dcl_data see 200 as well.
    if (d.sid == ROOF_MATERIAL_THUMBNAIL_SID && d.thumbnail_width < ROOF_MATERIAL_NARROWEST)
        d.thumbnail_width = ROOF_MATERIAL_THUMBNAIL_WIDTH;
    thumbnail_width = d.thumbnail_width;
    thumbnail_height = d.thumbnail_height;
    image_list.Create(thumbnail_width, thumbnail_height, ILC_COLOR24, 0, 1);
    large_image_list.Create(thumbnail_width * 2, thumbnail_height * 2, ILC_COLOR24, 0, 1);
    small_image_list.Create(LIST_SMALL_IMAGE_SIZE, LIST_SMALL_IMAGE_SIZE, ILC_COLOR24, 0, 1);
    // Only the normal and small lists are attached to the list; the list at twice the size is
    // created but not attached here.
    list.SetImageList(&image_list, LVSIL_NORMAL);
    list.SetImageList(&small_image_list, LVSIL_SMALL);
    return 1;
}

int cl_thumbnail_box::add_picture(const CString& text, HBITMAP picture)
{
    if (!list.GetSafeHwnd() || !image_list.GetSafeHandle() || thumbnail_width <= 0 || thumbnail_height <= 0) return -1;
    BITMAP source{};
    // A bitmap's height is negative when it is stored top-down, so a zero height is rejected and
    // the absolute height is used from here on.
    if (!picture || !GetObjectA(picture, sizeof source, &source) || source.bmWidth <= 0 || source.bmHeight == 0) return -1;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = thumbnail_width;
    bi.bmiHeader.biHeight = thumbnail_height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP thumb = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!thumb) return -1;
    HDC to = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
    HGDIOBJ old_to = SelectObject(to, thumb), old_from = SelectObject(from, picture);
    RECT all{0, 0, thumbnail_width, thumbnail_height};
    // The whole thumbnail is first filled with the list's background colour, so any area the
    // stretched picture does not cover blends in with the list.
    HBRUSH background = CreateSolidBrush(list.GetBkColor());
    FillRect(to, &all, background);
    DeleteObject(background);
    RECT fitted = all;
    fit_rect_to_aspect(fitted, RECT{0, 0, source.bmWidth, std::abs(source.bmHeight)}, "");
    // HALFTONE mode averages the source pixels, so a reduced picture does not simply drop rows and
    // columns.
    SetStretchBltMode(to, HALFTONE);
    StretchBlt(to, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, from, 0, 0,
               source.bmWidth, std::abs(source.bmHeight), SRCCOPY);
    // The original objects are selected back before the DCs are deleted; the caller's picture is
    // not deleted here.
    SelectObject(to, old_to);
    SelectObject(from, old_from);
    DeleteDC(to);
    DeleteDC(from);
    // The image list keeps its own copy of the bitmap, so the thumbnail can be deleted right after
    // it is added.
    int image = ImageList_Add(image_list.GetSafeHandle(), thumb, nullptr);
    DeleteObject(thumb);
    if (image < 0) return -1;
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // The new row goes at the end and shows the image that was just added.
    item.iItem = list.GetItemCount();
    item.pszText = const_cast<char*>(text.GetString());
    item.iImage = image;
    return list.InsertItem(&item);
}

CString cl_thumbnail_box::describe_value()
{
    CString out;
    out.Format("current %d", list.current_item);
    return out;
}

BOOL dlg_thumbnail_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The owner may answer the message first, for the dialog's dump; when it does, the list never
    // sees the message.
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CListCtrl::OnWndMsg(message, wp, lp, result);
}

BOOL dlg_thumbnail_ctrl::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    // Only the list's own reflected WM_NOTIFY is handled, and only while it has an owner;
    // everything else goes to the base class.
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd || !owner)
        return CListCtrl::OnChildNotify(message, wp, lp, result);
    cl_thumbnail_box* box = owner;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        // A change that selects a row (not the one taking the selection from the last row).
        auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
        // LVN_ITEMCHANGED also fires for focus changes and for the row losing the selection; only
        // a row that newly gains LVIS_SELECTED passes. current_item is set before the command
        // runs, so the command can read it.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
            current_item = change->iItem;
            guarded(box, [&] { run_list(box, DCL_LIST_COMMAND); });
        }
        break;
    }
    case NM_DBLCLK:
        guarded(box, [&] { run_list(box, DCL_LIST_DOUBLE_CLICK); });
        break;
    case NM_RCLICK: {
        ZTRACE("dlg_thumbnail_ctrl::OnNM_RClick code: %d ", static_cast<int>(header->code));
        POINT p{0, 0};
        GetCursorPos(&p);
        ScreenToClient(&p);
        UINT flags = 0;
        // The hit test is only written to the trace; the right-click command runs whether or not a
        // row was hit.
        int hit = HitTest(CPoint(p.x, p.y), &flags);
        ZTRACE("dlg_thumbnail_ctrl::OnNM_RClick hItem: %d uFlags %d", hit, flags);
        guarded(box, [&] { run_list(box, DCL_LIST_RIGHT_CLICK); });
        break;
    }
    default:
        return CListCtrl::OnChildNotify(message, wp, lp, result);
    }
    // A handled notice returns TRUE with a result of 0, so the parent is not given the notice as
    // well.
    if (result) *result = 0;
    return TRUE;
}

BOOL dlg_thumbnail_ctrl::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    BOOL handled = CListCtrl::OnNotify(wp, lp, result);
    // set_focus_to_parent_window is called after every notice, whether or not the base class
    // handled it.
    set_focus_to_parent_window();
    return handled;
}

// ---- the selection list box ----------------------------------------------------------------------------

dlg_selection_list_box::dlg_selection_list_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
    list.owner = this;
}

dlg_selection_list_box::~dlg_selection_list_box()
{
    if (list.GetSafeHwnd() && IsWindow(list.GetSafeHwnd())) list.DestroyWindow();
    m_hWnd = nullptr;
}

int dlg_selection_list_box::create_selection_list_box(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    // The extended style comes from the defaults when there are any; the style comes from the
    // item.
    if (!list.CreateEx(defaults ? defaults->ex_style : 0, WC_LISTVIEWA, "", style, px, dialog, control_id)) return 0;
    m_hWnd = list.GetSafeHwnd();
    return 1;
}

CString dlg_selection_list_box::describe_value()
{
    CString out;
    out.Format("selected_index %d", list.selected_index);
    return out;
}

BOOL dlg_selection_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CMyListCtrl::OnWndMsg(message, wp, lp, result);
}

void dlg_selection_ctrl::OnSelchanged()
{
    int now = GetNextItem(-1, LVNI_SELECTED);
    ZTRACE("OnSelchanged  %d  %d", selected_index, now);
    // The same LVN_ITEMCHANGED arrives once for the row that loses the selection and once for the
    // row that gains it; the index check lets the command run once per new row. In click mode,
    // selection changes run nothing.
    if (click_mode || now < 0 || now == selected_index) return;
    selected_index = now;
    run_list(owner, DCL_LIST_COMMAND);
}

void dlg_selection_ctrl::OnNMClick()
{
    ZTRACE("OnNMClickList1 ");
    if (click_mode) run_list(owner, DCL_LIST_COMMAND);
}

void dlg_selection_ctrl::OnNMDoubleClick()
{
    ZTRACE("OnNMClickList1 ");
    if (click_mode) run_list(owner, DCL_LIST_DOUBLE_CLICK);
}

BOOL dlg_selection_ctrl::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd || !owner)
        return CMyListCtrl::OnChildNotify(message, wp, lp, result);
    cl_dialog_item* item = owner;
    switch (header->code) {
    // All three handlers run inside guarded, because OnSelchanged and the click handlers call
    // run_list without a guard of their own.
    case LVN_ITEMCHANGED: guarded(item, [&] { OnSelchanged(); }); break;
    case NM_CLICK: guarded(item, [&] { OnNMClick(); }); break;
    case NM_DBLCLK: guarded(item, [&] { OnNMDoubleClick(); }); break;
    default: return CMyListCtrl::OnChildNotify(message, wp, lp, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void zev_thumbnail_image_lists(cl_dialog_item* box, int small_size, HIMAGELIST& normal, HIMAGELIST& small_list)
{
    // The image lists already set on the list are asked for by message and are reused when they
    // exist.
    HWND list = box->GetSafeHwnd();
    normal = reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    small_list = reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    if (!normal) {
        // A thumbnail size of 0 or less is raised to 1 pixel; the list starts empty and grows 16
        // images at a time.
        normal = ImageList_Create(std::max(1, box->dcl_data.thumbnail_width), std::max(1, box->dcl_data.thumbnail_height),
                                  ILC_COLOR32, 0, 16);
        ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
    }
    if (!small_list) {
        small_list = ImageList_Create(small_size, small_size, ILC_COLOR32, 0, 16);
        ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small_list));
    }
}

void zev_fill_thumbnail_rows(HWND list, bool report_view, const char* column, const std::vector<CString>& texts)
{
    // With no texts, nothing is changed: the old columns and rows are kept.
    if (texts.empty()) return;
    RECT client{};
    ::GetClientRect(list, &client);
    if (report_view) {
        // Column 0 is deleted until the delete fails, which empties all columns before the single
        // column is added.
        while (::SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
        }
        LVCOLUMNA c{};
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        c.fmt = LVCFMT_LEFT;
        // In a list whose client area is 200 pixels wide, the column is 199 wide, or 183 once the
        // rows overflow.
        c.cx = client.right - client.left - 1;
        c.pszText = const_cast<char*>(column);
        ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&c));
    }
    ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        LVITEMA row{};
        row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        row.iItem = int(i);
        row.pszText = const_cast<char*>(texts[i].GetString());
        row.iImage = int(i);
        row.lParam = LPARAM(i);
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
    }
    // Rows taller than the list leave room for its scroll bar.
    RECT last{LVIR_BOUNDS, 0, 0, 0};
    // LVIR_BOUNDS goes in the rectangle's left field, as LVM_GETITEMRECT expects; the last row's
    // bottom edge below the client height means a vertical scroll bar will appear.
    if (report_view && ::SendMessageA(list, LVM_GETITEMRECT, WPARAM(texts.size() - 1), reinterpret_cast<LPARAM>(&last)) &&
        last.bottom > client.bottom - client.top)
        ::SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(client.right - client.left - 1 - 16, 0));
    ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}
