// The control as the language builds it: its type's defaults, its place in the tree, its value
// table and its one-line description.
#include "dlg_dcl_item.h"

#include "dlg_dcl.h"
#include "dlg_dcl_loader.h"
#include "zev/base/zev_trace.h"

// The parent is set only while the type defaults run, so that the item can inherit the parent's
// group alignment and getvals. It is then cleared, so the link is made only by append_to_parent,
// and a null parent leaves it null.
cl_dcl_item::cl_dcl_item(const CString& item_name, UINT type, cl_dcl_item* parent_item)
    : control_type(type), name(item_name)
{
    parent = parent_item;
    set_type_defaults();
    parent = nullptr;
    append_to_parent(parent_item);
}

cl_dcl_item::~cl_dcl_item() { dcl_values.RemoveAll(); }

// A parent's non-empty group_alignment becomes the item's align and passes on to its children;
// otherwise align is "l". The getvals value is inherited, so a push button under a parent with
// getvals 2 keeps 2, and otherwise gets 1.
void cl_dcl_item::set_type_defaults()
{
    cl_dcl_data& d = dcl_data;
    if (parent && !parent->dcl_data.group_alignment.IsEmpty()) {
        d.align = parent->dcl_data.group_alignment;
        d.group_alignment = parent->dcl_data.group_alignment;
    } else {
        d.align = "l";
        d.group_alignment.Empty();
    }
    if (parent && parent->dcl_data.getvals) d.getvals = parent->dcl_data.getvals;
    d.imargx = 3;
    d.imargy = 2;
    d.margx = 3;
    d.margy = 2;
    d.runtime_int_3 = 0;
    d.runtime_int_4 = 0;
    switch (control_type) {
    // These types keep the common margins: imargx 3, imargy 2, margx 3 and margy 2.
    case 0: case DCL_TYPE_DIALOG: case DCL_TYPE_INCLUDE: case DCL_TYPE_TRANSLATED:
        break;
    case DCL_TYPE_COLUMN:
        d.imargx = d.imargy = d.margx = d.margy = 0;
        break;
    // A group row also gets the group column's margins and frame room, and in addition becomes a
    // container.
    case DCL_TYPE_GROUP_ROW:
        is_container = 1;
        [[fallthrough]];
    case DCL_TYPE_GROUP_COLUMN:
        // The frame's caption and bottom edge take room inside the box.
        d.margx = 2;
        d.margy = 2;
        d.runtime_int_3 = 9;
        d.runtime_int_4 = 2;
        break;
    case DCL_TYPE_IMAGE_BOX:
        d.imargx = d.imargy = 0;
        d.nocolor_swap = 1;
        break;
    case DCL_TYPE_PUSH_BUTTON: case DCL_TYPE_RETIREMENT_BUTTON: case DCL_TYPE_TEXT_BUTTON:
        d.align = "c";
        if (d.getvals != 2) d.getvals = 1;
        d.imargx = d.imargy = 0;
        break;
    case DCL_TYPE_CHECK_BOX: case DCL_TYPE_COLOR_BOX: case DCL_TYPE_COMBO_BOX: case DCL_TYPE_EDIT_BOX:
    case DCL_TYPE_IMAGE_BUTTON: case DCL_TYPE_LIST_BOX: case DCL_TYPE_RADIO_BUTTON: case DCL_TYPE_TEXT:
    case DCL_TYPE_VALUE_BOX: case DCL_TYPE_WINDOW_BOX: case DCL_TYPE_PLAIN_STATIC: case DCL_TYPE_TAB_CTRL:
    case DCL_TYPE_COLOR_BUTTON:
    case DCL_TYPE_LIST_TREE: case DCL_TYPE_THUMBNAIL_BOX: case DCL_TYPE_LIST_TREE_NOCHK:
    case DCL_TYPE_ICON_BUTTON: case DCL_TYPE_SLIDER: case DCL_TYPE_SELECTION_LIST_BOX: case DCL_TYPE_DATE_BOX:
    case DCL_TYPE_TIME_BOX: case DCL_TYPE_PROGRESS: case DCL_TYPE_BUTTON_TAB_CONTROL:
    case DCL_TYPE_RICHEDIT_BOX: case DCL_TYPE_CMENU: case DCL_TYPE_HTML_BOX:
        d.imargx = d.imargy = 0;
        break;
    case DCL_TYPE_ROW:
        is_container = 1;
        d.imargx = d.imargy = d.margx = d.margy = 0;
        break;
    case DCL_TYPE_SPACER:
        d.imargx = d.imargy = 0;
        break;
    case DCL_TYPE_BUTTON_ROW:
        is_container = 1;
        d.imargx = d.imargy = d.margx = d.margy = 0;
        d.align = "r";
        d.nosizex = 1;
        d.nosizey = 1;
        break;
    // An unknown type is reported through the active loader, which gives the file position, or
    // else to the trace. The item keeps the common defaults.
    default:
        if (g_current_dcl_loader)
            g_current_dcl_loader->dlg_error("Dialog control type not known: " + name);
        else
            ZERROR("Dialog control type not known: %s", name.GetString());
        break;
    }
}

// Appends in constant time through last_child. The item must not already be linked into another
// parent's list, because its old siblings are not updated.
void cl_dcl_item::append_to_parent(cl_dcl_item* new_parent)
{
    if (!new_parent) return;
    parent = new_parent;
    next_sibling = nullptr;
    if (new_parent->last_child)
        new_parent->last_child->next_sibling = this;
    else
        new_parent->first_child = this;
    new_parent->last_child = this;
}

int cl_dcl_item::add_dcl_value(const cl_dcl_value& value) { return dcl_values.Add(value); }

// An index outside the table gives an empty string.
CString cl_dcl_item::get_dcl_value_text(int i) const
{
    return i >= 0 && i < dcl_values.GetSize() ? dcl_values[i].text : CString();
}

// Builds a one-line trace description: name, sid, skip flag and option global, then the label and
// image when they are set.
CString cl_dcl_item::dump_item() const
{
    CString out;
    out.Format("%s sid: %s: bskip: %d global: %s :", name.GetString(), dcl_data.sid.GetString(), skip ? 1 : 0,
               dcl_data.option_global.GetString());
    if (!dcl_data.label.IsEmpty()) out += " LB: " + dcl_data.label;
    if (!dcl_data.image_name.IsEmpty()) out += " IM: " + dcl_data.image_name;
    return out;
}
