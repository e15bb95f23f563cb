// Item value transfer: the global an item is bound to, reading and writing it with limits and
// number formats, the item's data exchange, its text and value slots, and the combo-box and
// list-box operations over the value table.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "zev/dcl/dlg_layout.h"
#include "platform/shell_paths.h"
#include "platform/ui/afxcmn.h"
#include "zev/base/zev_math.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"

namespace {

// Shorthand for the global variable store used by every read and write below.
cl_global_variable_array& store() { return get_global_variable_array(); }

// is_combo and is_list log a developer error for the wrong control type and return false. Each
// combo or list operation below then does nothing.
bool is_combo(const cl_dialog_item* item)
{
    if (item->control_type == DCL_TYPE_COMBO_BOX) return true;
    ZDEVERROR("Control not a combo box: %s", item->dcl_data.sid.GetString());
    return false;
}

bool is_list(const cl_dialog_item* item)
{
    if (item->control_type == DCL_TYPE_LIST_BOX) return true;
    ZDEVERROR("Control not a list box: %s", item->dcl_data.sid.GetString());
    return false;
}

}  // namespace

// ---- binding ----------------------------------------------------------------------------------------

CString cl_dialog_item::get_global_name() const
{
    const cl_dcl_data& d = dcl_data;
    // The first non-empty name wins, in this order: profile, database_global, option_global,
    // option_non_database_global, then global_variable.
    for (const CString* n : {&d.profile, &d.database_global, &d.option_global, &d.option_non_database_global})
        if (!n->IsEmpty()) return *n;
    return d.global_variable;
}

// Follows the same priority as get_global_name. database_global and option_global both map to
// OPTION_GLOBAL, and an unbound item gives 0.
int cl_dialog_item::get_global_save_type() const
{
    const cl_dcl_data& d = dcl_data;
    if (!d.profile.IsEmpty()) return SAVE_PROFILE;
    if (!d.database_global.IsEmpty() || !d.option_global.IsEmpty()) return OPTION_GLOBAL;
    if (!d.option_non_database_global.IsEmpty()) return OPTION_NON_DATABASE_GLOBAL;
    if (!d.global_variable.IsEmpty()) return SAVE_PLAIN_GLOBAL;
    return 0;
}

int cl_dialog_item::get_global_type() const
{
    CString n = get_global_name();
    if (n.IsEmpty()) return 0;
    cl_variable_base* v = store().find_global(n, get_global_save_type(), true);
    // An unbound item, or a global the store cannot find, reports type 0.
    return v ? static_cast<int>(v->type_code) : 0;
}

// ---- reading and writing the global -------------------------------------------------------------------

bool cl_dialog_item::get_dialog_control_from_item_variable(int& out)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return false;
    int zero = 0;
    // The global is preset with a zero default and the item's save type before it is read.
    store().preset_global_int(n, get_global_save_type(), &zero, 1, 0, true, 0);
    out = store().get_global_int(n, true, 0);
    ZTRACE("get_dialog_control_from_item_variable: %s --> %d", n.GetString(), out);
    return true;
}

bool cl_dialog_item::get_color_from_variable(COLORREF& out)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return false;
    COLORREF zero = 0;
    store().preset_global_COLORREF(n, get_global_save_type(), &zero, 1, 0, true, 0);
    // Only the low 24 bits are kept. For example, 0x01FF0000 becomes 0xFF0000.
    out = store().get_global_COLORREF(n, true, 0) & 0xFFFFFF;
    return true;
}

bool cl_dialog_item::get_double_from_variable(double& out)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return false;
    store().preset_global_double(n, get_global_save_type(), 0.0, 1, 0, true, 0);
    out = store().get_global_double(n, true, 0);
    return true;
}

