// Plot-to-PDF options: declaring the settings, the dialog command with its page-size and margin
// lists, the output file checks, and the registry copies for the plotting side.
#include "skp_dll_plot_to_pdf.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fileapi.h"
#include "platform/registry.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/winuser.h"
#include "zev/app/skp_dll_app.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_registry.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

// The page-size text for no fixed page. parse_pdf_page_size gives 0 by 0 for it, and
// update_controls disables orientation and fit while it is chosen.
constexpr char AUTO_SIZE[] = "Auto Size";
constexpr double MILLIMETRES_PER_INCH = 25.4;
// A page side above this many units is taken as millimetres, at or below it as inches.
constexpr double PDF_INCH_SIDE_LIMIT = 72.0;
// A margin of this many units or more is taken as millimetres.
constexpr double PDF_INCH_MARGIN_LIMIT = 3.0;
// Characters of the file dialog's name buffer.
constexpr int PDF_FILE_BUFFER = 260;

// The page lists used when units is 0 (inches) and otherwise (millimetres).
const char* const k_inch_pages[] = {"Auto Size", "8.5 x 11", "8.5 x 14", "11 x 17", "17 x 24", "18 x 24",
                                    "22 x 34",   "24 x 36",  "30 x 42",  "34 x 44", "36 x 48", "36 x 100"};
const char* const k_mm_pages[] = {"Auto Size",    "A0 (1189x841)", "A1 (841x594)", "A2 (594x420)", "A3 (420x297)",
                                  "A4 (297x210)", "A5 (210x148)",  "A6 (148x105)", "A7 (105x74)",  "500 x 350"};
const char* const k_inch_margins[] = {"0", "0.125", "0.25", "0.375", "0.5", "0.625", "0.75", "0.825", "1.0"};
const char* const k_mm_margins[] = {"0", "2.5", "5", "7.5", "10", "12.5", "15", "17.5", "20", "22.5", "25"};
// The order matters: accept stores margins[0..3] under these names, and the registry copies take
// them as left, right, top and bottom.
const char* const k_margin_sides[] = {"left", "right", "top", "bottom"};
// The ISO sizes a text beginning with "A" names.
const char* const k_iso_sizes[][2] = {{"A0", "1189x841"}, {"A1", "841x594"}, {"A2", "594x420"}, {"A3", "420x297"},
                                      {"A4", "297x210"},  {"A5", "210x148"}, {"A6", "148x105"}, {"A7", "105x74"}};

cl_global_variable_array& store() { return get_global_variable_array(); }
int get_int(const char* name) { return store().get_global_int(name, false, 0); }
double get_double(const char* name) { return store().get_global_double(name, false, 0); }
CString get_text(const char* name) { return store().get_global_String(name, false, 0); }
void set_int(const char* name, int v) { store().set_global_int(name, &v, SAVE_NONE); }
void set_double(const char* name, double v) { store().set_global_double(name, &v, SAVE_NONE); }
void set_text(const char* name, const CString& v) { store().set_global_String(name, v, SAVE_NONE); }

// ':' counts too, so a drive-relative name such as "C:plan.pdf" is taken as having a folder.
bool has_separator(const CString& path) { return path.FindOneOf("\\/:") >= 0; }

// The folder part of a path (without its last separator); empty without one.
CString folder_of(const CString& path)
{
    // Whichever of '\\' and '/' comes later wins, so "C:\a/b.pdf" gives "C:\a".
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut >= 0 ? path.Left(cut) : CString();
}
CString name_of(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut >= 0 ? path.Mid(cut + 1) : path;
}
CString without_extension(const CString& name)
{
    // A dot counts only after the last separator: "C:\v1.2\plan" stays whole, while "plan.pdf"
    // gives "plan".
    int dot = name.ReverseFind('.');
    int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    return dot > cut ? name.Left(dot) : name;
}

