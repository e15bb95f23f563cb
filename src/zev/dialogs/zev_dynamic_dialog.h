// The run-time dialog: the dialog language's dialog (names, prototypes) with what a compile
// builds into it (its own item with the dialog's attributes and command lists, items in creation
// order, its own variables) and its window: the in-memory template, the modal or modeless run,
// the list of open dialogs, the lifecycle from OnInitDialog to closing with its value exchange,
// and the services that commands and Ruby reach a running dialog through.
#pragma once

#include <map>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/ui/afxwin.h"
#include "platform/wintypes.h"
#include "zev_dialog_item.h"
#include "zev/dcl/dlg_dcl_dialog.h"
#include "zev/base/zev_globals.h"

class CTipWnd;

// The private message that shows the dialog's HTML from its setting.
constexpr UINT ZEV_WM_INIT_HTML = 0x2F41;

// Modes of do_getvals.
constexpr int DO_DIALOG_AND_SUBS = 0;
constexpr int DO_DIALOG_AND_CONNECTED = 1;
constexpr int DO_DIALOG_ONLY = 2;

class cl_dynamic_dialog : public CDialog, public cl_dcl_dialog {
public:
    cl_dynamic_dialog(CWnd* parent, const CString& application_name, const CString& name);
    ~cl_dynamic_dialog() override;
    cl_dynamic_dialog(const cl_dynamic_dialog&) = delete;
    cl_dynamic_dialog& operator=(const cl_dynamic_dialog&) = delete;

    // ---- what the dialog language fills (zev_dialog_build.cpp) ------------------------------------
    cl_dcl_item* root_item() override { return &dialog_item; }
    cl_dcl_item* make_item(const CString& item_name, UINT control_type, cl_dcl_item* parent_item) override;
    bool type_has_own_class(UINT control_type) const override;
    int add_item(cl_dcl_item* item) override;
    int item_count() const override { return items.GetSize(); }
    cl_dcl_item* item_at(int index) const override { return get_item(index); }
    void set_item_at(int index, cl_dcl_item* item) override;
    bool commands_ready() const override;
    bool is_command(const CString& command_name) override;
    bool is_variable(const CString& variable_name) override;
    void add_command_line(cl_dcl_item* item, int list, const CString& command_name) override;
    void add_command_parameter(cl_dcl_item* item, int list, const CString& text, UINT type) override;
    void move_command_lists(cl_dcl_item* from, cl_dcl_item* to) override;

    // ---- layout ---------------------------------------------------------------------------------
    // Lays the items out and runs the dialog (its result for a modal dialog).
    int layout_dialog();
    // The laid-out controls of the subtree, not skipped: the dialog's extent and window classes.
    void collect_control_rects(cl_dcl_item* item);
    int text_width_dlu(const CString& text, const cl_dcl_data& dialog_data) override;
    void get_template_rect(RECT* out) const;
    void set_template_rect(const RECT& r);
    void extend_dialog_rect(const RECT& r);

    // ---- window ---------------------------------------------------------------------------------
    // Builds the template and runs the dialog: the modal result (1, 2, -1 when the loop failed),
    // or for a modeless dialog whether its window was made.
    int load_dialog();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    // Trackbars whose parent is the dialog: a new position runs the owning item's commands.
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    LRESULT init_html(WPARAM wp, LPARAM lp);
    virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    BOOL OnNcCreate(LPCREATESTRUCT create);
    BOOL OnHelpInfo(HELPINFO* info);
    void OnDropFiles(HDROP drop);
    void OnHeaderItemClick(UINT id, NMHDR* header, LRESULT* result);

    void do_close_dialog();
    void do_getvals(int mode);
    void save_dialog_position();
    void resize_controls(const RECT& client);
    CFont* get_dialog_font() const { return font; }
    void set_dialog_font(CFont* f) { font = f; }

    // ---- services -------------------------------------------------------------------------------
    cl_dialog_item* get_control(CString sid) const;
    // The control of that sid when it is an image box (zev_image_box.cpp); null otherwise.
    class cl_image_box* get_image_box(CString sid) const;
    // The same for thumbnail boxes (zev_list_boxes.cpp) and tree boxes (zev_tree_box.cpp); a tree
    // box not found is noted.
    class cl_thumbnail_box* get_thumbnail_box(CString sid) const;
    class cl_tree_ctrl_box* get_tree_control(CString sid) const;
    cl_dialog_item* get_main_item() const { return items.GetSize() > 0 ? items[0] : nullptr; }
    cl_dialog_item* get_item(int index) const { return index >= 0 && index < items.GetSize() ? items[index] : nullptr; }
    cl_dynamic_dialog* get_parent_dialog() const;
    CString get_item_text(CString sid) const;
    void set_item_text(CString sid, const CString& value);
    void get_item_check(CString sid, int* out);
    void set_item_check(CString sid, const int* value);
    void set_item_real(CString sid, double value);
    int get_item_radio(CString sid);
    void set_item_radio(CString sid, int value);
    int enable_control(CString sid, BOOL enable);
    int hide_control(CString sid, BOOL hide);
    void set_dialog_title(const CString& new_title);
    void refresh_dialog();