bool cl_dialog_item::get_text_from_variable(CString& out)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return false;
    // The name is non-empty here, so n[0] is valid. A leading 'i' formats as "%d" and a leading
    // 'r' as "%g", so 1e6 shows as "1e+06". Any other name is read as a string.
    char letter = n[0];
    if (letter == 'i') {
        out.Format("%d", store().get_global_int(n, false, 0));
    } else if (letter == 'r') {
        out.Format("%g", store().get_global_double(n, false, 0));
    } else {
        store().preset_global_String(n, get_global_save_type(), "", 1, 0, true, 0);
        out = store().get_global_String(n, true, 0);
    }
    if (dcl_data.compact_path > 0) {
        // PathCompactPathExA counts the terminator within compact_path, so the buffer holds
        // compact_path + 1 chars. On failure the full text is kept.
        std::vector<char> buffer(static_cast<size_t>(dcl_data.compact_path) + 1, '\0');
        if (PathCompactPathExA(buffer.data(), out.GetString(), static_cast<UINT>(dcl_data.compact_path), 0))
            out = buffer.data();
    }
    return true;
}

void cl_dialog_item::set_variable_from_int(int value)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    const cl_dcl_data& d = dcl_data;
    // Clamped to the item's limits. For example, with min 1 and max 10, a 0 under nozero becomes 1
    // and 15 becomes 10. The max check runs last, so it wins when min exceeds max.
    if ((d.nozero && value == 0) || value < d.min_value) value = round_nearest_int(d.min_value);
    if (value > d.max_value) value = round_nearest_int(d.max_value);
    store().set_global_int(n, &value, get_global_save_type());
}

void cl_dialog_item::set_variable_from_double(double value)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    const cl_dcl_data& d = dcl_data;
    // Under nozero, any value within 1e-7 of zero counts as zero and becomes min_value.
    if ((d.nozero && std::fabs(value) <= 1e-7) || value < d.min_value) value = d.min_value;
    if (value > d.max_value) value = d.max_value;
    store().set_global_double(n, &value, get_global_save_type());
}

void cl_dialog_item::set_variable_from_color(COLORREF value)
{
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    store().set_global_COLORREF(n, &value, get_global_save_type());
}

void cl_dialog_item::set_variable_from_text(const CString& value)
{
    CString n = get_global_name();
    // A compacted path is display-only text, so it is never written back to the global.
    if (n.IsEmpty() || dcl_data.compact_path >= 1) return;
    store().set_global_String(n, value, get_global_save_type());
}

// ---- data exchange ------------------------------------------------------------------------------------

void cl_dialog_item::DoDataExchange(CDataExchange* dx)
{
    if (get_global_type() == int(DATA_TYPE_UNKNOWN)) return;
    bool saving = dx->m_bSaveAndValidate != 0;
    // Read-only items are loaded into their controls but never saved.
    if (saving && dcl_data.read_only) return;
    int id = static_cast<int>(control_id);
    switch (class_code()) {
    case DCL_CLASS_BUTTON:
        switch (control_type) {
        case DCL_TYPE_CHECK_BOX: {
            int v = 0;
            // When loading, the global is read before DDX_Check sets the box. When saving,
            // DDX_Check reads the box first and the result is written after.
            if (!saving) get_dialog_control_from_item_variable(v);
            DDX_Check(dx, id, v);
            if (saving) set_variable_from_int(v);
            break;
        }
        case DCL_TYPE_COLOR_BOX:
        case DCL_TYPE_COLOR_BUTTON:
            if (saving) {
                set_variable_from_color(color);
            } else {
                get_color_from_variable(color);
                if (m_hWnd) InvalidateRect(nullptr, TRUE);
            }
            break;
        case DCL_TYPE_RADIO_BUTTON: {
            int v = 0;
            if (!saving) {
                get_dialog_control_from_item_variable(v);
                // The global holds begin_value plus the button's index in the group. With
                // begin_value 1 and a global of 3, the third button (index 2) is checked. With no
                // button checked, DDX_Radio saves -1, so begin_value - 1 is sent to the clamp.
                v -= dcl_data.begin_value;
            }
            DDX_Radio(dx, id, v);
            if (saving) set_variable_from_int(v + dcl_data.begin_value);
            break;
        }
        case DCL_TYPE_VALUE_BOX:
        case DCL_TYPE_SLIDER:
            // Format "I" moves whole numbers. Any other format goes through the double path with
            // its decimal-place formatting.
            if (dcl_data.format == "I") {
                int v = 0;
                if (saving) {
                    get_item_value(&v);
                    set_variable_from_int(v);
                } else {
                    get_dialog_control_from_item_variable(v);
                    set_item_value(&v);
                }
            } else {
                double v = 0;
                if (saving) {
                    get_item_value(&v);
                    set_variable_from_double(v);
                } else {
                    get_double_from_variable(v);
                    set_item_value(v);
                }
            }
            break;
        default:
            break;
        }
        break;
    // Edit boxes exchange in both directions. Statics and scroll bars are only loaded.
    case DCL_CLASS_EDIT: {
        CString t;
        if (!saving) get_text_from_variable(t);
        DDX_Text(dx, id, t);
        if (saving) set_variable_from_text(t);
        break;
    }
    case DCL_CLASS_STATIC:
        if (!saving) {
            CString t;
            get_text_from_variable(t);
            DDX_Text(dx, id, t);
        }
        break;
    case DCL_CLASS_SCROLLBAR:
        if (!saving) {
            int v = 0;
            get_dialog_control_from_item_variable(v);
            DDX_Scroll(dx, id, v);
        }
        break;
    default:
        break;
    }
}

