// One control of a run-time dialog: the control the dialog language built and laid out, with
// its event command lists and its window (creation, value transfer with its global, events).
#pragma once

#include "zev/commands/dlg_command_line.h"
#include "zev/dcl/dlg_dcl.h"
#include "zev/dcl/dlg_dcl_data.h"
#include "zev/dcl/dlg_dcl_item.h"
#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/ui/afxwin.h"
#include "platform/wintypes.h"

class cl_dynamic_dialog;
class cl_dlg_label;
class cl_cmenu_values;
struct cl_control_defaults;

// Control ids of dynamic-dialog items: 7000 + 10 x the item's index.
constexpr UINT DCL_FIRST_CONTROL_ID = 7000;

// The event command lists, in the order of the dialog language's keywords.
enum dcl_command_list_index {
    DCL_LIST_COMMAND = 0,
    DCL_LIST_DOUBLE_CLICK,
    DCL_LIST_RIGHT_CLICK,
    DCL_LIST_LIST_BOX_HDR,
    DCL_LIST_MOUSE_MOVE,
    DCL_LIST_EXIT,
    DCL_LIST_RESET,
    DCL_LIST_ARROW,
    DCL_LIST_CR,
    DCL_LIST_INIT,
    DCL_LIST_POST_INIT,
    DCL_LIST_CLEANUP,
    DCL_LIST_TAB,
    DCL_LIST_FINISH,
    DCL_LIST_SLIDER_END,
    DCL_LIST_EDIT,
};

