// File-system calls of the system and the C run-time over Windows-style paths: attributes,
// folders, deleting, copying, moving, the current folder, free space, and file times.
//
// The C library's own remove and rename do not map paths; the CString forms below do.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/cstring.h"
#include "platform/winerror.h"
#include "platform/wintime.h"
#include "platform/wintypes.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// A symbolic link. The other bits describe what it leads to (a link to a folder carries
// FILE_ATTRIBUTE_DIRECTORY as well); RemoveDirectoryA and DeleteFileA remove the link itself.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// What the system knows of one file or folder, in Windows terms.
struct zev_file_info {
    DWORD attributes = 0;     // FILE_ATTRIBUTE_* bits
    ULONGLONG size = 0;       // 0 for folders
    FILETIME creation{};      // the earlier of birth and last write (a last-write time set
                              // back in time moves it too)
    FILETIME last_access{};
    FILETIME last_write{};
};
// Reads the information of a Linux path; false (errno set) when it cannot be had.
// A file without write bits is read-only, even for root. A link is described by what it leads
// to, with FILE_ATTRIBUTE_REPARSE_POINT added; a link that leads nowhere by itself.
bool zev_stat_os_path(const std::string& os_path, zev_file_info& info);

DWORD GetFileAttributesA(LPCSTR path);
// Only FILE_ATTRIBUTE_READONLY has an effect: it takes the write bits away, and its absence
// gives the owner write access back.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
// Copies bytes, the read-only attribute and the last-write time; the target appears whole
// or not at all.
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists);
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
// True when a rename of `existing` to `target` would replace a file or folder: the target is
// looked up as the file calls look it up, so "WOOD" finds "Wood" beside "wood", while a name
// that finds `existing` itself (a change of case only) takes nothing. With no `existing`, true
// when the target is found at all. The test to make before a rename or copy that must not
// replace unasked.
bool zev_target_is_taken(LPCSTR existing, LPCSTR target);

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part);

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters);
UINT GetDriveTypeA(LPCSTR root);

// File times of an open file (the handle of a CFile). The creation time cannot be set on
// Linux; setting it is accepted and ignored.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access,
                 const FILETIME* last_write);

// ---- C run-time ----

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

// The times are read as st_atime, st_mtime and st_ctime (the C library's names for the seconds).
struct _stat64 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;  // _S_IF* and _S_IREAD/_S_IWRITE/_S_IEXEC, repeated for group and others
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    long long st_size;
    struct timespec st_atim;
    struct timespec st_mtim;
    struct timespec st_ctim;
};
struct _stat : _stat64 {};
// 0, or -1 with errno ENOENT. A name ending in a separator is found only for a folder.
int _stat64(const char* path, struct _stat64* out);
int _stat(const char* path, struct _stat* out);

struct __utimbuf64 {
    __time64_t actime;
    __time64_t modtime;
};
// Null times mean "now".
int _utime64(const char* path, struct __utimbuf64* times);

// mode 0: exists, 2: writable, 4: readable, 6: both. 0 or -1 (errno ENOENT or EACCES).
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
int _chdir(const char* path);
// Windows form of the current folder; null when it does not fit.
char* _getcwd(char* buffer, int size);
int remove(const CString& path);

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
// Splits a path into drive ("C:"), folder (with its trailing separator), name and extension
// (with its "."); each part is cut to its _MAX_ size. Any output may be null.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// The full Windows form of a path (see zev_full_path); a block the caller frees when
// `buffer` is null; null when it does not fit.
char* _fullpath(char* buffer, const char* path, size_t size);
// Fails when the target exists, as the run-time's rename does on Windows.
int rename(const CString& old_name, const CString& new_name);
