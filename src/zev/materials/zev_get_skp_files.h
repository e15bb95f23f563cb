// The library index files "VosR_materials.csv" and "VosR_components.csv": the scans of the
// material and component folders and the writers of the index format.
//
// The format, one line a record, every line ended by CR LF, every field followed by a comma,
// a field quoted (inner quotes doubled) when it holds a comma or a quote or begins or ends with
// a blank:
//   header    "Lev_1," ... "Lev_D," then "Name,Display_Name,Folder,Name," (materials) or
//             "P/N,Desc,Folder,Name," (components); D is the depth of the deepest file
//   category  L filler fields "   " and the name, for a category at level L (0 at the top)
//   file      D filler fields, the identifier ("O-1001": the display name's first character and
//             a number counted from 1001), the display name, the folder (relative to the base
//             folder when under it) and the file name
// A file line belongs to the category line closest above it, a category of level L to the
// closest one of level L-1 above it.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

// The number of the first file line.
constexpr int LIBRARY_INDEX_FIRST_ID = 1001;
// The filler field in front of names.
constexpr const char* LIBRARY_INDEX_FILLER = "   ";
// The separator of the index fields.
constexpr char LIBRARY_INDEX_SEPARATOR = ',';

// One folder to scan (a root or a subfolder).
class cl_skm_folder {
public:
    CString path;  // as found
    BYTE has_subfolders = 0;
};
using cl_skp_folder = cl_skm_folder;

// One file found by a scan.
class cl_skm_file {
public:
    int root_index = 0;  // position of its root in the list of roots
    CString key;         // folder and name joined (see the scan)
    CString root;        // the full path of the root folder
    CString sort_key;    // "%8d:%s" of root index and key, lower-cased
    CString file_name;   // with its extension
    CString folder;      // the folder that holds the file
    CString name;        // materials: the base name; components: the part after the prefix
    int root_length = 0; // length of the root's path as listed (the key begins with it)
};
using cl_skp_file = cl_skm_file;

// Writes the material index unless it exists and rebuild is false (then false and nothing
// changes). True when a new index is in place; false, after an error report, when it could
// not be written (the old index is then kept).
bool get_skm_files(bool rebuild);
// The same for the component index: 1 when a new index is in place, 0 when the index was kept
// (present and rebuild false) or could not be written.
int get_skp_files(bool rebuild);

CString get_skm_files_csv_name();
CString get_skp_files_csv_name();

// The component library folder that the component index is made of (set by the component
// picker's Ruby call).
CString get_component_library_folder();
void set_component_library_folder(const CString& folder);

// The recursive scans: every subfolder goes in the subfolder list and is scanned at once; every
// ".skm" (".skp") file gives a record. Folders that cannot be listed are skipped with a trace,
// and linked folders are not followed. Always true.
bool scan_skm_folder(int root_index, CArray<cl_skm_folder>& subfolders, CArray<cl_skm_file>& files,
                     cl_skm_folder folder, CString root);
bool scan_skp_folder(int root_index, CArray<cl_skp_folder>& subfolders, CArray<cl_skp_file>& files,
                     cl_skp_folder folder, CString root);

// The display name of a file name: without its extension, trimmed, first character upper-cased,
// every "_" a blank.
CString library_display_name(const CString& file_name);

// Writes the index of the records under a temporary name beside `path` and renames it into place.
// `base` (may be empty) makes "Folder" fields relative; `components` chooses the column names.
// False when the file could not be written (nothing is reported; the caller reports).
bool write_library_index(const CString& path, const CArray<cl_skm_file>& files, const CString& base, bool components);