// ---- text and value slots -------------------------------------------------------------------------------

CString cl_dialog_item::get_item_text()
{
    // A list box's text is the text of its selected entry, not its window text.
    if (control_type == DCL_TYPE_LIST_BOX) return get_text_from_list_box();
    CString t;
    if (m_hWnd) GetWindowText(t);
    return t;
}

void cl_dialog_item::set_item_text(const CString& value)
{
    if (control_type == DCL_TYPE_LIST_BOX) {
        select_list_box_by_text(value);
        return;
    }
    if (m_hWnd) SetWindowText(value);
}

void cl_dialog_item::get_item_value(int* value)
{
    if (!value) return;
    switch (control_type) {
    case DCL_TYPE_CHECK_BOX:
        // The check state comes from the button that get_cbutton_pointer returns. *value is left
        // unchanged when that button has no window.
        if (cl_dialog_item* b = get_cbutton_pointer(); b && b->m_hWnd) *value = static_cast<int>(b->SendMessage(BM_GETCHECK, 0, 0));
        break;
    case DCL_TYPE_COMBO_BOX:
        *value = get_value_from_combo_box();
        break;
    case DCL_TYPE_LIST_BOX:
        *value = get_value_from_list_box();
        break;
    case DCL_TYPE_COLOR_BOX:
    case DCL_TYPE_COLOR_BUTTON:
        // A colour item's value is its colour; its text is its caption.
        *value = static_cast<int>(color & 0xFFFFFF);
        break;
    default: {
        CString t = get_item_text();
        *value = locale_atoi(t);
        break;
    }
    }
}

void cl_dialog_item::get_item_value(double* value)
{
    if (!value) return;
    CString t = get_item_text();
    ZTRACE("get_item_value: %s", t.GetString());
    t.Trim();
    double sign = 1.0;
    // Accounting style is accepted: "(12.5)" reads as -12.5, and the closing parenthesis is
    // optional.
    if (t.GetLength() > 0 && t[0] == '(') {
        sign = -1.0;
        t = t.Mid(1);
        if (t.GetLength() > 0 && t[t.GetLength() - 1] == ')') t = t.Left(t.GetLength() - 1);
    }
    *value = locale_atof(t) * sign;
}

void cl_dialog_item::set_item_value(const int* value)
{
    if (!value) return;
    switch (control_type) {
    case DCL_TYPE_CHECK_BOX:
        if (cl_dialog_item* b = get_cbutton_pointer(); b && b->m_hWnd) b->SendMessage(BM_SETCHECK, *value, 0);
        break;
    case DCL_TYPE_COMBO_BOX:
        select_combo_box_by_value(*value);
        break;
    case DCL_TYPE_LIST_BOX:
        select_list_box_by_value(*value);
        break;
    case DCL_TYPE_COLOR_BOX:
    case DCL_TYPE_COLOR_BUTTON:
        color = static_cast<COLORREF>(*value) & 0xFFFFFF;
        if (m_hWnd) InvalidateRect(nullptr, TRUE);
        break;
    default: {
        CString t;
        t.Format("%d", *value);
        if (!dcl_data.no_commas) add_thousands_separators(t);
        set_item_text(t);
        break;
    }
    }
}

