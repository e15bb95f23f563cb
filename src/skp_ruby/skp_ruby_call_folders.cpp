// Ruby methods for the well-known folders and for asking the user for a file or a folder.
#include "skp_ruby_call.h"
#include "zev/base/zev_std_browse.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_windows.h"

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

// call-seq: dll_call_browse_file(title, initial_file, mode, kind) -> String
//
// Asks the user for a file: kind 1 an existing file, 2 any file name (both in an open
// dialog), anything else a file to save. The mode names the filter ("image", "text", ... or
// an extension). "" when the user cancels.
static VALUE dll_call_browse_file(VALUE self, VALUE title, VALUE initial_file, VALUE mode, VALUE kind)
{
    return ZUZE_CALL(dll_call_browse_file, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString t = r.value_to_string(title);
        CString initial = r.value_to_string(initial_file);
        CString m = r.value_to_string(mode);
        int k = r.value_to_int(kind);
        int dialog_kind = k == 1 ? 0 : k == 2 ? 1 : 2;
        CString result;
        browse_for_file(get_parent_window(), t, initial, result, m, dialog_kind);
        return cl_ruby::CString_to_value(result);
    });
}
ZEV_RUBY_METHOD(dll_call_browse_file, 4);

// call-seq: dll_call_browse_for_folder(title, initial_folder) -> String
//
// Asks the user for a folder; "" when the user cancels.
static VALUE dll_call_browse_for_folder(VALUE self, VALUE title, VALUE initial_folder)
{
    return ZUZE_CALL(dll_call_browse_for_folder, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString t = r.value_to_string(title);
        CString initial = r.value_to_string(initial_folder);
        CString result;
        browse_for_folder(get_parent_window(), t, initial, result);
        return cl_ruby::CString_to_value(result);
    });
}
ZEV_RUBY_METHOD(dll_call_browse_for_folder, 2);
