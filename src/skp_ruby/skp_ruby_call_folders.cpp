// Ruby methods for the well-known folders.
#include "skp_ruby_call.h"
#include "zev/zev_std_folders.h"

// call-seq: dll_call_get_user_folder -> String (the product's folder under the documents folder)
static VALUE dll_call_get_user_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_user_folder, [&] { return cl_ruby::CString_to_value(get_documents_product_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_user_folder, 0);

// call-seq: dll_call_get_my_documents_folder -> String
static VALUE dll_call_get_my_documents_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_my_documents_folder, [&] { return cl_ruby::CString_to_value(get_my_documents_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_my_documents_folder, 0);

// call-seq: dll_call_get_project_folder -> String
static VALUE dll_call_get_project_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_project_folder, [&] { return cl_ruby::CString_to_value(get_project_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_project_folder, 0);

// call-seq: dll_call_get_report_folder -> String or nil (when the folder cannot be made)
static VALUE dll_call_get_report_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_report_folder, [&] {
        CString folder = get_reports_folder();
        return folder.IsEmpty() ? Qnil : cl_ruby::CString_to_value(folder);
    });
}
ZEV_RUBY_METHOD(dll_call_get_report_folder, 0);

// call-seq: dll_call_get_user_app_data_folder -> String (the product's folder under application data)
static VALUE dll_call_get_user_app_data_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_user_app_data_folder,
                     [&] { return cl_ruby::CString_to_value(get_appdata_product_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_user_app_data_folder, 0);

// call-seq: dll_call_get_zev_app_data_folder -> String ("ZEV" under application data)
static VALUE dll_call_get_zev_app_data_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_zev_app_data_folder, [&] { return cl_ruby::CString_to_value(get_appdata_zev_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_zev_app_data_folder, 0);

// call-seq: dll_call_get_install_folder -> String
static VALUE dll_call_get_install_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_install_folder, [&] { return cl_ruby::CString_to_value(get_install_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_install_folder, 0);

// call-seq: dll_call_get_zev_user_folder -> String ("ZEV" under the documents folder)
static VALUE dll_call_get_zev_user_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_zev_user_folder, [&] { return cl_ruby::CString_to_value(get_documents_zev_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_zev_user_folder, 0);

// call-seq: dll_call_get_program_files -> String
static VALUE dll_call_get_program_files(VALUE self)
{
    return ZUZE_CALL(dll_call_get_program_files, [&] { return cl_ruby::CString_to_value(get_program_files()); });
}
ZEV_RUBY_METHOD(dll_call_get_program_files, 0);