cl_dialog_item* visible_control(cl_dynamic_dialog* dialog, const char* sid)
{
    // Gives null when the dialog, the control or its window is missing or hidden, so callers fall
    // back to the stored setting.
    cl_dialog_item* item = dialog ? dialog->get_control(sid) : nullptr;
    return item && item->GetSafeHwnd() && item->IsWindowVisible() ? item : nullptr;
}

CString window_text(cl_dialog_item* item)
{
    CString text;
    if (item && item->GetSafeHwnd()) item->GetWindowText(text);
    return text;
}

void update_controls(cl_dynamic_dialog* dialog, int fit)
{
    // With fit-to-page off, the scale and view choices are enabled; with it on, the fit-view
    // choices are. The Auto Size branch runs last and overrides both: orientation, fit and fixed
    // views off, fit views on, whatever `fit` is.
    if (!dialog) return;
    for (const char* sid : {"skpout", "prtout", "pdf_skpout_val", "pdf_prtout_val", "screen", "drawing", "extents"})
        dialog->enable_control(sid, fit == 0);
    for (const char* sid : {"screen_fit", "drawing_fit"}) dialog->enable_control(sid, fit != 0);
    CString page = get_text("scdoc_pdf_pagesize");
    if (page.IsEmpty()) page = AUTO_SIZE;
    if (page != AUTO_SIZE) {
        for (const char* sid : {"orient", "orient2", "fit"}) dialog->enable_control(sid, TRUE);
    } else {
        for (const char* sid : {"orient", "orient2", "fit"}) dialog->enable_control(sid, FALSE);
        for (const char* sid : {"screen_fit", "drawing_fit"}) dialog->enable_control(sid, TRUE);
        for (const char* sid : {"screen", "drawing", "extents"}) dialog->enable_control(sid, FALSE);
    }
}

// Replaces a combo box's entries by the list.
template <size_t N>
void fill_list(cl_dialog_item* combo, const char* const (&entries)[N])
{
    // Every row carries item data -1. Inserting at index -1 appends, so the list keeps the array's
    // order.
    combo->SendMessage(CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < N; ++i) {
        LRESULT row = combo->SendMessage(CB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(entries[i]));
        if (row >= 0) combo->SendMessage(CB_SETITEMDATA, WPARAM(row), LPARAM(-1));
    }
}

// The entry of the text, inserted before the first entry with a larger leading number when it
// is not there; its row.
int find_or_insert(cl_dialog_item* combo, const CString& text)
{
    // An exact match wins. Otherwise the text goes before the first row whose leading number, as
    // zev_atof reads it, is larger, so "0.3" in the inch margins lands between "0.25" and "0.375".
    // With no larger row, at stays -1 and the text is appended. A negative result means the insert
    // failed.
    LRESULT found = combo->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.GetString()));
    if (found >= 0) return int(found);
    double number = zev_atof(text);
    int count = int(combo->SendMessage(CB_GETCOUNT, 0, 0));
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
        int length = int(combo->SendMessage(CB_GETLBTEXTLEN, WPARAM(i), 0));
        std::vector<char> entry(size_t(std::max(length, 0)) + 1, '\0');
        combo->SendMessage(CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(entry.data()));
        if (zev_atof(entry.data()) > number) at = i;
    }
    LRESULT row = combo->SendMessage(CB_INSERTSTRING, WPARAM(at), reinterpret_cast<LPARAM>(text.GetString()));
    if (row >= 0) combo->SendMessage(CB_SETITEMDATA, WPARAM(row), LPARAM(-1));
    return int(row);
}

