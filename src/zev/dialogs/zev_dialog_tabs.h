// Tab boxes: the tab item's interface (its tabs, each naming the sub-dialog shown for it, and the
// sub-dialog now shown), the item over a standard tab control, and the showing of the selected
// tab's sub-dialog with the pane logic of paned dialogs.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "zev_dialog_item.h"

class cl_dynamic_dialog;

// One tab: its label, the name of its sub-dialog, a value and the name of its image.
struct cl_tab_entry {
    CString text;
    CString name;
    int data = 0;
    CString image_name;
};

class cl_tabs_box : public cl_dialog_item {
public:
    cl_tabs_box(const CString& name, UINT control_type, cl_dialog_item* parent)
        : cl_dialog_item(name, control_type, parent) {}

    virtual bool add_tab(const CString& text, const CString& name, const CString& image_name,
                         const CString& dialog_name);
    virtual void delete_tab(int index);
    virtual int get_tab_count();
    virtual int get_cur_tab();
    virtual void set_cur_tab(int index);
    // The current entry's label and sub-dialog name; an invalid-argument exception when the
    // current index is outside the entries.
    virtual CString get_cur_tab_text();
    virtual CString get_cur_tab_name();
    // -1 the next tab, -2 the previous one; clamped to the tabs; writes the index to the item's
    // global, makes the tab current and shows its sub-dialog.
    virtual void select_tab(int index);

    // Collects the shown sub-dialog's values, hides the other tabs' sub-dialogs, loads the
    // current one on its first selection and shows it, with the wizard buttons and the panes.
    void show_selected_tab();
    // The pane origin packed as the loader's offset (x low, y high).
    unsigned long long sub_dialog_offset() const;
    // The entry at the index, null outside the entries.
    cl_tab_entry* entry(int index) { return index >= 0 && index < tabs.GetSize() ? &tabs[index] : nullptr; }

    CArray<cl_tab_entry> tabs;
    POINT pane_origin = {0, 0};
    cl_dynamic_dialog* sub_dialog = nullptr;  // the sub-dialog shown, null before the first
};

// The tab box over a standard tab control (the item's own window is the tab control).
class cl_tab_ctrl_box : public cl_tabs_box {
public:
    cl_tab_ctrl_box(const CString& name, UINT control_type, cl_dialog_item* parent)
        : cl_tabs_box(name, control_type, parent) {}

    int create_control(cl_dynamic_dialog* dialog) override;
    bool add_tab(const CString& text, const CString& name, const CString& image_name,
                 const CString& dialog_name) override;
    void delete_tab(int index) override;
    int get_tab_count() override;
    int get_cur_tab() override;
    void set_cur_tab(int index) override;
    void get_item_value(int* value) override;
    void set_item_value(const int* value) override;
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

// The item when it is a tab box, else null.
cl_tabs_box* as_tabs_box(cl_dialog_item* item);

// Sets a paned dialog's height from its pane setting (split or full), after its tab sub-dialog
// when it has one; moves its "OK_MOVEABLE" button to the bottom.
void show_paned_dlg(cl_dynamic_dialog* dialog, bool reset, const CString& caller);
// Shows or hides a sub-dialog's lower-pane controls by its pane setting and makes it as high as
// its parent dialog.
void show_paned_tab_items(cl_dynamic_dialog* sub_dialog);
// The pictures of a paned dialog's buttons: "toggle_pane_size_button" by the pane setting,
// "tack_button" by btack_options_dialog.
void update_pane_buttons(cl_dynamic_dialog* dialog);