class cl_dialog_item : public CWnd, public cl_dcl_item {
public:
    // Index -1, control id 0, a fresh record with the type's defaults; appended as the last
    // child of the parent.
    cl_dialog_item(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_dialog_item() override;
    cl_dialog_item(const cl_dialog_item&) = delete;
    cl_dialog_item& operator=(const cl_dialog_item&) = delete;

    cl_dialog_command_list& list(dcl_command_list_index which) { return command_lists[which]; }
    bool has_lines(dcl_command_list_index which) const { return command_lists[which].lines.GetSize() > 0; }
    // Runs a list for a change or a focus loss of the item's edit control. The changes that the
    // item's own running edit commands make to it do not start them again: while one of those
    // lists runs, this runs nothing and gives 0; otherwise the list's result.
    int run_edit_commands(cl_dynamic_dialog* dialog, dcl_command_list_index which);
    bool edit_commands_running() const { return edit_commands_depth > 0; }

    // ---- window side --------------------------------------------------------------------------
    // Creates the item's window (and its label window) as a child of the dialog; non-zero on success.
    virtual int create_control(cl_dynamic_dialog* dialog);
    // The kinds with classes of their own: true when this item's type is one (`made` then holds
    // the result of its class's creation on the control rectangle, or 0 for an item of another class).
    bool create_own_control(cl_dynamic_dialog* dialog, const RECT& control_rect, int* made);
    static CString get_window_class_name(int class_code);
    // The item's dialog: the parent of its window when that is a dynamic dialog, else null.
    cl_dynamic_dialog* get_dialog() const;
    cl_dialog_item* get_cbutton_pointer();
    BOOL enable_item(BOOL enable);
    BOOL show_item(bool hide);
    void set_font(CFont* font, BOOL redraw);
    // The item's own value for dumps of the dialog (empty when its window tells it all).
    virtual CString describe_value() { return CString(); }
    // For dumps: the item's class and value, then `own`, what its window says of itself.
    std::string describe(const std::string& own);
    // Answers the driver's dump message for the item's window (the item itself, or the control
    // object that holds the item's window); false for any other message.
    bool describe_for_dump(CWnd* window, UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    // The class code of the item's template entry (0 without one).
    int class_code() const;

    // Value transfer with the bound global.
    CString get_global_name() const;
    int get_global_save_type() const;
    int get_global_type() const;
    bool get_dialog_control_from_item_variable(int& out);
    bool get_color_from_variable(COLORREF& out);
    bool get_double_from_variable(double& out);
    bool get_text_from_variable(CString& out);
    void set_variable_from_int(int value);
    void set_variable_from_double(double value);
    void set_variable_from_color(COLORREF value);
    void set_variable_from_text(const CString& value);
    void DoDataExchange(CDataExchange* dx) override;

    virtual void draw_item(cl_dynamic_dialog* dialog, LPDRAWITEMSTRUCT draw);
    virtual CString get_item_text();
    virtual void set_item_text(const CString& value);
    // The integer value: a check box's check, the entry value of a combo or list box, the
    // colour of a colour box or button, else the text read as a number.
    virtual void get_item_value(int* value);
    virtual void get_item_value(double* value);
    virtual void set_item_value(const int* value);
    virtual void set_item_value(double value);

    // Combo boxes and list boxes: entries come from the value table, item data is the entry index.
    CString get_text_from_combo_box();
    CString get_text_from_list_box();
    int get_value_from_combo_box();
    int get_value_from_list_box();
    void select_combo_box_by_text(const CString& value);
    void select_list_box_by_text(const CString& value);
    void select_combo_box_by_value(int value);
    void select_list_box_by_value(int value);
    void select_combo_box_from_variable();
    void select_list_box_from_variable();
    void set_variable_from_combo_box();
    void set_variable_from_list_box();
    void update_combo_box();
    void update_list_box();
    void fill_values_from_global();
    int add_list_box_value(const CString& value_text, int value);
    void clear_list_box();
    int find_list_box_string(const CString& value);

    // Events.
    void OnBnClicked();
    void OnComboEditChange();
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnMouseHover(UINT flags, CPoint point);
    int show_tool_tip(CPoint point);
    int show_help_tip(CPoint point);
    // The item's pop-up menu (made on first use).
    cl_cmenu_values& cmenu_values();

    cl_dlg_label* label = nullptr;  // owned
    cl_dialog_command_list command_lists[DCL_COMMAND_LIST_COUNT];
    CString window_class_name;

    double initial_value = 0.0;
    CString initial_text;
    double last_value = 0.0;
    COLORREF color = 0;  // colour boxes and colour buttons
    int hover = 0;
    int tracking = 0;
    int edit_commands_depth = 0;  // edit-notification lists of this item running
    CFont* own_font = nullptr;  // a font of the item's own size (owned)
    cl_cmenu_values* cmenu = nullptr;  // owned

    // Rectangles of the created window in the dialog's client coordinates.
    RECT layout_window_rect = {0, 0, 0, 0};
    RECT current_window_rect = {0, 0, 0, 0};

protected:
    DECLARE_MESSAGE_MAP()
};

// The run-time item of a control of a run-time dialog (the runtime makes every control of one);
// null for null.
inline cl_dialog_item* as_dialog_item(cl_dcl_item* item) { return static_cast<cl_dialog_item*>(item); }
inline const cl_dialog_item* as_dialog_item(const cl_dcl_item* item) { return static_cast<const cl_dialog_item*>(item); }

// The text colour over a colour swatch (black or white, by its green, then red and blue).
COLORREF text_color_over_swatch(COLORREF color);
// The label of a named colour of the colour buttons ("Lime"), or null.
const char* named_color_label(COLORREF color);
// Two one-pixel rings inside the rectangle in system colours: the outer and inner colours of the
// top and left sides, then the inner and outer colours of the bottom and right sides.
void draw_two_pixel_frame(HDC dc, RECT r, int outer_top_left, int inner_top_left, int inner_bottom_right,
                          int outer_bottom_right);
// The owner-drawn button's frame, shrinking the rectangle by what it drew: a one-pixel ring
// (black with BUTTON_FRAME_BLACK, else in the highlight colour with BUTTON_FRAME_RAISED, else
// black), then two raised edges with BUTTON_FRAME_RAISED, or a dark shadow and a 3-D light ring
// with BUTTON_FRAME_PRESSED alone.
constexpr int BUTTON_FRAME_PRESSED = 1;
constexpr int BUTTON_FRAME_RAISED = 2;
constexpr int BUTTON_FRAME_BLACK = 4;
void draw_button_frame(HDC dc, RECT& r, int flags);
