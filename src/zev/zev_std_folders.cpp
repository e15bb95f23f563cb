// Well-known folders and system information.
#include "zev_std_folders.h"

#include <ctime>
#include <cstdlib>

#include "zev_application_data.h"
#include "zev_ruby_unwind.h"
#include "zev_settings_access.h"
#include "zev_std_files.h"
#include "zev_trace.h"

// A boolean setting chooses which of the two product names is returned.
CString get_product_name() { return zev_setting_bool("bquarn_is_cavrel_5d") ? "Cavrel_5D" : "VosTools"; }

CString get_version_code()
{
    CString code;
    // The code is two letters, a number padded to two digits, and a suffix chosen by the current
    // application's product code.
    code.Format("%c%c%02d%s", 'Q', 'D', 28, current_application_data.product_code == "quillo" ? "quillo" : "t");
    return code;
}

CString get_version_text()
{
    CString text;
    // The version text is the version code, then "major.minor", then two empty suffixes.
    text.Format("%s %d.%d%s%s", get_version_code().GetString(), 2, 0, "", "");
    return text;
}

CString get_time_text()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    // The local time is formatted with "%X", the locale's time form. The text is built from the
    // count strftime returns, so a result that does not fit in the buffer gives an empty text.
    localtime_r(&now, &t);
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, "%X", &t);
    return CString(buf, int(n));
}

CString keep_last_text(const char* text)
{
    // The holder is allocated on the first call and is not deleted here. Each call overwrites it,
    // a null text stores an empty one, and the caller receives a copy.
    static CString* last = new CString();
    *last = text ? text : "";
    return *last;
}

CString get_computer_name()
{
    CString name = zev_registry_string(
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName\\ComputerName", "");
    // The registry value is returned in upper case.
    return name.MakeUpper();
}

bool is_developer_machine()
{
    static const char* const machines[] = {"qs-build01", "qs-build02", "qs-dev-anna", "qs-dev-marco", "qs-test-win7",
                                           "qs-test-win10"};
    // The upper-case name is lowered again so that it can be compared exactly with the lower-case
    // list.
    CString name = get_computer_name();
    name.MakeLower();
    for (const char* m : machines)
        if (name == m) return true;
    return false;
}

// These reach the platform's shell folders, module file and version calls.
CString get_appdata_folder() { throw zev_not_built("get_appdata_folder"); }
// These functions throw zev_not_built with their own name instead of returning a value.
CString get_module_folder() { throw zev_not_built("get_module_folder"); }
CString get_windows_version_text() { throw zev_not_built("get_windows_version_text"); }
CString get_application_version(CString, bool) { throw zev_not_built("get_application_version"); }
