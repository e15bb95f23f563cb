// The archiver's command lines, starting it hidden, waiting for it and reading its exit status.
#include "zev_zip_folder.h"

#include <cstring>

#include "platform/fileapi.h"
#include "platform/process.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_trace.h"

namespace {

constexpr int kCommandLineLimit = 4095;
constexpr int kFolderLimit = MAX_PATH - 1;

// Runs one command line of the archiver from the application folder and waits for it in
// half-second steps. True when the archiver ended with status 0; its own failures (a damaged
// archive, a full disk, warnings about files it could not read) are reported.
bool run_archiver(const CString& command_line)
{
    CString folder = get_application_folder();
    // A longer line or folder would be cut short and could name another file: refused.
    if (command_line.GetLength() > kCommandLineLimit || folder.GetLength() > kFolderLimit) {
        ZERROR("7Zip failure. The command line or the working folder is too long.\n\nSEXEC: %s", command_line.GetString());
        return false;
    }
    char command[kCommandLineLimit + 1];
    char working_folder[MAX_PATH];
    std::strcpy(command, command_line.GetString());
    std::strcpy(working_folder, folder.GetString());

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, working_folder, &startup, &process)) {
        ZERROR("7Zip failure. Process could not be started.\n\nSEXEC: %s", command_line.GetString());
        return false;
    }
    DWORD waited;
    while ((waited = WaitForSingleObject(process.hProcess, 500)) == WAIT_TIMEOUT) {
    }
    DWORD exit_code = 0;
    BOOL have_code = GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0 || !have_code || exit_code == STILL_ACTIVE) {
        ZERROR("7Zip failure. The process could not be waited for.\n\nSEXEC: %s", command_line.GetString());
        return false;
    }
    if (exit_code != 0) {
        ZERROR("7Zip failure. The archiver ended with status %u.\n\nSEXEC: %s", unsigned(exit_code),
               command_line.GetString());
        return false;
    }
    return true;
}

}  // namespace

CString get_7Zip()
{
    CString path;
    path.Format("%s\\%s", get_module_folder().GetString(), "7z.exe");
    if (!does_file_exist(path, "7Zip", 1))
        ZERROR("Cannot locate %s: %s. Please reinstall: %s", "7z.exe", path.GetString(), get_product_name().GetString());
    return path;
}

bool create_folder_from_zip_file(CString zip_file, CString folder)
{
    ZTRACE("create_folder_from_zip_file: %s --> %s", zip_file.GetString(), folder.GetString());
    if (!does_file_exist(zip_file, "ZIP FILE", 0)) {
        ZTRACE("ZIP FILE does_file_exist: %s", zip_file.GetString());
        return false;
    }
    CString archiver = get_7Zip();
    if (_access(archiver, 0) == -1) return false;
    zev_make_sure_directory_exists(folder + "\\");
    clear_folder(folder, true, "");
    CString command;
    command.Format("\"%s\" x -r -o\"%s\" \"%s\"", archiver.GetString(), folder.GetString(), zip_file.GetString());
    return run_archiver(command);
}

bool create_zip_file_from_folder(CString folder, CString zip_file)
{
    ZTRACE("create_zip_file_from_folder: %s --> %s", folder.GetString(), zip_file.GetString());
    if (!does_file_exist(folder, "ZIP Folder", 0)) {
        ZTRACE("Folder does_file_exist: %s", folder.GetString());
        return false;
    }
    CString archiver = get_7Zip();
    if (_access(archiver, 0) == -1) return false;
    // The archiver adds to an archive that exists: it packs into a fresh file beside the old
    // one, which is replaced only when the new one is complete.
    CString packing = zip_file + ".packing";
    remove(packing);
    CString command;
    command.Format("\"%s\"  a -tzip \"%s\" \"%s\\*\"", archiver.GetString(), packing.GetString(), folder.GetString());
    bool packed = run_archiver(command);
    if (packed && !MoveFileExA(packing, zip_file, MOVEFILE_REPLACE_EXISTING)) {
        ZERROR("Cannot replace %s: %s", zip_file.GetString(), get_last_error_text().GetString());
        packed = false;
    }
    if (!packed) remove(packing);
    return packed;
}