// The short and long side of a page-size text; both 0 when it names none.
void page_sides(const CString& text, double& short_side, double& long_side)
{
    short_side = long_side = 0;
    // Three ISO names are matched whole. Any other text is lowercased and split at its first 'x',
    // so "11 x 17" gives 11 and 17. An 'x' at position 0, or no 'x' at all, leaves both sides 0.
    if (text == "A2 (594x420)") {
        short_side = 420, long_side = 594;
    } else if (text == "A3 (420x297)") {
        short_side = 297, long_side = 420;
    } else if (text == "A4 (297x210)") {
        short_side = 210, long_side = 297;
    } else {
        CString lower = text;
        lower.MakeLower();
        int x = lower.Find('x');
        if (x >= 1) {
            double a = zev_atof(lower.Left(x)), b = zev_atof(lower.Mid(x + 1));
            short_side = std::min(a, b);
            long_side = std::max(a, b);
        }
    }
}

// The page-size text in the other unit when it belongs to it.
CString convert_page_size(const CString& text, int units)
{
    double short_side, long_side;
    page_sides(text, short_side, long_side);
    // In inch mode, a long side above PDF_INCH_SIDE_LIMIT marks a millimetre text: "500 x 350"
    // becomes 350/25.4 by 500/25.4, printed as "13.78x19.685". A few names map to a named size
    // instead.
    if (units == 0 && long_side > PDF_INCH_SIDE_LIMIT) {
        if (text == "A4 (297x210)") return "Letter (8.5x11)";
        if (text == "A3 (420x297)") return "Ledger (11x17)";
        if (text == "215.9x355.6") return "Legal (8.5x14)";
        if (short_side == 0) return AUTO_SIZE;
        return zev_format("%0.05gx%0.05g", short_side / MILLIMETRES_PER_INCH, long_side / MILLIMETRES_PER_INCH);
    }
    // In millimetre mode, a long side below the limit marks an inch text, so "24 x 36" becomes
    // "609.6x914.4". Texts that already fit their unit, and Auto Size, come back unchanged.
    if (units != 0 && long_side > 0 && long_side < PDF_INCH_SIDE_LIMIT) {
        if (text == "8.5x11") return "A4 (297x210)";
        if (text == "11x17") return "A3 (420x297)";
        if (text == "16.535x23.386") return "A2 (594x420)";
        if (short_side == 0) return AUTO_SIZE;
        return zev_format("%0.05gx%0.05g", short_side * MILLIMETRES_PER_INCH, long_side * MILLIMETRES_PER_INCH);
    }
    return text;
}

// _access with mode 0 tests only whether the path exists.
bool exists(const CString& path) { return _access(path, 0) == 0; }

// Asks before the old file goes and deletes it; false when the user keeps it or it cannot go.
bool clear_old_file(const CString& path, cl_dynamic_dialog* dialog)
{
    // Returns true at once when no file is there. After a yes, the file is removed; while it still
    // exists, the user may retry until PDF_MAX_DELETE_RETRIES prompts have been shown. Cancelling
    // leaves the file in place and returns false.
    if (!exists(path)) return true;
    CString question = "PDF file: \n\n" + path + "\n\nalready exsts.\n\nOverwrite this file?";
    if (do_message_box(question, "Overwrite Existing File", MB_YESNO, dialog) != IDYES) return false;
    remove(path);
    for (int tries = 0; exists(path); ++tries) {
        CString text;
        text.Format("Cannot write to file:\n\n %s.\n\nFile may be open in another application, probably Acrobat "
                    "Reader.\n\nTry closing the file in that application.",
                    path.GetString());
        if (tries >= PDF_MAX_DELETE_RETRIES || do_message_box(text, "Plot to PDF Error", MB_RETRYCANCEL, dialog) != IDRETRY)
            return false;
        remove(path);
    }
    return true;
}

