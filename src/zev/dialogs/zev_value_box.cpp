// The value box: its window and parts (edit, spin buttons, trackbar) with their geometry, the
// default steps, the texts of values by format letter and the reading of typed texts, and the
// trackbar's mapping of values to positions.
#include "zev_value_box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/locale.h"
#include "zev/base/zev_math.h"
#include "zev/dcl/dlg_layout.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev_dynamic_dialog.h"
#include "zev_length_units.h"

namespace {

// This is the first letter of the format, or '\0' when the format is empty.
char format_letter(const cl_dcl_data& d) { return d.format.IsEmpty() ? '\0' : d.format[0]; }

CString locale_value(LCTYPE type)
{
    // If the locale query fails, an empty text is returned, and callers then skip the currency or
    // decimal replacement.
    char buffer[16] = {};
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) ? CString(buffer) : CString();
}

// A number of "%.9g" with the values below 1e-7 written as 0.
CString nine_digits(double v)
{
    CString t;
    // Magnitudes under 1e-7 print as "0" instead of, for example, "3e-09". %.9g keeps up to nine
    // significant digits, so 1234.5 stays "1234.5".
    t.Format("%.9g", std::fabs(v) < 1e-7 ? 0.0 : v);
    return t;
}

// Thousands separators in a display text whose unit suffix (letters or marks after the number)
// stays after them: 1234mm becomes 1,234mm, not 12,34mm.
void separate_thousands(CString& text)
{
    // A text with both a feet mark and an inch mark after its first character, such as 12'6", is
    // handed over whole.
    if (text.Find('\'') > 0 && text.Find('"') > 0) {
        add_thousands_separators(text);
        return;
    }
    // Trailing non-digits are peeled off as the unit. For "1234mm", end stops at 4, giving number
    // "1234" and unit "mm".
    int end = text.GetLength();
    while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) --end;
    CString unit = text.Mid(end);
    CString number = text.Left(end);
    add_thousands_separators(number);
    text = number + unit;
}

// ---- checking typed texts ----------------------------------------------------------------------

bool has_digit(const CString& t)
{
    for (int i = 0; i < t.GetLength(); ++i)
        if (t[i] >= '0' && t[i] <= '9') return true;
    return false;
}

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A unit mark at p: its length, 0 when there is none.
int unit_mark(const char* p)
{
    // "mm" and "cm" are tested before a lone 'm', so "mm" counts as 2 characters and "m" as 1. A
    // 'c' on its own is not a mark.
    if (*p == '\'' || *p == '"') return 1;
    if ((p[0] == 'm' || p[0] == 'c') && p[1] == 'm') return 2;
    if (*p == 'm') return 1;
    return 0;
}

// A length typed in one of the forms that parse_length reads (in the C form: the decimal
// separator already "."): N, N', N", Nmm, Ncm, Nm, N'N, N' N", N-N, N-N". Null when the text is
// one of them, else the reason.
const char* check_length_form(const CString& text)
{
    const char* p = skip_blanks(text.GetString());
    // Only one leading minus is accepted, so "--5" and "-+5" are refused.
    if (*p == '-') ++p;
    if (*p == '-' || *p == '+') return "is not a length";
    double v;
    // starts_number separates a number too large to read from text that is not a number at all.
    if (!read_leading_number(p, &v, &p)) return starts_number(p) ? "is too large a number" : "is not a length";
    p = skip_blanks(p);
    if (*p == '\0') return nullptr;
    // After a feet mark the text may end ("5'"), but after a dash it may not ("5-" is refused).
    if (*p == '\'' || *p == '-') {
        bool feet_mark = *p == '\'';
        p = skip_blanks(p + 1);
        if (*p == '\0') return feet_mark ? nullptr : "is not a length";
        if (*p == '-' || *p == '+') return "is not a length";
        // The second number is missing here; a unit mark in its place, as in "5'mm", is reported
        // as a second unit mark.
        if (!read_leading_number(p, &v, &p)) return unit_mark(p) ? "has two unit marks" : starts_number(p) ? "is too large a number" : "is not a length";
        p = skip_blanks(p);
        // An inch mark may follow the second number, as in 5' 6". Anything else after it, such as
        // "5-6mm", has two unit marks.
        if (*p == '"') p = skip_blanks(p + 1);
        if (*p == '\0') return nullptr;
        return unit_mark(p) ? "has two unit marks" : "is not a length";
    }
    // A single number must be followed by a unit mark, as in "12mm", "3m" or 4".
    int mark = unit_mark(p);
    if (!mark) return "is not a length";
    p = skip_blanks(p + mark);
    if (*p == '\0') return nullptr;
    // A further mark or dash after the unit, as in "3mm'" or "3mm-2", counts as two unit marks.
    return unit_mark(p) || *p == '-' ? "has two unit marks" : "is not a length";
}


}  // namespace

