// The zip classes' platform functions over the path mapping, and the code-page and attribute tables.
#include "zip/ZipperPlatform.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "zip/ZipperException.h"
#include "zip/ZipperPathComponent.h"

namespace {

// Code page 437, bytes 0x80-0xFF, as Unicode.
const unsigned short OEM437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Code page 1252, bytes 0x80-0x9F, as Unicode (0 where the byte is unused).
const unsigned short ANSI1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80-0x9F come from the 1252 table; any other byte is taken as the code point of the same
// number.
unsigned short ansi_to_unicode(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0) return ANSI1252_HIGH[c - 0x80];
    return c;
}

// Both tables are built by matching Unicode values. A byte with no match on the other side keeps
// '_'.
struct code_tables {
    unsigned char oem_to_ansi[128];
    unsigned char ansi_to_oem[128];
    code_tables()
    {
        for (int i = 0; i < 128; ++i) {
            oem_to_ansi[i] = '_';
            ansi_to_oem[i] = '_';
        }
        // For each OEM byte the first ANSI byte with the same Unicode value wins, and the loop
        // breaks.
        for (int o = 0; o < 128; ++o) {
            for (int a = 0x80; a < 0x100; ++a) {
                if (ansi_to_unicode((unsigned char)a) == OEM437[o]) {
                    oem_to_ansi[o] = (unsigned char)a;
                    // The reverse entry comes from the same match. If two OEM bytes matched one
                    // ANSI byte, the later OEM byte would be kept here.
                    ansi_to_oem[a - 0x80] = (unsigned char)(o + 0x80);
                    break;
                }
            }
        }
    }
};

const code_tables& tables()
{
    // A function-local static builds the tables once, on first use; C++11 makes that
    // initialisation thread-safe.
    static const code_tables t;
    return t;
}

const char LABEL_FILE[] = ".zev_volume_label";

}  // namespace

namespace ZipperPlatform {

void AnsiOem(char* buffer, size_t length, bool ansi_to_oem)
{
    const code_tables& t = tables();
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)buffer[i];
        // Bytes below 0x80 pass unchanged, so ASCII names are untouched.
        if (c < 0x80) continue;
        buffer[i] = char(ansi_to_oem ? t.ansi_to_oem[c - 0x80] : t.oem_to_ansi[c - 0x80]);
    }
}

bool ChangeDirectory(const char* path)
{
    return path && _chdir(path) == 0;
}

int FileExists(const char* path)
{
    // A null or empty path counts as missing without a system call.
    DWORD attributes = (path && *path) ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : 1;
}

bool DirectoryExists(const char* path)
{
    // As the system would tell: changing into it works.
    CString current = GetCurrentDirectory();
    // Changes into the folder and back again. This briefly changes the current folder for the
    // whole process, so relative paths used meanwhile by other threads would resolve against it.
    if (!path || !*path || !SetCurrentDirectoryA(path)) return false;
    SetCurrentDirectoryA(current);
    return true;
}

CString GetCurrentDirectory()
{
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // A result of 0, or one at or above the buffer size, gives an empty string.
    return (n == 0 || n >= sizeof buffer) ? CString() : CString(buffer);
}

DWORD GetDefaultAttributes()
{
    return 0x81A40020;
}

DWORD GetDefaultDirAttributes()
{
    return 0x41FF0010;
}

