// Launching programs and documents: the shell's open, remembered programs per extension, web
// addresses and the batch program.
#include "zev_std_launch.h"

#include "zev/dialogs/dlg_dcl_load.h"

#include "platform/exceptions.h"
#include "platform/process.h"
#include "platform/shell_execute.h"
#include "zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_std_browse.h"
#include "zev_std_files.h"
#include "zev_std_folders.h"
#include "zev_std_strings.h"
#include "zev_trace.h"

namespace {

// The longest program line CreateProcessA is given.
constexpr int program_line_limit = 4096;

}  // namespace

bool run_program_with_file(const CString& program, const CString& file, bool show_normal)
{
    // The program and the file are each wrapped in double quotes, so a name holding spaces reaches
    // the program as one argument. A name that itself holds a quote is passed as it stands.
    CString line = "\"" + program + "\" \"" + file + "\"";
    // A line of 4096 characters or more is refused before CreateProcessA sees it. The error names
    // 4095, the longest length accepted.
    if (line.GetLength() >= program_line_limit) {
        ZERROR("Program line longer than %d characters: %s", program_line_limit - 1, line.GetString());
        return false;
    }
    // CreateProcessA may write into its command line, so it gets a writable copy instead of the
    // CString's own text.
    std::string buffer = line.str();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without show_normal the startup info carries no show flag, and the new program's window
    // opens as that program decides.
    if (show_normal) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // The program runs on its own; its handles are not needed.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool launch_file(CString file, CString what, int no_wait, int no_box, int max_wait_ms)
{
    (void)no_box;  // the please-wait window belongs to the window system
    if (!does_file_exist(file, what, 0)) return false;
    bool ok = false;
    HANDLE process = nullptr;
    try {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = file;
        info.lpParameters = "";
        info.lpDirectory = "";
        info.nShow = SW_SHOW;
        if (!ShellExecuteExA(&info)) {
            ZERROR("Unable to %s.\n\nCannot launch file: %s", what.GetString(), file.GetString());
            return false;
        }
        ok = true;
        process = info.hProcess;
        // The wait starts with a zero step, so a program that has already ended costs no sleep;
        // later steps are 500 ms. With max_wait_ms 1200 the waits are 0, 500, 500 and 500 ms, and
        // the loop stops at 1500 ms elapsed. With max_wait_ms 0 it waits until the program ends.
        if (no_wait == 0 && process) {
            DWORD step = 0;
            double elapsed = 0;
            while (WaitForSingleObject(process, step) == WAIT_TIMEOUT) {
                elapsed += step;
                ZTRACE("Waiting: %s - (%.1f seconds elapsed)", what.GetString(), elapsed / 1000.0);
                if (max_wait_ms >= 1 && elapsed >= max_wait_ms) break;
                step = 500;
            }
        }
    } catch (const zev_ruby_unwind&) {
        // The rethrow skips the common close at the end, so the handle is closed here before the
        // unwind passes on.
        if (process) CloseHandle(process);
        throw;
    } catch (CException* e) {
        // Other exceptions are reported and turn the result to false. The caught exception object
        // is released first.
        e->Delete();
        ZERROR("%s: %s could not be opened", what.GetString(), file.GetString());
        ok = false;
    } catch (...) {
        ZERROR("%s: %s could not be opened", what.GetString(), file.GetString());
        ok = false;
    }
    // On the normal and reported paths the handle is closed only here. It stays null when
    // ShellExecuteExA gave no process handle, and then nothing was waited for or is closed.
    if (process) CloseHandle(process);
    return ok;
}

CString get_launch_application(CString file)
{
    fix_path_slashes(file);
    CString extension = get_file_extension(file);
    extension.MakeLower();
    CString setting;
    setting.Format("scomm_launch_%s_file_name", extension.GetString());
    cl_global_variable_array& store = get_global_variable_array();
    store.preset_global_String(setting, 2, "", 0, 0, false, 0);
    CString program = store.get_global_String(setting, true, 2);
    // A remembered program that no longer exists is dropped, and the program registered for the
    // extension is tried instead.
    if (!program.IsEmpty() && !does_file_exist(program, "Launch File", 1)) program.Empty();
    if (program.IsEmpty()) {
        char found[MAX_PATH + 1] = {};
        FindExecutableA(file, "", found);
        program = found;
        if (!program.IsEmpty() && !does_file_exist(program, "Launch File", 1)) program.Empty();
    }
    // Only a program ending in ".exe", in any case, is kept. Any other result, found or
    // remembered, leaves the answer empty.
    if (!ends_with_nocase(program, ".exe")) program.Empty();
    // Writing back replaces or clears a remembered program that failed the checks, so the next
    // call starts from the current answer.
    store.set_global_String(setting, program, 2);
    store.set_global_String("scomm_launch_application", program, 0);
    return program;
}

bool launch_file_dialog(CString file, CString what, bool direct)
{
    fix_path_slashes(file);
    if (!does_file_exist(file, what, 0)) {
        ZNOTE("File to launch not found: %s", file.GetString());
        return false;
    }
    cl_global_variable_array& store = get_global_variable_array();
    store.set_global_String("scomm_launch_file_name", file, 0);
    store.set_global_String("scomm_launch_file_message", what + " file saved.", 0);
    CString program = get_launch_application(file);
    // With direct the program is started without the dialog. When it cannot start, the error is
    // reported and the dialog is offered with no program named.
    if (direct && !program.IsEmpty() && does_file_exist(program, "EXE file", 1)) {
        if (run_program_with_file(program, file, true)) return true;
        ZERROR("Could not launch file with: %s", program.GetString());
        program.Empty();
    }
    // The dialog names only the program's file: "C:\Tools\view.exe" becomes "view.exe", and a name
    // without a backslash is shown whole.
    int cut = program.ReverseFind('\\');
    store.set_global_String("scomm_launch_application", cut >= 0 ? program.Mid(cut + 1) : program, 0);
    dlg_load_dialog("comm_launch_file", nullptr);
    return true;
}

CString normalize_url(CString url)
{
    if (url.Find("://") < 0) url = "http://" + url;
    url.Replace("http://http:", "http://");
    return url;
}

void load_url(CString url)
{
    url = normalize_url(url);
    try {
        ShellExecuteA(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
    } catch (const zev_ruby_unwind&) {
        // The unwind passes through untouched. Any other exception is reported, and load_url
        // returns normally.
        throw;
    } catch (CException* e) {
        e->Delete();
        ZERROR("File: %s could not be opened", url.GetString());
    } catch (...) {
        ZERROR("File: %s could not be opened", url.GetString());
    }
}

CString get_batch_exe_path(CString folder, CString program)
{
    CString path = folder + "\\" + program;
    BYTE run_32_bit = BYTE(get_global_variable_array().get_global_bool("blx_run_32_bit_batch_exe", true, 0));
    if (!run_32_bit) {
        // The dot counts only when it lies after the last backslash. So "dir\prog.exe" becomes
        // "dir\prog64.exe", while "C:\a.b\prog" becomes "C:\a.b\prog64.exe".
        int dot = path.ReverseFind('.');
        int sep = path.ReverseFind('\\');
        CString path64 = (dot > sep ? path.Left(dot) : path) + "64.exe";
        // The 64 form replaces the path only when zev_access returns 0 for it; otherwise the given
        // program is kept.
        if (zev_access(path64, 0) == 0) path = path64;
    }
    return path;
}

CString get_LumivexBatch_exe()
{
    CString path = get_batch_exe_path(get_module_folder(), CString("LumivexBatch") + ".exe");
    // The path is returned even when missing, after the error report.
    if (!does_file_exist(path, "Batch executable", 1)) ZERROR("Cannot locate Batch executable:\n\t%s", path.GetString());
    return path;
}

int run_launch_file_command(const CString& mode)
{
    CString file = get_global_variable_array().get_global_String("scomm_launch_file_name", true, 0);
    fix_path_slashes(file);
    CString program = get_launch_application(file);
    if (mode == "open_file") {
        if (program.IsEmpty() || !does_file_exist(program, "Launch File", 1)) return 0;
        if (run_program_with_file(program, file, false)) return 1;
        ZERROR("Could not launch file with: %s", program.GetString());
        return 0;
    }
    if (mode == "open_folder") {
        int cut = file.ReverseFind('\\');
        // A name with no backslash, or whose only backslash is its first character, has no folder
        // to open and is refused.
        if (cut <= 0) {
            ZERROR("Cannot launch folder for: %s", file.GetString());
            return 0;
        }
        CString folder = file.Left(cut);
        if (!does_file_exist(folder, "Launch Folder", 1)) {
            ZERROR("Cannot launch folder for: %s", folder.GetString());
            return 0;
        }
        // Explorer is started with the folder quoted, and its handles are closed at once, as in
        // run_program_with_file.
        CString line = "explorer \"" + folder + "\"";
        std::string buffer = line.str();
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            ZERROR("Could not launch folder: %s", folder.GetString());
            return 0;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return 1;
    }
    if (mode == "browse") {
        // The user picks the program for the file's extension; the caller shows the change.
        CString extension = get_file_extension(file);
        extension.MakeLower();
        CString title;
        title.Format("Program to open %s files", extension.GetString());
        CString chosen;
        // The current program is handed to the file dialog as its starting choice. Nothing is
        // stored unless browse_for_file returns true.
        if (browse_for_file(nullptr, title, program, chosen, "exe", 0)) {
            CString setting;
            setting.Format("scomm_launch_%s_file_name", extension.GetString());
            cl_global_variable_array& store = get_global_variable_array();
            store.set_global_String(setting, chosen, 2);
            int cut = chosen.ReverseFind('\\');
            store.set_global_String("scomm_launch_application", cut >= 0 ? chosen.Mid(cut + 1) : chosen, 0);
        }
        // Browse answers 0 whether or not a program was chosen.
        return 0;
    }
    return 0;
}