void browse(cl_dynamic_dialog* dialog)
{
    CString path = get_text("scdoc_pdf_fullpath");
    // A bare name is placed in the model's folder before the dialog opens.
    if (!has_separator(path)) path = folder_of(get_text("scdoc_pdf_model_fullpath")) + "\\" + path;
    char buffer[PDF_FILE_BUFFER] = {};
    CString folder;
    // A name ending in "Untitled.pdf", the default that call_plot_to_pdf proposes for an unsaved
    // model, is not pre-filled and sets no start folder.
    if (path.Right(12) != "Untitled.pdf") {
        // The buffer is zeroed and at most size-1 bytes are copied, so the name stays terminated
        // even when it is cut.
        std::strncpy(buffer, path, sizeof buffer - 1);
        folder = folder_of(path);
    }
    static const char filter[] = "PDF Files (*.pdf)\0*.pdf\0\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog ? dialog->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.GetString();
    ofn.lpstrTitle = "Plot to PDF file";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_SHOWHELP;
    if (!do_getopenfilename(&ofn)) return;
    // The choice goes both to the setting and to the fullpath control; a cancelled dialog changes
    // neither.
    set_text("scdoc_pdf_fullpath", buffer);
    if (dialog) dialog->set_item_text("fullpath", buffer);
}

// "OK": every check first, then the old file, then the options.
void accept(cl_dynamic_dialog* dialog, int units)
{
    CString path = get_text("scdoc_pdf_fullpath");
    if (path.IsEmpty()) {
        ZERROR("PDF file name not set");
        return;
    }
    CString folder = folder_of(path);
    // A bare name resolves against the model's folder, which is also where numbered names are
    // made.
    if (!has_separator(path)) {
        folder = folder_of(get_text("scdoc_pdf_model_fullpath"));
        path = folder + "\\" + path;
    }
    if (get_int("icdoc_pdf_make_unique") != 0) {
        // With unique names on, an existing "plan.pdf" leads to "plan#1.pdf", then "plan#2.pdf".
        // The '#' suffix is cut before each new number, so suffixes do not stack. After
        // PDF_MAX_UNIQUE_NUMBER tries, the last name is kept even if it exists, and the overwrite
        // question follows.
        for (int counter = 1; exists(path) && counter <= PDF_MAX_UNIQUE_NUMBER; ++counter) {
            CString base = without_extension(name_of(path));
            int hash = base.Find('#');
            if (hash >= 0) base = base.Left(hash);
            path.Format("%s\\%s#%d.pdf", folder.GetString(), base.GetString(), counter);
        }
    }

    cl_dialog_item* page_control = visible_control(dialog, "page_size");
    // The visible page-size box wins over the stored setting, so text typed into the box is
    // checked as well.
    CString page = page_control ? window_text(page_control) : get_text("scdoc_pdf_pagesize");
    page.Trim();
    double width = 0, height = 0;
    CString message;
    if (!parse_pdf_page_size(page, units, width, height, message)) {
        ZERROR("%s", message.GetString());
        return;
    }
    // Nothing has been stored before this point, so a refusal leaves every setting as it was.
    if (!clear_old_file(path, dialog)) return;

    // The companion name swaps the extension, so "C:\out\plan.pdf" gives "C:\out\plan.zev_2d_pdf".
    set_text("scdoc_pdf_with_unique_extension", without_extension(path) + ".zev_2d_pdf");
    double margins[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        cl_dialog_item* item = dialog ? dialog->get_control(k_margin_sides[i]) : nullptr;
        // A missing margin control stores 0 for that side.
        margins[i] = item ? zev_atof(window_text(item)) : 0.0;
        set_double(zev_format("rcdoc_pdf_%s", k_margin_sides[i]), margins[i]);
    }
    set_text("scdoc_pdf_pagesize", page);
    set_int("icdoc_plot_mode", 1);

    double prtout = get_double("rcdoc_pdf_prtout_val"), skpout = get_double("rcdoc_pdf_skpout_val");
    // A scale that is not positive, NaN included, is reset to 1 before it is stored and copied.
    if (!(prtout > 0)) set_double("rcdoc_pdf_prtout_val", prtout = 1.0);
    if (!(skpout > 0)) set_double("rcdoc_pdf_skpout_val", skpout = 1.0);
    CString key = PDF_REGISTRY_KEY;
    const std::pair<const char*, double> doubles[] = {
        {"rcdoc_pdf_wid", width},       {"rcdoc_pdf_hgt", height},          {"rcdoc_pdf_left", margins[0]},
        {"rcdoc_pdf_right", margins[1]}, {"rcdoc_pdf_top", margins[2]},     {"rcdoc_pdf_bottom", margins[3]},
        {"rcdoc_pdf_prtout_val", prtout}, {"rcdoc_pdf_skpout_val", skpout}};
    // Each value is written under PDF_REGISTRY_KEY followed by its setting name.
    for (const auto& [name, value] : doubles) set_registry_double(key + name, value, 0);
    // The module's own readers find the page size in the profile; the plotting side reads it
    // from the registry beside the other copies.
    set_registry_string_data(HKEY_CURRENT_USER, "SOFTWARE\\Quorvane Systems\\ZEV Dravel\\scdoc_pdf_pagesize", page, 1);
    set_registry_string(key + "scdoc_pdf_pagesize", page, 0);
    for (const char* name : {"icdoc_pdf_orientation", "icdoc_pdf_printout", "icdoc_pdf_skpout", "icdoc_pdf_fit_to_page",
                             "icdoc_pdf_window_type", "icdoc_pdf_origin", "icdoc_pdf_launch_reader", "icdoc_pdf_units",
                             "icdoc_pdf_include_faces"})
        set_registry_int(key + name, DWORD(get_int(name)), 0);
    // The dialog closes only after every copy has been written.
    if (dialog) dialog->OnOK();
}

}  // namespace

