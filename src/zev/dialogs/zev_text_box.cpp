// The text box and the input box: their templates and button pictures, placement kept in
// settings, the layout that follows the window's size, find, copy and the input at the cursor.
#include "zev_text_box.h"

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/ui/dlgtemplate.h"
#include "zev_button_drawing.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"

namespace {

// A 16 x 16 picture: the grey background (192, 192, 192) with a glyph of `ink`.
void register_glyph(UINT id, bool (*ink)(int x, int y))
{
    // Each of the 16 x 16 pixels is black where ink answers true and grey elsewhere;
    // load_button_bitmap later turns that grey into the button face colour.
    zev_register_painted_bitmap(MAKEINTRESOURCEA(id), 16, 16, [ink](int x, int y) { return ink(x, y) ? RGB(0, 0, 0) : RGB(192, 192, 192); });
}

// A magnifying glass: a ring and a handle.
bool find_ink(int x, int y)
{
    // The ring is the points whose squared distance from (6, 6) is 12 to 25, about 3.5 to 5 pixels
    // out; (6, 1) at 25 is on it, (6, 6) at 0 is not.
    int dx = x - 6, dy = y - 6, d = dx * dx + dy * dy;
    if (d >= 12 && d <= 25) return true;
    // The handle is a two-pixel-wide diagonal from (9, 9) down to (14, 15).
    return x >= 9 && x <= 14 && (y == x || y == x + 1);
}

// Two sheets, one over the other.
bool copy_ink(int x, int y)
{
    auto frame = [&](int l, int t, int r, int b) {
        return x >= l && x <= r && y >= t && y <= b && (x == l || x == r || y == t || y == b);
    };
    bool front = frame(6, 5, 14, 15);
    bool inside_front = x > 6 && x < 14 && y > 5 && y < 15;
    // The back sheet's frame is drawn only outside the front sheet's interior, so the front sheet
    // hides it.
    return front || (frame(1, 1, 9, 11) && !inside_front);
}


}  // namespace

