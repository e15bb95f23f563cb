// Dialog layout: skip rules, sizing bottom-up, placing top-down with the alignments, and the
// control defaults (window class, style, radio groups).
#include "dlg_layout.h"

#include <algorithm>
#include <cmath>

#include "dlg_dcl.h"
#include "dlg_dcl_dialog.h"
#include "dlg_dcl_item.h"
#include "dlg_dcl_loader.h"
#include "platform/ui/commctrl.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_math.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"

namespace {

// Every control is a visible child; buttons and boxes the user tabs to also take WS_TABSTOP.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD TAB_CHILD = CHILD | WS_TABSTOP;

// One row per control type: window class, style and extended style. Types without a row, such as
// columns, rows and spacers, get the first row from find_control_defaults.
const cl_control_defaults g_control_defaults[] = {
    {DCL_TYPE_PUSH_BUTTON, DCL_CLASS_BUTTON, TAB_CHILD | BS_PUSHBUTTON, 0},
    {DCL_TYPE_IMAGE_BOX, DCL_CLASS_BUTTON, CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_ICON_BUTTON, DCL_CLASS_BUTTON, CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_IMAGE_BUTTON, DCL_CLASS_BUTTON, CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_COLOR_BOX, DCL_CLASS_BUTTON, TAB_CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_COLOR_BUTTON, DCL_CLASS_BUTTON, TAB_CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_TEXT_BUTTON, DCL_CLASS_BUTTON, TAB_CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_CHECK_BOX, DCL_CLASS_BUTTON, TAB_CHILD | WS_GROUP | BS_AUTOCHECKBOX, 0},
    {DCL_TYPE_CMENU, DCL_CLASS_BUTTON, CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_COMBO_BOX, DCL_CLASS_COMBOBOX,
     TAB_CHILD | WS_GROUP | WS_VSCROLL | CBS_SORT | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST, 0},
    {DCL_TYPE_TEXT, DCL_CLASS_STATIC, CHILD | SS_LEFT, 0},
    {DCL_TYPE_DIALOG, 0, 0, 0},
    {DCL_TYPE_EDIT_BOX, DCL_CLASS_EDIT, TAB_CHILD | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {DCL_TYPE_RICHEDIT_BOX, DCL_CLASS_RICHEDIT, TAB_CHILD | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {DCL_TYPE_HTML_BOX, DCL_CLASS_HTML_EDIT, TAB_CHILD | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {DCL_TYPE_VALUE_BOX, DCL_CLASS_BUTTON, TAB_CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_WINDOW_BOX, DCL_CLASS_BUTTON, CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_PLAIN_STATIC, DCL_CLASS_STATIC, CHILD | SS_SIMPLE, 0},
    {DCL_TYPE_GROUP_ROW, DCL_CLASS_BUTTON, CHILD | BS_GROUPBOX, 0},
    {DCL_TYPE_GROUP_COLUMN, DCL_CLASS_BUTTON, CHILD | BS_GROUPBOX, 0},
    {DCL_TYPE_LIST_BOX, DCL_CLASS_LISTBOX, TAB_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, WS_EX_CLIENTEDGE},
    {DCL_TYPE_SELECTION_LIST_BOX, DCL_CLASS_LISTBOX, TAB_CHILD | LBS_MULTIPLESEL | LBS_NOREDRAW | LBS_NOTIFY,
     WS_EX_CLIENTEDGE},
    {DCL_TYPE_LIST_TREE, DCL_CLASS_TREEVIEW, TAB_CHILD | TVS_EDITLABELS | TVS_LINESATROOT | TVS_HASLINES,
     WS_EX_CLIENTEDGE},
    {DCL_TYPE_LIST_TREE_NOCHK, DCL_CLASS_TREEVIEW, TAB_CHILD | TVS_EDITLABELS | TVS_LINESATROOT | TVS_HASLINES,
     WS_EX_CLIENTEDGE},
    {DCL_TYPE_THUMBNAIL_BOX, DCL_CLASS_LISTBOX, TAB_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
    {DCL_TYPE_RADIO_BUTTON, DCL_CLASS_BUTTON, CHILD | BS_AUTORADIOBUTTON, 0},
    {DCL_TYPE_TAB_CTRL, DCL_CLASS_TAB, CHILD | TCS_MULTILINE, WS_EX_CLIENTEDGE},
    {DCL_TYPE_BUTTON_TAB_CONTROL, DCL_CLASS_BUTTON_TAB, CHILD, WS_EX_CLIENTEDGE},
    {DCL_TYPE_SLIDER, DCL_CLASS_BUTTON, TAB_CHILD | BS_OWNERDRAW, 0},
    {DCL_TYPE_PROGRESS, DCL_CLASS_PROGRESS, TAB_CHILD, WS_EX_CLIENTEDGE},
};

bool label_given(const cl_dcl_item* item) { return !item->dcl_data.label.IsEmpty(); }

int global_int(const CString& name) { return get_global_variable_array().get_global_int(name, true, 0); }

// An empty string gives '\0', which matches none of the alignment letters tested below.
char first_char(const CString& text) { return text.IsEmpty() ? '\0' : text[0]; }

// A length in dialog units, cut toward zero and held to what a dialog can hold: the file's sizes
// may be any real, and sums over many children any size.
int trunc_int(double v) { return clamp_to_int(v, -DIALOG_UNITS_LIMIT, DIALOG_UNITS_LIMIT); }
int dlu_sum(long long v) { return int(std::clamp<long long>(v, -DIALOG_UNITS_LIMIT, DIALOG_UNITS_LIMIT)); }

// Eight dialog units per text line, rounded: 1.1 lines gives 8.8, which becomes 9.
int lines_to_dlu(double lines) { return trunc_int(round_nearest(lines * 8)); }

// The skip rules of one item; the include rules can show it after all.
bool skip_by_rules(const cl_dcl_data& d)
{
    // A debug-only item is always a skip candidate. Otherwise it becomes one when any named "not"
    // global is 0 or any named plain global is non-zero. Either include rule then brings it back:
    // with skip_if_global X and include_if_global Y, both globals 1, the item is shown.
    bool skip = d.skip_if_not_debug != 0;
    if (!skip) {
        for (const CString* n : {&d.skip_if_not_global, &d.skip_if_not_global2, &d.skip_if_not_global3,
                                 &d.skip_if_not_global4, &d.skip_if_not_global5})
            if (!n->IsEmpty() && global_int(*n) == 0) {
                skip = true;
                break;
            }
    }
    if (!skip) {
        for (const CString* n : {&d.skip_if_global, &d.skip_if_global2, &d.skip_if_global3, &d.skip_if_global4,
                                 &d.skip_if_global5})
            if (!n->IsEmpty() && global_int(*n) != 0) {
                skip = true;
                break;
            }
    }
    if (skip) {
        if (!d.include_if_global.IsEmpty() && global_int(d.include_if_global) != 0)
            skip = false;
        else if (!d.include_if_not_global.IsEmpty() && global_int(d.include_if_not_global) == 0)
            skip = false;
    }
    return skip;
}

void set_skip_all(cl_dcl_item* item, bool skip)
{
    // The whole subtree gets the parent's value, overriding the children's own flags. size_item
    // can still turn a false flag to true through each child's own rules.
    for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) {
        c->skip = skip;
        set_skip_all(c, skip);
    }
}

// The type defaults of a leaf (each attribute only when not given).
void apply_leaf_defaults(cl_dcl_item* item)
{
    cl_dcl_data& d = item->dcl_data;
    bool labelled = label_given(item);
    // A default replaces only a value that is exactly 0, so any size written in the file is kept.
    auto dflt = [](double& v, double value) {
        if (v == 0) v = value;
    };
    switch (item->control_type) {
    case DCL_TYPE_CHECK_BOX:
    case DCL_TYPE_IMAGE_BOX:
    case DCL_TYPE_RADIO_BUTTON:
        dflt(d.height, 1.1);
        break;
    case DCL_TYPE_COLOR_BOX:
    case DCL_TYPE_COLOR_BUTTON:
        dflt(d.height, 1.8);
        dflt(d.characters, 8);
        break;
    case DCL_TYPE_COMBO_BOX:
        dflt(d.combo_height, 4);
        dflt(d.characters, 8);
        dflt(d.height, 1.5);
        if (labelled) {
            // A combo box with a label puts the label above (position 2), with 1.2 extra lines for
            // it.
            d.height += 1.2;
            d.label_position = 2;
        }
        break;
    case DCL_TYPE_EDIT_BOX:
    case DCL_TYPE_VALUE_BOX:
    case DCL_TYPE_RICHEDIT_BOX:
    case DCL_TYPE_HTML_BOX:
        d.nosizey = 1;
        if (labelled) d.label_position = 1;
        dflt(d.height, 1.6);
        dflt(d.characters, 8);
        break;
    case DCL_TYPE_IMAGE_BUTTON:
    case DCL_TYPE_ICON_BUTTON:
        d.nosizex = 1;
        d.nosizey = 1;
        dflt(d.width, 4);
        // The default height is half the width: the default width 4 gives height 2.
        dflt(d.height, d.width * 0.5);
        break;
    case DCL_TYPE_CMENU:
        dflt(d.width, 3);
        dflt(d.height, 2);
        d.nosizex = 1;
        d.nosizey = 1;
        break;
    case DCL_TYPE_PUSH_BUTTON:
    case DCL_TYPE_RETIREMENT_BUTTON:
    case DCL_TYPE_TEXT_BUTTON:
        d.nosizex = 1;
        d.nosizey = 1;
        dflt(d.height, 1.7);
        break;
    case DCL_TYPE_BUTTON_TAB_CONTROL:
        // The pane width is taken from the width as written, before any default; the list height
        // rule below then applies too.
        dflt(d.control_pane_width, d.width / 6);
        [[fallthrough]];
    case DCL_TYPE_LIST_BOX:
    case DCL_TYPE_TAB_CTRL:
    case DCL_TYPE_LIST_TREE:
    case DCL_TYPE_LIST_TREE_NOCHK:
    case DCL_TYPE_SELECTION_LIST_BOX:
        // One line per value plus 1.5: five values give 6.5 lines.
        dflt(d.height, item->get_dcl_value_count() + 1.5);
        if (labelled) {
            d.height += 1.1;
            d.label_position = 2;
        }
        break;
    case DCL_TYPE_TEXT:
        if (d.height == 0) {
            int breaks = 0;
            // Counts the two-character sequence backslash-n in the label. "A\nB\nC" has 2 breaks,
            // giving 1.1 + 2.3 = 3.4 lines; with font_size 28 this doubles to 6.8.
            for (int p = d.label.Find("\\n"); p >= 0; p = d.label.Find("\\n", p + 2)) ++breaks;
            d.height = 1.1 + 1.15 * breaks;
            if (d.font_size > 0) d.height *= d.font_size / 14.0;
        }
        break;
    case DCL_TYPE_WINDOW_BOX:
    case DCL_TYPE_PLAIN_STATIC:
        if (labelled) d.label_position = 2;
        [[fallthrough]];
    case DCL_TYPE_THUMBNAIL_BOX:
        dflt(d.height, 8);
        dflt(d.width, 24);
        break;
    case DCL_TYPE_SLIDER:
        d.nosizey = 1;
        if (labelled) d.label_position = 1;
        dflt(d.height, 1.6);
        dflt(d.characters, 4);
        dflt(d.slider_bar_width, 10);
        // ±99999999 marks an unset limit, which gets the range 0 to 100.
        if (d.min_value == -99999999.0) d.min_value = 0;
        if (d.max_value == 99999999.0) d.max_value = 100;
        if (d.slider_bar_split_pos == 0 && d.format != "R") d.format = "I";
        if (d.tics == 0) d.tics = 10;
        break;
    case DCL_TYPE_PROGRESS:
        if (labelled) d.label_position = 1;
        dflt(d.height, 2);
        dflt(d.characters, 20);
        if (d.min_value == -99999999.0) d.min_value = 0;
        if (d.max_value == 99999999.0) d.max_value = 100;
        if (d.tics == 0) d.tics = 10;
        break;
    case DCL_TYPE_DATE_BOX:
    case DCL_TYPE_TIME_BOX:
        dflt(d.height, 1.8);
        break;
    default:
        break;
    }
}

// The collapsed spacing of a child on each side: the near side against the running margin.
struct spacing {
    int l, t, r, b;
};

// Margins collapse instead of adding: each side takes the larger of the two margins that meet.
// Along the group's orientation, the near side meets near_margin, which is the group's inner
// margin for the first child and the previous sibling's far outer margin after that. For example,
// if the previous sibling has bottom margin 3 and the child has top margin 1, then t is 3.
spacing child_spacing(const cl_dcl_item* group, const cl_dcl_item* c, int near_margin)
{
    spacing s;
    if (group->orientation == 0) {
        s.t = std::max(near_margin, c->outer[1]);
        s.l = std::max(group->inner[0], c->outer[0]);
        s.r = std::max(group->inner[2], c->outer[2]);
        s.b = std::max(group->inner[3], c->outer[3]);
    } else {
        s.l = std::max(near_margin, c->outer[0]);
        s.t = std::max(group->inner[1], c->outer[1]);
        s.r = std::max(group->inner[2], c->outer[2]);
        s.b = std::max(group->inner[3], c->outer[3]);
    }
    return s;
}

// The children's extent along the group's orientation, last far margin included.
int children_extent(const cl_dcl_item* group)
{
    // For example, a column with inner margins 2 and two children of height 10 with outer margins
    // 1: the first adds 2 + 10, the second 1 + 10, and the end adds max(2, 1) = 2, for 25 in all.
    long long extent = 0;
    int near_margin = group->orientation == 0 ? group->inner[1] : group->inner[0];
    const cl_dcl_item* last = nullptr;
    for (const cl_dcl_item* c = group->first_child; c; c = c->next_sibling) {
        spacing s = child_spacing(group, c, near_margin);
        if (group->orientation == 0) {
            extent += c->height + s.t;
            near_margin = c->outer[3];
        } else {
            extent += c->width + s.l;
            near_margin = c->outer[2];
        }
        last = c;
    }
    if (last)
        extent += group->orientation == 0 ? std::max(group->inner[3], last->outer[3])
                                          : std::max(group->inner[2], last->outer[2]);
    // Summed in 64 bits and then clamped, so many large children cannot overflow.
    return dlu_sum(extent);
}

}  // namespace

const cl_control_defaults* find_control_defaults(UINT control_type)
{
    for (const cl_control_defaults& row : g_control_defaults)
        if (row.control_type == control_type) return &row;
    // Unknown types fall back to the first row, the push button.
    return &g_control_defaults[0];
}

void get_label_size(cl_dcl_dialog& dialog, const cl_dcl_item* item, int* width, int* height)
{
    const CString& label = item->dcl_data.label;
    // An empty label still takes one line (8 units) of height, with no width.
    if (label.IsEmpty()) {
        *width = 0;
        *height = 8;
        return;
    }
    // The fonts are the dialog's: its attributes are those of the outermost item.
    const cl_dcl_item* dialog_item = item;
    while (dialog_item->parent) dialog_item = dialog_item->parent;
    // The label is split at each literal backslash-n. The width is that of the widest piece and
    // the height is 8 per piece: "ab\ncd" is 16 high.
    int w = 0, pieces = 0, start = 0;
    for (;;) {
        int p = label.Find("\\n", start);
        CString piece = p < 0 ? label.Mid(start) : label.Mid(start, p - start);
        w = std::max(w, dialog.text_width_dlu(piece, dialog_item->dcl_data));
        ++pieces;
        if (p < 0) break;
        start = p + 2;
    }
    *width = w;
    *height = 8 * pieces;
}

// Sizes bottom-up. Children are sized before their group, whose extent is then built from theirs.
// It must run before place_item, which uses these sizes.
void size_item(cl_dcl_dialog& dialog, cl_dcl_item* item)
{
    cl_dcl_data& d = item->dcl_data;
    // Macros are expanded before the label is measured, so the size fits the text that is shown.
    d.label = current_application_data.expand_macros(d.label);
    item->inner[0] = dlu_sum(d.imargx);
    // runtime_int_3 and runtime_int_4 widen only the top and bottom inner margins.
    item->inner[1] = dlu_sum(dlu_sum(d.imargy) + d.runtime_int_3);
    item->inner[2] = dlu_sum(d.imargx);
    item->inner[3] = dlu_sum(dlu_sum(d.imargy) + d.runtime_int_4);
    item->outer[0] = item->outer[2] = dlu_sum(d.margx);
    item->outer[1] = item->outer[3] = dlu_sum(d.margy);
    // A container lays out its children as a row (orientation 1); anything else lays them out as a
    // column.
    item->orientation = item->is_container ? 1 : 0;
    if (!item->skip) item->skip = skip_by_rules(d);

    if (item->first_child) {
        // Along the orientation, the size starts from control_width or control_height, and each
        // child's extent is added to it. Across it, the size is replaced by the widest child.
        item->width = item->control_width;
        item->height = item->control_height;
        // The skip state is pushed down before the children are sized, so a skipped group takes
        // its whole subtree with it at zero size.
        set_skip_all(item, item->skip);
        if (item->skip) {
            item->width = item->height = 0;
            return;
        }
        for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) size_item(dialog, c);
        int across = 0;
        for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) {
            spacing s = child_spacing(item, c, item->orientation == 0 ? item->inner[1] : item->inner[0]);
            // Across the orientation only the group's inner margin competes with the child's.
            int l = std::max(item->inner[0], c->outer[0]), r = std::max(item->inner[2], c->outer[2]);
            int t = std::max(item->inner[1], c->outer[1]), b = std::max(item->inner[3], c->outer[3]);
            (void)s;
            if (item->orientation == 0)
                across = std::max(across, dlu_sum(0LL + c->width + l + r));
            else
                across = std::max(across, dlu_sum(0LL + c->height + t + b));
        }
        if (item->orientation == 0)
            item->width = across;
        else
            item->height = across;
        int near_margin = item->orientation == 0 ? item->inner[1] : item->inner[0];
        cl_dcl_item* last = nullptr;
        for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) {
            spacing s = child_spacing(item, c, near_margin);
            if (item->orientation == 0) {
                // A child narrower than the column is stretched to fill it unless nosizex is set:
                // in a column 100 wide with side spacing 2 and 2, a 60-wide child becomes 96.
                if (c->width + s.l + s.r < item->width && !c->dcl_data.nosizex) c->width = item->width - s.l - s.r;
                item->height = dlu_sum(0LL + item->height + c->height + s.t);
                near_margin = c->outer[3];
            } else {
                // The same rule for rows, in height, unless nosizey is set.
                if (c->height + s.t + s.b < item->height && !c->dcl_data.nosizey) c->height = item->height - s.t - s.b;
                item->width = dlu_sum(0LL + item->width + c->width + s.l);
                near_margin = c->outer[2];
            }
            last = c;
        }
        if (last) {
            // The far side ends with the larger of the group's inner margin and the last child's
            // outer margin, matching children_extent.
            if (item->orientation == 0)
                item->height = dlu_sum(0LL + item->height + std::max(item->inner[3], last->outer[3]));
            else
                item->width = dlu_sum(0LL + item->width + std::max(item->inner[2], last->outer[2]));
        }
        return;
    }
    if (item->skip) {
        item->width = item->height = 0;
        return;
    }
    apply_leaf_defaults(item);
    int wl = 0, hl = 0;
    get_label_size(dialog, item, &wl, &hl);
    // Without width or characters, the control is the label width plus 8 units.
    int cw = wl + 8;
    if (d.width > 0) {
        // width is in characters of 4 units: 10 gives 40. The percentage in
        // icomm_translation_size_increase then grows labelled controls, so 25 turns 40 into 50.
        cw = trunc_int(d.width * 4);
        if (label_given(item) || item->control_type == DCL_TYPE_IMAGE_BUTTON) {
            int increase = 0;
            if (cl_variable_base* v = get_global_variable_array().lookup_global("icomm_translation_size_increase"))
                increase = v->get_int_value();
            cw = trunc_int((increase + 100.0) * 0.01 * cw);
        }
    } else {
        // With characters 8 and a 20-unit label, the width is 32 + 8 + 20 + 8 = 68. Check boxes
        // and radio buttons add 8 more for the box.
        if (d.characters > 0) cw = trunc_int(d.characters * 4 + 8 + wl + 8);
        if (item->control_type == DCL_TYPE_CHECK_BOX || item->control_type == DCL_TYPE_RADIO_BUTTON) cw += 8;
        if (item->control_type == DCL_TYPE_VALUE_BOX || item->control_type == DCL_TYPE_SLIDER) {
            // Value boxes and sliders add 2 units, plus 7 per slider, then 4 units per bar
            // character plus 2.
            cw = dlu_sum(2LL + cw + 7LL * d.sliders);
            if (d.slider_bar_width > 0) cw = trunc_int(d.slider_bar_width * 4 + 2 + cw);
        }
    }
    // An explicit height in lines wins; otherwise the label height is used.
    int ch = d.height > 0 ? lines_to_dlu(d.height) : hl;
    item->control_width = cw;
    item->control_height = ch;
    // The item's full size adds its inner margins on both sides to the control's own size.
    item->width = dlu_sum(0LL + cw + item->inner[0] + item->inner[2]);
    item->height = dlu_sum(0LL + ch + item->inner[1] + item->inner[3]);
}

