// What commands, Ruby and other dialogs reach a running dialog through: control lookups by sid,
// the setters and getters of control values, radio groups, enabling and hiding, the title, and
// the refresh that re-shows the globals and applies the disable rules up the parent chain.
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"

namespace {

// Check boxes and push buttons count as well as radio buttons, so get_item_radio walks a run of
// mixed button kinds as one group.
bool is_button_type(UINT t)
{
    return t == DCL_TYPE_CHECK_BOX || t == DCL_TYPE_PUSH_BUTTON || t == DCL_TYPE_RADIO_BUTTON;
}

}  // namespace

// Linear search over the items that returns the first exact sid match, so with duplicate sids the
// item added earlier wins; an empty sid never matches, not even items that have no sid.
cl_dialog_item* cl_dynamic_dialog::get_control(CString sid) const
{
    if (sid.IsEmpty()) return nullptr;
    for (cl_dialog_item* item : items)
        if (item && !item->dcl_data.sid.IsEmpty() && item->dcl_data.sid == sid) return item;
    return nullptr;
}

// The parent counts only while it is still a live window and also appears in the table of open
// dialogs; a parent that is a plain window yields null.
cl_dynamic_dialog* cl_dynamic_dialog::get_parent_dialog() const
{
    if (!parent || !parent->GetSafeHwnd() || !IsWindow(parent->GetSafeHwnd())) return nullptr;
    for (cl_dynamic_dialog* d : get_dialog_table().dialogs())
        if (d == parent) return d;
    return nullptr;
}

// An unknown sid gives an empty string, the same as a control that holds no text.
CString cl_dynamic_dialog::get_item_text(CString sid) const
{
    cl_dialog_item* item = get_control(sid);
    return item ? item->get_item_text() : CString();
}

void cl_dynamic_dialog::set_item_text(CString sid, const CString& value)
{
    if (cl_dialog_item* item = get_control(sid)) item->set_item_text(value);
}

// When the sid is not found, *out is left untouched, so the caller's starting value acts as the
// default.
void cl_dynamic_dialog::get_item_check(CString sid, int* out)
{
    if (cl_dialog_item* item = get_control(sid)) item->get_item_value(out);
}

void cl_dynamic_dialog::set_item_check(CString sid, const int* value)
{
    if (cl_dialog_item* item = get_control(sid)) item->set_item_value(value);
}

void cl_dynamic_dialog::set_item_real(CString sid, double value)
{
    if (cl_dialog_item* item = get_control(sid)) item->set_item_value(value);
}

// Walks from the named button along next_sibling while the siblings are buttons, counting
// positions from zero; the first checked one returns its position plus the group's begin_value.
// Example: begin_value 1 with the third button checked gives 2 + 1 = 3. Returns -1 for an unknown
// sid or when nothing is checked.
int cl_dynamic_dialog::get_item_radio(CString sid)
{
    cl_dialog_item* start = get_control(sid);
    if (!start) return -1;
    int position = 0;
    for (cl_dialog_item* b = start; b && is_button_type(b->control_type); b = as_dialog_item(b->next_sibling), ++position)
        if (b->GetSafeHwnd() && b->SendMessage(BM_GETCHECK, 0, 0) == 1) return position + start->dcl_data.begin_value;
    return -1;
}

// Walks radio_next rather than next_sibling, and passes over non-radio buttons only when they
// carry nogroup; the button at position value - begin_value is checked and every other button is
// unchecked, so an out-of-range value clears the whole group.
void cl_dynamic_dialog::set_item_radio(CString sid, int value)
{
    cl_dialog_item* start = get_control(sid);
    if (!start) return;
    int wanted = value - start->dcl_data.begin_value;
    int n = 0;
    for (cl_dialog_item* b = start;
         b && (b->control_type == DCL_TYPE_RADIO_BUTTON || (b->dcl_data.nogroup && is_button_type(b->control_type)));
         b = as_dialog_item(b->radio_next), ++n)
        if (b->GetSafeHwnd()) b->SendMessage(BM_SETCHECK, n == wanted ? 1 : 0, 0);
}

// Returns 0 with a note for an unknown sid; otherwise returns the item's own result.
int cl_dynamic_dialog::enable_control(CString sid, BOOL enable)
{
    cl_dialog_item* item = get_control(sid);
    if (!item) {
        ZNOTE("control to enable not found: %s sid: %s", name.GetString(), sid.GetString());
        return 0;
    }
    return item->enable_item(enable);
}

// Uses the same lookup and the same 0-on-missing answer as enable_control; the flag reaches
// show_item as a bool.
int cl_dynamic_dialog::hide_control(CString sid, BOOL hide)
{
    cl_dialog_item* item = get_control(sid);
    if (!item) {
        ZNOTE("control to enable not found: %s sid: %s", name.GetString(), sid.GetString());
        return 0;
    }
    return item->show_item(hide != 0);
}

// The title is stored even before the window exists, so load_dialog builds its template with it;
// the window text changes only on a live window.
void cl_dynamic_dialog::set_dialog_title(const CString& new_title)
{
    title = new_title;
    if (m_hWnd && IsWindow(m_hWnd)) SetWindowText(title);
}

// Starting at this dialog and climbing through each parent dialog, pushes variable values into the
// controls with UpdateData(FALSE), then re-evaluates every item's disable rules against the global
// store.
void cl_dynamic_dialog::refresh_dialog()
{
    cl_global_variable_array& store = get_global_variable_array();
    for (cl_dynamic_dialog* d = this; d;) {
        if (d->m_hWnd && IsWindow(d->m_hWnd)) d->UpdateData(FALSE);
        for (cl_dialog_item* item : d->items) {
            if (!item) continue;
            const cl_dcl_data& a = item->dcl_data;
            // An item with no rule keeps whatever enabled state it already has; only items with at
            // least one rule are enabled or disabled here.
            bool has_rule = false, enabled = true;
            // The rules combine with OR: any named disable_if global that reads true is enough to
            // disable the item.
            for (const CString* n : {&a.disable_if_global, &a.disable_if_global2, &a.disable_if_global3})
                if (!n->IsEmpty()) {
                    has_rule = true;
                    if (store.get_global_bool(*n, true, 0)) enabled = false;
                }
            // This is the reverse test: a named global that reads false disables the item.
            for (const CString* n : {&a.disable_if_not_global, &a.disable_if_not_global2, &a.disable_if_not_global3})
                if (!n->IsEmpty()) {
                    has_rule = true;
                    if (!store.get_global_bool(*n, true, 0)) enabled = false;
                }
            // The radio rules disable the item when the named integer global equals 0 (radio0) or
            // 1 (radio1).
            if (!a.disable_if_radio0.IsEmpty()) {
                has_rule = true;
                if (store.get_global_int(a.disable_if_radio0, true, 0) == 0) enabled = false;
            }
            if (!a.disable_if_radio1.IsEmpty()) {
                has_rule = true;
                if (store.get_global_int(a.disable_if_radio1, true, 0) == 1) enabled = false;
            }
            if (has_rule && item->GetSafeHwnd()) item->EnableWindow(enabled);
        }
        // The loop ends at a parent window that is gone, and also at a parent that
        // get_parent_dialog does not find among the open dialogs.
        CWnd* p = d->parent;
        if (!p || !p->GetSafeHwnd() || !IsWindow(p->GetSafeHwnd())) break;
        d = d->get_parent_dialog();
    }
}
