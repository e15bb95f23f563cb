// Ruby methods that pack a folder into a zip file and unpack a zip file into a folder.
#include "skp_ruby_call.h"
#include "zev/archive/zev_zip_folder.h"

// call-seq: dll_call_create_folder_from_zip_file(zip_file, folder) -> true or false
static VALUE dll_call_create_folder_from_zip_file(VALUE self, VALUE zip_file, VALUE folder)
{
    return ZUZE_CALL(dll_call_create_folder_from_zip_file, [&] {
        CString zip, target;
        get_cl_ruby()->value_to_CString(zip, zip_file);
        get_cl_ruby()->value_to_CString(target, folder);
        return cl_ruby::bool_to_value(create_folder_from_zip_file(zip, target));
    });
}
ZEV_RUBY_METHOD(dll_call_create_folder_from_zip_file, 2);

// call-seq: dll_call_create_zip_file_from_folder(folder, zip_file) -> true or false
static VALUE dll_call_create_zip_file_from_folder(VALUE self, VALUE folder, VALUE zip_file)
{
    return ZUZE_CALL(dll_call_create_zip_file_from_folder, [&] {
        CString source, zip;
        get_cl_ruby()->value_to_CString(source, folder);
        get_cl_ruby()->value_to_CString(zip, zip_file);
        return cl_ruby::bool_to_value(create_zip_file_from_folder(source, zip));
    });
}
ZEV_RUBY_METHOD(dll_call_create_zip_file_from_folder, 2);