bool is_single_char(const CString& text, char c) { return text.GetLength() == 1 && text[0] == c; }

// Sets width to the shorter side and height to the longer. Auto Size gives true with both sides 0;
// it is tested before the 'A' branch, which would otherwise reject it as an unknown ISO name.
bool parse_pdf_page_size(const CString& entered, int units, double& width, double& height, CString& message)
{
    width = height = 0;
    if (entered == AUTO_SIZE) return true;
    CString text = entered;
    // A leading 'A' or 'a' is read as an ISO name from its first two characters only, so "a4
    // landscape" becomes "297x210". Names that are not in k_iso_sizes are rejected.
    if (!text.IsEmpty() && toupper(static_cast<unsigned char>(text[0])) == 'A') {
        CString iso = text.Left(2);
        iso.MakeUpper();
        CString size;
        for (const auto& row : k_iso_sizes)
            if (iso == row[0]) size = row[1];
        if (size.IsEmpty()) {
            message.Format("Page Size: %s not yet supported.\n\nEnter dimensions i.e. '100 x 200' or '24 x 36'",
                           entered.GetString());
            return false;
        }
        text = size;
    }
    CString lower = text;
    lower.MakeLower();
    int x = lower.Find('x');
    if (x < 0) {
        message.Format("Page Size: %s\n\nEntered Page Size must contain an 'x'.\n\ni.e. '8.5 x 11' or '24 x 36'",
                       entered.GetString());
        return false;
    }
    double a = zev_atof(lower.Left(x)), b = zev_atof(lower.Mid(x + 1));
    // Both sides must be positive: "8.5 x 11" gives 8.5 and 11, while "0 x 11" fails.
    if (!(a > 0) || !(b > 0)) {
        message.Format("Page Size: %s\n\nPage Size format not valid.\n\ni.e. '8.5 x 11' or '24 x 36'", entered.GetString());
        return false;
    }
    // The size limit depends on units, with 0 meaning inches.
    double limit = units == 0 ? PDF_MAX_PAGE_INCHES : PDF_MAX_PAGE_MILLIMETRES;
    if (a > limit || b > limit) {
        // The message rounds each side up and caps it at INT32_MAX, so 100.2 shows as 101.
        auto up = [](double v) { return v + 0.9999 < 2147483647.0 ? int(v + 0.9999) : INT32_MAX; };
        message.Format("Page Size: %d x %d is too large.\n\nPage size limited to 100 inches (254 cm)\nfor this output type.",
                       up(a), up(b));
        return false;
    }
    width = std::min(a, b);
    height = std::max(a, b);
    return true;
}

