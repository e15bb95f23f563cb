// The library index files: the folder scans of material and component libraries and the writer
// of the index format.
#include "zev_get_skp_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/fileapi.h"
#include "platform/filefind.h"
#include "platform/folders.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"

namespace {

// The first host version whose materials lie in the common application-data folder.
constexpr int FIRST_COMMON_MATERIALS_VERSION = 17;

// Format text for ZERROR in scan_and_write; its %s is the index path.
const char* const WRITE_FAILURE_TEXT =
    "Could not write to component name file: %s.\n\nPerhaps the file is open in another application or Excel";

// Written only by set_component_library_folder; get_skp_files takes its single root from it.
CString g_component_library_folder;

// "xyz" -> "Xyz" (the first byte only, as the upper-casing of the module's text type does it).
void upper_first(CString& text)
{
    // The byte goes through unsigned char because std::toupper accepts only values representable
    // as unsigned char or EOF.
    if (!text.IsEmpty()) text.SetAt(0, char(std::toupper(static_cast<unsigned char>(text[0]))));
}

// A name that a Windows path can address and a text line can hold: no "\" (a Linux name may
// hold one) and no control characters.
bool usable_name(const CString& name)
{
    // Checked for files and folders alike; scan_folder skips a failing name with a trace, and a
    // skipped folder is not descended into.
    for (unsigned char c : name.str())
        if (c == '\\' || c < 0x20) return false;
    return true;
}

// The base folder with its trailing separators taken off ("C:\lib\" -> "C:\lib"); a drive or
// file-system root keeps its separator.
CString without_trailing_separator(CString folder)
{
    // Strips separators from the end: "C:\lib\\" gives "C:\lib"; "C:\" stops at length 3 with ':'
    // second, and a single "/" stays because length 1 ends the loop.
    while (folder.GetLength() > 1 && (folder[folder.GetLength() - 1] == '\\' || folder[folder.GetLength() - 1] == '/')) {
        if (folder.GetLength() == 3 && folder[1] == ':') break;
        folder = folder.Left(folder.GetLength() - 1);
    }
    return folder;
}

CString join_path(const CString& folder, const CString& name)
{
    // An existing trailing separator is reused so the path never gets a doubled one.
    if (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == '\\' || folder[folder.GetLength() - 1] == '/'))
        return folder + name;
    return folder + "\\" + name;
}

// The direct subfolders of a folder, in listing order; links to folders are left out.
std::vector<CString> list_subfolders(const CString& folder)
{
    std::vector<CString> out;
    CFileFind find;
    BOOL more = find.FindFile(join_path(folder, "*.*"));
    while (more) {
        // With CFileFind the current entry is only readable after FindNextFile, so more is fetched
        // first and the last entry is still handled when it returns false.
        more = find.FindNextFile();
        if (find.IsDots() || !find.IsDirectory()) continue;
        // Reparse points are not followed, so a link back up the tree cannot make the listing
        // reach a folder twice.
        if (find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT)) {
            ZTRACE("Linked folder not followed: %s", find.GetFilePath().GetString());
            continue;
        }
        out.push_back(join_path(folder, find.GetFileName()));
    }
    return out;
}

