// ZEV_Bridge's hands on a running dialog's lists, standing in for the commands of the pickers
// that fill them: folders and entries of a tree box, pictures of a thumbnail box, rows of a
// selection list box.
#include <ruby.h>

#include "skp_ruby/skp_ruby_call.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_list_boxes.h"
#include "zev/dialogs/zev_tree_box.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

template <class T>
T* find_item(const CString& dialog_name, const CString& sid)
{
    cl_dynamic_dialog* dialog = find_open_dialog(dialog_name);
    return dialog ? dynamic_cast<T*>(dialog->get_control(sid)) : nullptr;
}

// ZEV_Bridge.tree_add(dialog, sid, folder, entry, value) -> true, or false without that tree:
// the top-level folder (made when missing, none for an empty name), then the entry in it.
VALUE probe_tree_add(VALUE, VALUE dialog, VALUE sid, VALUE folder, VALUE entry, VALUE value)
{
    const char* d = StringValueCStr(dialog);
    const char* s = StringValueCStr(sid);
    const char* f = StringValueCStr(folder);
    const char* e = StringValueCStr(entry);
    const char* v = StringValueCStr(value);
    return ZUZE_CALL(ZEV_Bridge.tree_add, [&]() -> VALUE {
        auto* tree = find_item<cl_tree_ctrl_box>(d, s);
        if (!tree) return Qfalse;
        HTREEITEM parent = nullptr;
        if (*f) {
            parent = tree->tree_ctrl_find_parent(f);
            if (!parent) parent = tree->tree_ctrl_add_parent_sorted(f, nullptr);
        }
        if (*e) tree->tree_ctrl_add_item_sorted(e, parent, v);
        return Qtrue;
    });
}

// ZEV_Bridge.thumbnail_add(dialog, sid, text, picture_file) -> the row's index, or nil when
// there is no such thumbnail box or the picture cannot be read.
VALUE probe_thumbnail_add(VALUE, VALUE dialog, VALUE sid, VALUE text, VALUE file)
{
    const char* d = StringValueCStr(dialog);
    const char* s = StringValueCStr(sid);
    const char* t = StringValueCStr(text);
    const char* p = StringValueCStr(file);
    return ZUZE_CALL(ZEV_Bridge.thumbnail_add, [&]() -> VALUE {
        auto* box = find_item<cl_thumbnail_box>(d, s);
        cl_fast_image picture;
        if (!box || FAILED(picture.Load(p))) return Qnil;
        int row = box->add_picture(t, static_cast<HBITMAP>(picture));
        return row < 0 ? Qnil : INT2NUM(row);
    });
}

// ZEV_Bridge.list_add(dialog, sid, texts) -> the row's index, or nil without that list: a row
// of the texts, one per column (the columns named "1", "2", ... as they are first needed).
VALUE probe_list_add(VALUE, VALUE dialog, VALUE sid, VALUE texts)
{
    const char* d = StringValueCStr(dialog);
    const char* s = StringValueCStr(sid);
    Check_Type(texts, T_ARRAY);
    std::vector<std::string> cells;
    for (long i = 0; i < RARRAY_LEN(texts); ++i) {
        VALUE cell = rb_obj_as_string(rb_ary_entry(texts, i));
        cells.emplace_back(RSTRING_PTR(cell), size_t(RSTRING_LEN(cell)));
    }
    return ZUZE_CALL(ZEV_Bridge.list_add, [&]() -> VALUE {
        auto* box = find_item<dlg_selection_list_box>(d, s);
        if (!box || cells.empty()) return Qnil;
        CListCtrl& list = box->list;
        // A column that is missing answers no to its width.
        for (size_t c = 0; c < cells.size(); ++c)
            if (!list.SendMessage(LVM_SETCOLUMNWIDTH, c, MAKELPARAM(80, 0)))
                list.InsertColumn(static_cast<int>(c), std::to_string(c + 1).c_str(), LVCFMT_LEFT, 80);
        int row = list.InsertItem(list.GetItemCount(), cells[0].c_str());
        for (size_t c = 1; c < cells.size() && row >= 0; ++c) list.SetItemText(row, static_cast<int>(c), cells[c].c_str());
        return row < 0 ? Qnil : INT2NUM(row);
    });
}

}  // namespace

// Adds the list methods to ZEV_Bridge.
void zev_define_controls_probe()
{
    VALUE m = rb_define_module("ZEV_Bridge");
    rb_define_module_function(m, "tree_add", RUBY_METHOD_FUNC(probe_tree_add), 5);
    rb_define_module_function(m, "thumbnail_add", RUBY_METHOD_FUNC(probe_thumbnail_add), 4);
    rb_define_module_function(m, "list_add", RUBY_METHOD_FUNC(probe_list_add), 3);
}
