// Files and folders: existence tests, path parts, path repair, listing, making and deleting folders.
#pragma once

#include "platform/cstring.h"

class CFile;
class CException;

bool does_file_exist(CString path, CString what, unsigned quiet);
bool does_folder_exist(CString path);
CString get_full_file_name(CString path);
CString get_file_name(CString path);
CString get_file_extension(const char* path);
void fix_path_slashes(CString& path);
CString make_valid_file_name(CString text);

int zev_mkdir(CString folder);
int zev_access(const char* path, int mode);
int zev_remove(CString path);
char* zev_strcpy(char* dest, const char* src);
int create_directory_path(const char* folder);
int zev_make_sure_directory_exists(CString path);
bool make_folder(CString path, CString what);
// Deletes the folder with everything in it; nonzero when the folder itself went. Stops at the
// first read-only entry or failed removal. The name goes through the guards of clear_folder (as
// given and normalised); a link in the tree is removed as a link, never followed, and a folder
// that is itself a link loses only the link.
int delete_folder(CString folder);
CString get_temporary_directory();
CString read_file_into_string(CFile& file);
CString get_last_error_text();
CString get_exception_message(CException* e);

// Walks the entries of one folder ("." and ".." skipped).
class DIR {
public:
    DIR();
    virtual ~DIR();
    DIR(const DIR&) = delete;
    DIR& operator=(const DIR&) = delete;

    bool open_dir(const char* folder);
    bool read_dir();
    void close_dir();

    unsigned attributes = 0;
    unsigned size = 0;
    CString name;

private:
    struct search;
    search* m_search = nullptr;
    bool m_first_pending = false;
    CString m_pattern;
};