void cl_dialog_item::set_item_value(double value)
{
    CString t;
    // With 0 places, 2.6 becomes "3". With 2 places, 3.14159 becomes "3.14". With negative places,
    // "%.9g" is used and values within 1e-7 of zero print as "0".
    int places = dcl_data.decimal_places;
    if (places == 0)
        t.Format("%d", round_nearest_int(value));
    else if (places < 0)
        t.Format("%.9g", std::fabs(value) < 1e-7 ? 0.0 : value);
    else
        t.Format("%.*f", places, value);
    // Without thousands separators the decimal separator is still the locale's, so that the
    // text reads back (locale_atof) as the same number.
    if (dcl_data.no_commas)
        use_locale_decimal_separator(t);
    else
        add_thousands_separators(t);
    set_item_text(t);
}

// ---- combo boxes and list boxes -------------------------------------------------------------------------

CString cl_dialog_item::get_text_from_combo_box()
{
    if (!is_combo(this) || !m_hWnd) return "";
    // Each row's item data is an index into dcl_values. With no valid selected row, the window
    // text is returned, such as typed text.
    int sel = static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0));
    if (sel >= 0) {
        int entry = static_cast<int>(SendMessage(CB_GETITEMDATA, sel, 0));
        if (entry >= 0 && entry < dcl_values.GetSize()) return dcl_values[entry].text;
    }
    CString t;
    GetWindowText(t);
    ZTRACE("GetWindowText: %s", t.GetString());
    return t;
}

CString cl_dialog_item::get_text_from_list_box()
{
    if (!is_list(this) || !m_hWnd) return "";
    int sel = static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0));
    if (sel >= 0) {
        int entry = static_cast<int>(SendMessage(LB_GETITEMDATA, sel, 0));
        if (entry >= 0 && entry < dcl_values.GetSize()) return dcl_values[entry].text;
    }
    CString t;
    GetWindowText(t);
    ZTRACE("GetWindowText: %s", t.GetString());
    return t;
}

int cl_dialog_item::get_value_from_combo_box()
{
    // Returns -1 when there is no window, no selection, or no table entry for the row.
    if (!is_combo(this) || !m_hWnd) return -1;
    int sel = static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0));
    if (sel < 0) return -1;
    int entry = static_cast<int>(SendMessage(CB_GETITEMDATA, sel, 0));
    return entry >= 0 && entry < dcl_values.GetSize() ? dcl_values[entry].value : -1;
}

int cl_dialog_item::get_value_from_list_box()
{
    if (!is_list(this) || !m_hWnd) return -1;
    int sel = static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0));
    if (sel < 0) return -1;
    int entry = static_cast<int>(SendMessage(LB_GETITEMDATA, sel, 0));
    return entry >= 0 && entry < dcl_values.GetSize() ? dcl_values[entry].value : -1;
}

void cl_dialog_item::select_combo_box_by_text(const CString& value)
{
    if (!is_combo(this) || !m_hWnd) return;
    // An empty combo box is filled from the table before searching. When no entry text matches,
    // the text is set directly on the window.
    if (SendMessage(CB_GETCOUNT, 0, 0) == 0) update_combo_box();
    int count = static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int entry = static_cast<int>(SendMessage(CB_GETITEMDATA, i, 0));
        if (entry >= 0 && entry < dcl_values.GetSize() && dcl_values[entry].text == value) {
            SendMessage(CB_SETCURSEL, i, 0);
            return;
        }
    }
    ZTRACE("SetWindowText: %s", value.GetString());
    SetWindowText(value);
}

void cl_dialog_item::select_list_box_by_text(const CString& value)
{
    if (!is_list(this) || !m_hWnd) return;
    // Unlike the combo search, an empty list box is searched as it is, so with no rows the text
    // goes straight to SetWindowText.
    int count = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int entry = static_cast<int>(SendMessage(LB_GETITEMDATA, i, 0));
        if (entry >= 0 && entry < dcl_values.GetSize() && dcl_values[entry].text == value) {
            SendMessage(LB_SETCURSEL, i, 0);
            return;
        }
    }
    ZTRACE("SetWindowText: %s", value.GetString());
    SetWindowText(value);
}

