// The dialog item: window creation (with its label window), enabling, showing, fonts, and the
// owner drawing of text and colour buttons.
#include "zev_dialog_item.h"

#include <cmath>

#include "zev/dcl/dlg_layout.h"
#include "zev_cmenu.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/base/zev_trace.h"

// Through reflection the item handles its own button's BN_CLICKED in OnBnClicked.
BEGIN_MESSAGE_MAP(cl_dialog_item, CWnd)
    ON_WM_RBUTTONUP()
    ON_CONTROL_REFLECT(BN_CLICKED, &cl_dialog_item::OnBnClicked)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
END_MESSAGE_MAP()

cl_dialog_item::cl_dialog_item(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dcl_item(item_name, type, parent_item)
{
}

cl_dialog_item::~cl_dialog_item()
{
    // The label is destroyed before the item's window. Each handle is checked with IsWindow
    // because destroying the dialog already destroys its child windows and leaves stale handles.
    // The item also owns own_font and cmenu.
    if (label) {
        if (label->GetSafeHwnd() && IsWindow(label->GetSafeHwnd())) label->DestroyWindow();
        delete label;
        label = nullptr;
    }
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
    delete own_font;
    delete cmenu;
}

cl_cmenu_values& cl_dialog_item::cmenu_values()
{
    // Made on first use and owned by the item; the destructor deletes it.
    if (!cmenu) cmenu = new cl_cmenu_values;
    return *cmenu;
}

CString cl_dialog_item::get_window_class_name(int code)
{
    // Maps a template class code to a Windows class name. Two codes each share "BUTTON" and
    // "EDIT", and an unknown code gives an empty name.
    switch (code) {
    case DCL_CLASS_BUTTON: case DCL_CLASS_BUTTON_TAB: return "BUTTON";
    case DCL_CLASS_EDIT: case DCL_CLASS_HTML_EDIT: return "EDIT";
    case DCL_CLASS_STATIC: return "STATIC";
    case DCL_CLASS_LISTBOX: return "LISTBOX";
    case DCL_CLASS_SCROLLBAR: return "SCROLLBAR";
    case DCL_CLASS_COMBOBOX: return "COMBOBOX";
    case DCL_CLASS_UPDOWN: return "msctls_updown32";
    case DCL_CLASS_PROGRESS: return "msctls_progress32";
    case DCL_CLASS_TRACKBAR: return "msctls_trackbar32";
    case DCL_CLASS_HOTKEY: return "msctls_hotkey32";
    case DCL_CLASS_LISTVIEW: return "SysListView32";
    case DCL_CLASS_TREEVIEW: return "SysTreeView32";
    case DCL_CLASS_TAB: return "SysTabControl32";
    case DCL_CLASS_ANIMATE: return "SysAnimate32";
    case DCL_CLASS_RICHEDIT: return "RichEdit20A";
    case DCL_CLASS_DATETIME: return "SysDateTimePick32";
    case DCL_CLASS_MONTHCAL: return "SysMonthCal32";
    case DCL_CLASS_IPADDRESS: return "SysIPAddress32";
    case DCL_CLASS_COMBOBOXEX: return "ComboBoxEx32";
    default: return "";
    }
}

// An item without a template entry has class code 0, which create_control treats as nothing to
// create and reports as success.
int cl_dialog_item::class_code() const { return defaults ? defaults->class_code : 0; }

cl_dynamic_dialog* cl_dialog_item::get_dialog() const
{
    // Compares the window's parent handle with each dialog in the dialog table. An item without a
    // window, or whose parent is not in the table, gives null.
    if (!m_hWnd) return nullptr;
    HWND p = ::GetParent(m_hWnd);
    for (cl_dynamic_dialog* d : get_dialog_table().dialogs())
        if (d->GetSafeHwnd() == p) return d;
    return nullptr;
}

cl_dialog_item* cl_dialog_item::get_cbutton_pointer()
{
    // Only check boxes, push buttons and radio buttons qualify; any other type logs an error
    // naming the sid and gives null.
    if (control_type == DCL_TYPE_CHECK_BOX || control_type == DCL_TYPE_PUSH_BUTTON || control_type == DCL_TYPE_RADIO_BUTTON)
        return this;
    ZERROR("Cannot use control as a button: %s", dcl_data.sid.GetString());
    return nullptr;
}

BOOL cl_dialog_item::enable_item(BOOL enable)
{
    if (!m_hWnd) return 0;
    // The result is EnableWindow's, non-zero when the window was disabled before. A value box also
    // switches its parts, which are windows of their own.
    BOOL result = EnableWindow(enable);
    if (auto* box = dynamic_cast<cl_value_box*>(this)) box->enable_parts(enable);
    return result;
}

BOOL cl_dialog_item::show_item(bool hide)
{
    // Returns whether the window was visible before the change, or 0 when there is no window.
    if (!m_hWnd) return 0;
    BOOL was_visible = IsWindowVisible();
    ShowWindow(hide ? SW_HIDE : SW_SHOW);
    return was_visible;
}

void cl_dialog_item::set_font(CFont* f, BOOL redraw)
{
    if (!m_hWnd) return;
    // A null font sends a null handle, which makes a standard control use the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(f ? f->GetSafeHandle() : nullptr), redraw);
}

bool cl_dialog_item::create_own_control(cl_dynamic_dialog* dialog, const RECT& control_rect, int* made)
{
    // Puts the control rectangle into the item's rect for the class's creation call only, and
    // restores the whole rectangle, label part included, when it leaves scope.
    struct rect_swap {
        RECT& rect;
        RECT saved;
        rect_swap(RECT& r, const RECT& with) : rect(r), saved(r) { rect = with; }
        ~rect_swap() { rect = saved; }
    };
    auto hand_over = [&](auto* item, auto create, const char* failure) {
        // A failed cast still returns true. create_control then returns 0 after the error instead
        // of falling back to its generic CreateEx.
        if (!item) {
            ZERROR("%s", failure);
            *made = 0;
            return true;
        }
        rect_swap swap(rect, control_rect);
        *made = (item->*create)(dialog);
        return true;
    };
    switch (control_type) {
    case DCL_TYPE_VALUE_BOX:
    case DCL_TYPE_SLIDER:
        return hand_over(dynamic_cast<cl_value_box*>(this), &cl_value_box::create_value_box, "Cannot load value_box control.");
    case DCL_TYPE_LIST_TREE:
    case DCL_TYPE_LIST_TREE_NOCHK:
        return hand_over(dynamic_cast<cl_tree_ctrl_box*>(this), &cl_tree_ctrl_box::create_tree_ctrl_box,
                         "Cannot load tree_ctrl control.");
    case DCL_TYPE_THUMBNAIL_BOX:
        return hand_over(dynamic_cast<cl_thumbnail_box*>(this), &cl_thumbnail_box::create_thumbnail_box,
                         "Cannot load thumbnail control.");
    case DCL_TYPE_SELECTION_LIST_BOX:
        return hand_over(dynamic_cast<dlg_selection_list_box*>(this), &dlg_selection_list_box::create_selection_list_box,
                         "Cannot load selection_list_box control.");
    case DCL_TYPE_DATE_BOX:
    case DCL_TYPE_TIME_BOX:
        return hand_over(dynamic_cast<cl_date_ctrl_box*>(this), &cl_date_ctrl_box::create_date_box, "Cannot load date_ctrl control.");
    case DCL_TYPE_PROGRESS:
        return hand_over(dynamic_cast<cl_dlg_progress_bar*>(this), &cl_dlg_progress_bar::create_progress_bar,
                         "Cannot load progress_bar control.");
    case DCL_TYPE_RICHEDIT_BOX:
        return hand_over(dynamic_cast<cl_richedit_box*>(this), &cl_richedit_box::create_richedit_box, "Cannot load richedit control.");
    case DCL_TYPE_HTML_BOX:
        return hand_over(dynamic_cast<cl_html_box*>(this), &cl_html_box::create_html_box, "Cannot load html control.");
    default:
        // Image boxes, tab controls and context-menu controls have classes of their own but are
        // not listed, so from here they take create_control's generic path.
        return false;
    }
}

int cl_dialog_item::create_control(cl_dynamic_dialog* dialog)
{
    // Returns 0 until the dialog has a window.
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    cl_dcl_data& d = dcl_data;
    RECT control_rect = rect;
    bool make_label = false;
    RECT label_rect = rect;
    // Position 1 puts the label on the left. The control keeps the right part: 4 dialog units per
    // character plus 4, and for a value box 7 more per slider plus 2. Example: right 200,
    // characters 10, sliders 1 gives left 200-40-4-7-2 = 147, and the label ends at 145.
    if (d.label_position == 1 && !text.IsEmpty()) {
        make_label = true;
        if (control_type == DCL_TYPE_VALUE_BOX) {
            label_rect.top += 2;
            control_rect.left = static_cast<int>(rect.right - d.characters * 4.0 - 4.0) - d.sliders * 7 - 2;
        } else if (control_type != DCL_TYPE_SLIDER) {
            control_rect.left = static_cast<int>(rect.right - d.characters * 4.0 - 4.0);
        }
        label_rect.right = control_rect.left - 2;
    } else if (d.label_position == 2 && !text.IsEmpty()) {
        make_label = true;
        control_rect.top += 10;
        label_rect.bottom = control_rect.top - 1;
    }
    CString label_text;
    // The text moves to the label, so the control's own window is created with empty text.
    if (make_label) {
        label_text = text;
        text.Empty();
    }
    // Done before the class checks so that a button tab control takes the tab control's path.
    if (control_type == DCL_TYPE_BUTTON_TAB_CONTROL) control_type = DCL_TYPE_TAB_CTRL;
    // Class code 0 counts as success with no window. By now the text has already been moved out,
    // and no label window is made.
    if (class_code() == 0) return 1;
    if (make_label) {
        delete label;
        label = new cl_dlg_label;
        label->text = label_text;
        label->rect_dlu = label_rect;
        RECT px = label_rect;
        // MapDialogRect turns dialog units into pixels by the dialog's font; the label keeps both
        // rectangles.
        dialog->MapDialogRect(&px);
        label->rect_pixels = px;
        // A label on the left is right-aligned against the control; a label above is left-aligned.
        DWORD label_style = WS_CHILD | WS_VISIBLE | (d.label_position == 1 ? SS_RIGHT : SS_LEFT);
        label->CreateEx(0, "STATIC", label_text, label_style, px, dialog, 65535);
    }
    // The kinds with classes of their own make their windows on the control's part of the
    // rectangle (the item keeps its whole rectangle).
    int made = 0;
    if (create_own_control(dialog, control_rect, &made)) return made;
    // A window box makes no window here and reports 0.
    if (control_type == DCL_TYPE_WINDOW_BOX) return 0;
    RECT px = control_rect;
    dialog->MapDialogRect(&px);
    if (control_type == DCL_TYPE_PLAIN_STATIC)
        return CreateEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_SIMPLE, px, dialog, 0);
    DWORD window_style = style;
    if (control_type == DCL_TYPE_EDIT_BOX) {
        if (d.read_only) window_style |= ES_READONLY;
        if (d.password) window_style |= ES_PASSWORD;
    }
    // A class name set on the item overrides the one from its class code.
    CString cls = window_class_name.IsEmpty() ? get_window_class_name(class_code()) : window_class_name;
    if (cls == "LISTBOX" && d.multiple_select == 1) window_style |= 8;
    // The extended style comes from the template defaults, and the id is the item's control_id.
    return CreateEx(defaults ? defaults->ex_style : 0, cls, text, window_style, px, dialog, control_id);
}

