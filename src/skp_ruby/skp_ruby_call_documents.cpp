// Ruby methods of the model documents: rich-text signs (their storage in an entity's
// attributes, editing and making them), and the plot-to-PDF options.
#include "skp_ruby_call.h"
#include "zev/documents/skp_dll_plot_to_pdf.h"
#include "zev/documents/skp_dll_rtf.h"

// call-seq: dll_call_get_chunks_from_sketchup(entity) -> true or false
//
// Reads the sign stored in the entity's "zev_sign" attributes into the module's sign; false
// when the stored text is incomplete or does not decompress.
static VALUE dll_call_get_chunks_from_sketchup(VALUE self, VALUE entity)
{
    return VOSTOOLS_CALL(dll_call_get_chunks_from_sketchup,
                         [&] { return cl_ruby::bool_to_value(get_rtf_data().get_chunks_from_sketchup(entity)); });
}
ZEV_RUBY_METHOD(dll_call_get_chunks_from_sketchup, 1);

// call-seq: dll_call_store_chunks_in_sketchup(entity) -> true
//
// Stores the module's sign in the entity's "zev_sign" attributes.
static VALUE dll_call_store_chunks_in_sketchup(VALUE self, VALUE entity)
{
    return VOSTOOLS_CALL(dll_call_store_chunks_in_sketchup,
                         [&] { return cl_ruby::bool_to_value(get_rtf_data().store_chunks_in_sketchup(entity)); });
}
ZEV_RUBY_METHOD(dll_call_store_chunks_in_sketchup, 1);

// call-seq: dll_call_edit_sign(sign_name, colour_text) -> true or false
//
// Edits the sign read before with dll_call_get_chunks_from_sketchup in the sign dialog (and its
// editor): true when the user placed it and its document was read back, ready to be stored.
static VALUE dll_call_edit_sign(VALUE self, VALUE sign_name, VALUE colour_text)
{
    return VOSTOOLS_CALL(dll_call_edit_sign, [&] {
        CString name, colour;
        get_cl_ruby()->value_to_CString(name, sign_name);
        get_cl_ruby()->value_to_CString(colour, colour_text);
        return cl_ruby::bool_to_value(edit_sign(name, colour));
    });
}
ZEV_RUBY_METHOD(dll_call_edit_sign, 2);

// call-seq: dll_call_rtf_to_png(sign_name, colour, try_number) -> true or false
//
// Makes a new sign in the sign dialog (try 1 starts afresh): true when its document was read,
// ready to be stored; the picture is the setting srtf_image_file, its size rrtf_sign_width and
// rrtf_sign_height.
static VALUE dll_call_rtf_to_png(VALUE self, VALUE sign_name, VALUE colour, VALUE try_number)
{
    return VOSTOOLS_CALL(dll_call_rtf_to_png, [&] {
        CString name;
        get_cl_ruby()->value_to_CString(name, sign_name);
        COLORREF c = get_cl_ruby()->value_to_COLORREF(colour);
        int tries = get_cl_ruby()->value_to_int(try_number);
        return cl_ruby::bool_to_value(rtf_to_png(name, c, tries));
    });
}
ZEV_RUBY_METHOD(dll_call_rtf_to_png, 3);

// call-seq: dll_call_plot_to_pdf -> Integer
//
// Opens the plot options dialog "vostools_plot_to_pdf": 1 when the options were accepted (the
// setting icdoc_plot_mode is then 1), 2 when cancelled, 0 when it could not be shown.
static VALUE dll_call_plot_to_pdf(VALUE self)
{
    return VOSTOOLS_CALL(call_plot_to_pdf, [&] { return cl_ruby::int_to_value(call_plot_to_pdf()); });
}
ZEV_RUBY_METHOD(dll_call_plot_to_pdf, 0);
