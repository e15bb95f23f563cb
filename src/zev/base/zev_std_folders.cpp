// Well-known folders and system information.
#include "zev_std_folders.h"

#include <vector>

#include "platform/filefind.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/shell_paths.h"
#include "platform/sysinfo.h"
#include "platform/wintime.h"
#include "zev/app/skp_dll_app.h"

#include <ctime>
#include <cstdlib>

#include "zev/app/zev_application_data.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_settings_access.h"
#include "zev_std_files.h"
#include "zev_trace.h"

// The choice between the two names rests on one boolean setting.
CString get_product_name() { return zev_setting_bool("bquarn_is_cavrel_5d") ? "Cavrel_5D" : "VosTools"; }

CString get_version_code()
{
    CString code;
    // Built from fixed parts: "QD28quillo" when the product code is "quillo", otherwise "QD28t".
    code.Format("%c%c%02d%s", 'Q', 'D', 28, current_application_data.product_code == "quillo" ? "quillo" : "t");
    return code;
}

CString get_version_text()
{
    CString text;
    // With the fixed numbers and empty tails this gives, for example, "QD28t 2.0".
    text.Format("%s %d.%d%s%s", get_version_code().GetString(), 2, 0, "", "");
    return text;
}

CString get_time_text()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    // %X is the locale's time form; the length strftime returns sets the length of the string.
    size_t n = std::strftime(buf, sizeof buf, "%X", &t);
    return CString(buf, int(n));
}

CString keep_last_text(const char* text)
{
    // Allocated once and never freed, so the stored text lasts until the process ends. Each call
    // overwrites it and returns a copy.
    static CString* last = new CString();
    *last = text ? text : "";
    return *last;
}

CString get_computer_name()
{
    CString name = zev_registry_string(
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName\\ComputerName", "");
    // Upper-cased; a missing registry value gives "".
    return name.MakeUpper();
}

bool is_developer_machine()
{
    static const char* const machines[] = {"qs-build01", "qs-build02", "qs-dev-anna", "qs-dev-marco", "qs-test-win7",
                                           "qs-test-win10"};
    CString name = get_computer_name();
    // Lowered again so the comparison with the lower-case list works.
    name.MakeLower();
    for (const char* m : machines)
        if (name == m) return true;
    return false;
}


// ---- folders ---------------------------------------------------------------------------------

namespace {

CString shell_folder(int csidl)
{
    char buf[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE asks the shell to create the folder if it is missing; a failure gives "".
    if (FAILED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf))) return CString();
    return CString(buf);
}

// This module's file in the Windows form ("" when it cannot be had).
CString module_file_name()
{
    std::vector<char> buf(4096, '\0');
    DWORD n = GetModuleFileNameA(zev_this_module(), buf.data(), DWORD(buf.size()));
    // A result that fills the whole buffer may have been cut short, so it is treated as a failure.
    if (n == 0 || n >= buf.size()) return CString();
    return CString(buf.data());
}

// True when the folder holds "appl".
bool holds_appl(const CString& folder)
{
    if (folder.IsEmpty()) return false;
    // Avoids a doubled backslash: both "C:\\App" and "C:\\App\\" give "C:\\App\\appl".
    CString appl = folder + (folder[folder.GetLength() - 1] == '\\' ? "appl" : "\\appl");
    return does_file_exist(appl, "", 1);
}

}  // namespace

CString get_appdata_folder() { return shell_folder(CSIDL_APPDATA); }

