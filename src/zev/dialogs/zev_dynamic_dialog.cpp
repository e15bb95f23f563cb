// The run-time dialog's object: construction by name, ownership of its items and prototypes,
// the in-memory template and its run (modal, modeless or as a child pane), the list of open
// dialogs, closing a dialog group, and destruction.
#include "zev_dynamic_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/dlgtemplate.h"
#include "zev_dialog_controls.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_tip_wnd.h"
#include "zev/base/zev_trace.h"

// The destructor sets g_click_dialog_alive false when the dialog g_click_dialog points to is
// destroyed.
cl_dynamic_dialog* g_click_dialog = nullptr;
bool g_click_dialog_alive = false;
CString g_arrow_key_text;

BEGIN_MESSAGE_MAP(cl_dynamic_dialog, CDialog)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DRAWITEM()
    ON_WM_HSCROLL()
    ON_WM_HELPINFO()
    ON_WM_NCCREATE()
    ON_WM_DROPFILES()
    ON_NOTIFY_RANGE(HDN_ITEMCLICKA, 0, 0xFFFFFFFF, &cl_dynamic_dialog::OnHeaderItemClick)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &cl_dynamic_dialog::OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, &cl_dynamic_dialog::OnToolTipText)
    ON_MESSAGE(ZEV_WM_INIT_HTML, &cl_dynamic_dialog::init_html)
END_MESSAGE_MAP()

// ---- the list of open dialogs ---------------------------------------------------------------------

cl_dialog_table& get_dialog_table()
{
    // The table is allocated on first use and never freed, so it outlives any dialog that removes
    // itself during teardown.
    static cl_dialog_table* table = new cl_dialog_table;
    return *table;
}

// Removes only the first match; a dialog that is not listed is ignored, so the destructor,
// PostNcDestroy and load_dialog can all call this.
void cl_dialog_table::remove_dialog(cl_dynamic_dialog* dialog)
{
    auto it = std::find(m_list.begin(), m_list.end(), dialog);
    if (it != m_list.end()) m_list.erase(it);
}

cl_dynamic_dialog* cl_dialog_table::find_dialog(const CString& name) const
{
    // With duplicate names the first dialog listed wins.
    for (cl_dynamic_dialog* d : m_list)
        if (d->name == name) return d;
    return nullptr;
}

bool cl_dialog_table::contains(const cl_dynamic_dialog* dialog) const
{
    return std::find(m_list.begin(), m_list.end(), dialog) != m_list.end();
}

// A null name is looked up as the empty name.
cl_dynamic_dialog* find_open_dialog(const char* name) { return get_dialog_table().find_dialog(name ? name : ""); }

void close_dialog_group(const CString& class_name)
{
    // Each pass cancels the first matching dialog that is not yet marked, with the passes capped
    // at 10000; an empty class_name matches every dialog.
    for (int guard = 0; guard < 10000; ++guard) {
        cl_dynamic_dialog* target = nullptr;
        for (cl_dynamic_dialog* d : get_dialog_table().dialogs())
            if (!d->cancelled && (class_name.IsEmpty() || d->dialog_item.dcl_data.class_name == class_name)) {
                target = d;
                break;
            }
        if (!target) return;
        // The list is scanned again on every pass because OnCancel can remove dialogs from it.
        target->OnCancel();
        // A dialog that refuses to close is not asked again.
        if (get_dialog_table().contains(target)) target->cancelled = true;
    }
}

// ---- construction and destruction -----------------------------------------------------------------

cl_dynamic_dialog::cl_dynamic_dialog(CWnd* parent_window, const CString& application_name, const CString& name)
    : cl_dcl_dialog(name, application_name), parent(parent_window), dialog_item(name, DCL_TYPE_DIALOG, nullptr)
{
    // The dialog's own item is registered among the items as well; the destructor skips it because
    // it is a member and not heap-allocated.
    dialog_item.index = add_item(&dialog_item);
    tip_window = new CTipWnd;
    second_tip_window = new CTipWnd;
    // Dialogs picked by name get a fixed caption and system-menu style; the second group is also
    // made an MDI child, and the last accepts RPC drops.
    if (name == "lumivex_zwcad_start_rendering") {
        template_style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    } else if (name == "zodizodar_settings" || name == "lumivex_background_size" || name == "lumivex_material_params") {
        template_style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
        template_ex_style = WS_EX_MDICHILD;
    } else if (name == "kwodll_get_rpc_obj") {
        accepts_rpc_drop = true;
    }
}