void scan_folder(int root_index, CArray<cl_skm_folder>& subfolders, CArray<cl_skm_file>& files,
                 const cl_skm_folder& folder, const CString& root, int root_length, bool components)
{
    WIN32_FIND_DATAA data;
    // The raw find API gives the attributes of each entry directly, which the link and directory
    // checks below use.
    HANDLE search = FindFirstFileA(join_path(folder.path, "*.*"), &data);
    if (search == INVALID_HANDLE_VALUE) {
        ZTRACE("Folder not scanned (cannot be listed): %s", folder.path.GetString());
        return;
    }
    const char* extension = components ? ".skp" : ".skm";
    do {
        CString name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (!usable_name(name)) {
            ZTRACE("Name not usable in a library (separator or control character): %s\\%s", folder.path.GetString(),
                   name.GetString());
            continue;
        }
        // A subfolder is added to the list before its own scan runs, so the list is in depth-first
        // order and the subfolder's files are recorded before the rest of its parent's entries.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                ZTRACE("Linked folder not followed: %s", join_path(folder.path, name).GetString());
                continue;
            }
            cl_skm_folder sub;
            sub.path = join_path(folder.path, name);
            subfolders.Add(sub);
            scan_folder(root_index, subfolders, files, sub, root, root_length, components);
            continue;
        }
        if (!ends_with_nocase(name, extension)) continue;
        // A file that is itself a link is kept only when zev_access with mode 0 succeeds on it.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && zev_access(join_path(folder.path, name), 0) != 0) {
            ZTRACE("Link that leads nowhere skipped: %s", join_path(folder.path, name).GetString());
            continue;
        }
        cl_skm_file record;
        record.root_index = root_index;
        record.root = root;
        record.root_length = root_length;
        record.folder = folder.path;
        record.file_name = name;
        CString base = name;
        // The extension is cut at the last dot: "oak_chair.skp" gives "oak_chair".
        if (int dot = base.ReverseFind('.'); dot >= 0) base = base.Left(dot);
        record.name = base;
        int underscore = base.Find('_');
        if (components && underscore > 0) {
            CString prefix = base.Left(underscore);
            upper_first(prefix);
            record.name = base.Mid(underscore + 1);
            record.key.Format("%s\\%s\\%s", folder.path.GetString(), prefix.GetString(), record.name.GetString());
        } else {
            record.key.Format("%s\\ \\%s", folder.path.GetString(), base.GetString());
        }
        // The root index is right-aligned in 8 columns so records sort by root first, e.g. root 2
        // gives "       2:" before the key; lower-casing makes the key order ignore case.
        record.sort_key.Format("%8d:%s", root_index, record.key.GetString());
        record.sort_key.MakeLower();
        files.Add(record);
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

// Appends one field and its separator to the line.
void add_field(std::string& line, const CString& value)
{
    // Every field, the line's last one too, is followed by the separator, as the index format
    // requires.
    line += zev_csv_field_text(value, LIBRARY_INDEX_SEPARATOR).str();
    line += LIBRARY_INDEX_SEPARATOR;
}

void add_fillers(std::string& line, int count)
{
    // Built once on first use: the quoted filler and its comma, since blanks at the ends force
    // quoting.
    static const std::string filler = zev_csv_field_text(LIBRARY_INDEX_FILLER, LIBRARY_INDEX_SEPARATOR).str() + ',';
    for (int i = 0; i < count; ++i) line += filler;
}

// The key after the root's own path and its separator.
CString key_after_root(const cl_skm_file& f) { return f.key.Mid(std::min(f.root_length + 1, f.key.GetLength())); }

CString last_component(const CString& path)
{
    // Either separator counts: "a\b/c" gives "c"; a path with none is returned whole.
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut >= 0 ? path.Mid(cut + 1) : path;
}

// Writes the category lines of one category path; the names per level remember what was written.
void add_category_lines(std::string& out, const CString& category_path, std::vector<CString>& names)
{
    // Splits on backslashes: "Wood\Oak" gives "Wood" and "Oak"; an empty part stays so each part
    // keeps its level number.
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        int at = category_path.Find('\\', start);
        if (at < 0) {
            parts.push_back(category_path.Mid(start));
            break;
        }
        parts.push_back(category_path.Mid(start, at - start));
        start = at + 1;
    }
    for (size_t level = 0; level < parts.size(); ++level) {
        CString name = parts[level];
        name.Trim();
        // A blank level (such as the " " level of an unprefixed component key) writes no line but
        // still counts as a level.
        if (name.IsEmpty()) continue;
        upper_first(name);
        // Kept one entry past the current level so the clearing step below can reach the next
        // level.
        if (names.size() < level + 2) names.resize(level + 2);
        // A name equal to the last one written at this level gets no line, so consecutive files
        // under the same parent share its heading lines.
        if (names[level] == name) continue;
        names[level] = name;
        // Clearing the next level makes a sub-category reappear under a new parent: "Lib\A\X" then
        // "Lib\B\X" writes "X" again after "B".
        if (level + 1 < parts.size()) names[level + 1].Empty();
        std::string line;
        add_fillers(line, int(level));
        add_field(line, name);
        out += line;
        out += '\n';
    }
}