// ---- formats --------------------------------------------------------------------------------------

const cl_length_units* value_box_units(const cl_value_box* box)
{
    // Units apply only to a box inside a dialog; with null, the D and P formats fall back to plain
    // numbers.
    return box && box->get_dialog() ? &get_current_units() : nullptr;
}

CString value_box_format(double value, const cl_dcl_data& d, const cl_length_units* units)
{
    CString text;
    CString suffix;
    char letter = format_letter(d);
    switch (letter) {
    case 'I':
        // For example, 2.4 shows as "2".
        text.Format("%d", round_nearest_int(value));
        break;
    case 'D':
        text = units ? units->format_length(value) : nine_digits(value);
        break;
    case 'P':
        if (!units) {
            text = nine_digits(value);
        } else if (units->is_metric()) {
            // A P value is held in inches. A metric model shows it converted to millimetres with
            // the suffix "mm"; otherwise it shows in inches with an inch mark.
            text = nine_digits(units->convert(LENGTH_UNIT_INCHES, LENGTH_UNIT_MILLIMETRES, value));
            suffix = "mm";
        } else {
            text = nine_digits(value);
            suffix = "\"";
        }
        break;
    case 'C':
        // Currency texts return directly, skipping the separator handling and the suffix.
        return format_currency(value);
    case 'F':
        // The F format always shows two decimals, so 3 becomes "3.00".
        text.Format("%.2f", value);
        break;
    default:
        text = nine_digits(value);
        break;
    }
    // Without thousands separators the decimal separator is still the locale's, so that the text
    // reads back as the same number.
    if (d.no_commas)
        use_locale_decimal_separator(text);
    else
        separate_thousands(text);
    // The suffix is appended after the separators are added, so it never takes part in the
    // grouping.
    return text + suffix;
}