ULONGLONG GetDeviceFreeSpace(const char* path)
{
    CString drive = GetDrive(path);
    DWORD sectors = 0, bytes = 0, free_clusters = 0, total = 0;
    // The drive alone is tried first, then with a trailing backslash. If both fail, the result is
    // 0.
    if (!GetDiskFreeSpaceA(drive, &sectors, &bytes, &free_clusters, &total) &&
        !GetDiskFreeSpaceA(drive + "\\", &sectors, &bytes, &free_clusters, &total))
        return 0;
    // Sectors per cluster times bytes per sector times free clusters; for example, 8 × 512 × 1000
    // gives 4,096,000 bytes.
    ULONGLONG free_bytes = ULONGLONG(sectors) * bytes * free_clusters;
    if (!drive.IsEmpty() && IsDriveRemovable(path)) {
        // With the variable set, the system's figure is replaced by the capacity less the sizes of
        // the regular files directly in the drive's folder. Files in subfolders are not counted.
        if (const char* cap = std::getenv("ZEV_REMOVABLE_CAPACITY")) {
            // A simulated disk: its capacity less the files on it.
            ULONGLONG capacity = std::strtoull(cap, nullptr, 10), used = 0;
            std::string root = zev_drive_root(drive[0]);
            if (DIR* d = ::opendir(root.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    // The label file is skipped, so setting a label does not use up the simulated
                    // disk.
                    if (std::strcmp(e->d_name, LABEL_FILE) == 0) continue;
                    struct stat st;
                    if (::stat((root + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) used += ULONGLONG(st.st_size);
                }
                ::closedir(d);
            }
            // Usage at or over capacity gives 0 rather than a wrapped unsigned result; capacity
            // 1,457,664 with 1,000,000 used gives 457,664.
            free_bytes = used >= capacity ? 0 : capacity - used;
        }
    }
    return free_bytes;
}

CString GetDrive(const char* path)
{
    CZipperPathComponent pc(path);
    return pc.m_szDrive;
}

bool GetSystemCaseSensitivity()
{
    return false;
}

bool IsDirectory(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsDriveRemovable(const char* path)
{
    CString drive = GetDrive(path);
    return !drive.IsEmpty() && GetDriveTypeA(drive + "\\") == DRIVE_REMOVABLE;
}

bool RemoveFile(const char* path, bool throw_on_failure)
{
    // A null path fails as a failed delete does, and throws when asked to.
    if (path && DeleteFileA(path)) return true;
    if (throw_on_failure) CZipperException::Throw(CZipperException::notRemoved, path);
    return false;
}

bool RenameFile(const char* from, const char* to, bool throw_on_failure, bool replace)
{
    // With replace, the move-file call's replace flag lets an existing target be overwritten;
    // without it, an existing target makes the rename fail.
    if (from && to && (replace ? MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) : MoveFileA(from, to))) return true;
    if (throw_on_failure) CZipperException::Throw(CZipperException::notRenamed, from);
    return false;
}

bool SetFileAttr(const char* path, DWORD attributes)
{
    // Only the low word is passed, so a Unix mode in the high word is dropped.
    return path && SetFileAttributesA(path, attributes & 0xFFFF) != FALSE;
}

bool SetFileModTime(const char* path, time_t modification_time)
{
    if (!path) return false;
    __utimbuf64 times;
    times.actime = std::time(nullptr);
    // The access time is always now; a modification time of -1 also means now.
    times.modtime = modification_time == time_t(-1) ? times.actime : modification_time;
    return _utime64(path, &times) == 0;
}

// Volume labels exist only on the simulated removable drives: a file in the drive's folder.
bool SetVolLabel(const char* path, const char* label)
{
    CString drive = GetDrive(path);
    // Only a removable drive takes a label; any other path returns false and writes nothing.
    if (drive.IsEmpty() || !IsDriveRemovable(path)) return false;
    std::string file = zev_drive_root(drive[0]) + "/" + LABEL_FILE;
    // A null label is written as an empty file.
    return zev_write_file_atomic(file.c_str(), std::string_view(label ? label : ""));
}

CString GetVolLabel(const char* path)
{
    // No removable check here: any drive whose mapped folder holds the label file reports it. A
    // missing or unreadable file gives an empty label. At most 256 bytes are read.
    CString drive = GetDrive(path);
    if (drive.IsEmpty()) return CString();
    std::string file = zev_drive_root(drive[0]) + "/" + LABEL_FILE, text;
    if (!zev_read_file(file.c_str(), text, 256)) return CString();
    return CString(text);
}

bool IsSupportedSystem(int system)
{
    return system == 0 || system == 3 || system == 6 || system == 7 || system == 10;
}

DWORD ConvertAttributes(DWORD attributes, int from_system, int to_system)
{
    if (!IsSupportedSystem(from_system) || !IsSupportedSystem(to_system))
        CZipperException::Throw(CZipperException::platfNotSupp);
    bool from_unix = from_system == 3, to_unix = to_system == 3;
    // Between two non-Unix systems, or Unix to Unix, the value is returned unchanged.
    if (from_unix == to_unix) return attributes;
    if (from_unix) {
        // The Unix mode lives in the high word; the low byte may already hold the folder and
        // read-only bits, and both are kept.
        DWORD mode = attributes >> 16;
        DWORD dos = attributes & 0xFF;
        if (mode) {
            // 0170000 masks the file type and 0040000 is a directory. A mode without the
            // owner-write bit 0200 sets read-only, so mode 040555 gives the low byte 0x11.
            if ((mode & 0170000) == 0040000) dos |= 0x10;
            if (!(mode & 0200)) dos |= 0x01;
        }
        return (attributes & 0xFFFF0000) | dos;
    }
    // To Unix: a mode from the folder and read-only bits, unless one is already there.
    DWORD mode = attributes >> 16;
    // A mode already in the high word is kept. Otherwise a folder gets 040755 and a file 0100644,
    // with the write bits cleared when read-only: 0x11 gives 040555, so the result is 0x416D0011.
    if (!mode) {
        mode = (attributes & 0x10) ? 040755 : 0100644;
        if (attributes & 0x01) mode &= ~DWORD(0222);
    }
    return (mode << 16) | (attributes & 0xFF);
}

}  // namespace ZipperPlatform
