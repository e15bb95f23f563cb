// The part search dialog of the component library.
#include "zev_skp_part_search_dlg.h"

#include "platform/gdi.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_windows.h"
#include "zev/dialogs/zev_button_drawing.h"
#include "zev_component_resources.h"
#include "zev_skp_lib_select_dlg.h"

namespace {

// Looks up the display text for this English text through the program's language handler.
CString translate(const char* text) { return get_language_handler().translate(text); }

cl_global_variable_array& store() { return get_global_variable_array(); }

// Stores an integer global, handing the store the address of the local copy of value.
void set_int(const char* name, int value) { store().set_global_int(name, &value, 0); }

}  // namespace

// Maps a selection change in the results list, a click on the Search button, and owner drawing
// (used for the preview control).
BEGIN_MESSAGE_MAP(cl_skp_part_search_dlg, CDialog)
    ON_CONTROL(LBN_SELCHANGE, IDC_PS_RESULTS, &cl_skp_part_search_dlg::OnSelectionChanged)
    ON_BN_CLICKED(IDC_PS_SEARCH, &cl_skp_part_search_dlg::OnSearch)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

cl_skp_part_search_dlg::cl_skp_part_search_dlg(CWnd* parent) : CDialog(IDD_SKP_PART_SEARCH, parent)
{
    zev_register_component_resources();
}

// DDX_Radio stores the zero-based position, within the group that starts at IDC_PS_BY_NUMBER, of
// the checked button in m_search_type.
void cl_skp_part_search_dlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PS_STATUS, m_status);
    DDX_Text(dx, IDC_PS_PATTERN, m_pattern);
    DDX_Radio(dx, IDC_PS_BY_NUMBER, m_search_type);
}

BOOL cl_skp_part_search_dlg::OnInitDialog()
{
    BOOL result = CDialog::OnInitDialog();
    m_icon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_COMPONENT_LIBRARY));
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    m_data = &get_component_libtree_data();
    // Restores the placement saved by OnOK. A stored 0 (never saved) leaves the template's
    // position.
    const int left = store().get_global_int("i_comm_part_left", true, 0);
    const int top = store().get_global_int("i_comm_part_top", true, 0);
    const int width = store().get_global_int("i_comm_part_width", true, 0);
    CRect r;
    GetWindowRect(&r);
    // Width can only grow. With a template width of 300, a stored 400 sets right to left + 400,
    // while a stored 200 is ignored.
    if (width > r.Width()) r.right = r.left + width;
    if (left > 0) r.OffsetRect(left - r.left, 0);
    if (top > 0) r.OffsetRect(0, top - r.top);
    MoveWindow(&r);
    ShowWindow(SW_SHOW);
    if (CWnd* preview = GetDlgItem(IDC_PS_PREVIEW)) preview->ShowWindow(SW_SHOW);
    // Any stored type other than PART_SEARCH_DESCRIPTIONS, including the default 0, gives a search
    // by numbers.
    m_search_type = store().get_global_int("i_comm_part_search_typ", true, 0) == PART_SEARCH_DESCRIPTIONS
                        ? PART_SEARCH_DESCRIPTIONS
                        : PART_SEARCH_NUMBERS;
    m_pattern = store().get_global_String("scomm_search_pattern", true, 0);
    // Pushes the restored type and pattern into the controls, because OnSearch reads them back
    // with UpdateData(TRUE).
    UpdateData(FALSE);
    m_selected = -1;
    // OK stays disabled until a row is picked. The search below then runs at once with the
    // restored pattern.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    OnSearch();
    return result;
}

void cl_skp_part_search_dlg::OnSearch()
{
    UpdateData(TRUE);
    set_int("i_comm_part_search_typ", m_search_type);
    CWnd* list = GetDlgItem(IDC_PS_RESULTS);
    if (list) list->SendMessage(LB_RESETCONTENT, 0, 0);
    if (CWnd* preview = GetDlgItem(IDC_PS_PREVIEW)) preview->Invalidate();
    // The text is plain: searched as it stands, whatever characters it holds.
    const int found = search_component_parts(*m_data, m_pattern, m_search_type);
    // An empty pattern leaves the list cleared, with no rows and no "no matches" message.
    if (m_pattern.IsEmpty()) return;
    m_selected = -1;
    for (int i = 0; i < found && list; ++i) {
        const CString label = m_data->results[i].label();
        LRESULT at = list->SendMessage(LB_ADDSTRING, 0, LPARAM(label.GetString()));
        // The row's item data holds its index in results, so a row maps back to its part whatever
        // position the list box gives it.
        if (at >= 0) list->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    // m_selected is -1 here, so update_preview returns without loading a thumbnail.
    update_preview();
    if (found == 0) {
        CString message;
        message.Format(translate("No matches found for: *%s*").GetString(), m_pattern.GetString());
        do_message_box(message, translate("Item search"), MB_OK, nullptr);
    }
}

void cl_skp_part_search_dlg::OnSelectionChanged()
{
    CWnd* list = GetDlgItem(IDC_PS_RESULTS);
    if (!list) return;
    LRESULT at = list->SendMessage(LB_GETCURSEL, 0, 0);
    // Turns the chosen row back into an index in results, or -1 when no row is selected.
    m_selected = at < 0 ? -1 : int(list->SendMessage(LB_GETITEMDATA, WPARAM(at), 0));
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
    update_preview();
}

void cl_skp_part_search_dlg::update_preview()
{
    CWnd* preview = GetDlgItem(IDC_PS_PREVIEW);
    if (!preview || m_selected < 0 || m_selected >= m_data->results.GetSize()) return;
    // Field 7 holds the thumbnail's file name, relative to the library folder.
    m_thumbnail_file = m_data->results[m_selected].fields[7];
    // Dropped first, so a part with no file, or a missing file, shows a blank preview rather than
    // the previous part's picture.
    m_thumbnail.Destroy();
    const CString file = m_data->library_folder + "\\" + m_thumbnail_file;
    if (!m_thumbnail_file.IsEmpty() && does_file_exist(file, "Thumbnail file", 1)) m_thumbnail = component_file_thumbnail(file);
    preview->Invalidate();
    m_status = m_data->results[m_selected].label();
    UpdateData(FALSE);
}

void cl_skp_part_search_dlg::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    // Only the preview is drawn here. Other owner-drawn controls get the default handling.
    if (id != IDC_PS_PREVIEW) {
        Default();
        return;
    }
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (m_thumbnail.IsValid())
        draw_cbutton_image(draw->hDC, draw->rcItem, nullptr, draw->itemState, m_thumbnail, false, false, "", "");
}

void cl_skp_part_search_dlg::OnOK()
{
    CWnd* list = GetDlgItem(IDC_PS_RESULTS);
    // OnOK re-reads the current row rather than trusting m_selected.
    LRESULT at = list ? list->SendMessage(LB_GETCURSEL, 0, 0) : -1;
    m_selected = at < 0 ? -1 : int(list->SendMessage(LB_GETITEMDATA, WPARAM(at), 0));
    UpdateData(TRUE);
    CRect r;
    GetWindowRect(&r);
    // Placement, index and pattern are saved even when nothing valid is chosen. In that case the
    // dialog stays open, and -1 is stored in i_part_search_index.
    set_int("i_comm_part_left", r.left);
    set_int("i_comm_part_top", r.top);
    set_int("i_comm_part_width", r.Width());
    set_int("i_part_search_index", m_selected);
    store().set_global_String("scomm_search_pattern", m_pattern, 0);
    if (m_selected >= 0 && m_selected < m_data->results.GetSize()) CDialog::OnOK();
}