bool value_box_read(const CString& typed, const cl_dcl_data& d, const cl_length_units* units, double* value, CString* why)
{
    // The reason quotes the typed text cut to 40 characters plus "...", so a long input cannot
    // swamp the message.
    auto refuse = [&](const char* reason) {
        if (why) {
            CString shown = typed.GetLength() > 40 ? typed.Left(40) + "..." : typed;
            why->Format("\"%s\" %s", shown.GetString(), reason);
        }
        return false;
    };
    // Over-long texts are refused before any parsing.
    if (typed.GetLength() > VALUE_BOX_MAX_TEXT) {
        if (why) why->Format("a text of %d characters is too long (at most %d)", typed.GetLength(), VALUE_BOX_MAX_TEXT);
        return false;
    }
    CString t = typed;
    t.Trim();
    bool negative = false;
    // Parentheses mark a negative amount, and the closing one is optional. "(12.5)" is read as
    // 12.5 and negated after reading.
    if (!t.IsEmpty() && t[0] == '(') {
        negative = true;
        t = t.Mid(1);
        if (!t.IsEmpty() && t[t.GetLength() - 1] == ')') t = t.Left(t.GetLength() - 1);
    }
    CString currency = locale_value(LOCALE_SCURRENCY);
    char letter = format_letter(d);
    // A leading "$" or the locale's currency symbol is dropped for every format. For C, every
    // occurrence anywhere in the text is also removed.
    if (!t.IsEmpty() && t[0] == '$')
        t = t.Mid(1);
    else if (!currency.IsEmpty() && t.Left(currency.GetLength()) == currency)
        t = t.Mid(currency.GetLength());
    if (letter == 'C') {
        if (!currency.IsEmpty()) t.Replace(currency, "");
        t.Replace("$", "");
        t.Trim();
    }
    // Thousands separators are removed before any reading.
    remove_thousands_separator(t);
    // The check reads the C form of the number; the reading below keeps the locale's.
    CString c_form = t;
    CString decimal = locale_value(LOCALE_SDECIMAL);
    // With a "," decimal separator, "1,5" is checked as "1.5", while t keeps the comma for the
    // locale-aware readers.
    if (!decimal.IsEmpty() && decimal != ".") c_form.Replace(decimal, ".");
    // A text in none of the forms is still read (its leading number, 0 without digits); how it
    // departs is told with what it was read as.
    const char* departs = nullptr;
    double v = 0;
    // For lengths the form check only supplies the note; the value comes from read_length, in
    // model units for D and in inches or millimetres for P. Failure of that read is the only
    // refusal here.
    if ((letter == 'D' || letter == 'P') && units) {
        departs = has_digit(c_form) ? check_length_form(c_form) : "has no digits";
        if (!units->read_length(t, letter == 'D' ? LENGTH_UNIT_MODEL : LENGTH_UNIT_INCHES_OR_MM, &v))
            return refuse("is too large a number");
    } else {
        double number = 0;
        const char* p = skip_blanks(c_form.GetString());
        // A leading number with trailing text is still accepted; the rest is only noted.
        if (read_leading_number(p, &number, &p)) {
            if (*skip_blanks(p) != '\0') departs = "is not a number";
        } else if (starts_number(p)) {
            return refuse("is too large a number");
        } else {
            departs = has_digit(c_form) ? "is not a number" : "has no digits";
        }
        if (letter == 'I') {
            // Integers beyond INT_MAX are refused; the accepted value is then read again with
            // locale_atoi from the locale form.
            if (std::fabs(number) > INT_MAX) return refuse("is too large a number");
            v = locale_atoi(t);
        } else {
            v = number;
        }
    }
    if (negative) v = -v;
    // An infinite or NaN result is refused as too large.
    if (!std::isfinite(v)) return refuse("is too large a number");
    // The range check runs after the sign is applied, and its message shows the full typed text.
    if (v < d.min_value || v > d.max_value) {
        if (why) why->Format("%s is out of range (%g to %g)", typed.GetString(), d.min_value, d.max_value);
        return false;
    }
    // On success why is emptied unless the text departed from the forms. For example, "12abc" in a
    // plain box gives: "12abc" is not a number: read as 12.
    if (why) {
        why->Empty();
        if (departs) {
            CString shown = typed.GetLength() > 40 ? typed.Left(40) + "..." : typed;
            why->Format("\"%s\" %s: read as %s", shown.GetString(), departs, value_box_format(v, d, units).GetString());
        }
    }
    if (value) *value = v;
    return true;
}

// ---- the box --------------------------------------------------------------------------------------

cl_value_box::cl_value_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
    // Each part is pointed back at its box.
    edit.owner = this;
    for (cl_value_box_updown& s : spinners) s.owner = this;
    slider.owner = this;
}