// Places top-down from the sizes of size_item. Each child is placed at its collapsed spacing, and
// its own children are placed in turn.
void place_item(cl_dcl_item* item, int x, int y)
{
    item->x = x;
    item->y = y;
    if (!item->first_child) return;
    int extent = children_extent(item);
    int cx = x, cy = y;
    // In a column, the children's block goes to the bottom for 'b', the top for 't', and is
    // centred vertically otherwise. In a row it is centred for 'c', right for 'r', and left
    // otherwise.
    char a = first_char(item->dcl_data.align);
    if (item->orientation == 0) {
        if (a == 'b')
            cy = y + item->height - extent;
        else if (a != 't')
            cy = y + (item->height - extent) / 2;
    } else {
        if (a == 'c')
            cx = x + (item->width - extent) / 2;
        else if (a == 'r')
            cx = x + item->width - extent;
    }
    int near_margin = item->orientation == 0 ? item->inner[1] : item->inner[0];
    for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) {
        spacing s = child_spacing(item, c, near_margin);
        char ca = first_char(c->dcl_data.align);
        if (item->orientation == 0) {
            int shift = 0;
            // A child is shifted within a column only when it is narrower than the column. Left is
            // the default; 'c' centres it between the side spacings.
            if (c->width + s.l + s.r < item->width) {
                if (ca == 'c')
                    shift = (item->width - s.r - s.l - c->width) / 2;
                else if (ca == 'r')
                    shift = item->width - s.r - c->width;
            }
            place_item(c, cx + s.l + shift, cy + s.t);
            cy = dlu_sum(0LL + cy + c->height + s.t);
            near_margin = c->outer[3];
        } else {
            int shift = 0;
            // In a row a shorter child is centred vertically unless it asks for 'b' or 't'.
            if (c->height + s.t + s.b < item->height) {
                if (ca == 'b')
                    shift = item->height - s.b - c->height;
                else if (ca != 't')
                    shift = (item->height - s.b - s.t - c->height) / 2;
            }
            place_item(c, cx + s.l, cy + s.t + shift);
            // The position advances by the child's size and its near spacing only. The next
            // child's spacing collapses with this child's far margin.
            cx = dlu_sum(0LL + cx + c->width + s.l);
            near_margin = c->outer[2];
        }
    }
}

