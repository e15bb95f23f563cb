// The registry: keys holding typed values, kept in one text file per hive.
//
// Hives: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE. Each lives in
// "<dir>/<HIVE NAME>.hive", where <dir> is $ZEV_REGISTRY_DIR, else $ZEV_ROOT/registry, else
// ~/.local/share/zev/registry. Key and value names match without regard to case and keep the
// spelling they were created with. Every change is written at once, to a temporary file that is
// renamed into place, under a lock on the folder; a file changed by another process is read
// again before the next call uses it. The stand-in programs in tools/ share these files.
//
// File format (bytes; lines end in LF or CR LF):
//   ZEV-REGISTRY 1                      first line
//   ; text                              a comment; blank lines are ignored
//   [Software\Maker\Product]            a key, its path from the hive's root
//   "name" = sz "text"                  REG_SZ: the text, stored with its terminating zero
//   "name" = expand_sz "text"           REG_EXPAND_SZ, the same way
//   "name" = dword 42                   REG_DWORD of exactly four bytes, in decimal
//   "name" = binary 0a1b2c              REG_BINARY, two hexadecimal digits per byte
//   "name" = type 11 0a1b               any other type, or a value of unusual size, as bytes
// The value name "" is the key's default value. In names, paths and texts the bytes "%", '"',
// "[", "]", below 0x20 and 0x7F are written as "%" and two hexadecimal digits. A line that cannot
// be read is skipped; before such a file is first rewritten it is kept as "<hive>.hive.damaged".
//
// Keys and values the system provides when the store does not hold them (not written to the
// file): the keys HKCU\Software, HKLM\SOFTWARE and HKLM\SYSTEM;
//   HKLM\SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName "ComputerName"
//       (GetComputerNameA);
//   HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Personal"
//       (the documents folder of SHGetFolderPathA);
//   HKCR\.<ext> "Content Type" for common file types;
//   anything registered with zev_registry_seed.
//
// Access rights asked for when opening are not enforced. The "registry" fault hook
// (platform/fault.h) makes the next open, query, create or set fail with ERROR_ACCESS_DENIED.
#pragma once

#include <string>

#include "platform/winerror.h"
#include "platform/wintypes.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef HKEY* PHKEY;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Opens an existing key; ERROR_FILE_NOT_FOUND when it (or any key above it) is missing.
// A null or empty sub-key opens another handle to `key` itself.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM desired, PHKEY result);

// Opens a key, creating it and every missing key above it. `disposition` (optional) tells
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                        REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);

// Reads a value: its type (when `type` is given) and its bytes. With a null `data` only the size
// is told. A buffer smaller than the value gives ERROR_MORE_DATA with the size needed in `*size`
// and the buffer untouched. A missing value is ERROR_FILE_NOT_FOUND; a key deleted since it was
// opened is ERROR_KEY_DELETED. A null or empty name reads the key's default value.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);

// Stores a value of any type (bytes as given; a REG_SZ text without its zero gets one).
LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);

LSTATUS RegCloseKey(HKEY key);

// A value the system provides when the store does not hold it (see above); REG_SZ.
void zev_registry_seed(HKEY root, const char* key_path, const char* value_name, const char* text);

// The folder that holds the hive files.
std::string zev_registry_folder();

// Forgets what was read, so the next call reads the files again.
void zev_registry_reload();
