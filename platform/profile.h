// INI profile files: reading and writing "key=value" entries in "[section]"s.
//
// Behaviour the module relies on:
//   - section and key names match without regard to case; blanks (space, tab) around names and
//     values are trimmed, and one pair of matching quotes ("..." or '...') around a value is
//     removed;
//   - lines whose first non-blank character is ";" are comments; lines without "=" inside a
//     section are ignored; the first of two equal sections or keys wins;
//   - a missing file, section or key reads as the default; "key=" reads as "";
//   - a value is cut to the buffer size - 1 characters;
//   - a file name without "\" or "/" is looked up in the Windows folder (GetWindowsDirectoryA);
//     any other name is used as it stands;
//   - a write creates the file (not its folder) and the section at the end of the file, replaces
//     the key's line in place or appends "key=value" after the section's last line; a null value
//     deletes the key, a null key deletes the whole section; every other line stays byte for byte;
//   - a section or key name holding "=", "[", "]", ";", CR or LF could not be read back as it
//     was written (it would split the line, open a section or comment, or break the line): the
//     write is refused (FALSE, ERROR_INVALID_PARAMETER) and the file left as it is;
//   - files are bytes; lines may end in CR LF, LF or CR; new lines are written with CR LF;
//   - writes go to a temporary file that is renamed into place, so a failed write leaves the
//     old file whole.
// Parsed files are cached by path and re-read when the file on disk changes.
#pragma once

#include <string>

#include "platform/wintypes.h"

// Copies the value (or the default) into `returned`, cut to size - 1 characters, and answers
// the number of characters copied. With a null section it lists the section names, with a null
// key the key names of the section, each followed by a zero byte and the whole list by a
// second one; a list that does not fit is cut and answers size - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR returned,
                               DWORD size, LPCSTR file_name);

// Writes, replaces or deletes an entry (see above). FALSE when the file cannot be written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);

// False for a section or key name that a write refuses (see above); a null name passes.
bool zev_profile_name_is_writable(const char* name);

// The Linux path a profile file name resolves to (the Windows-folder rule applied).
std::string zev_profile_os_path(const char* file_name);

// Forgets the cached files (tests that rewrite a file within one clock tick use it).
void zev_profile_cache_clear();

// The application profile kept in the registry once a registry key is set for the application:
// values live under HKEY_CURRENT_USER\Software\<registry_key>\<profile_name>\<section>, the
// entry being the value name. Integers are REG_DWORD, binaries REG_BINARY.
UINT zev_app_profile_get_int(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section,
                             LPCSTR entry, int default_value);
BOOL zev_app_profile_write_int(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section,
                               LPCSTR entry, int value);
// False (and `data` empty) when the entry is missing or not binary.
bool zev_app_profile_get_binary(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section,
                                LPCSTR entry, std::string& data);
BOOL zev_app_profile_write_binary(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section,
                                  LPCSTR entry, const void* data, UINT size);