void fill_combo_boxes(cl_dynamic_dialog* dialog, int units)
{
    // Needs the page-size box, without which nothing is filled. The stored page text is first
    // converted to the current units, then that unit's list is loaded and the text selected,
    // inserted in order if it is missing.
    cl_dialog_item* pages = dialog ? dialog->get_control("page_size") : nullptr;
    if (!pages || !pages->GetSafeHwnd()) return;
    CString page = get_text("scdoc_pdf_pagesize");
    if (page.IsEmpty()) page = AUTO_SIZE;
    page = convert_page_size(page, units);
    if (units == 0)
        fill_list(pages, k_inch_pages);
    else
        fill_list(pages, k_mm_pages);
    int row = find_or_insert(pages, page);
    // If the insert failed, the unit's default name is looked up; row 0 is selected when that
    // lookup finds nothing either.
    if (row < 0) {
        page = units == 0 ? "Letter (8.5x11)" : "A4 (297x210)";
        row = int(pages->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(page.GetString())));
    }
    pages->SendMessage(CB_SETCURSEL, WPARAM(std::max(row, 0)), 0);
    ZTRACE("%s index: %d", page.GetString(), row);

    for (const char* side : k_margin_sides) {
        cl_dialog_item* margin = dialog->get_control(side);
        // Filling stops at the first missing margin box.
        if (!margin || !margin->GetSafeHwnd()) break;
        double value = get_double(zev_format("rcdoc_pdf_%s", side));
        // A stored margin may be in either unit. In inch mode, 6.35 (3 or more) is divided down to
        // 0.25; in millimetre mode, 0.25 (between 0 and 3) becomes 6.35. A stored 0 stays 0 in
        // both.
        if (units == 0 && value >= PDF_INCH_MARGIN_LIMIT) value /= MILLIMETRES_PER_INCH;
        if (units != 0 && value > 0 && value < PDF_INCH_MARGIN_LIMIT) value *= MILLIMETRES_PER_INCH;
        // Three significant digits, so 6.35 shows as "6.35" and 0.125 as "0.125".
        CString text = zev_format("%0.3g", value);
        if (units == 0)
            fill_list(margin, k_inch_margins);
        else
            fill_list(margin, k_mm_margins);
        int at = find_or_insert(margin, text);
        margin->SendMessage(CB_SETCURSEL, WPARAM(std::max(at, 0)), 0);
    }
}

