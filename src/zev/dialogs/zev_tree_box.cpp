// The tree box: creation with the folder pictures, sorted insertion of folders and entries,
// the top-level folder lookup, and the selection and right-click notices running the item's
// commands.
#include "zev_tree_box.h"

#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_trace.h"
#include "zev/dcl/dlg_layout.h"
#include "zev_control_resources.h"
#include "zev_dynamic_dialog.h"

cl_tree_ctrl_box::cl_tree_ctrl_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
    // The control reaches its item through this pointer; OnChildNotify passes every notice to the
    // base class while it is null.
    tree.owner = this;
}

cl_tree_ctrl_box::~cl_tree_ctrl_box()
{
    // The window belongs to the tree object; the item only shares its handle.
    if (tree.GetSafeHwnd() && IsWindow(tree.GetSafeHwnd())) tree.DestroyWindow();
    // The item only borrowed the tree's handle, so the handle is dropped here and the item no
    // longer refers to the window just destroyed.
    m_hWnd = nullptr;
}

// A handle alone is not enough: IsWindow also rejects a handle whose window has already been
// destroyed.
bool cl_tree_ctrl_box::tree_exists() { return tree.GetSafeHwnd() && IsWindow(tree.GetSafeHwnd()); }

// Every operation reports a missing tree under its own name.
#define ZEV_TREE_OR_RETURN(result)                  \
    if (!tree_exists()) {                           \
        ZERROR("Tree ctrl is not defined.");        \
        return result;                              \
    }

int cl_tree_ctrl_box::create_tree_ctrl_box(cl_dynamic_dialog* dialog)
{
    // Without a dialog window there is neither a parent nor a base for converting dialog units, so
    // creation reports 0.
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    // When creation fails the tree does not exist, so the macro logs the missing tree and returns
    // 0.
    if (!tree.CreateEx(defaults ? defaults->ex_style : 0, WC_TREEVIEWA, "", style, px, dialog, control_id))
        ZEV_TREE_OR_RETURN(0);
    // The picture list is built once, and only for the image name "IDB_FOLDERS". The resources are
    // registered first, and white pixels become the transparent mask colour.
    if (!image_list.GetSafeHandle() && dcl_data.image_name == "IDB_FOLDERS") {
        zev_register_control_resources();
        image_list.Create(IDB_FOLDERS, FOLDER_IMAGE_WIDTH, 1, RGB(255, 255, 255));
    }
    // With no picture list, null clears any normal image list from the control.
    tree.SetImageList(image_list.GetSafeHandle() ? &image_list : nullptr, TVSIL_NORMAL);
    // The item shares the tree's handle from here on; the destructor undoes this.
    m_hWnd = tree.GetSafeHwnd();
    return 1;
}

HTREEITEM cl_tree_ctrl_box::insert_sorted(const CString& text, HTREEITEM parent)
{
    // Texts are cut to TREE_TEXT_LIMIT (4096) characters before insertion.
    CString shown = text.Left(TREE_TEXT_LIMIT);
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent ? parent : TVI_ROOT;
    // TVI_SORT makes the control place the item alphabetically among its siblings.
    ins.hInsertAfter = TVI_SORT;
    ins.item.mask = TVIF_TEXT;
    // The control reads pszText only during the insert, and `shown` lives until the return, so the
    // cast-away const is never written through.
    ins.item.pszText = const_cast<char*>(shown.GetString());
    return tree.InsertItem(&ins);
}

HTREEITEM cl_tree_ctrl_box::tree_ctrl_add_parent_sorted(const CString& text, HTREEITEM parent)
{
    ZEV_TREE_OR_RETURN(nullptr);
    HTREEITEM item = insert_sorted(text, parent);
    // A folder's data is TREE_FOLDER_DATA (-1), which no value-table index can equal, so
    // get_selected_value can tell folders from entries.
    if (item) tree.SetItemData(item, static_cast<DWORD_PTR>(TREE_FOLDER_DATA));
    return item;
}

HTREEITEM cl_tree_ctrl_box::tree_ctrl_add_item_sorted(const CString& text, HTREEITEM parent, const CString& value)
{
    ZEV_TREE_OR_RETURN(nullptr);
    cl_dcl_value record;
    record.text = value;
    // The value is stored in the table before the tree item exists, so its index is ready to be
    // set as the item's data.
    int index = add_dcl_value(record);
    HTREEITEM item = insert_sorted(text, parent);
    if (item) {
        tree.SetItemData(item, static_cast<DWORD_PTR>(index));
        // Entries get the entry picture, and a different picture while selected.
        tree.SetItemImage(item, FOLDER_IMAGE_ENTRY, FOLDER_IMAGE_SELECTED_ENTRY);
    }
    return item;
}

