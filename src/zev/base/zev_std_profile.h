// The profile settings file: where the INI profile lies, typed reads with the registry fallback,
// typed writes, plain access to any INI file, and the company-tree keys kept in the profile.
#pragma once

#include "platform/cstring.h"

// "<application data>\<company>\" (made before every read and write).
CString get_profile_folder();
// The profile file for a name: the name, else the product name, else "Profile"; ".ini" added.
CString get_profile_file_name(const CString& file);

// The entry of a profile file; the default when it is absent. Values longer than the classic
// 4095-character buffer are read whole.
CString read_profile_value(const CString& section, const CString& entry, const CString& default_value,
                           const CString& file);
void write_profile_value(const CString& section, const CString& entry, const CString& value, const CString& file);

// Profile.ini reads; an entry the file does not hold is looked up in the registry under
// HKEY_CURRENT_USER\Software\<company>\Profile\<section>\<entry>. "XX9999" stored means absent.
CString get_profile_string(const CString& section, const CString& entry, const CString& default_value, int quiet);
int get_profile_int(const CString& section, const CString& entry, int default_value, int quiet);
double get_profile_double(const CString& section, const CString& entry, double default_value, int quiet);
void write_profile_string(const CString& section, const CString& entry, const CString& value);
void write_profile_int(const CString& section, const CString& entry, int value);
void write_profile_double(const CString& section, const CString& entry, double value);

// Any INI file by the caller's name; an empty name means the current application's name.
// A bare name lies in the Windows folder; no ".ini" is added.
CString get_ini_string(const CString& section, const CString& key, const CString& default_value,
                       const CString& ini_file);
void write_ini_string(const CString& section, const CString& key, const CString& value, const CString& ini_file);
// False for a section or key name that could not be read back as written (it holds "=", "[",
// "]", ";", a line break or a zero byte): the writers refuse it with a developer error line.
bool is_profile_name_writable(const CString& name);

// Whether a registry key lies under the company's own tree ("software\quorvane systems\").
bool is_maker_registry_key(const CString& key);
// A company-tree key's value from section "Common" of its profile file; false when absent or
// when the key is not redirected.
bool read_maker_registry_value(const CString& key, CString& value);
// Writes a company-tree key's value into the same file the reader looks in; false when the key
// is not redirected.
bool write_maker_registry_value(const CString& key, const CString& value);

// The profile form of a text: line breaks (and a leading marker) encoded, surrounding blanks
// or quotes protected, so that every text reads back as written; and its inverse.
CString encode_profile_text(const CString& text);
CString decode_profile_text(const CString& stored);