void cl_dialog_item::select_combo_box_by_value(int value)
{
    if (!is_combo(this) || !m_hWnd) return;
    if (SendMessage(CB_GETCOUNT, 0, 0) == 0) update_combo_box();
    int count = static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int entry = static_cast<int>(SendMessage(CB_GETITEMDATA, i, 0));
        if (entry >= 0 && entry < dcl_values.GetSize() && dcl_values[entry].value == value) {
            SendMessage(CB_SETCURSEL, i, 0);
            return;
        }
    }
    // When no entry has the value, the selection is cleared by passing -1.
    SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void cl_dialog_item::select_list_box_by_value(int value)
{
    if (!is_list(this) || !m_hWnd) return;
    if (SendMessage(LB_GETCOUNT, 0, 0) == 0) update_list_box();
    int count = static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int entry = static_cast<int>(SendMessage(LB_GETITEMDATA, i, 0));
        // A row whose data names no entry is passed over.
        if (entry >= 0 && entry < dcl_values.GetSize() && dcl_values[entry].value == value) {
            SendMessage(LB_SETCURSEL, i, 0);
            return;
        }
    }
    SendMessage(LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void cl_dialog_item::select_combo_box_from_variable()
{
    if (!is_combo(this)) return;
    const cl_dcl_data& d = dcl_data;
    CString text_value;
    int int_value = 0;
    // The global is declared with the item's save type first, so that the value chosen later
    // is persisted where the dialog file says.
    auto read = [&](const CString& n, bool report) {
        int zero = 0;
        // A name starting with 's' is read as text, and any other as an int.
        if (n[0] == 's') {
            store().preset_global_String(n, get_global_save_type(), "", 1, 0, true, 0);
            text_value = store().get_global_String(n, report, 0);
        } else {
            store().preset_global_int(n, get_global_save_type(), &zero, 1, 0, true, 0);
            int_value = store().get_global_int(n, report, 0);
        }
    };
    // This order differs from get_global_name: global_variable comes before option_global, and
    // option_non_database_global is never read. Only profile and database_global reads pass report
    // as true.
    if (!d.profile.IsEmpty()) {
        read(d.profile, true);
    } else if (d.database_global.IsEmpty()) {
        if (!d.global_variable.IsEmpty())
            read(d.global_variable, false);
        else if (!d.option_global.IsEmpty())
            read(d.option_global, false);
        else
            return;
    } else {
        read(d.database_global, true);
    }
    // Non-empty text selects by text. Otherwise the int selects by value, so an empty string
    // global selects the entry with value 0.
    if (!text_value.IsEmpty())
        select_combo_box_by_text(text_value);
    else
        select_combo_box_by_value(int_value);
}

void cl_dialog_item::select_list_box_from_variable()
{
    if (!is_list(this)) return;
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    int zero = 0;
    store().preset_global_int(n, get_global_save_type(), &zero, 1, 0, true, 0);
    // The report flag is true only when the item has no plain global_variable.
    select_list_box_by_value(store().get_global_int(n, dcl_data.global_variable.IsEmpty(), 0));
}

void cl_dialog_item::set_variable_from_combo_box()
{
    if (!is_combo(this)) return;
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    // A drop-down list without a selection shows nothing: the user chose nothing, and the
    // setting (whose value matched none of the entries) stays as it was.
    if (m_hWnd && (GetStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST && SendMessage(CB_GETCURSEL, 0, 0) < 0) {
        ZTRACE("No choice in combo box, setting kept: %s", n.GetString());
        return;
    }
    // 's' globals store the selected entry's text, and others store its value. The value is -1
    // when nothing is selected in a box that is not a drop-down list.
    if (n[0] == 's') {
        store().set_global_String(n, get_text_from_combo_box(), get_global_save_type());
    } else {
        int v = get_value_from_combo_box();
        store().set_global_int(n, &v, get_global_save_type());
    }
}

void cl_dialog_item::set_variable_from_list_box()
{
    if (!is_list(this)) return;
    CString n = get_global_name();
    if (n.IsEmpty()) return;
    int v = get_value_from_list_box();
    store().set_global_int(n, &v, get_global_save_type());
}

void cl_dialog_item::fill_values_from_global()
{
    // The global string is split on '\n', one text-only entry per line. "a\nb\n" gives "a" and
    // "b", with no empty last entry. "a\n\nb" gives "a", "", "b". An empty string gives no
    // entries.
    dcl_values.RemoveAll();
    CString all = store().get_global_String(dcl_data.list_box_values, true, 0);
    int start = 0;
    while (start <= all.GetLength()) {
        int nl = all.Find('\n', start);
        CString line = nl < 0 ? all.Mid(start) : all.Mid(start, nl - start);
        if (nl < 0 && line.IsEmpty()) break;
        cl_dcl_value v;
        v.text = line;
        dcl_values.Add(v);
        if (nl < 0) break;
        start = nl + 1;
    }
}

void cl_dialog_item::update_combo_box()
{
    if (!is_combo(this) || !m_hWnd) return;
    // Entries with a filter are shown only when it equals the filter global's value. Entries
    // without one are always shown.
    int filter = dcl_data.value_table_filter.IsEmpty() ? 0 : store().get_global_int(dcl_data.value_table_filter, true, 0);
    SendMessage(CB_RESETCONTENT, 0, 0);
    if (dcl_values.GetSize() == 0 && !dcl_data.list_box_values.IsEmpty()) fill_values_from_global();
    int position = 0;
    for (int i = 0; i < dcl_values.GetSize(); ++i) {
        const cl_dcl_value& v = dcl_values[i];
        if (v.has_filter && v.filter != filter) continue;
        // nosort inserts the rows in table order. Otherwise CB_ADDSTRING is used. Each row's data
        // is its table index i, so a selection maps back to its entry after sorting or filtering.
        int row = dcl_data.nosort ? static_cast<int>(SendMessage(CB_INSERTSTRING, position++, reinterpret_cast<LPARAM>(v.text.GetString())))
                                  : static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.text.GetString())));
        if (row >= 0) SendMessage(CB_SETITEMDATA, row, i);
    }
}