void zev_register_text_box_resources()
{
    // Positions and sizes are in dialog units; the find and copy buttons are owner-drawn and get
    // their pictures in OnDrawItem.
    zev_dialog_template box(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 170, 298,
                            "Text", 8, "MS Shell Dlg");
    box.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 123, 277, 41, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    box.add_item(ZEV_DLG_EDIT, "", IDC_ZEV_TEXT_BOX_TEXT, 7, 7, 156, 245,
                 WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    box.add_item(ZEV_DLG_EDIT, "", IDC_ZEV_TEXT_BOX_FIND_TEXT, 7, 277, 76, 14,
                 WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
    box.add_item(ZEV_DLG_BUTTON, "Find", IDC_ZEV_TEXT_BOX_FIND, 83, 277, 16, 14, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
    box.add_item(ZEV_DLG_BUTTON, "Copy", IDC_ZEV_TEXT_BOX_COPY, 102, 277, 16, 14, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
    zev_register_dialog_template(IDD_ZEV_TEXT_BOX, box.get(), box.size());

    zev_dialog_template input(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 220, 62, "Input",
                              8, "MS Shell Dlg");
    input.add_item(ZEV_DLG_STATIC, "", IDC_ZEV_INPUT_BOX_PROMPT, 7, 7, 206, 10, WS_VISIBLE | SS_LEFT);
    input.add_item(ZEV_DLG_EDIT, "", IDC_ZEV_INPUT_BOX_TEXT, 7, 20, 206, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
    input.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 109, 41, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    input.add_item(ZEV_DLG_BUTTON, "Cancel", IDCANCEL, 163, 41, 50, 14, WS_VISIBLE | WS_TABSTOP);
    zev_register_dialog_template(IDD_ZEV_INPUT_BOX, input.get(), input.size());

    register_glyph(IDB_ZEV_TEXT_BOX_FIND, find_ink);
    register_glyph(IDB_ZEV_TEXT_BOX_COPY, copy_ink);
}

bool load_button_bitmap(cl_fast_image& image, UINT id)
{
    // Emptied first, so a failed load leaves no earlier picture behind.
    image.Destroy();
    auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return false;
    image.Attach(bitmap);
    image.reset_pixel_access();
    image.grey_to_button_face();
    return true;
}

// ---- the text box ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_text_box, CDialog)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_ERASEBKGND()
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(IDC_ZEV_TEXT_BOX_FIND, &cl_text_box::OnFind)
    ON_BN_CLICKED(IDC_ZEV_TEXT_BOX_COPY, &cl_text_box::OnCopy)
    ON_EN_CHANGE(IDC_ZEV_TEXT_BOX_TEXT, &cl_text_box::on_text_change)
END_MESSAGE_MAP()

cl_text_box::cl_text_box(CWnd* parent, CString text, CString title) : CDialog(IDD_ZEV_TEXT_BOX, parent)
{
    // The templates are registered on first use, before DoModal needs them.
    if (!zev_find_dialog_template(IDD_ZEV_TEXT_BOX)) zev_register_text_box_resources();
    // For example "a\nb" becomes "a\r\nb", while "a\r\nb\nc" stays as it is.
    if (text.Find("\r\n") < 0) text.Replace("\n", "\r\n");
    int first_end = text.Find("\r\n");
    // A text that starts with a line break (first_end 0) or has none gives no title.
    if (title.IsEmpty() && first_end > 0) title = text.Left(first_end);
    m_text = text;
    m_title = title;
    // The box runs modally inside the constructor; a negative result means the dialog could not be
    // made.
    m_result = int(DoModal());
    if (m_result < 0) ZERROR("Cannot load text box. zev_common.rc2 is probably not included.");
}

cl_text_box::~cl_text_box() = default;

void cl_text_box::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ZEV_TEXT_BOX_TEXT, m_text_control);
    DDX_Text(dx, IDC_ZEV_TEXT_BOX_FIND_TEXT, m_find_text);
}

BOOL cl_text_box::OnInitDialog()
{
    CDialog::OnInitDialog();
    load_button_bitmap(m_find_image, IDB_ZEV_TEXT_BOX_FIND);
    load_button_bitmap(m_copy_image, IDB_ZEV_TEXT_BOX_COPY);
    SetWindowText(m_title);
    m_text_control.SetWindowText(m_text);
    // Hidden while it is moved to its stored place and laid out, so it does not show first at the
    // template's place.
    ShowWindow(SW_HIDE);
    restore_placement();
    layout_controls();
    ShowWindow(SW_SHOW);
    // Set last: while it is 0, the moves and sizes of the initialisation store no rectangle.
    m_initialised = 1;
    return TRUE;
}

void cl_text_box::restore_placement()
{
    auto& globals = get_global_variable_array();
    const int zero = 0;
    const BYTE no = 0;
    for (const char* name : {"icomm_text_box_dialog_x", "icomm_text_box_dialog_y", "icomm_text_box_dialog_wd",
                             "icomm_text_box_dialog_ht"})
        globals.preset_global_int(name, 2, &zero, 0, 0, false, 0);
    globals.preset_global_bool("bcomm_text_box_maximized", 2, &no, 0, 0, false, 0);
    int x = globals.get_global_int("icomm_text_box_dialog_x", false, 2);
    int y = globals.get_global_int("icomm_text_box_dialog_y", false, 2);
    int width = globals.get_global_int("icomm_text_box_dialog_wd", false, 2);
    int height = globals.get_global_int("icomm_text_box_dialog_ht", false, 2);
    // A size under 40 pixels counts as never stored, so the first showing is 320 x 480 at the
    // stored corner (0, 0 by default).
    if (width < 40) width = 320;
    if (height < 40) height = 480;
    RECT r{x, y, x + width, y + height};
    fit_window_to_screen(this, r);
    bool maximized = globals.get_global_bool("bcomm_text_box_maximized", false, 2);
    ShowWindow(maximized ? SW_MAXIMIZE : SW_RESTORE);
}

void cl_text_box::save_placement()
{
    auto& globals = get_global_variable_array();
    const BYTE yes = 1, no = 0;
    // Before initialisation or while minimised the rectangle is not meaningful, so only a
    // maximised state is recorded.
    if (!m_initialised || IsIconic()) {
        if (IsZoomed()) globals.set_global_bool("bcomm_text_box_maximized", &yes, 0);
        return;
    }
    // A maximised window records only the flag, keeping the last normal rectangle for the next
    // restore.
    if (IsZoomed()) {
        globals.set_global_bool("bcomm_text_box_maximized", &yes, 0);
        return;
    }
    RECT r;
    GetWindowRect(&r);
    // A window at the screen's top-left corner is not stored.
    if (r.left == 0 && r.top == 0) return;
    int values[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    const char* names[4] = {"icomm_text_box_dialog_x", "icomm_text_box_dialog_y", "icomm_text_box_dialog_wd",
                            "icomm_text_box_dialog_ht"};
    for (int i = 0; i < 4; ++i) globals.set_global_int(names[i], &values[i], 0);
    globals.set_global_bool("bcomm_text_box_maximized", &no, 0);
}

void cl_text_box::layout_controls()
{
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* find_text = GetDlgItem(IDC_ZEV_TEXT_BOX_FIND_TEXT);
    CWnd* find = GetDlgItem(IDC_ZEV_TEXT_BOX_FIND);
    CWnd* copy = GetDlgItem(IDC_ZEV_TEXT_BOX_COPY);
    CWnd* text = GetDlgItem(IDC_ZEV_TEXT_BOX_TEXT);
    if (!ok || !find_text || !find || !copy || !text) return;
    RECT ok_rect;
    ok->GetWindowRect(&ok_rect);
    // Every control of the bottom row takes the OK button's height; an OK button without size
    // leaves everything where it is.
    int h = ok_rect.bottom - ok_rect.top;
    if (ok_rect.right - ok_rect.left <= 0 || h <= 0) return;
    RECT client;
    GetClientRect(&client);
    int W = client.right - client.left, H = client.bottom - client.top;
    // Example: a client of 300 x 450 with h 22 puts the row at y 424, its controls from x 4 with
    // 4-pixel gaps, and the text at (4, 4) sized 292 x 417.
    int y = H - h - 4;
    int x = 4;
    for (CWnd* c : {find_text, find, copy, ok}) {
        RECT r;
        // Only the size of the window rectangle is used, so its screen coordinates do not matter.
        c->GetWindowRect(&r);
        int w = r.right - r.left;
        c->MoveWindow(x, y, w, h, TRUE);
        c->Invalidate();
        if (c == find) SendMessage(DM_SETDEFID, IDC_ZEV_TEXT_BOX_FIND, 0);  // Enter finds
        x += w + 4;
    }
    text->MoveWindow(4, 4, W - 8, H - h - 11, TRUE);
    // Only a normal window stores its rectangle here; save_placement handles the other states.
    if (m_initialised && !IsIconic() && !IsZoomed()) save_placement();
}

void cl_text_box::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The size grip is redrawn at its new corner before the controls move.
    invalidate_size_grip_fixed(this);
    layout_controls();
}

void cl_text_box::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    save_placement();
}

BOOL cl_text_box::OnEraseBkgnd(CDC* dc)
{
    BOOL answer = CDialog::OnEraseBkgnd(dc);
    // The grip is drawn over the erased background.
    draw_size_grip_fixed(this, dc);
    return answer;
}

void cl_text_box::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    cl_fast_image* image = id == IDC_ZEV_TEXT_BOX_FIND ? &m_find_image : id == IDC_ZEV_TEXT_BOX_COPY ? &m_copy_image : nullptr;
    if (!draw || !image || image->IsNull()) return;  // a picture that did not load leaves its button undrawn
    RECT r = draw->rcItem;
    // The picture is drawn inside a 2-pixel margin of the button.
    InflateRect(&r, -2, -2);
    draw_cbutton_fast_image(draw->hDC, r, nullptr, draw->itemState, *image, false, false, false, "", "");
}

void cl_text_box::OnFind()
{
    UpdateData(TRUE);
    if (m_find_text.IsEmpty()) {
        do_message_box("No text entered for search.", "Find Text", MB_OK, this);
        return;
    }
    if (!m_text_control.m_hWnd) return;
    CString wanted = m_find_text, text;
    // Both texts are lowered, so the search ignores case.
    wanted.MakeLower();
    m_text_control.GetWindowText(text);
    text.MakeLower();
    int start = 0, end = 0;
    m_text_control.GetSel(start, end);
    // The search starts at the selection's end, so each Find goes to the next hit, and with no
    // later hit it goes round once from the start; in "abcab" with "ab" selected at 0 to 2 the
    // next hit is 3, and after that it wraps back to 0.
    int found = text.Find(wanted, end);
    if (found < 0 && end >= 1) found = text.Find(wanted, 0);
    if (found < 0) {
        CString message;
        message.Format("Text: '%s' not found in List", m_find_text.GetString());
        do_message_box(message, "Find Text", MB_OK, this);
        return;
    }
    m_text_control.SetSel(found, found + wanted.GetLength());
}

void cl_text_box::OnCopy()
{
    int start = 0, end = 0;
    m_text_control.GetSel(start, end);
    // The whole text is selected for WM_COPY, then the user's selection is put back.
    m_text_control.SetSel(0, -1, TRUE);
    m_text_control.SendMessage(WM_COPY);
    m_text_control.SetSel(start, end, TRUE);
    do_message_box("Entire list copied to the clipboard.", "Copy Statistics", MB_OK, this);
}

void cl_text_box::OnOK()
{
    UpdateData(TRUE);
    // The edited text is kept in m_text for the caller after the dialog closes.
    m_text_control.GetWindowText(m_text);
    CDialog::OnOK();
}

// ---- the input box -----------------------------------------------------------------------------

cl_input_box::cl_input_box(CWnd* parent) : CDialog(IDD_ZEV_INPUT_BOX, parent)
{
    if (!zev_find_dialog_template(IDD_ZEV_INPUT_BOX)) zev_register_text_box_resources();
}

void cl_input_box::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ZEV_INPUT_BOX_PROMPT, m_prompt);
    DDX_Text(dx, IDC_ZEV_INPUT_BOX_TEXT, m_text);
}

BOOL cl_input_box::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    RECT r;
    GetWindowRect(&r);
    // The box's top-left corner goes to the mouse cursor, keeping its size.
    MoveWindow(cursor.x, cursor.y, r.right - r.left, r.bottom - r.top, TRUE);
    if (CWnd* edit = GetDlgItem(IDC_ZEV_INPUT_BOX_TEXT)) {
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SetFocus();
    }
    // FALSE because the focus was set on the edit here; its whole text is selected so typing
    // replaces it.
    return FALSE;
}