bool index_exists(const CString& path) { return does_file_exist(path, "CSV file", 1); }

// The roots of the material library and the base folder of its "Folder" fields.
void material_roots(std::vector<CString>& roots, CString& base)
{
    // atoi gives 0 for a non-numeric version, which is below the threshold and leads to the
    // setting's folder.
    int version = atoi(current_application_data.host_version);
    if (version >= FIRST_COMMON_MATERIALS_VERSION) {
        char common[MAX_PATH] = {};
        // The buffer was zero-filled, so it stays empty if the folder lookup fails.
        SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
        CString host_folder;
        // The version is printed with two digits into the year part of the folder name: 17 gives
        // "2017".
        host_folder.Format("%s\\SketchUp\\SketchUp 20%02d\\SketchUp\\Materials", common, version);
        // The host folder's direct subfolders become the roots; base stays empty, so the "Folder"
        // fields keep full paths.
        if (zev_access(host_folder, 0) == 0) roots = list_subfolders(host_folder);
    }
    // The setting's folder is used only when the host folder gave no roots.
    if (!roots.empty()) return;
    base = get_global_String("sff_skp_materials_folder", true, 0);
    fix_path_slashes(base);
    base = without_trailing_separator(base);
    if (base.IsEmpty()) return;  // no folder set: nothing to scan (never the file system's root)
    // A subfolder already in the list is not added a second time.
    for (const CString& sub : list_subfolders(base))
        if (std::find(roots.begin(), roots.end(), sub) == roots.end()) roots.push_back(sub);
}

// Scans the roots and writes the index; the result of the write.
bool scan_and_write(const CString& path, const std::vector<CString>& roots, const CString& base, bool components)
{
    CArray<cl_skm_folder> subfolders;
    CArray<cl_skm_file> files;
    ZTRACE("Folders to process: %d", int(roots.size()));
    for (size_t i = 0; i < roots.size(); ++i) {
        cl_skm_folder folder;
        folder.path = roots[i];
        CString full = get_full_file_name(folder.path);
        // A path that cannot be resolved is used as listed.
        if (full.IsEmpty()) full = folder.path;
        if (components) ZTRACE("SBASE: %s (%s)", full.GetString(), folder.path.GetString());
        if (components)
            scan_skp_folder(int(i), subfolders, files, folder, full);
        else
            scan_skm_folder(int(i), subfolders, files, folder, full);
    }
    if (write_library_index(path, files, base, components)) return true;
    ZERROR(WRITE_FAILURE_TEXT, path.GetString());
    return false;
}

}  // namespace

CString get_skm_files_csv_name() { return get_appdata_product_folder() + "\\VosR_materials.csv"; }

CString get_skp_files_csv_name() { return get_appdata_product_folder() + "\\VosR_components.csv"; }

CString get_component_library_folder() { return g_component_library_folder; }

void set_component_library_folder(const CString& folder) { g_component_library_folder = folder; }

bool scan_skm_folder(int root_index, CArray<cl_skm_folder>& subfolders, CArray<cl_skm_file>& files,
                     cl_skm_folder folder, CString root)
{
    scan_folder(root_index, subfolders, files, folder, root, folder.path.GetLength(), false);
    return true;
}

bool scan_skp_folder(int root_index, CArray<cl_skp_folder>& subfolders, CArray<cl_skp_file>& files,
                     cl_skp_folder folder, CString root)
{
    scan_folder(root_index, subfolders, files, folder, root, folder.path.GetLength(), true);
    return true;
}

CString library_display_name(const CString& file_name)
{
    CString name = file_name;
    if (int dot = name.ReverseFind('.'); dot >= 0) name = name.Left(dot);
    name.Trim();
    upper_first(name);
    name.Replace('_', ' ');
    return name;
}