cl_dynamic_dialog::~cl_dynamic_dialog()
{
    if (g_click_dialog == this) g_click_dialog_alive = false;
    get_dialog_table().remove_dialog(this);
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    delete tip_window;
    tip_window = nullptr;
    delete second_tip_window;
    second_tip_window = nullptr;
    // Items are deleted in reverse order, skipping dialog_item, and each slot is nulled.
    for (int i = items.GetSize() - 1; i >= 0; --i) {
        if (items[i] != &dialog_item) delete items[i];
        items[i] = nullptr;
    }
    // The font is deleted only when OnCreate created it.
    if (font_owned) delete font;
    font = nullptr;
    // The variables map owns its values and deletes each one.
    POSITION pos = variables.GetStartPosition();
    while (pos) {
        CString key;
        cl_variable_base* v = nullptr;
        variables.GetNextAssoc(pos, key, v);
        delete v;
    }
    variables.RemoveAll();
}

// ---- the template -----------------------------------------------------------------------------------

void cl_dynamic_dialog::get_template_rect(RECT* out) const
{
    out->left = template_x;
    out->top = template_y;
    out->right = template_x + template_cx;
    out->bottom = template_y + template_cy;
}

void cl_dynamic_dialog::set_template_rect(const RECT& r)
{
    // Template coordinates are 16-bit, so each value is clamped to the short range; e.g. a width
    // of 40000 becomes 32767.
    auto clamp16 = [](long v) { return static_cast<short>(std::clamp<long>(v, -32768, 32767)); };
    template_x = clamp16(r.left);
    template_y = clamp16(r.top);
    template_cx = clamp16(r.right - r.left);
    template_cy = clamp16(r.bottom - r.top);
}

// Grows the template so it contains r; a right or bottom edge that grows gets 5 extra units, a
// left or top edge does not. E.g. a right edge of 100 with r.right 120 becomes 125.
void cl_dynamic_dialog::extend_dialog_rect(const RECT& r)
{
    RECT t;
    get_template_rect(&t);
    t.left = std::min(t.left, r.left);
    t.top = std::min(t.top, r.top);
    if (r.right > t.right) t.right = r.right + 5;
    if (r.bottom > t.bottom) t.bottom = r.bottom + 5;
    set_template_rect(t);
}

