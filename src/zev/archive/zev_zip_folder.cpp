// The archiver's command lines, starting it hidden, waiting for it and reading its exit status;
// unpacking beside the target folder and replacing its contents only once the archiver is done.
#include "zev_zip_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/cmdline.h"
#include "platform/fileapi.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/stale_temps.h"
#include "platform/winerror.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_trace.h"

namespace {

constexpr int COMMAND_LINE_LIMIT = 4095;
constexpr int FOLDER_LIMIT = MAX_PATH - 1;

// Runs one command line of the archiver from the application folder and waits for it in
// half-second steps. True when the archiver ended with status 0; its own failures (a damaged
// archive, a full disk, warnings about files it could not read) are reported.
bool run_archiver(const CString& command_line)
{
    CString folder = get_application_folder();
    // A longer line or folder would be cut short and could name another file: refused.
    if (command_line.GetLength() > COMMAND_LINE_LIMIT || folder.GetLength() > FOLDER_LIMIT) {
        ZERROR("7Zip failure. The command line or the working folder is too long.\n\nSEXEC: %s", command_line.GetString());
        return false;
    }
    char command[COMMAND_LINE_LIMIT + 1];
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

// A path for the archiver's command line: in double quotes, with the escapes that make the
// line split back into exactly this text, so a trailing backslash or a quote cannot run into the
// next argument.
CString quoted(const CString& path)
{
    return CString(zev_quote_argument(path.GetString(), true).c_str());
}

// A new, empty folder beside the folder, under a temporary name of the kind `what`; empty when
// none could be made. Such folders that a killed process left go first.
CString make_sibling_folder(const CString& folder, const zev_temp_kind& what)
{
    zev_remove_stale_temps(zev_os_path(folder.GetString()), what);
    for (int n = 1; n <= ZEV_TEMP_ATTEMPTS; ++n) {
        CString name(zev_temp_name(folder.GetString(), what, n).c_str());
        if (CreateDirectoryA(name, nullptr)) return name;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ZERROR("Cannot create a folder beside %s: %s", folder.GetString(), get_last_error_text().GetString());
    return CString();
}

// The steps below move and delete what the archiver wrote and what the target held by the
// names the file system gives them: the archiver keeps names that are no Windows path ("..\x",
// "C:\x" as one name), and such a name joined to a folder in the Windows form would point
// elsewhere.
namespace fs = std::filesystem;

fs::path os_folder(const CString& folder)
{
    std::string path = zev_os_path(folder.GetString());
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return fs::path(path);
}

std::vector<fs::path> folder_entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    return names;
}

// Moves the named entries from one folder into another (a link moves as a link). On a failure
// what was moved goes back and the answer is false.
bool move_entries(const std::vector<fs::path>& names, const fs::path& from, const fs::path& to)
{
    for (size_t i = 0; i < names.size(); ++i) {
        std::error_code error;
        fs::rename(from / names[i], to / names[i], error);
        if (!error) continue;
        ZERROR("Cannot move %s to %s: %s", (from / names[i]).c_str(), to.c_str(), error.message().c_str());
        for (size_t j = i; j-- > 0;) fs::rename(to / names[j], from / names[j], error);
        return false;
    }
    return true;
}

// Deletes a folder this module made beside the target, with what is in it; a link in it goes as
// a link, never followed.
void remove_sibling_folder(const CString& folder)
{
    std::error_code error;
    fs::remove_all(os_folder(folder), error);
    if (error) ZNOTE("Cannot delete %s: %s", folder.GetString(), error.message().c_str());
}

// Replaces what the target holds with what the unpacked folder holds. The old entries are moved
// aside first and deleted only once every new one is in place; a failure puts them back.
bool replace_folder_contents(const CString& target, const CString& unpacked)
{
    const fs::path to = os_folder(target), from = os_folder(unpacked);
    std::error_code error;
    const fs::file_status target_status = fs::symlink_status(to, error);
    const bool real_folder = !error && fs::is_directory(target_status);
    // An empty real folder is replaced by the unpacked one in one rename, which the system
    // refuses when the folder holds anything; it keeps the empty folder's permissions.
    if (real_folder && fs::is_empty(to, error) && !error) {
        fs::rename(from, to, error);
        if (!error) {
            fs::permissions(to, target_status.permissions(), error);
            return true;
        }
    }
    CString aside = make_sibling_folder(target, ZEV_TEMP_REPLACED);
    if (aside.IsEmpty()) return false;
    const fs::path old = os_folder(aside);
    // A real folder (no link) is swapped whole: it takes the empty folder's place beside it, the
    // unpacked folder takes its name and its permissions, and a failure puts it back. Two renames
    // instead of one for each entry.
    if (real_folder) {
        fs::rename(to, old, error);
        if (!error) {
            fs::rename(from, to, error);
            if (error) {
                ZERROR("Cannot move %s to %s: %s", from.c_str(), to.c_str(), error.message().c_str());
                std::error_code back;
                fs::rename(old, to, back);
                // Should that fail too the old folder stays beside the target.
                if (back) return false;
                remove_sibling_folder(aside);
                return false;
            }
            fs::permissions(to, target_status.permissions(), error);
            remove_sibling_folder(aside);
            return true;
        }
    }
    std::vector<fs::path> old_names = folder_entries(to);
    bool done = move_entries(old_names, to, old);
    if (done && !move_entries(folder_entries(from), from, to)) {
        done = false;
        // The old entries go back; should that fail too they stay beside the target.
        if (!move_entries(old_names, old, to)) return false;
    }
    remove_sibling_folder(aside);
    return done;
}

// True when the file lies somewhere below the folder, however either is reached.
bool lies_inside(const CString& file, const CString& folder)
{
    std::error_code error;
    fs::path f = fs::weakly_canonical(zev_os_path(file.GetString()), error);
    if (error) return false;
    fs::path d = fs::weakly_canonical(zev_os_path(folder.GetString()), error);
    if (error) return false;
    auto [in_folder, in_file] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return in_folder == d.end() && in_file != f.end();
}

// An archive the archiver reported as written but that holds no member.
bool archive_is_empty(const CString& zip_file)
{
    cl_zip_file reader;
    return reader.open_zip(zip_file, 1, "") == 0 && reader.get_member_count() == 0;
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
    // Everything below works on the absolute, normalised folder; a name the guards refuse stops
    // the call before anything is deleted or unpacked.
    CString target = get_normalised_folder(folder);
    if (!folder_name_is_safe_to_remove(target)) return false;
    CString archive = zev_full_path(zip_file);
    if (lies_inside(archive, target)) {
        ZERROR("Cannot unpack %s into %s: the archive lies in the folder whose contents it would replace",
               archive.GetString(), target.GetString());
        return false;
    }
    zev_make_sure_directory_exists(target + "\\");
    if (!does_folder_exist(target)) {
        ZERROR("Cannot unpack %s: the folder %s cannot be made", archive.GetString(), target.GetString());
        return false;
    }
    // The archiver writes into a new folder beside the target; the target's contents are
    // replaced only when it succeeded, so a failed unpack loses nothing.
    CString unpacked = make_sibling_folder(target, ZEV_TEMP_UNPACKING);
    if (unpacked.IsEmpty()) return false;
    CString command;
    command.Format("\"%s\" x -r -o%s %s", archiver.GetString(), quoted(unpacked).GetString(), quoted(archive).GetString());
    bool done = run_archiver(command) && replace_folder_contents(target, unpacked);
    remove_sibling_folder(unpacked);
    return done;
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
    // Absolute paths: the archiver runs in the application folder, not in the caller's.
    CString source = get_normalised_folder(folder);
    CString archive = zev_full_path(zip_file);
    // A target no write may replace (read-only, or a name the system cannot hold) is refused
    // before the archiver runs; a missing folder the archiver makes.
    int refused = zev_write_refusal(zev_os_path(archive.GetString()));
    if (refused && refused != ENOENT && refused != ENOTDIR) {
        zev_set_last_error_from_errno(refused, archive);
        ZERROR("Cannot replace %s: %s", archive.GetString(), get_last_error_text().GetString());
        return false;
    }
    // The archiver adds to an archive that exists: it packs into a fresh file beside the old
    // one, which is replaced only when the new one is complete.
    zev_remove_stale_temps(zev_os_path(archive.GetString()), ZEV_TEMP_PACKING);
    CString packing(zev_temp_name(archive.GetString(), ZEV_TEMP_PACKING).c_str());
    remove(packing);
    CString command;
    command.Format("\"%s\"  a -tzip %s %s", archiver.GetString(), quoted(packing).GetString(),
                   quoted(source + "\\*").GetString());
    bool packed = run_archiver(command);
    if (packed && archive_is_empty(packing) && !folder_entries(os_folder(source)).empty()) {
        ZERROR("7Zip failure. The archive holds nothing although the folder %s does.\n\nSEXEC: %s", source.GetString(),
               command.GetString());
        packed = false;
    }
    if (packed && !MoveFileExA(packing, archive, MOVEFILE_REPLACE_EXISTING)) {
        ZERROR("Cannot replace %s: %s", archive.GetString(), get_last_error_text().GetString());
        packed = false;
    }
    if (!packed) remove(packing);
    return packed;
}