namespace {

// The radio group being formed while the defaults are assigned in tree order.
struct radio_groups {
    // new_group is raised by each group or row that does not set nogroup. open means a chain of
    // radio buttons is being linked.
    bool new_group = true;
    bool open = false;
    cl_dcl_item* first = nullptr;
    cl_dcl_item* last = nullptr;
};

// Runs after place_item: rect is built from the placed position and size. Children are handled in
// tree order after their parent, so the radio state carries across siblings and into nested
// groups.
void set_item_defaults(radio_groups& radio, cl_dcl_item* item)
{
    cl_dcl_data& d = item->dcl_data;
    // "(*)" marks debug-only controls in both the window text and the label.
    if (d.skip_if_not_debug) d.label += "(*)";
    item->text = d.label;
    // The window text keeps '&' for the mnemonic. The label loses only its first '&'.
    if (int amp = d.label.Find('&'); amp >= 0) d.label.Delete(amp, 1);
    item->rect = RECT{item->x, item->y, item->x + item->width, item->y + item->height};
    item->defaults = find_control_defaults(item->control_type);
    item->style = item->defaults->style;
    if (d.owner_draw) item->style |= BS_OWNERDRAW;
    item->has_control = true;
    auto new_group = [&] {
        if (!d.nogroup) radio.new_group = true;
    };
    switch (item->control_type) {
    // Structural items get no window.
    case 0:
    case DCL_TYPE_DIALOG:
    case DCL_TYPE_SPACER:
    case DCL_TYPE_TRANSLATED:
        item->has_control = false;
        break;
    case DCL_TYPE_COLUMN:
        item->has_control = false;
        new_group();
        if (d.group_alignment.IsEmpty()) d.group_alignment = "left";
        break;
    case DCL_TYPE_GROUP_COLUMN:
        new_group();
        if (d.group_alignment.IsEmpty()) d.group_alignment = "left";
        break;
    case DCL_TYPE_GROUP_ROW:
        new_group();
        break;
    case DCL_TYPE_ROW:
    case DCL_TYPE_BUTTON_ROW:
        item->has_control = false;
        new_group();
        break;
    case DCL_TYPE_PUSH_BUTTON:
        if (d.text_just.IsEmpty()) {
            item->style &= ~DWORD(BS_DEFPUSHBUTTON | BS_CHECKBOX);
            if (first_char(d.align) == 'l') item->style |= BS_LEFT;
        }
        break;
    case DCL_TYPE_COMBO_BOX: {
        // edit set to 1 turns the drop-down list into an editable drop-down.
        if (d.edit == 1) item->style = (item->style & ~DWORD(CBS_DROPDOWNLIST)) | CBS_DROPDOWN;
        // The rect's bottom becomes the open list's bottom. combo_height 4 gives 50 units; without
        // it, 3 values give 42 and no values give 50.
        int drop = d.combo_height > 0 ? trunc_int(d.combo_height * 8 + 18)
                                      : (item->get_dcl_value_count() > 0 ? 8 * item->get_dcl_value_count() + 18 : 50);
        item->rect.bottom = item->rect.top + drop;
        break;
    }
    case DCL_TYPE_EDIT_BOX:
        if (d.multi_line) {
            if (d.nowrap)
                item->style |= WS_VSCROLL | WS_HSCROLL | ES_WANTRETURN | ES_AUTOHSCROLL | ES_MULTILINE;
            else
                item->style = (item->style | WS_VSCROLL | ES_WANTRETURN | ES_MULTILINE) & ~DWORD(ES_AUTOHSCROLL);
        }
        break;
    case DCL_TYPE_RADIO_BUTTON:
        // Only the first radio button after a group start gets WS_GROUP. Each button then links to
        // the chain's first button, and the previous button links forward: for three buttons,
        // first to second to third, each with radio_first set to the first.
        if (radio.new_group) {
            item->style |= WS_GROUP;
            radio.new_group = false;
            radio.open = false;
        }
        if (!radio.open) {
            radio.open = true;
            radio.first = item;
            radio.last = nullptr;
        }
        item->radio_first = radio.first;
        if (radio.last) radio.last->radio_next = item;
        radio.last = item;
        break;
    case DCL_TYPE_RETIREMENT_BUTTON:
        d.retire = 1;
        break;
    case DCL_TYPE_TEXT: {
        // Each literal backslash-n becomes a real line break in the window text, and any break
        // makes the text multi-line.
        int breaks = item->text.Replace("\\n", "\n");
        if (breaks > 0) d.multi_line = 1;
        if (d.text_just.IsEmpty()) {
            item->style &= ~DWORD(SS_CENTER | SS_RIGHT);
            char a = first_char(d.align);
            if (a == 'c') item->style |= SS_CENTER;
            else if (a == 'r') item->style |= SS_RIGHT;
        } else {
            // The second character of text_just chooses the alignment: 'r' right, 'l' left,
            // anything else centred.
            char j = d.text_just.GetLength() > 1 ? d.text_just[1] : '\0';
            if (j == 'r') item->style |= SS_RIGHT;
            else if (j != 'l') item->style |= SS_CENTER;
        }
        // Single-line text is centred vertically within its rect.
        if (!d.multi_line) item->style |= SS_CENTERIMAGE;
        break;
    }
    default:
        break;
    }
    // Unknown types go into the running compile's error list when one is in progress; otherwise
    // they are reported directly. Such an item gets the first row and no window.
    if (item->control_type == DCL_TYPE_INCLUDE || item->control_type > DCL_TYPE_LAST) {
        if (g_current_dcl_loader)
            g_current_dcl_loader->dlg_error("UNKNOWN CONTROL: " + item->name + " " + item->dump_item());
        else
            ZERROR("UNKNOWN CONTROL: %s %s", item->name.GetString(), item->dump_item().GetString());
        item->defaults = &g_control_defaults[0];
        item->has_control = false;
    }
    // Any other windowed control starts a new tab group and closes the open radio chain, so the
    // next radio button starts a new chain.
    if (item->has_control && item->control_type != DCL_TYPE_RADIO_BUTTON && !d.nogroup) {
        radio.open = false;
        item->style |= WS_GROUP;
    }
    for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) set_item_defaults(radio, c);
}

}  // namespace

void set_control_defaults(cl_dcl_item* root)
{
    // One radio state serves the whole tree, so a chain can continue across nested items until
    // something closes it.
    radio_groups radio;
    set_item_defaults(radio, root);
}