int cl_dynamic_dialog::load_dialog()
{
    cl_dcl_data& d = dialog_item.dcl_data;
    // Opening a dialog that has a class first closes the open dialogs of that class.
    if (!d.class_name.IsEmpty()) close_dialog_group(d.class_name);
    // Properties dialogs, and status dialogs that are not main dialogs, are forced to be modeless
    // and fixed.
    if ((!d.main_dialog && d.status_dialog) || d.properties_dialog) {
        dialog_item.modeless = 1;
        d.fixed_location = 1;
    }
    DWORD style = template_style;
    // With mode 0, a fixed modeless dialog with a parent becomes an inset child pane (DS_CONTROL);
    // any other fixed dialog becomes a bordered popup.
    if (d.fixed_location && mode == 0) {
        if (dialog_item.modeless && parent) {
            style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
            RECT t;
            get_template_rect(&t);
            // A main dialog moves its top down by 4 and its height shrinks by 4, e.g. template_cy
            // 100 gives 96; a status dialog is inset 4 at the left and 1 at the top; any other
            // dialog shifts by orgx and orgy.
            if (d.main_dialog) {
                t.top += 4;
                t.bottom = t.top + (template_cy - 4);
            } else if (d.status_dialog) {
                t.left += 4;
                t.top += 1;
                t.right = t.left + (template_cx - 4);
                t.bottom = t.top + (template_cy - 3);
            } else {
                t.left += d.orgx;
                t.right += d.orgx;
                t.top += d.orgy;
                t.bottom += d.orgy;
            }
            set_template_rect(t);
        } else {
            style = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_MODALFRAME | DS_SETFONT;
        }
    }
    if (dialog_item.minimizable) style |= WS_MINIMIZEBOX;
    CString face = get_dialog_face_name(d);
    if (font_point_size == 0) font_point_size = get_dialog_point_size(d);
    zev_dialog_template tmpl(style, template_ex_style, template_x, template_y, template_cx, template_cy,
                             title.GetString(), font_point_size, face.GetString());
    if (!parent) parent = zev_dialog_host_window();
    // The static initialiser runs zev_dialog_install_driver_names once per process, on the first
    // load.
    static const bool names_installed = (zev_dialog_install_driver_names(), true);
    (void)names_installed;
    if (dialog_item.modeless) {
        // Because the dialog is listed before CreateIndirect, lookups by name during its own
        // creation messages find it.
        get_dialog_table().add(this);
        if (CreateIndirect(tmpl.get(), parent)) return 1;
        // No window will ever take it off the list.
        get_dialog_table().remove_dialog(this);
        return 0;
    }
    // For a modal run the table entry lasts only for DoModal.
    InitModalIndirect(tmpl.get(), parent);
    get_dialog_table().add(this);
    // The shared flag stays readable if the dialog is destroyed during DoModal; only while it
    // reads true is the object touched afterwards.
    std::shared_ptr<bool> alive = zev_alive;
    int result = -1;
    try {
        result = static_cast<int>(DoModal());
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZNOTE("Error while running modal dialog: %s", name.GetString());
        result = -1;
    }
    if (*alive) {
        // m_lpDialogTemplate points into tmpl, a local that is about to go out of scope, so it is
        // cleared.
        m_lpDialogTemplate = nullptr;
        get_dialog_table().remove_dialog(this);
    }
    return result;
}

void cl_dynamic_dialog::PostNcDestroy()
{
    get_dialog_table().remove_dialog(this);
    // Modeless dialogs delete themselves once their window is gone; modal ones are not deleted
    // here.
    if (dialog_item.modeless) delete this;
}

CString get_dialog_face_name(const cl_dcl_data& dialog_data)
{
    // An empty face name falls back to MS Shell Dlg, and a longer name is cut to 32 characters.
    return dialog_data.face_name.IsEmpty() ? CString("MS Shell Dlg") : dialog_data.face_name.Left(32);
}

WORD get_dialog_point_size(const cl_dcl_data& dialog_data)
{
    // A font size that is zero or negative falls back to 8 points.
    return static_cast<WORD>(dialog_data.font_size > 0 ? dialog_data.font_size : 8);
}

LOGFONTA get_dialog_control_font(const cl_dcl_data& dialog_data)
{
    LOGFONTA lf{};
    strncpy(lf.lfFaceName, get_dialog_face_name(dialog_data).GetString(), sizeof lf.lfFaceName - 1);
    // The height is font_size + 6, or 14 by default, times the DPI factor; e.g. size 8 at factor
    // 1.5 gives 21.
    lf.lfHeight = static_cast<LONG>((dialog_data.font_size > 0 ? dialog_data.font_size + 6 : 14) * get_dpi_factor());
    return lf;
}

int cl_dynamic_dialog::OnCreate(LPCREATESTRUCT create)
{
    int r = CWnd::OnCreate(create);
    if (r == -1) return -1;
    // When a font already exists it is kept, the case is logged, and creation still succeeds.
    if (font) {
        ZERROR("Font already created");
        return 0;
    }
    LOGFONTA lf = get_dialog_control_font(dialog_item.dcl_data);
    auto* f = new CFont;
    f->CreateFontIndirect(&lf);
    font = f;
    // font_owned tells the destructor to delete this font.
    font_owned = 1;
    return 0;
}