HTREEITEM cl_tree_ctrl_box::tree_ctrl_find_parent(const CString& text)
{
    ZEV_TREE_OR_RETURN(nullptr);
    if (tree.GetCount() == 0) return nullptr;
    // Only the top level is scanned, sibling by sibling. The comparison is exact, including case,
    // and the first match wins.
    for (HTREEITEM h = tree.GetChildItem(TVI_ROOT); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h) == text) return h;
    return nullptr;
}

bool cl_tree_ctrl_box::tree_ctrl_set_item_data(HTREEITEM item, DWORD_PTR data)
{
    // The handle is not checked; the control is given whatever item the caller passes.
    ZEV_TREE_OR_RETURN(false);
    tree.SetItemData(item, data);
    return true;
}

CString cl_tree_ctrl_box::get_selected_value()
{
    // A missing tree yields an empty text here without the error log the other operations write.
    if (!tree.GetSafeHwnd()) return CString();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected) return CString();
    auto data = static_cast<LPARAM>(tree.GetItemData(selected));
    // For example, item data 3 returns the text of value-table entry 3, while a folder's -1
    // returns empty.
    return data == TREE_FOLDER_DATA ? CString() : get_dcl_value_text(static_cast<int>(data));
}

CString cl_tree_ctrl_box::describe_value()
{
    CString value = get_selected_value();
    // A value of 10 is described as value "10"; an empty value gives an empty description.
    return value.IsEmpty() ? CString() : "value \"" + value + "\"";
}

// ---- the tree's notices ---------------------------------------------------------------------------

BOOL dlg_tree_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // When the owner claims the message for its dump description, the control's own handling is
    // skipped.
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CTreeCtrl::OnWndMsg(message, wp, lp, result);
}

BOOL dlg_tree_ctrl::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    // Only WM_NOTIFY notices sent by this very tree, and only while an owner is set, are handled
    // here; anything else goes to the base class.
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd || !owner)
        return CTreeCtrl::OnChildNotify(message, wp, lp, result);
    try {
        switch (header->code) {
        case TVN_SELCHANGED:
            // A selection change runs the item's command list, but only if the list has lines and
            // the item belongs to a dialog.
            if (owner->has_lines(DCL_LIST_COMMAND))
                if (cl_dynamic_dialog* dialog = owner->get_dialog()) owner->list(DCL_LIST_COMMAND).run_commands(dialog, owner);
            break;
        case NM_RCLICK:
            OnRightClick(header, result);
            break;
        // These notices are marked handled with a result of 0 and never reach the base class.
        case TVN_SELCHANGING:
        case TVN_SETDISPINFO:
        case TVN_KEYDOWN:
            break;
        default:
            return CTreeCtrl::OnChildNotify(message, wp, lp, result);
        }
    } catch (const zev_ruby_unwind&) {
        // The Ruby unwind is rethrown so that it passes through the notice; any other exception is
        // logged with the item's sid and the notice still counts as handled.
        throw;
    } catch (...) {
        ZDEVERROR("tree notice failed: %s", owner->dcl_data.sid.GetString());
    }
    if (result) *result = 0;
    return TRUE;
}

void dlg_tree_ctrl::OnRightClick(NMHDR* header, LRESULT* result)
{
    ZTRACE("dlg_tree_ctrl::OnNM_RClick code: %d ", header ? static_cast<int>(header->code) : 0);
    // The copy keeps the shared flag readable even if the commands run by Select's selection
    // notice clear it. The check after Select stops the right-click commands in that case.
    std::shared_ptr<bool> alive = zev_alive;
    POINT p{0, 0};
    // The cursor position is fetched and converted to client coordinates because the right-click
    // notice carries no point.
    GetCursorPos(&p);
    ScreenToClient(&p);
    UINT flags = 0;
    HTREEITEM hit = HitTest(CPoint(p.x, p.y), &flags);
    ZTRACE("dlg_tree_ctrl::OnNM_RClick hItem: %d uFlags %d", static_cast<int>(reinterpret_cast<intptr_t>(hit)), flags);
    // Only clicks on an item's icon, label or state icon move the selection there; clicks on the
    // indent or the blank area beside a label leave it unchanged.
    if (hit && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) Select(hit, TVGN_CARET);
    if (!*alive) return;
    if (owner->has_lines(DCL_LIST_RIGHT_CLICK))
        if (cl_dynamic_dialog* dialog = owner->get_dialog()) owner->list(DCL_LIST_RIGHT_CLICK).run_commands(dialog, owner);
    // A result of 0 lets the control go on with its default right-click handling.
    if (result) *result = 0;
}
