// Ruby methods for the module's folders and version, the install target folder, file guards
// and launching a file with its program.
#include "skp_ruby_call.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/skp_ruby_launch.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_std_registry.h"
#include "zev/base/zev_trace.h"

// call-seq: dll_call_set_application_folder(folder, unused) -> true
//
// The folder get_application_folder answers from now on.
static VALUE dll_call_set_application_folder(VALUE self, VALUE folder, VALUE unused)
{
    return ZUZE_CALL(dll_call_set_application_folder, [&] {
        CString text = get_cl_ruby()->value_to_string(folder);
        if (cl_skp_dll_app* app = get_skp_dll_app()) app->m_application_folder = text;
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_set_application_folder, 2);

// call-seq: dll_call_get_exe_folder -> String (the folder of the module's own file)
static VALUE dll_call_get_exe_folder(VALUE self)
{
    return ZUZE_CALL(dll_call_get_exe_folder, [&] { return cl_ruby::CString_to_value(get_module_folder()); });
}
ZEV_RUBY_METHOD(dll_call_get_exe_folder, 0);

// call-seq: dll_call_get_module_version(path) -> String
//
// The version text of the file's version block, with its name.
static VALUE dll_call_get_module_version(VALUE self, VALUE path)
{
    return ZUZE_CALL(dll_call_get_module_version, [&] {
        return cl_ruby::CString_to_value(get_application_version(get_cl_ruby()->value_to_string(path), true));
    });
}
ZEV_RUBY_METHOD(dll_call_get_module_version, 1);

// call-seq: dll_call_check_file_for_write(file, ask, retry, loud) -> true or false
//
// True when the file can be created (an existing one is deleted). ask and retry count as set
// unless false (nil counts as set); loud false keeps a failure quiet.
static VALUE dll_call_check_file_for_write(VALUE self, VALUE file, VALUE ask, VALUE retry, VALUE loud)
{
    return ZUZE_CALL(dll_call_check_file_for_write, [&] {
        CString name = get_cl_ruby()->value_to_string(file);
        return cl_ruby::bool_to_value(
            check_file_for_write(name, "ruby file", ask != Qfalse, retry != Qfalse, loud == Qfalse));
    });
}
ZEV_RUBY_METHOD(dll_call_check_file_for_write, 4);

// call-seq: dll_call_define_shortcuts -> true (nothing to define)
static VALUE dll_call_define_shortcuts(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_define_shortcuts, [&] { return Qtrue; });
}
ZEV_RUBY_METHOD(dll_call_define_shortcuts, 0);

// call-seq: dll_call_get_install_target_dir(maker, product) -> String
//
// The folder where the maker's product is installed, from the registry ("" when unknown).
static VALUE dll_call_get_install_target_dir(VALUE self, VALUE maker, VALUE product)
{
    return ZUZE_CALL(dll_call_get_install_target_dir, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString m = r.value_to_string(maker);
        CString p = r.value_to_string(product);
        return cl_ruby::CString_to_value(get_product_location(m, p));
    });
}
ZEV_RUBY_METHOD(dll_call_get_install_target_dir, 2);

// call-seq: dll_call_launch_file_dialog(file, what, direct) -> nil
//
// Opens the file with the program remembered or registered for its extension (direct), else
// offers the launch dialog. A missing file is reported.
static VALUE dll_call_launch_file_dialog(VALUE self, VALUE file, VALUE what, VALUE direct)
{
    return ZUZE_CALL(dll_call_launch_file_dialog, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString f = r.value_to_string(file);
        CString w = r.value_to_string(what);
        launch_file_dialog(f, w, r.value_to_bool(direct));
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_launch_file_dialog, 3);

// call-seq: dll_call_execute_command(text, program, number1, number2) -> Integer
//
// Writes "<temporary folder><application>_debug.bat" (a batch file that starts the program,
// for support), starts the program and answers the handle of the progress window it opened
// within a second ("ZEV_Progress", told so by messages 45001 and 45002), else 0.
static VALUE dll_call_execute_command(VALUE self, VALUE text, VALUE program, VALUE number1, VALUE number2)
{
    return ZUZE_CALL(dll_call_execute_command, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString t = r.value_to_string(text);
        CString path = r.value_to_string(program);
        int n1 = r.value_to_int(number1);
        int n2 = r.value_to_int(number2);
        CString batch;
        batch.Format("%s%s_debug.bat", get_temporary_directory().GetString(), current_application_data.name.GetString());
        cl_output_file out;
        if (out.open(batch, 1)) {
            out.write_formatted("%s\n", "rem - run this batch file if requested by customer support");
            out.write_formatted("%s\n", path.GetString());
            out.Close();
            ZNOTE("BATCH FILE: '%s'", batch.GetString());
        }
        HWND found = execute_command(t, path, n1, n2);
        return cl_ruby::int_to_value(int(reinterpret_cast<intptr_t>(found)));
    });
}
ZEV_RUBY_METHOD(dll_call_execute_command, 4);
