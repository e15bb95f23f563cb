// File guards: the name guards on a folder as given and normalised, clear_folder (the guards, then
// a walk that deletes files and never follows a link) and check_file_for_write (the overwrite
// question and the retry loop).
#include "zev_std_guards.h"

#include "platform/fileapi.h"
#include "platform/files.h"
#include "zev_language_handler.h"
#include "zev_std_csv.h"
#include "zev_std_files.h"
#include "zev_trace.h"
#include "zev_ui_hooks.h"

namespace {

// "\\server\share\x": a server, a share and something of a folder.
bool is_network_folder(const CString& name)
{
    int server_end = name.Find('\\', 2);
    if (server_end <= 2) return false;
    int share_end = name.Find('\\', server_end + 1);
    if (share_end <= server_end + 1) return false;
    return share_end + 1 < name.GetLength() && name[share_end + 1] != '\\';
}

}  // namespace

bool folder_name_is_safe_to_remove(CString name)
{
    if (name.IsEmpty()) {
        ZERROR("Folder to remove not set properly - name is blank");
        return false;
    }
    if (name.Find('\\') < 0) {
        ZERROR("Cannot remove folder: '%s'\n\nName must contain a backslash", name.GetString());
        return false;
    }
    bool drive = name.GetLength() >= 2 && name[1] == ':';
    if (drive && name.GetLength() <= 3) {
        ZERROR("Cannot remove folder: '%s'\n\nName is a drive letter with no path", name.GetString());
        return false;
    }
    if (name.GetLength() >= 2 && name[0] == '\\' && name[1] == '\\') {
        if (!is_network_folder(name)) {
            ZERROR("Cannot remove folder: '%s'\n\nNetwork path must have drive name and a folder", name.GetString());
            return false;
        }
    } else {
        // A drive path, or a rooted path of this system ("\home\u\x"), with a folder in it.
        bool drive_path = drive && name[2] == '\\';
        bool rooted_path = name[0] == '\\' && name.GetLength() > 1;
        if (!drive_path && !rooted_path) {
            ZERROR("%s%s%s%s", "Cannot remove folder: '", name.GetString(), "'\n\nName must contain",
                   " a file path name and name cannot be an entire drive.");
            return false;
        }
    }
    return true;
}

CString get_normalised_folder(CString folder)
{
    fix_path_slashes(folder);
    if (folder.IsEmpty()) return folder;
    CString full = zev_full_path(folder);
    // "C:\" and "\" keep their backslash: they name a root, not a folder in it.
    while (full.GetLength() > 1 && full[full.GetLength() - 1] == '\\' &&
           !(full.GetLength() == 3 && full[1] == ':'))
        full = full.Left(full.GetLength() - 1);
    return full;
}

bool remove_link(const CString& path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path) != 0;
    return DeleteFileA(path) != 0;
}

namespace {

void clear_folder_entries(const CString& name, bool recursive, const CString& extension)
{
    DIR dir;
    if (!dir.open_dir(name)) return;
    while (dir.read_dir()) {
        // A name with a backslash in it (possible on this system) joined to the folder would name
        // something else, perhaps outside it: it is left alone.
        if (dir.name.Find('\\') >= 0) {
            ZNOTE("Not removed from %s: '%s' is no Windows file name", name.GetString(), dir.name.GetString());
            continue;
        }
        CString path;
        path.Format("%s\\%s", name.GetString(), dir.name.GetString());
        bool link = (dir.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((dir.attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
            if (recursive) clear_folder_entries(path, recursive, extension);
            continue;
        }
        if (!extension.IsEmpty() && dir.name.Right(extension.GetLength()).CompareNoCase(extension) != 0) continue;
        // A link goes as a link: what it leads to lies outside the folder.
        if (link) remove_link(path, dir.attributes);
        else remove(path);
    }
}

}  // namespace

void clear_folder(CString folder, bool recursive, CString extension)
{
    CString name = folder;
    fix_path_slashes(name);
    if (!folder_name_is_safe_to_remove(name)) return;
    CString normalised = get_normalised_folder(name);
    if (normalised != name && !folder_name_is_safe_to_remove(normalised)) return;
    clear_folder_entries(normalised, recursive, extension);
}

namespace {

// Creates the file and deletes it again: true when that worked.
bool try_create(const CString& file)
{
    cl_output_file test;
    if (!test.open(file, 1)) return false;
    test.Close();
    zev_remove(file);
    return true;
}

CString tr(const char* text) { return get_language_handler().translate(text); }

}  // namespace

bool check_file_for_write(CString file, CString what, int ask, int retry, int quiet)
{
    if (ask == 1 && zev_access(file, 0) == 0) {
        CString title, message;
        title.Format(tr("%s file exists"), what.GetString());
        message.Format(tr("File %s already exists. OK to Overwrite?"), file.GetString());
        if (zev_show_message_box(message, title, ZEV_MB_OKCANCEL, nullptr) != ZEV_IDOK) return false;
    }
    zev_remove(file);
    if (try_create(file)) return true;
    if (retry != 1) {
        if (!quiet) ZERROR("Cannot write to %s file: %s", what.GetString(), file.GetString());
        return false;
    }
    CString title;
    title.Format(tr("Cannot create %s file"), what.GetString());
    CString message = tr("Cannot write to ") + what + tr(" file: \n\n'") + file +
                      tr("'\n\nPerhaps the file is already in use.") +
                      tr("\n\nTry closing the program using it and click OK to retry.");
    // The retries are bounded: a box that answers OK by itself (nobody at the screen) must not
    // keep the loop going for ever.
    for (int attempt = 0; attempt < zev_write_retry_limit; ++attempt) {
        if (zev_show_message_box(message, title, ZEV_MB_OKCANCEL, nullptr) != ZEV_IDOK) return false;
        zev_remove(file);
        if (try_create(file)) return true;
        message = tr("Still cannot write to file: \n\n'") + file + tr("'. ") +
                  tr("\n\nYou may need to reboot your computer to clear it.") +
                  tr("\nOr make sure the directory is not read only.") + tr("\n\nClick OK to retry or Cancel to exit.");
    }
    if (!quiet) ZERROR("Cannot write to %s file: %s", what.GetString(), file.GetString());
    return false;
}
