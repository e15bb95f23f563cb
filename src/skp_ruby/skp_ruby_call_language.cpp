// Ruby methods for the language handler: loading and writing language files, translating.
#include "skp_ruby_call.h"
#include "zev/base/zev_language_handler.h"

// call-seq: dll_call_load_language_handler(file) -> true or false
//
// Replaces the translation table with the language file's; false when it cannot be read.
static VALUE dll_call_load_language_handler(VALUE self, VALUE file)
{
    return ZUZE_CALL(dll_call_load_language_handler, [&] {
        return cl_ruby::bool_to_value(get_language_handler().load_language_file(get_cl_ruby()->value_to_string(file), true));
    });
}
ZEV_RUBY_METHOD(dll_call_load_language_handler, 1);

// call-seq: dll_call_save_language_handler_strings(file) -> true or false
//
// Writes the translation table as a language file; false when it cannot be written.
static VALUE dll_call_save_language_handler_strings(VALUE self, VALUE file)
{
    return ZUZE_CALL(dll_call_save_language_handler_strings, [&] {
        return cl_ruby::bool_to_value(get_language_handler().write_translation_file(get_cl_ruby()->value_to_string(file)));
    });
}
ZEV_RUBY_METHOD(dll_call_save_language_handler_strings, 1);

// call-seq: dll_call_translate(text) -> String
//
// The text to show for the text (the text itself).
static VALUE dll_call_translate(VALUE self, VALUE text)
{
    return ZUZE_CALL(dll_call_translate, [&] {
        return cl_ruby::CString_to_value(get_language_handler().translate_string(get_cl_ruby()->value_to_string(text)));
    });
}
ZEV_RUBY_METHOD(dll_call_translate, 1);
