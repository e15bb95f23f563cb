// The value box: the item of value boxes and sliders, a numeric field made of a right-aligned
// edit, up to four spin buttons with steps of their own and an optional trackbar, formatting
// and reading numbers, lengths and amounts by its format letter.
#pragma once

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"

class cl_value_box;
class cl_length_units;

// The number of spin buttons a box can have.
constexpr int VALUE_BOX_SPINNERS = 4;
// The range of every spin button.
constexpr int VALUE_BOX_SPIN_RANGE = 3000000;
// The longest text a box reads; a longer one is refused.
constexpr int VALUE_BOX_MAX_TEXT = 256;
// The last position of a trackbar before it reported one.
constexpr int VALUE_BOX_NO_POSITION = -99999;

// The edit part: typed text is committed when it loses the focus.
class cl_edit_box : public CEdit {
public:
    cl_value_box* owner = nullptr;
    void OnKillFocus(CWnd* next);
    void OnSetFocus(CWnd* previous);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();

protected:
    DECLARE_MESSAGE_MAP()
};

// A spin button: each click steps the box's value by its step.
class cl_value_box_updown : public CSpinButtonCtrl {
public:
    cl_value_box* owner = nullptr;
    double step = 0;
    int last_position = 0;
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);

protected:
    DECLARE_MESSAGE_MAP()
};

// The trackbar part.
class cl_slider_ctrl : public CSliderCtrl {
public:
    cl_value_box* owner = nullptr;
    int last_position = VALUE_BOX_NO_POSITION;
    void OnLButtonUp(UINT flags, CPoint point);

protected:
    DECLARE_MESSAGE_MAP()
};

class cl_value_box : public cl_dialog_item {
public:
    cl_value_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_value_box() override;

    // Creates the item's window and its parts on the item's rectangle; 0 when the window could
    // not be made.
    int create_value_box(cl_dynamic_dialog* dialog);

    void draw_item(cl_dynamic_dialog* dialog, LPDRAWITEMSTRUCT draw) override;
    CString get_item_text() override;
    void set_item_text(const CString& value) override;
    void get_item_value(int* value) override;
    void get_item_value(double* value) override;
    void set_item_value(const int* value) override;
    void set_item_value(double value) override;
    // The value read from the shown text, with the text when the two differ.
    CString describe_value() override;

    // The default steps of the spin buttons by the increment type, the format and the model's
    // unit, written to the record's increments; then an increment below the rounding becomes it.
    void set_default_steps();
    // The trackbar position of a value (split mapping or the rounded value).
    int slider_position(double value) const;
    // The value of a trackbar position for a real format ("R" or "F").
    double slider_value(int position) const;
    // Steps the value by a spin button's amount, within the limits, then runs the change.
    void step_value(double delta);
    // The edit lost the focus: a readable text moves the trackbar and runs the change; any other
    // is replaced by the last good value's text, and the box says why.
    void commit_text();
    // The value changed: the commands run once per new value.
    void value_changed();
    // Hides the dialog's tip window when it shows.
    void clear_hover_tip();
    // Enables or disables the edit and the spin buttons with the box.
    void enable_parts(BOOL enable);

    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;

    cl_edit_box edit;
    cl_value_box_updown spinners[VALUE_BOX_SPINNERS];
    cl_slider_ctrl slider;
    int edit_part_width = 0;  // pixels of the edit and spin buttons; 0: no edit
    RECT edit_rect = {0, 0, 0, 0};
    int slider_width = 0;     // pixels; 0: no trackbar
    // The last value read from a good text or written, and that text: what a bad text keeps.
    double good_value = 0;
    CString good_text;

protected:
    DECLARE_MESSAGE_MAP()
};

// The length units a box formats with: the process-wide ones, or none for a box without a dialog.
const cl_length_units* value_box_units(const cl_value_box* box);
// The text of a value by the record's format letter (rounding applied first when `round`).
CString value_box_format(double value, const cl_dcl_data& data, const cl_length_units* units);
// Reads a typed text by the record's format letter, with "(...)" as negative and the currency
// marks dropped: its leading number in the unit its end names, 0 without digits. True with the
// value (and, for a text in none of the forms, `why` says so and what it was read as), or false
// with the reason: a number beyond the record's limits or the largest double, a text over
// VALUE_BOX_MAX_TEXT.
bool value_box_read(const CString& text, const cl_dcl_data& data, const cl_length_units* units, double* value,
                    CString* why);