void cl_dialog_item::update_list_box()
{
    // Unlike update_combo_box, this never fills an empty table from list_box_values.
    if (!is_list(this) || !m_hWnd) return;
    int filter = dcl_data.value_table_filter.IsEmpty() ? 0 : store().get_global_int(dcl_data.value_table_filter, true, 0);
    SendMessage(LB_RESETCONTENT, 0, 0);
    int position = 0;
    for (int i = 0; i < dcl_values.GetSize(); ++i) {
        const cl_dcl_value& v = dcl_values[i];
        if (v.has_filter && v.filter != filter) continue;
        int row = dcl_data.nosort ? static_cast<int>(SendMessage(LB_INSERTSTRING, position++, reinterpret_cast<LPARAM>(v.text.GetString())))
                                  : static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.text.GetString())));
        if (row >= 0) SendMessage(LB_SETITEMDATA, row, i);
    }
}

int cl_dialog_item::add_list_box_value(const CString& value_text, int value)
{
    // Returns the new entry's table index, or -1 for a control that is not a list box or has no
    // window.
    if (!is_list(this) || !m_hWnd) return -1;
    cl_dcl_value v;
    v.text = value_text;
    v.value = value;
    int index = dcl_values.Add(v);
    int row = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value_text.GetString())));
    // The row's data names its entry, as for every other row; the value lives in the entry.
    if (row >= 0) SendMessage(LB_SETITEMDATA, row, index);
    return index;
}

void cl_dialog_item::clear_list_box()
{
    // The rows and the table are cleared together, so no row's data can name a removed entry.
    if (m_hWnd) SendMessage(LB_RESETCONTENT, 0, 0);
    dcl_values.RemoveAll();
}

int cl_dialog_item::find_list_box_string(const CString& value)
{
    if (!is_list(this) || !m_hWnd) return -1;
    // Passing -1 searches the whole list. LB_FINDSTRINGEXACT ignores case. A matching row is
    // selected, and -1 is returned when none matches.
    int row = static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())));
    if (row >= 0) SendMessage(LB_SETCURSEL, row, 0);
    return row;
}
