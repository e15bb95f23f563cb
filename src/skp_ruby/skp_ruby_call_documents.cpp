// Ruby methods of the model documents: a sign's storage in an entity's attributes, and the
// plot-to-PDF options.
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

// call-seq: dll_call_plot_to_pdf -> Integer
//
// Opens the plot options dialog "vostools_plot_to_pdf": 1 when the options were accepted (the
// setting icdoc_plot_mode is then 1), 2 when cancelled, 0 when it could not be shown.
static VALUE dll_call_plot_to_pdf(VALUE self)
{
    return VOSTOOLS_CALL(call_plot_to_pdf, [&] { return cl_ruby::int_to_value(call_plot_to_pdf()); });
}
ZEV_RUBY_METHOD(dll_call_plot_to_pdf, 0);
