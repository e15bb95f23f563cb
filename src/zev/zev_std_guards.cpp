// clear_folder: the name guards, then the walk that deletes the files.
#include "zev_std_guards.h"

#include "platform/fileapi.h"
#include "zev_std_files.h"
#include "zev_trace.h"

namespace {

// "\\server\share\x": a server, a share and something of a folder.
bool is_network_folder(const CString& name)
{
    // For "\\srv\share\x", searching from index 2 finds `server_end` at 5. A value of 2 or less
    // means an empty server name, and -1 means no backslash was found.
    int server_end = name.Find('\\', 2);
    if (server_end <= 2) return false;
    int share_end = name.Find('\\', server_end + 1);
    // The share name must be at least one character. A missing second backslash also fails here,
    // because -1 is not greater than `server_end + 1`.
    if (share_end <= server_end + 1) return false;
    // Something other than a backslash must follow the share, so "\\srv\share\" (nothing after the
    // share) and "\\srv\share\\x" are both refused.
    return share_end + 1 < name.GetLength() && name[share_end + 1] != '\\';
}

}  // namespace

void clear_folder(CString folder, bool recursive, CString extension)
{
    CString name = folder;
    // Slashes are normalised before any check, so "//srv/share/x" is judged as "\\srv\share\x".
    fix_path_slashes(name);
    if (name.IsEmpty()) {
        ZERROR("Folder to remove not set properly - name is blank");
        return;
    }
    if (name.Find('\\') < 0) {
        ZERROR("Cannot remove folder: '%s'\n\nName must contain a backslash", name.GetString());
        return;
    }
    bool drive = name.GetLength() >= 2 && name[1] == ':';
    // "C:", "C:\" and "C:x" are all refused here. Returning at this point also guarantees that
    // `name[2]` exists when drive names are checked below.
    if (drive && name.GetLength() <= 3) {
        ZERROR("Cannot remove folder: '%s'\n\nName is a drive letter with no path", name.GetString());
        return;
    }
    if (name.GetLength() >= 2 && name[0] == '\\' && name[1] == '\\') {
        if (!is_network_folder(name)) {
            ZERROR("Cannot remove folder: '%s'\n\nNetwork path must have drive name and a folder", name.GetString());
            return;
        }
    } else {
        // A drive path, or a rooted path of this system ("\home\u\x"), with a folder in it.
        bool drive_path = drive && name[2] == '\\';
        // A lone "\" is refused as a bare root. A longer name that starts with a backslash counts
        // as rooted.
        bool rooted_path = name[0] == '\\' && name.GetLength() > 1;
        if (!drive_path && !rooted_path) {
            ZERROR("%s%s%s%s", "Cannot remove folder: '", name.GetString(), "'\n\nName must contain",
                   " a file path name and name cannot be an entire drive.");
            return;
        }
    }
    DIR dir;
    // A folder that cannot be opened is skipped without any error report.
    if (!dir.open_dir(name)) return;
    while (dir.read_dir()) {
        CString path;
        path.Format("%s\\%s", name.GetString(), dir.name.GetString());
        // Attribute bit 0x10 marks a sub-folder. A sub-folder is walked only when `recursive` is
        // set, and the folder itself is never removed.
        if (dir.attributes & 0x10) {
            if (recursive) clear_folder(path, recursive, extension);
            continue;
        }
        // The filter compares the end of the name without regard to case. For example, ".dwg"
        // matches "A.DWG".
        if (!extension.IsEmpty() && dir.name.Right(extension.GetLength()).CompareNoCase(extension) != 0) continue;
        remove(path);
    }
}