int dc_kwodll_pdf_dlg(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    // Dispatches on the first string parameter; unknown actions do nothing, and 0 is returned in
    // every case.
    CString action = c->get_string_parameter(1, "");
    int fit = get_int("icdoc_pdf_fit_to_page");
    int units = get_int("icdoc_pdf_units");
    if (action == "init") {
        // Clears the plot mode that accept sets to 1.
        set_int("icdoc_plot_mode", 0);
        fill_combo_boxes(dialog, units);
        update_controls(dialog, fit);
    } else if (action == "update") {
        update_controls(dialog, fit);
    } else if (action == "units") {
        // Uses the unit from the second parameter rather than the stored icdoc_pdf_units.
        fill_combo_boxes(dialog, c->get_int_parameter(2, 0));
    } else if (action == "page_size") {
        if (cl_dialog_item* pages = visible_control(dialog, "page_size")) {
            int row = int(pages->SendMessage(CB_GETCURSEL, 0, 0));
            if (row >= 0) {
                int length = int(pages->SendMessage(CB_GETLBTEXTLEN, WPARAM(row), 0));
                std::vector<char> text(size_t(std::max(length, 0)) + 1, '\0');
                pages->SendMessage(CB_GETLBTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
                set_text("scdoc_pdf_pagesize", text.data());
                // Choosing Auto Size turns fit-to-page off, both in the setting and in the check
                // box, before the controls are updated.
                if (CString(text.data()) == AUTO_SIZE && visible_control(dialog, "fit")) {
                    fit = 0;
                    set_int("icdoc_pdf_fit_to_page", 0);
                    dialog->set_item_check("fit", &fit);
                }
            }
        }
        update_controls(dialog, fit);
    } else if (action == "browse") {
        browse(dialog);
    } else if (action == "OK") {
        accept(dialog, units);
    }
    return 0;
}

int call_plot_to_pdf()
{
    // Presets the plot settings with their defaults, repairs the scale values, proposes a PDF
    // named after the model and opens the dialog. Returns the dialog's result, or 0 when there is
    // no application object.
    cl_global_variable_array& s = store();
    for (const char* name : {"sff_skp_spartno", "sff_skp_desc", "sff_skp_fullpath", "sff_skp_scomponent"})
        s.preset_global_String(name, SAVE_PROFILE, "", 0, 0, false, 0);
    s.preset_global_String("scdoc_pdf_pagesize", SAVE_PROFILE, AUTO_SIZE, 0, 0, false, 0);
    const std::pair<const char*, int> ints[] = {
        {"icdoc_pdf_printout", 0},     {"icdoc_pdf_skpout", 1},    {"icdoc_pdf_make_unique", 0},
        {"icdoc_pdf_include_faces", 0}, {"icdoc_pdf_orientation", 0}, {"icdoc_pdf_fit_to_page", 0},
        {"icdoc_pdf_window_type", 0},  {"icdoc_pdf_origin", 0},    {"icdoc_pdf_launch_reader", 1}};
    for (const auto& [name, value] : ints) s.preset_global_int(name, SAVE_PROFILE, &value, 0, 0, false, 0);
    const std::pair<const char*, double> doubles[] = {
        {"rcdoc_pdf_prtout_val", 1.0}, {"rcdoc_pdf_skpout_val", 4.0}, {"rcdoc_pdf_left", 0.25},
        {"rcdoc_pdf_top", 0.25},       {"rcdoc_pdf_right", 0.25},     {"rcdoc_pdf_bottom", 0.25}};
    for (const auto& [name, value] : doubles) s.preset_global_double(name, SAVE_PROFILE, value, 0, 0, false, 0);

    CString page = get_text("scdoc_pdf_pagesize");
    if (page.IsEmpty()) page = AUTO_SIZE;
    int printout = get_int("icdoc_pdf_printout"), skpout = get_int("icdoc_pdf_skpout");
    double prtout_val = get_double("rcdoc_pdf_prtout_val"), skpout_val = get_double("rcdoc_pdf_skpout_val");
    CString model = get_text("scdoc_pdf_model_fullpath");
    // Without a model path, a temporary "Untitled.skp" is used, which yields the "Untitled.pdf"
    // that browse treats as unnamed.
    if (model.IsEmpty()) {
        model = get_temporary_directory() + "Untitled.skp";
        set_text("scdoc_pdf_model_fullpath", model);
    }
    CString proposed = without_extension(name_of(model)) + ".pdf";
    // A scale that is not positive resets both the value and its switch: printout goes off with
    // scale 1, and the other output goes on with scale 4.
    if (!(prtout_val > 0)) {
        prtout_val = 1.0;
        printout = 0;
    }
    if (!(skpout_val > 0)) {
        skpout_val = 4.0;
        skpout = 1;
    }
    set_text("scdoc_pdf_pagesize", page);
    set_int("icdoc_pdf_printout", printout);
    set_int("icdoc_pdf_skpout", skpout);
    set_double("rcdoc_pdf_prtout_val", prtout_val);
    set_double("rcdoc_pdf_skpout_val", skpout_val);
    // The proposal is a bare name; browse and accept place it in the model's folder.
    set_text("scdoc_pdf_fullpath", proposed);
    cl_skp_dll_app* app = get_skp_dll_app();
    return app ? app->do_load_dialog(PDF_DIALOG_NAME, "", "") : 0;
}
