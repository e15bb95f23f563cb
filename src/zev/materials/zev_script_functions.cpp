// Running the functions of the extension's own Ruby scripts by name.
#include "zev_script_functions.h"

#include "skp_ruby/skp_ruby.h"

VALUE run_script_function(const char* name, std::initializer_list<CString> arguments)
{
    CStringArray parameters;
    for (const CString& a : arguments) parameters.Add(a);
    return RUN_RB_COMMAND(build_rb_command_call(name, parameters), __FILE__, __LINE__, name);
}