bool write_library_index(const CString& path, const CArray<cl_skm_file>& files, const CString& base, bool components)
{
    // Sorted by their sort keys (files of equal keys keep their scan order); the records stay
    // where they are and are visited through the order.
    std::vector<const cl_skm_file*> records;
    records.reserve(size_t(files.GetSize()));
    for (const cl_skm_file& f : files) records.push_back(&f);
    std::stable_sort(records.begin(), records.end(),
                     [](const cl_skm_file* a, const cl_skm_file* b) { return a->sort_key.str() < b->sort_key.str(); });

    int depth = 0;
    for (const cl_skm_file* f : records) {
        CString rest = key_after_root(*f);
        depth = std::max(depth, 1 + int(std::count(rest.str().begin(), rest.str().end(), '\\')));
    }

    std::string out;
    out.reserve(records.size() * 96 + 256);
    for (int level = 1; level <= depth; ++level) {
        CString column;
        column.Format("Lev_%d", level);
        add_field(out, column);
    }
    static const char* const material_columns[] = {"Name", "Display_Name", "Folder", "Name"};
    static const char* const component_columns[] = {"P/N", "Desc", "Folder", "Name"};
    // The header has depth level columns, then the four named columns of the chosen kind.
    for (const char* column : components ? component_columns : material_columns) add_field(out, column);
    out += '\n';

    std::vector<CString> names;
    CString previous_category;
    // Identifiers count up over all file lines from 1001, in sorted order.
    int id = LIBRARY_INDEX_FIRST_ID;
    for (const cl_skm_file* record : records) {
        const cl_skm_file& f = *record;
        CString rest = key_after_root(f);
        CString category = last_component(f.root);
        if (int cut = rest.ReverseFind('\\'); cut >= 0) category += "\\" + rest.Left(cut);
        // Category lines are written only when the category changes; sorting puts files of one
        // category next to each other.
        if (category != previous_category) {
            add_category_lines(out, category, names);
            previous_category = category;
        }
        CString display = library_display_name(f.file_name);
        CString identifier;
        // E.g. display name "Oak plank" with id 1001 gives "O-1001"; an empty display name gives
        // "-1001".
        identifier.Format("%s-%d", display.Left(1).GetString(), id++);
        CString folder = f.folder;
        // Base and its separator are cut from the front: base "C:\lib" and folder "C:\lib\Wood"
        // give "Wood".
        if (!base.IsEmpty() && folder.Left(base.GetLength()) == base) folder = folder.Mid(base.GetLength() + 1);
        // File lines always carry depth fillers, so their fields line up after the deepest level
        // column.
        add_fillers(out, depth);
        add_field(out, identifier);
        add_field(out, display);
        add_field(out, folder);
        add_field(out, f.file_name);
        out += '\n';
    }

    // Written beside the index and renamed over it, so a failure keeps the old index whole.
    CString temporary = path + ".zevtmp";
    cl_output_file file;
    if (!file.open(temporary, 1)) return false;
    try {
        file.WriteString(CString(std::move(out)));
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        zev_remove(temporary);
        return false;
    }
    // The old index is replaced only here; on failure the temporary file is removed and the old
    // index stays as it was.
    if (!MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        zev_remove(temporary);
        return false;
    }
    return true;
}

bool get_skm_files(bool rebuild)
{
    CString path = get_skm_files_csv_name();
    // An existing index is kept when rebuild is false; the caller gets false with no error report,
    // as on a failed write but without the message.
    if (!rebuild && index_exists(path)) return false;
    std::vector<CString> roots;
    CString base;
    material_roots(roots, base);
    return scan_and_write(path, roots, base, false);
}

int get_skp_files(bool rebuild)
{
    CString path = get_skp_files_csv_name();
    // As for materials, an existing index is kept when rebuild is false, giving 0.
    if (!rebuild && index_exists(path)) return 0;
    CString folder = g_component_library_folder;
    fix_path_slashes(folder);
    folder = without_trailing_separator(folder);
    std::vector<CString> roots;
    // The folder is both the single root and the base, so "Folder" fields are relative to it.
    if (!folder.IsEmpty()) roots.push_back(folder);  // no folder set: nothing to scan
    return scan_and_write(path, roots, folder, true) ? 1 : 0;
}