namespace {

struct named_color {
    COLORREF color;
    const char* label;
};
// The values are COLORREFs laid out as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. Labels
// are returned exactly as spelled here.
const named_color g_named_colors[] = {
    {0xFFFFFF, "White"}, {0x000000, "Black"}, {0x808080, "Gray"}, {0x0000FF, "Red"}, {0x000080, "Maroon"},
    {0x00FF00, "Lime"}, {0x008000, "Green"}, {0xFF0000, "Blue"}, {0x800000, "Navy Blue"}, {0xFFFF00, "Aqua Blue"},
    {0x808000, "Teal"}, {0x00FFFF, "Yellow"}, {0x008080, "Olive"}, {0xFF00FF, "Fuscia"}, {0x800080, "Purple"},
    {0xAAD6FF, "Incandescent"}, {0xE5F4FF, "Flourescent - warm"}, {0xFAFFF4, "Flourescent - standard"},
};

}  // namespace

COLORREF text_color_over_swatch(COLORREF c)
{
    // Black text goes on a green of 129 or more; on green 128 it needs red or blue at 128 or more;
    // below that it needs red at 128 or more and blue at 129 or more. Example: Teal (r 0, g 128, b
    // 128) gets black, and Navy Blue (b 128 only) gets white.
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    bool black;
    if (g >= 129)
        black = true;
    else if (g == 128)
        black = r >= 128 || b >= 128;
    else
        black = r >= 128 && b >= 129;
    return black ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

const char* named_color_label(COLORREF c)
{
    // Masking to 24 bits lets a colour with bits in its top byte still match. The first match
    // wins, and a colour not in the table gives null.
    for (const named_color& n : g_named_colors)
        if (n.color == (c & 0xFFFFFF)) return n.label;
    return nullptr;
}

void draw_two_pixel_frame(HDC dc, RECT r, int outer_top_left, int inner_top_left, int inner_bottom_right,
                          int outer_bottom_right)
{
    // Each side is a one-pixel FillRect with a system colour brush. Bottom and right are drawn
    // after top and left, so the top-right and bottom-left corners take the bottom-right colour.
    auto line = [&](int l, int t, int rr, int b, int color) {
        RECT x{l, t, rr, b};
        FillRect(dc, &x, GetSysColorBrush(color));
    };
    // The rectangle is a copy, shrunk by one pixel per ring, so the caller's rectangle is
    // unchanged.
    for (int ring = 0; ring < 2; ++ring) {
        int top_left = ring == 0 ? outer_top_left : inner_top_left;
        int bottom_right = ring == 0 ? outer_bottom_right : inner_bottom_right;
        line(r.left, r.top, r.right, r.top + 1, top_left);
        line(r.left, r.top, r.left + 1, r.bottom, top_left);
        line(r.left, r.bottom - 1, r.right, r.bottom, bottom_right);
        line(r.right - 1, r.top, r.right, r.bottom, bottom_right);
        InflateRect(&r, -1, -1);
    }
}

void draw_button_frame(HDC dc, RECT& r, int flags)
{
    // The ring is in the highlight colour only for a raised frame without BUTTON_FRAME_BLACK; in
    // every other case it is black.
    bool highlight = !(flags & BUTTON_FRAME_BLACK) && (flags & BUTTON_FRAME_RAISED);
    HBRUSH ring = highlight ? GetSysColorBrush(COLOR_BTNHIGHLIGHT) : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &r, ring);
    InflateRect(&r, -1, -1);
    // With either edge style the rectangle shrinks by 3 pixels per side in all; for example, 100 x
    // 30 leaves 94 x 24 to fill. BUTTON_FRAME_PRESSED counts only when BUTTON_FRAME_RAISED is not
    // set.
    if (flags & BUTTON_FRAME_RAISED) {
        draw_two_pixel_frame(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        InflateRect(&r, -2, -2);
    } else if (flags & BUTTON_FRAME_PRESSED) {
        draw_two_pixel_frame(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        InflateRect(&r, -2, -2);
    }
}

void cl_dialog_item::draw_item(cl_dynamic_dialog*, LPDRAWITEMSTRUCT draw)
{
    if (!draw || !draw->hDC) return;
    HDC dc = draw->hDC;
    RECT frame = draw->rcItem;
    bool colored = control_type == DCL_TYPE_COLOR_BOX || control_type == DCL_TYPE_COLOR_BUTTON;
    bool disabled = (draw->itemState & ODS_DISABLED) != 0;
    CString caption;
    if (m_hWnd) GetWindowText(caption);
    COLORREF text_color = GetSysColor(COLOR_BTNTEXT);
    // A colour box with noframe gets no frame and loses 3 pixels at the top and bottom. Text
    // buttons get no frame. Any other button is pressed while selected, raised with a black ring
    // when focused or default, and raised otherwise.
    if (control_type == DCL_TYPE_COLOR_BOX && dcl_data.noframe) {
        InflateRect(&frame, 0, -3);
    } else if (control_type != DCL_TYPE_TEXT_BUTTON) {
        bool stands_out = (draw->itemState & (ODS_FOCUS | ODS_DEFAULT)) || dcl_data.is_default;
        int flags = (draw->itemState & ODS_SELECTED) ? BUTTON_FRAME_PRESSED
                    : stands_out                       ? BUTTON_FRAME_RAISED | BUTTON_FRAME_BLACK
                                                       : BUTTON_FRAME_RAISED;
        draw_button_frame(dc, frame, flags);
    }
    if (colored) {
        // The swatch brush is made and deleted on each draw. A named colour's label replaces the
        // window text, noframe clears the caption, and the text colour follows the swatch.
        HBRUSH b = CreateSolidBrush(color & 0xFFFFFF);
        FillRect(dc, &frame, b);
        DeleteObject(b);
        if (const char* named = named_color_label(color)) caption = named;
        if (dcl_data.noframe) caption.Empty();
        text_color = text_color_over_swatch(color);
    } else {
        // Non-colour buttons fill with the face colour, or with the shadow colour when disabled.
        HBRUSH b = GetSysColorBrush(disabled ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        FillRect(dc, &frame, b);
    }
    if (!caption.IsEmpty()) {
        SetBkMode(dc, TRANSPARENT);
        // Disabled text is drawn twice: white one pixel right and down, then grey in place, which
        // gives an etched look.
        if (disabled) {
            RECT shifted = frame;
            OffsetRect(&shifted, 1, 1);
            SetTextColor(dc, RGB(255, 255, 255));
            DrawTextA(dc, caption, caption.GetLength(), &shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            text_color = RGB(128, 128, 128);
        }
        SetTextColor(dc, text_color);
        DrawTextA(dc, caption, caption.GetLength(), &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (draw->itemState & ODS_FOCUS) {
        // Drawn 3 pixels inside the item's full rectangle, whatever frame was drawn, which for a
        // raised frame is its inner edge.
        RECT focus = draw->rcItem;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}
