// The tree box: the item of list trees, a tree control with a catalogue of folders and entries
// inserted in sorted order, entries pointing into the item's value table, and folder pictures.
#pragma once

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"

class cl_tree_ctrl_box;

// Item data of a folder; an entry's data is the index of its value-table entry.
constexpr LPARAM TREE_FOLDER_DATA = -1;
// The longest text a tree item keeps.
constexpr int TREE_TEXT_LIMIT = 4096;

// The tree control of a tree box (its window is also the item's).
class dlg_tree_ctrl : public CTreeCtrl {
public:
    cl_tree_ctrl_box* owner = nullptr;
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnRightClick(NMHDR* header, LRESULT* result);
};

class cl_tree_ctrl_box : public cl_dialog_item {
public:
    cl_tree_ctrl_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_tree_ctrl_box() override;

    // Creates the tree on the item's rectangle with the folder pictures when the item's image
    // name is "IDB_FOLDERS"; the creation's result.
    int create_tree_ctrl_box(cl_dynamic_dialog* dialog);
    // A folder under `parent` (null: the top), in sorted order; its handle, null on failure.
    HTREEITEM tree_ctrl_add_parent_sorted(const CString& text, HTREEITEM parent);
    // An entry under `parent` whose value (appended to the value table) its data names.
    HTREEITEM tree_ctrl_add_item_sorted(const CString& text, HTREEITEM parent, const CString& value);
    // The first top-level item of exactly that text, or null.
    HTREEITEM tree_ctrl_find_parent(const CString& text);
    bool tree_ctrl_set_item_data(HTREEITEM item, DWORD_PTR data);
    // The selected entry's value text (empty for a folder or no selection).
    CString get_selected_value();
    CString describe_value() override;

    dlg_tree_ctrl tree;
    CImageList image_list;

private:
    bool tree_exists();
    HTREEITEM insert_sorted(const CString& text, HTREEITEM parent);
};
