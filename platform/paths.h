// Windows-style paths mapped onto the Linux file system, and the low-level file calls over them.
//
// The module keeps paths as Windows writes them ("C:\dir\file", "\\server\share", "\home\u").
// They are mapped only where they touch the OS:
//   - "\" and "/" are both separators; a doubled separator counts as one;
//   - a drive letter "X:" maps to the folder named by the environment variable ZEV_DRIVE_X
//     (default: $ZEV_ROOT/drive_x, or ~/.local/share/zev/drive_x when ZEV_ROOT is unset);
//   - a UNC path "\\server\share\rest" maps below $ZEV_UNC_ROOT (default: $ZEV_ROOT/unc);
//   - a rooted path without a drive ("\home\u\x") is the Linux path "/home/u/x";
//   - a relative path stays relative to the working directory;
//   - a component that does not exist as written is looked up again without regard to case,
//     as Windows would find it; the first match in name order wins.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// True for either separator, "\\" or "/".
inline bool zev_is_separator(char c) { return c == '\\' || c == '/'; }

// The components of a path (or of its part after the root), split at either separator; empty
// components (doubled separators) are dropped.
std::vector<std::string> zev_path_components(std::string_view path);

// A path cut into drive ("C:" when the second character is a colon), folder (up to and with
// the last separator), name, and extension (from the last dot of the name, with the dot).
struct zev_path_parts {
    std::string drive, folder, name, extension;
};
zev_path_parts zev_split_path(std::string_view path);

// The Linux path for a Windows-style (or Linux) path.
std::string zev_os_path(std::string_view path);

// The Windows-style form of a Linux path: a path inside a mapped drive comes back with its
// drive letter ("C:\Users\x"), any other absolute path with backslashes ("\tmp\x").
std::string zev_windows_path(std::string_view os_path);

// The Linux folder a drive letter maps to (no trailing "/").
std::string zev_drive_root(char drive_letter);

// open(2) of a Linux path that refuses anything but a regular file: a pipe, socket or device
// fails with ENXIO (a directory with EISDIR) without waiting for a peer, so no read of an
// outside file can block for good. The descriptor comes back in blocking mode.
int zev_open_regular(const std::string& os_path, int flags, unsigned mode = 0666);

// fopen over the mapped path, for regular files only (see zev_open_regular). Honours the
// "open" fault hook (platform/fault.h).
FILE* zev_fopen(const char* path, const char* mode);

// The rule every writer of the module keeps, whoever runs it (root too): a file without write
// bits (Windows' read-only attribute) is not replaced, and nothing is made in, renamed into or
// out of a folder without them. 0 when a file may be written at the Linux path `os_path` (a
// link there is replaced as a link), else why not: EACCES for a read-only file or folder,
// EISDIR for a folder of that name, ENOENT or ENOTDIR when the folder is missing.
int zev_write_refusal(const std::string& os_path);
// The folder's half of the rule alone, for a rename that replaces no other file.
int zev_folder_write_refusal(const std::string& os_path);

// The folder holding a Linux path (trailing "/" ignored): "." for a bare name, "/" at the top.
std::string zev_os_folder_of(std::string os_path);

// Writes all the bytes to the open descriptor and closes it, whatever happens. Honours the
// "write" fault hook. False when a write or the close failed; errno tells the first reason.
bool zev_write_all_and_close(int fd, const void* data, size_t size);

// Writes a whole file under a temporary name in the same folder, then renames it into place,
// so that a failure never leaves a truncated file behind. Honours the "open" and "write" fault
// hooks and refuses what zev_write_refusal refuses. Returns false (and leaves any old file
// untouched) on failure; errno tells why.
bool zev_write_file_atomic(const char* path, const void* data, size_t size);
inline bool zev_write_file_atomic(const char* path, std::string_view data)
{
    return zev_write_file_atomic(path, data.data(), data.size());
}

// The same with the content written by `fill` into the open temporary file, for content that is
// made as it is written; `fill` returns false to give up (the temporary file is then removed).
bool zev_write_file_atomic_with(const char* path, const std::function<bool(FILE*)>& fill);

// Reads a whole file. Returns false when it cannot be opened or read, or is larger than
// max_size bytes. Honours the "open" fault hook.
bool zev_read_file(const char* path, std::string& out, size_t max_size = size_t(1) << 31);