CString get_my_documents_folder()
{
    CString folder = shell_folder(CSIDL_PERSONAL);
    // The lookups run in order (shell, registry, application data, temporary folder), each used
    // only when the one before gave "".
    if (folder.IsEmpty())
        folder = zev_registry_string(
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Personal", "");
    if (folder.IsEmpty()) folder = get_appdata_folder();
    if (folder.IsEmpty()) folder = get_temporary_directory();
    return folder;
}

CString get_program_files()
{
    // The x86 folder is tried first; the first one that exists wins.
    for (int csidl : {CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES}) {
        CString folder = shell_folder(csidl);
        if (!folder.IsEmpty() && does_file_exist(folder, "Program Files", 1)) return folder;
    }
    ZERROR("Cannot find Program Files");
    return "c:\\Program Files";
}

CString get_module_folder()
{
    static CString* folder = nullptr;
    // Worked out on the first call and kept for the life of the process.
    if (!folder) {
        CString file = module_file_name();
        int cut = file.ReverseFind('\\');
        folder = new CString(cut >= 0 ? file.Left(cut) : CString());
    }
    return *folder;
}

CString get_install_folder()
{
    const cl_application_data& app = current_application_data;
    CString location = zev_product_location(app.company, app.product_name);
    // The product location is returned only when the module's own file name cannot be had.
    if (location.GetLength() > 0 && location[location.GetLength() - 1] == '\\') location = location.Left(location.GetLength() - 1);
    CString file = module_file_name();
    if (file.IsEmpty()) return location;
    std::vector<char> buf(file.GetString(), file.GetString() + file.GetLength() + 1);
    // PathRemoveFileSpecA changes its buffer in place, so it works on a writable copy of the name.
    PathRemoveFileSpecA(buf.data());
    CString folder = buf.data();
    int cut = folder.ReverseFind('\\');
    CString last = cut >= 0 ? folder.Mid(cut + 1) : folder;
    // A last folder named bin_Zyn or bin_Kwo3 (any case) is dropped: "D:\\P\\bin_Zyn\\m.dll" gives
    // "D:\\P".
    if (cut >= 0 && (last.CompareNoCase("bin_Zyn") == 0 || last.CompareNoCase("bin_Kwo3") == 0)) folder = folder.Left(cut);
    if (folder.GetLength() > 0 && folder[folder.GetLength() - 1] == '\\') folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

CString get_application_folder()
{
    cl_application_data& app = current_application_data;
    CString override_folder = zev_application_folder_override();
    // The search order is the override, then the stored folder, then folders next to the module.
    // The first that holds "appl" wins.
    if (holds_appl(override_folder)) return override_folder;
    if (holds_appl(app.application_folder)) return app.application_folder;

    CString module = get_module_folder();
    if (module.IsEmpty() || module[module.GetLength() - 1] != '\\') module += "\\";
    // The second and third candidates are the same unless the module folder contains "Program
    // Files".
    CString candidates[] = {module + app.application_folder_path, module, module};
    candidates[2].Replace("Program Files", "Program Files (x86)");
    for (const CString& c : candidates) {
        if (holds_appl(c)) {
            // The winner is stored, so later calls stop at the stored-folder check.
            app.application_folder = c;
            return c;
        }
    }
    ZTRACE("Application appl folder not found: %s\\appl", module.GetString());
    // It is an error only when a stored folder had been set; otherwise it is only traced. The
    // module folder is returned either way.
    if (!app.application_folder.IsEmpty()) ZERROR("Application appl folder not found: %s\\appl", module.GetString());
    return module;
}

CString get_application_path(CString subfolder, CString application_name, CString path)
{
    fix_path_slashes(path);
    // A path with a colon or a leading backslash is taken as absolute and returned unchanged.
    if (path.Find(':') >= 0 || (path.GetLength() > 0 && path[0] == '\\')) return path;
    CString base;
    if (!application_name.IsEmpty()) {
        // With application name "x", subfolder "data" and path "a.txt" this builds
        // "<app>\\appl\\x\\data\\a.txt". With no application name it builds "<app>\\data\\a.txt".
        base = get_application_folder() + "\\appl\\" + application_name + "\\";
    } else {
        base = get_application_folder() + "\\";
        // Only the application folder itself is made here, not the subfolder.
        zev_make_sure_directory_exists(base);
    }
    if (!subfolder.IsEmpty()) base += subfolder + "\\";
    return base + path;
}

CString get_appdata_zev_folder()
{
    CString folder = get_appdata_folder() + "\\" + "ZEV";
    // zev_mkdir makes only the last level, and its result is not checked.
    zev_mkdir(folder);
    return folder;
}

CString get_documents_zev_folder()
{
    CString folder = get_my_documents_folder() + "\\" + "ZEV";
    zev_make_sure_directory_exists(folder);
    return folder;
}

CString get_appdata_product_folder()
{
    CString folder = get_appdata_folder() + "\\" + current_application_data.product_name;
    zev_make_sure_directory_exists(folder);
    return folder;
}

CString get_documents_product_folder()
{
    CString folder = get_my_documents_folder() + "\\" + current_application_data.product_name;
    zev_make_sure_directory_exists(folder);
    return folder;
}

CString get_project_folder()
{
    CString folder = zev_setting_string("scomm_project_folder");
    if (folder.IsEmpty()) folder = get_appdata_product_folder();
    // If the folder is missing, only its last level is made.
    if (!does_file_exist(folder, "Project Folder", 1)) zev_mkdir(folder);
    return folder;
}

CString get_reports_folder()
{
    // Setting value 1 chooses "Reports" under the project folder; any other value chooses the
    // documents folder. "" means the folder could not be made.
    CString folder = zev_setting_int("icomm_save_reports_to") == 1 ? get_project_folder() + "\\Reports"
                                                                   : get_my_documents_folder();
    return make_folder(folder, "Reports") ? folder : CString();
}

// ---- system information ----------------------------------------------------------------------

CString get_application_version(CString module_path, bool short_form)
{
    CString path = module_path;
    // On failure the returned text is a message rather than a version, so callers get text either
    // way.
    if (!does_file_exist(path, "", 1)) return "Cannot get version information - file not found: " + path;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) {
        // When there is no version size, the module is loaded without resolving its references to
        // learn its full path, and the size is asked for again.
        if (HMODULE m = LoadLibraryExA(path, nullptr, DONT_RESOLVE_DLL_REFERENCES)) {
            std::vector<char> buf(4096, '\0');
            if (GetModuleFileNameA(m, buf.data(), DWORD(buf.size())) > 0) path = buf.data();
            size = GetFileVersionInfoSizeA(path, &handle);
            FreeLibrary(m);
        }
    }
    if (size == 0) {
        DWORD error = GetLastError();
        ZTRACE("Can't get File Version Info Size: %s (Error %d: %s)", path.GetString(), int(error),
               get_last_error_text().GetString());
        return "Cannot get version information for: " + module_path;
    }
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT info_length = 0;
    if (!GetFileVersionInfoA(path, handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &info_length) || !info)
        return "Cannot get version information for: " + module_path;
    CString version;
    version.Format("%u.%u.%u.%u", unsigned(HIWORD(info->dwProductVersionMS)), unsigned(LOWORD(info->dwProductVersionMS)),
                   unsigned(HIWORD(info->dwProductVersionLS)), unsigned(LOWORD(info->dwProductVersionLS)));
    CString date;
    {
        CFileFind finder;
        // Without a match for the file or its write time, the date stays empty.
        if (finder.FindFile(path)) {
            finder.FindNextFile();
            CTime t;
            if (finder.GetLastWriteTime(t)) date.Format("%04d/%02d/%02d", t.GetYear(), t.GetMonth(), t.GetDay());
        }
    }
    // The name shown comes from module_path as given, not from the path that was resolved.
    int cut = module_path.ReverseFind('\\');
    CString name = cut >= 0 ? module_path.Mid(cut + 1) : module_path;
    CString result;
    if (short_form)
        result.Format("%-12s %s", name.GetString(), version.GetString());
    else
        result.Format("%-20s Ver: %-12s %s", name.GetString(), version.GetString(), date.GetString());
    return result;
}

CString get_windows_version_text()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    CString name;
    // The default is the numbers run together: platform 2, major 10, minor 0 gives "21000". Known
    // major/minor pairs are then given their names.
    name.Format("%d%d%02d", int(info.dwPlatformId), int(info.dwMajorVersion), int(info.dwMinorVersion));
    if (info.dwPlatformId == 1 || info.dwPlatformId == 2) {
        DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
        if (major == 4)
            name = "NT 4";
        else if (major == 5 && minor == 0)
            name = "2000";
        else if (major == 5 && minor == 1)
            name = "XP";
        else if (major == 5 && minor == 2)
            name = "2003 Server";
        else if (major == 6 && minor == 0)
            name = "Vista/2008";
        else if (major == 6 && minor == 1)
            name = "7";
    }
    CString text;
    text.Format("Windows %s Build: %d %s", name.GetString(), int(info.dwBuildNumber), info.szCSDVersion);
    return text;
}

CTime get_thumbnail_cutoff_time() { return CTime(2017, 4, 28, 1, 1, 1); }