    CString title;
    CWnd* parent = nullptr;
    UINT mode = 0;             // the open mode the loader stores
    bool cancelled = false;
    bool is_tab_pane = false;
    // A paned dialog's stored split and full heights (pixels; 0 before the first fit).
    int pane_split_height = 0;
    int pane_full_height = 0;
    bool accepts_rpc_drop = false;
    RECT layout_rect = {0, 0, 0, 0};
    RECT layout_client_rect = {0, 0, 0, 0};
    RECT client_rect = {0, 0, 0, 0};
    CFont* font = nullptr;
    WORD font_point_size = 0;
    int font_owned = 0;
    std::map<HWND, int> trackbar_positions;  // the last position of each trackbar of the dialog
    CTipWnd* tip_window = nullptr;         // owned
    CTipWnd* second_tip_window = nullptr;  // owned, never created
    DWORD template_style = 0x10CC0040;
    DWORD template_ex_style = 1;
    short template_x = 0, template_y = 0, template_cx = 0, template_cy = 0;

    // The dialog's own item (type 5): the first entry of `items`, not deleted through it.
    cl_dialog_item dialog_item;
    CArray<cl_dialog_item*> items;        // owned (but the first), creation order, copies too
    cl_local_variable_array variables;

protected:
    DECLARE_MESSAGE_MAP()
};

// The list of existing dynamic dialogs, in the order they were added; it owns none of them.
class cl_dialog_table {
public:
    void add(cl_dynamic_dialog* dialog) { m_list.push_back(dialog); }
    void remove_dialog(cl_dynamic_dialog* dialog);
    // The first dialog from the head whose name equals the name (case-sensitive), else null.
    cl_dynamic_dialog* find_dialog(const CString& name) const;
    bool contains(const cl_dynamic_dialog* dialog) const;
    const std::vector<cl_dynamic_dialog*>& dialogs() const { return m_list; }

private:
    std::vector<cl_dynamic_dialog*> m_list;
};
cl_dialog_table& get_dialog_table();
cl_dynamic_dialog* find_open_dialog(const char* name);
// Cancels every open dialog of the class (any dialog for an empty class), walking again from
// the head after each close.
void close_dialog_group(const CString& class_name);

// The screen's dots per inch / 96, rounded down to a multiple of 0.5, at least 1.0.
double get_dpi_factor();
// The fonts of a dialog with these attributes: the font its controls and labels are drawn
// with (face and height scaled by the screen), and the point size of its template, whose font
// gives the dialog units.
LOGFONTA get_dialog_control_font(const cl_dcl_data& dialog_data);
WORD get_dialog_point_size(const cl_dcl_data& dialog_data);
CString get_dialog_face_name(const cl_dcl_data& dialog_data);

// The dialog whose button click runs commands, and whether it still exists.
extern cl_dynamic_dialog* g_click_dialog;
extern bool g_click_dialog_alive;
// The last arrow key with its modifiers ("Ctrl-Shift-Up").
extern CString g_arrow_key_text;

// The host's main window: the owner of every dialog and the base of saved positions. The
// module makes a headless one when first asked, when the host gave none.
CWnd* zev_dialog_host_window();
// The owner of a window of the module's own: the host's window found by its title, else the
// host's main window above. Asked for before the window is made, so that a headless host window
// is made first and stays behind it.
CWnd* zev_dialog_owner_window();
// Runs Ruby text through the module's evaluator when Ruby is there (or the hook when a test set
// one); nothing otherwise.
void zev_dialog_run_ruby(const CString& text);
extern void (*g_zev_dialog_ruby_hook)(const CString& text);
// Lets the UI driver find an open dynamic dialog by its name and its controls by their sid.
void zev_dialog_install_driver_names();
// The start-up of the dialog runtime: from now on the progress window is the application's
// dialog "zev_progress" when it has one.
void zev_start_dialog_runtime();
