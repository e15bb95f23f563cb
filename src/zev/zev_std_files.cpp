// Files and folders: existence tests, path parts, path repair, listing, making and deleting folders.
#include "zev_std_files.h"

#include <cstring>

#include "zev_trace.h"

void fix_path_slashes(CString& path)
{
    // Forward slashes become backslashes. Doubled backslashes are then collapsed everywhere except
    // at the first character, so a leading network "\\" survives: "//srv//a" becomes "\\srv\\a"
    // and then "\\srv\a".
    path.Replace('/', '\\');
    if (path.GetLength() > 1) {
        CString rest = path.Mid(1);
        rest.Replace("\\\\", "\\");
        path = path.Left(1) + rest;
    }
}

CString get_file_extension(const char* path)
{
    CString p = path ? path : "";
    // The name part starts after the last '/', or failing that the last '\\', or failing that the
    // last ':'. The extension is what follows the name's last dot, so "c:\a.b\file" gives an empty
    // text.
    int cut = p.ReverseFind('/');
    if (cut < 0) cut = p.ReverseFind('\\');
    if (cut < 0) cut = p.ReverseFind(':');
    CString name = cut < 0 ? p : p.Mid(cut + 1);
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString make_valid_file_name(CString text)
{
    // Path separators and other characters not allowed in file names are replaced, and the
    // wildcard characters are dropped. For example, "a/b:c*" becomes "a-b@c".
    text.Replace('/', '-');
    text.Replace('\\', '-');
    text.Replace('|', '-');
    text.Replace('<', '-');
    text.Replace('>', '-');
    text.Replace(':', '@');
    text.Replace('"', '\'');
    text.Remove('*');
    text.Remove('?');
    return text;
}

char* zev_strcpy(char* dest, const char* src) { return std::strcpy(dest, src); }
