// Running the functions of the extension's own Ruby scripts by name.
#include "zev_script_functions.h"

#include "zev/app/zev_host.h"

zev_host_value run_script_function(const char* name, std::initializer_list<CString> arguments)
{
    CStringArray parameters;
    for (const CString& a : arguments) parameters.Add(a);
    return zev_run_script(build_rb_command_call(name, parameters), __FILE__, __LINE__, name);
}
