// The textual description of a built dialog that the corpus tests compare.
#include <cstdio>
#include <typeinfo>

#include "dcl_fixture.h"
#include "zev/dialogs/zev_dialog_controls.h"

namespace {

// The casts are tried in order and the first match wins. An item that matches none of them is
// described as "item".
const char* class_of(cl_dialog_item* item)
{
    if (dynamic_cast<cl_image_box*>(item)) return "image_box";
    if (dynamic_cast<cl_value_box*>(item)) return "value_box";
    if (dynamic_cast<cl_tab_ctrl_box*>(item)) return "tab_ctrl_box";
    if (dynamic_cast<cl_tree_ctrl_box*>(item)) return "tree_ctrl_box";
    if (dynamic_cast<cl_thumbnail_box*>(item)) return "thumbnail_box";
    if (dynamic_cast<dlg_selection_list_box*>(item)) return "selection_list_box";
    if (dynamic_cast<cl_date_ctrl_box*>(item)) return "date_ctrl_box";
    if (dynamic_cast<cl_dlg_progress_bar*>(item)) return "progress_bar";
    if (dynamic_cast<cl_richedit_box*>(item)) return "richedit_box";
    if (dynamic_cast<cl_html_box*>(item)) return "html_box";
    return "item";
}

// The fields the dialog file set: those that differ from a new item of the same type (whose
// record holds the type's margins and what it takes from its parent).
std::string field_differences(cl_dialog_item* item)
{
    cl_dcl_data& d = item->dcl_data;
    // The moveable defaults are zeroed while the baseline takes its type defaults, then restored.
    // This keeps any values a test set out of the baseline, so only fields the dialog file changed
    // show as differences.
    double saved_x = g_dcl_moveable_x_default, saved_y = g_dcl_moveable_y_default;
    g_dcl_moveable_x_default = g_dcl_moveable_y_default = 0.0;
    cl_dialog_item baseline(item->name, item->control_type, nullptr);
    // The parent is needed only while set_type_defaults copies what the type takes from it; it is
    // detached afterwards.
    baseline.parent = item->parent;
    baseline.set_type_defaults();
    baseline.parent = nullptr;
    cl_dcl_data& fresh = baseline.dcl_data;
    g_dcl_moveable_x_default = saved_x;
    g_dcl_moveable_y_default = saved_y;
    std::string out;
    char buf[64];
    // Fields 1 through 198 are walked by number. field_address gives each field's storage and
    // kind, and only the item's own kind decides how both are compared.
    for (int n = 1; n <= 198; ++n) {
        dcl_field_kind kind, fresh_kind;
        void* a = d.field_address(n, &kind);
        void* b = fresh.field_address(n, &fresh_kind);
        std::string name = "f" + std::to_string(n);
        // A field is printed under the keyword of the first table entry that maps to it and has a
        // token class from 262 to 268 other than 264. Without such an entry it is printed as "f"
        // plus its number, for example f37.
        for (int r = 0; r < DCL_KEYWORD_COUNT; ++r) {
            const cl_dcl_keyword& k = dcl_keyword_table[r];
            if (k.field == unsigned(n) && k.token_class >= 262 && k.token_class != 264 && k.token_class <= 268) {
                name = k.keyword;
                break;
            }
        }
        // Only text, int, flag and double fields are compared; any other kind is skipped. Each
        // field that differs is appended as " name=value", with text in quotes.
        switch (kind) {
        case DCL_FIELD_TEXT:
            if (*static_cast<CString*>(a) != *static_cast<CString*>(b))
                out += " " + name + "=\"" + static_cast<CString*>(a)->str() + "\"";
            break;
        case DCL_FIELD_INT:
            if (*static_cast<int*>(a) != *static_cast<int*>(b))
                out += " " + name + "=" + std::to_string(*static_cast<int*>(a));
            break;
        case DCL_FIELD_FLAG:
            if (*static_cast<BYTE*>(a) != *static_cast<BYTE*>(b))
                out += " " + name + "=" + std::to_string(*static_cast<BYTE*>(a));
            break;
        case DCL_FIELD_DOUBLE:
            if (*static_cast<double*>(a) != *static_cast<double*>(b)) {
                // %g writes doubles without trailing zeros: 1.5 prints as 1.5 and 2.0 as 2.
                std::snprintf(buf, sizeof buf, "%g", *static_cast<double*>(a));
                out += " " + name + "=" + buf;
            }
            break;
        default: break;
        }
    }
    return out;
}

}  // namespace

std::string dcl_describe(cl_dialog_item* item, int indent)
{
    // These names are indexed by command-list position, so their order must follow
    // item->command_lists; the loop below reads DCL_COMMAND_LIST_COUNT of them.
    static const char* const lists[] = {"command", "double_click_command", "right_click_command",
                                        "list_box_hdr_command", "mouse_move_command", "exit_command",
                                        "reset_command", "arrow_command", "cr_command", "init_command",
                                        "post_init_command", "cleanup_command", "tab_command", "finish_command",
                                        "slider_end_command", "edit_command"};
    // Each nesting level indents two more spaces; values and commands get two spaces beyond their
    // item.
    std::string pad(size_t(indent) * 2, ' ');
    std::string out = pad + class_of(item) + " type=" + std::to_string(item->control_type) + " name=" +
                      item->name.str() + " ctl=" + std::to_string(item->control_id) + field_differences(item);
    // Item-level flags appear only when they are nonzero, so the usual items carry none.
    if (item->modeless) out += " modeless=" + std::to_string(item->modeless);
    if (item->always_on_top) out += " always_on_top=" + std::to_string(item->always_on_top);
    if (item->minimizable) out += " minimizable=" + std::to_string(item->minimizable);
    out += "\n";
    for (const cl_dcl_value& v : item->dcl_values) {
        out += pad + "  value \"" + v.text.str() + "\" = " + std::to_string(v.value);
        // A filter is printed only when has_filter is set, which tells a filter of 0 apart from no
        // filter.
        if (v.has_filter) out += " filter " + std::to_string(v.filter);
        out += "\n";
    }
    for (int i = 0; i < DCL_COMMAND_LIST_COUNT; ++i) {
        for (cl_dialog_command_line* line : item->command_lists[i].lines) {
            out += pad + "  " + lists[i] + ": " + line->name.str() + "(";
            bool first = true;
            for (cl_dcl_parameter* p : line->parameters) {
                // Parameters are quoted and comma-separated, and a type 2 parameter is prefixed
                // with "var ". A line dc_x with a plain "a" and a type 2 "b" prints as dc_x("a",
                // var "b").
                out += (first ? "" : ", ") + std::string(p->type == 2 ? "var " : "") + "\"" + p->text.str() + "\"";
                first = false;
            }
            // A line with a null entry is marked "[no entry]".
            out += line->entry ? ")\n" : ") [no entry]\n";
        }
    }
    // Children are followed through first_child and next_sibling, so the output lists the subtree
    // depth-first in sibling order.
    for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) out += dcl_describe(as_dialog_item(c), indent + 1);
    return out;
}
