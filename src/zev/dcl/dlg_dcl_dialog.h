// The dialog as the dialog language sees it: what a compile builds into and what the layout
// measures with. The dialog runtime implements it; the language names nothing of the runtime.
#pragma once

#include "platform/cstring.h"

class cl_dcl_data;

class cl_dcl_dialog {
public:
    // ---- layout ---------------------------------------------------------------------------------
    // The width of one line of text in the dialog units of a dialog with these attributes, as
    // its controls draw it (0 when it cannot be measured).
    virtual int text_width_dlu(const CString& text, const cl_dcl_data& dialog_data) = 0;

protected:
    ~cl_dcl_dialog() = default;
};
