// Three small items of dynamic dialogs: the progress bar, the rich edit (plain text) and the
// date or time control, each over its standard control.
#pragma once

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"

class cl_dlg_progress_bar;
class cl_richedit_box;
class cl_date_ctrl_box;

// A progress position before one was shown.
constexpr int PROGRESS_NO_POSITION = -99999;
// The style bit the progress control is made with beside the item's style.
constexpr DWORD PROGRESS_EXTRA_STYLE = 0x100;

class cl_progress_ctrl : public CProgressCtrl {
public:
    cl_dlg_progress_bar* owner = nullptr;
    int last_position = PROGRESS_NO_POSITION;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class cl_dlg_progress_bar : public cl_dialog_item {
public:
    cl_dlg_progress_bar(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_dlg_progress_bar() override;

    // Creates the progress control on the item's rectangle with the range of the item's limits
    // (0 to 100 when they are equal); the creation's result.
    int create_progress_bar(cl_dynamic_dialog* dialog);
    void get_item_value(int* value) override;
    void set_item_value(const int* value) override;
    CString describe_value() override;

    cl_progress_ctrl* progress = nullptr;  // owned, made with the item's window
};

class dlg_richedit_ctrl : public CRichEditCtrl {
public:
    cl_richedit_box* owner = nullptr;
    CString text;
    // Edit notices are the item's (its command runs on a change or when the edit is left).
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class cl_richedit_box : public cl_dialog_item {
public:
    cl_richedit_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_richedit_box() override;

    int create_richedit_box(cl_dynamic_dialog* dialog);
    // The text moves to and from the item's text setting, as an edit box's does.
    void DoDataExchange(CDataExchange* dx) override;

    dlg_richedit_ctrl richedit;
};

class dlg_date_ctrl : public CDateTimeCtrl {
public:
    cl_date_ctrl_box* owner = nullptr;
    CString text;
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class cl_date_ctrl_box : public cl_dialog_item {
public:
    cl_date_ctrl_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_date_ctrl_box() override;

    int create_date_box(cl_dynamic_dialog* dialog);
    // The shown date as "YYYY-MM-DD" (a time as "HH:MM:SS"); empty when none is shown.
    CString get_item_text() override;
    // A text of that form shows that date or time; an impossible one keeps the shown one.
    void set_item_text(const CString& value) override;
    // The date moves to and from the item's text setting in the form of get_item_text.
    void DoDataExchange(CDataExchange* dx) override;

    dlg_date_ctrl date;
    CString kind;  // "date" for a date box, "time" for a time box
};

// The date or time of a text "YYYY-MM-DD" or "HH:MM[:SS]"; false for any other text or an
// impossible date or time (a 30th of February, a 25th hour).
bool parse_date_text(const CString& text, bool time, SYSTEMTIME* out);
CString format_date_text(const SYSTEMTIME& t, bool time);
