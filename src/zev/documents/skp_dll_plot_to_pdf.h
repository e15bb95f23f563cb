// Plot-to-PDF options: the settings the plotting side reads, their dialog and its command (page
// sizes and margins by unit, the output file with numbered unique names, the checks of "OK"),
// and the copies of the accepted options in the registry.
#pragma once

#include "platform/cstring.h"

class cl_dialog_command;
class cl_dynamic_dialog;

// The dialog of the options.
constexpr char PDF_DIALOG_NAME[] = "vostools_plot_to_pdf";
// Where "OK" copies the options for the plotting side.
constexpr char PDF_REGISTRY_KEY[] = "HKEY_CURRENT_USER\\SOFTWARE\\Quorvane Systems\\ZEV Dravel\\";
// The largest page side: inches for unit 0, millimetres otherwise.
constexpr double PDF_MAX_PAGE_INCHES = 100.0;
constexpr double PDF_MAX_PAGE_MILLIMETRES = 2540.0;
// Numbered names tried for a unique file.
constexpr int PDF_MAX_UNIQUE_NUMBER = 100000;
// Times the user may answer Retry while the old file cannot be deleted.
constexpr int PDF_MAX_DELETE_RETRIES = 100;

// Declares and repairs the options, proposes the file name and runs the dialog: its result.
int call_plot_to_pdf();
// The dialog command: "init", "update", "units" (with the new unit), "page_size", "browse", "OK".
int dc_kwodll_pdf_dlg(cl_dialog_command* command);
// Fills the page-size and margin lists for the unit (0 inches, else millimetres).
void fill_combo_boxes(cl_dynamic_dialog* dialog, int units);
// True when the text is exactly that one character.
bool is_single_char(const CString& text, char c);

// The page of a page-size text in the unit: true with width (the smaller side) and height, both
// 0 for "Auto Size"; false with the message the user is shown.
bool parse_pdf_page_size(const CString& text, int units, double& width, double& height, CString& message);