cl_value_box::~cl_value_box()
{
    // The parts go with the box's window, before the box is half gone.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

namespace {

// One default step: a number, or a length in inches, feet or millimetres.
enum step_unit : char { PLAIN = ' ', IN = 'i', FT = 'f', MM = 'm' };
// amount is in the unit's own measure; unit tells set_default_steps whether to convert it to
// inches.
struct default_step {
    double amount;
    step_unit unit;
};
// The steps of one row for one spin-button count; an amount of 0 is a dash (no step given).
struct step_set {
    default_step steps[VALUE_BOX_SPINNERS];
};
// A row of a table: the steps for 0 to 2, 3 and 4 buttons, for a non-metric and a metric model.
struct step_row {
    // Index 0, 1 and 2 hold the steps for up to 2, exactly 3 and 4 or more spin buttons.
    step_set imperial[3];
    step_set metric[3];
};

#define P(a) default_step{a, PLAIN}
#define I(a) default_step{a, IN}
#define F(a) default_step{a, FT}
#define M(a) default_step{a, MM}
#define D default_step{0, PLAIN}
// Plain rows use SAME to give metric models the same steps as imperial ones.
#define SAME(a, b, c) {a, b, c}, {a, b, c}

// Rows: C/F, D, I, P, other.
const step_row g_table_b[] = {
    {SAME((step_set{P(0.1), P(1), D, D}), (step_set{P(0.1), P(1), P(10), D}), (step_set{P(0.01), P(0.1), P(1), P(10)}))},
    {{{F(1), F(10), D, D}, {I(1), F(1), F(10), D}, {I(0.1), I(1), F(1), F(10)}},
     {{M(100), M(1000), D, D}, {M(10), M(100), M(1000), D}, {M(1), M(10), M(100), M(1000)}}},
    {SAME((step_set{P(10), P(100), D, D}), (step_set{P(10), P(100), P(1000), D}), (step_set{P(1), P(10), P(100), P(1000)}))},
    {{{I(1), I(12), D, D}, {I(1), I(12), I(120), D}, {I(1), I(12), I(120), D}},
     {{M(10), M(100), D, D}, {M(10), M(100), M(1000), D}, {M(1), M(10), M(100), M(1000)}}},
    {SAME((step_set{P(10), P(100), D, D}), (step_set{P(0.1), P(1), P(10), D}), (step_set{P(0.01), P(0.1), P(1), P(10)}))},
};
const step_row g_table_s[] = {
    {SAME((step_set{P(0.01), P(0.1), D, D}), (step_set{P(0.001), P(0.01), P(0.1), D}),
          (step_set{P(0.0001), P(0.001), P(0.01), P(0.1)}))},
    {{{I(0.1), I(1), D, D}, {I(0.01), I(0.1), I(1), D}, {I(0.001), I(0.01), I(0.1), I(1)}},
     {{M(1), M(10), D, D}, {M(0.1), M(1), M(10), D}, {M(0.01), M(0.1), M(1), M(10)}}},
    {SAME((step_set{P(1), P(10), D, D}), (step_set{P(1), P(10), P(100), D}), (step_set{P(1), P(10), P(100), P(1000)}))},
    {{{I(0.01), I(0.1), D, D}, {I(0.01), I(0.1), I(1), D}, {I(0.001), I(0.01), I(0.1), I(1)}},
     {{M(0.1), M(1), D, D}, {M(0.1), M(1), M(10), D}, {M(0.1), M(1), M(10), M(100)}}},
    {SAME((step_set{P(0.1), P(1), D, D}), (step_set{P(0.01), P(0.1), P(1), D}), (step_set{P(0.001), P(0.01), P(0.1), P(1)}))},
};
const step_row g_table_normal[] = {
    {SAME((step_set{P(0.01), P(1), D, D}), (step_set{P(0.001), P(0.01), P(0.1), P(1)}), (step_set{P(0.001), P(0.01), P(0.1), P(1)}))},
    {{{I(1), F(1), D, D}, {I(0.01), I(0.1), I(1), F(1)}, {I(0.01), I(0.1), I(1), F(1)}},
     {{M(10), M(100), D, D}, {M(0.1), M(1), M(10), M(100)}, {M(0.1), M(1), M(10), M(100)}}},
    {SAME((step_set{P(1), P(10), D, D}), (step_set{P(1), P(10), P(1000), D}), (step_set{P(1), P(10), P(1000), D}))},
    {{{I(0.1), I(1), D, D}, {I(0.01), I(0.1), I(1), I(12)}, {I(0.01), I(0.1), I(1), I(12)}},
     {{M(1), M(10), D, D}, {M(1), M(10), M(100), M(1000)}, {M(1), M(10), M(100), M(1000)}}},
    {SAME((step_set{P(1), P(10), D, D}), (step_set{P(0.01), P(0.1), P(1), P(10)}), (step_set{P(0.01), P(0.1), P(1), P(10)}))},
};
// Table Q: the same for every format.
const step_row g_table_q = {{{I(0.25), I(1), D, D}, {I(0.125), I(0.25), I(1), D}, {I(0.125), I(0.25), I(1), D}},
                            {{M(1), M(10), D, D}, {M(0.1), M(1), M(10), D}, {M(0.1), M(1), M(10), D}}};

#undef P
#undef I
#undef F
#undef M
#undef D
#undef SAME

// Lowercase 'c' and 'p', other letters and an empty format all fall into the last row (4).
int format_row(const CString& format)
{
    char c = format.IsEmpty() ? '\0' : format[0];
    if (c == 'C' || c == 'F' || c == 'f') return 0;
    if (c == 'D' || c == 'd') return 1;
    if (c == 'I' || c == 'i') return 2;
    if (c == 'P') return 3;
    return 4;
}

}  // namespace

void cl_value_box::set_default_steps()
{
    // Without a dialog there are no current units, so the steps stay as given.
    if (!get_dialog()) return;
    cl_dcl_data& d = dcl_data;
    double* increments[VALUE_BOX_SPINNERS] = {&d.increment, &d.increment2, &d.increment3, &d.increment4};
    // The table is consulted only when no first step is given, and it then overwrites all four
    // steps.
    if (d.increment == 0) {
        const cl_length_units& units = get_current_units();
        // The first letter of increment_type picks table B, Q or S in either case; anything else,
        // including empty, picks the normal table. Table Q has a single row for every format.
        char table = d.increment_type.IsEmpty() ? '\0' : d.increment_type[0];
        int row = format_row(d.format);
        const step_row* r;
        switch (table) {
        case 'B': case 'b': r = &g_table_b[row]; break;
        case 'Q': case 'q': r = &g_table_q; break;
        case 'S': case 's': r = &g_table_s[row]; break;
        default: r = &g_table_normal[row]; break;
        }
        // For example, sliders = 3 picks column 1 and sliders = 6 picks column 2.
        int column = d.sliders <= 2 ? 0 : d.sliders == 3 ? 1 : 2;
        const step_set& set = (units.is_metric() ? r->metric : r->imperial)[column];
        // Length steps are added to values held in inches; other formats take table Q's plain numbers.
        bool length = row == 1 || row == 3;
        for (int k = 0; k < VALUE_BOX_SPINNERS; ++k) {
            const default_step& s = set.steps[k];
            double step = s.amount;
            // In length rows, feet become inches (F(1) gives 12) and millimetres are converted to
            // inches. Elsewhere the amount stays a plain number.
            if (s.unit == 'f') step = length ? step * 12 : step;
            else if (s.unit == 'm' && length) step = units.convert(LENGTH_UNIT_MILLIMETRES, LENGTH_UNIT_INCHES, step);
            // Where the table gives no fourth step, the fourth button steps ten times the third.
            if (step == 0 && k == VALUE_BOX_SPINNERS - 1 && d.sliders >= VALUE_BOX_SPINNERS) step = *increments[2] * 10;
            *increments[k] = step;
        }
    }
    // A rounding larger than the first step replaces it, so one click never moves less than the
    // rounding.
    if (d.rounding > d.increment) d.increment = d.rounding;
}

int cl_value_box::create_value_box(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    cl_dcl_data& d = dcl_data;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    // Without a window class the box's window is a "BUTTON".
    if (!CreateEx(defaults ? defaults->ex_style : 0, window_class_name.IsEmpty() ? CString("BUTTON") : window_class_name, text,
                  style, px, dialog, control_id))
        return 0;
    // The steps are settled first and then handed to the spinners, which keep their own copies.
    set_default_steps();
    const double increments[VALUE_BOX_SPINNERS] = {d.increment, d.increment2, d.increment3, d.increment4};
    for (int k = 0; k < VALUE_BOX_SPINNERS; ++k) spinners[k].step = increments[k];

    // This converts a width in dialog units to pixels, with the input clamped to
    // ±DIALOG_UNITS_LIMIT.
    auto dlu_width = [&](double dlu) {
        RECT r{0, 0, clamp_to_int(dlu, -DIALOG_UNITS_LIMIT, DIALOG_UNITS_LIMIT), 0};
        dialog->MapDialogRect(&r);
        return static_cast<int>(r.right - r.left);
    };
    int W = px.right - px.left, H = px.bottom - px.top;
    // The spin width is 0.6 of the height, rounded up by the +9. For H = 20, w = 129 / 10 = 12 and
    // the spin height e = 16.
    int w = (6 * H + 9) / 10, e = H - 4;
    // A box taller than 1.6 scales both down. Height 3.2 gives k = 0.5, so with H = 20, w = 6 and
    // e = 6.
    if (d.height > 1.6) {
        double k = 1.6 / d.height;
        w = static_cast<int>((6 * H + 9) * k / 10);
        e = static_cast<int>(H * k - 4);
    }
    int sliders = std::clamp(d.sliders, 0, VALUE_BOX_SPINNERS);
    int track = 0;
    // With a bar and an edit, the edit part is the spinners plus characters × 4 + 2 dialog units,
    // and the bar takes what is left less 4 pixels. With a bar but no edit, the bar takes
    // everything. Without a bar, the edit part fills the box.
    if (d.slider_bar_width > 0) {
        track = dlu_width(d.slider_bar_width * 4 + 2);
        if (d.use_value_box) {
            edit_part_width = sliders * w + dlu_width(d.characters * 4 + 2);
            track = W - edit_part_width - sliders * w - 4;
        } else {
            edit_part_width = 0;
        }
    } else {
        edit_part_width = W;
    }
    slider_width = std::max(0, track);

    RECT slider_rect{2, 0, W - 2, H};
    if (edit_part_width) {
        int P = edit_part_width;
        RECT spin_rects[VALUE_BOX_SPINNERS];
        // With the slider on the left, the edit starts after it and the spinners stand at the
        // right end of the whole box.
        if (d.slider_on_left && slider_width > 0) {
            slider_rect = RECT{2, 0, slider_width - 2, H};
            edit_rect = RECT{slider_width, 2, W - sliders * w - 2, H - 2};
            // Spinner 1 is the rightmost; each next one sits one spin width further left.
            for (int k = 1; k <= VALUE_BOX_SPINNERS; ++k) spin_rects[k - 1] = RECT{W - k * w - 2, 2, W - (k - 1) * w - 2, e + 2};
        } else {
            // A read-only box has no spinners, so its edit also covers their space.
            edit_rect = d.read_only ? RECT{2, 2, P - 2, H - 2} : RECT{2, 2, P - 2 - sliders * w, H - 2};
            for (int k = 1; k <= VALUE_BOX_SPINNERS; ++k) spin_rects[k - 1] = RECT{P - k * w - 2, 2, P - (k - 1) * w - 2, e + 2};
            slider_rect = RECT{edit_rect.right + 2 + sliders * w, 0, W - 2, H};
        }
        DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_RIGHT | (d.read_only ? ES_READONLY : 0);
        edit.CreateEx(0, "EDIT", "", edit_style, edit_rect, this, control_id + 1);
        edit.SetFont(dialog->get_dialog_font(), FALSE);
        if (!d.read_only) {
            for (int k = 1; k <= sliders; ++k) {
                cl_value_box_updown& s = spinners[k - 1];
                DWORD spin_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNLEFT |
                                   UDS_ARROWKEYS | UDS_HOTTRACK;
                const RECT& r = spin_rects[k - 1];
                // A spinner that fails to create is skipped, and the others are still made.
                if (!s.CreateEx(0, UPDOWN_CLASSA, "", spin_style, r, this, control_id + 6 - k)) continue;
                s.SetRange32(-VALUE_BOX_SPIN_RANGE, VALUE_BOX_SPIN_RANGE);
                s.SetPos32(0);
                s.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            }
        }
    }
    if (slider_width >= 1) {
        DWORD slider_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS;
        if (d.tics >= 2) slider_style |= TBS_AUTOTICKS;
        if (d.slider_bar_split_pos == 0) slider_style |= TBS_TOOLTIPS;
        // An empty range becomes 0 to 100. This is written into dcl_data, so later range checks in
        // value_box_read use it too.
        if (d.min_value == d.max_value) {
            d.min_value = 0;
            d.max_value = 100;
        }
        if (slider.CreateEx(0, TRACKBAR_CLASSA, "", slider_style, slider_rect, this, control_id + 5)) {
            slider.SetRange(clamp_to_int(d.min_value), clamp_to_int(d.max_value), FALSE);
            // For example, 0 to 100 with 4 tics gives (100 + 2) / 4, a tick about every 25.
            if (d.tics >= 2) slider.SetTicFreq(clamp_to_int((d.max_value - d.min_value + d.tics / 2) / d.tics));
        }
    }
    // The box reports success even when a part failed to create.
    return 1;
}

// ---- values ---------------------------------------------------------------------------------------

CString cl_value_box::get_item_text()
{
    CString t;
    if (edit.GetSafeHwnd()) edit.GetWindowText(t);
    return t;
}

void cl_value_box::set_item_text(const CString& value)
{
    if (edit.GetSafeHwnd()) edit.SetWindowText(value);
}

void cl_value_box::get_item_value(double* value)
{
    if (!value) return;
    CString t = get_item_text();
    // Unchanged text returns the stored value without reparsing, which keeps digits the formatting
    // may have dropped.
    if (t == initial_text) {
        *value = initial_value;
        return;
    }
    if (t == good_text) {
        *value = good_value;
        return;
    }
    CString why;
    double v = 0;
    // A good reading becomes the new fallback. A refused text leaves the last good value in place,
    // and the reason goes to the trace.
    if (value_box_read(t, dcl_data, value_box_units(this), &v, &why)) {
        if (!why.IsEmpty()) ZTRACE("Value box %s: %s", dcl_data.sid.GetString(), why.GetString());
        good_value = v;
        good_text = t;
        *value = v;
        return;
    }
    ZTRACE("Value box %s keeps %g: %s", dcl_data.sid.GetString(), good_value, why.GetString());
    *value = good_value;
}

void cl_value_box::get_item_value(int* value)
{
    if (!value) return;
    CString t = get_item_text();
    if (t == initial_text) {
        *value = round_nearest_int(initial_value);
        return;
    }
    // The initial-text shortcut above applies to any format; past it, a non-I box only logs and
    // leaves *value unchanged.
    if (format_letter(dcl_data) != 'I') {
        ZDEVERROR("Format must be I for integer values");
        return;
    }
    double v = 0;
    get_item_value(&v);
    *value = clamp_to_int(v);
}

void cl_value_box::set_item_value(double value)
{
    const cl_dcl_data& d = dcl_data;
    // For example, a rounding of 0.25 turns 1.3 into round_nearest(5.2) × 0.25 = 1.25.
    if (d.rounding != 0) value = round_nearest(value / d.rounding) * d.rounding;
    CString t = value_box_format(value, d, value_box_units(this));
    // The first value set becomes the initial value and text, and also last_value.
    if (initial_text.IsEmpty()) {
        initial_value = last_value = value;
        initial_text = t;
    }
    good_value = value;
    good_text = t;
    set_item_text(t);
    if (slider.GetSafeHwnd()) slider.SetPos(slider_position(value));
}

void cl_value_box::set_item_value(const int* value)
{
    if (!value) return;
    int v = *value;
    const cl_dcl_data& d = dcl_data;
    int r = clamp_to_int(d.rounding);
    if (r != 0) {
        // The sum is rounded to the nearest multiple in long long to avoid overflow. For v = 7 and
        // r = 5, half = 9 and 9 − 4 = 5; for v = 8 it gives 10.
        long long half = static_cast<long long>(v) + r / 2;
        v = static_cast<int>(std::clamp<long long>(half - half % r, INT_MIN, INT_MAX));
    }
    // The mismatch is only logged; the integer is still shown.
    if (format_letter(d) != 'I') ZDEVERROR("Format must be I for integer values");
    CString t;
    t.Format("%d", v);
    if (!d.no_commas) add_thousands_separators(t);
    if (initial_text.IsEmpty()) {
        initial_value = last_value = v;
        initial_text = t;
    }
    good_value = v;
    good_text = t;
    set_item_text(t);
    // A split bar maps the value; otherwise the integer is the position itself.
    if (slider.GetSafeHwnd()) slider.SetPos(d.slider_bar_split_pos > 0 ? slider_position(v) : v);
}

CString cl_value_box::describe_value()
{
    double v = 0;
    get_item_value(&v);
    CString out;
    out.Format("%.9g", v);
    return out;
}

// ---- the trackbar's mapping ------------------------------------------------------------------------

namespace {

// Whether an unsplit trackbar of a real box spans 0 to slider_bar_max_value instead of its own range.
bool scaled_by_max_value(const cl_dcl_data& d)
{
    // The format must be exactly "R" or "F", with a non-zero bar maximum and a non-empty range.
    return (d.format == "R" || d.format == "F") && d.slider_bar_max_value != 0 && d.max_value != d.min_value;
}

}  // namespace

int cl_value_box::slider_position(double v) const
{
    const cl_dcl_data& d = dcl_data;
    if (d.rounding != 0) v = round_nearest(v / d.rounding) * d.rounding;
    int s = d.slider_bar_split_pos;
    double sv = d.slider_bar_split_value;
    if (s <= 0) {
        // The inverse of slider_value's scaling: a drag lands where it was dragged.
        if (scaled_by_max_value(d))
            return round_nearest_int((v * (d.max_value - d.min_value)) / d.slider_bar_max_value + d.min_value);
        return round_nearest_int(v);
    }
    // A split value of 0 or a top value equal to it has no span: the split position stands.
    if (v <= sv) return sv != 0 ? clamp_to_int(s * v / sv) : s;
    double span = d.slider_bar_max_value - sv;
    // Above the split, sv to the bar maximum maps onto s to max_value. With max 100 and bar max
    // 110, v = 60 gives 50 × 50 / 100 + 50 = 75.
    return span != 0 ? clamp_to_int((d.max_value - s) * (v - sv) / span + s) : s;
}

double cl_value_box::slider_value(int position) const
{
    const cl_dcl_data& d = dcl_data;
    int s = d.slider_bar_split_pos;
    double sv = d.slider_bar_split_value;
    if (s >= 1) {
        // This mirrors slider_position: with s = 50 and sv = 10, position 25 gives 5.
        if (position <= s) return static_cast<double>(position) * sv / s;
        double span = d.max_value - s;
        // With max 100 and bar max 110, position 75 gives 100 × 25 / 50 + 10 = 60.
        return span != 0 ? (d.slider_bar_max_value - sv) * (position - s) / span + sv : sv;
    }
    // For example, with min 0, max 100 and bar max 10, position 25 gives 2.5.
    if (scaled_by_max_value(d)) return (position - d.min_value) * d.slider_bar_max_value / (d.max_value - d.min_value);
    return position;
}
