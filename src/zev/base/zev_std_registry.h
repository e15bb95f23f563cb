// Registry access: registry value strings ("ROOT\key\path\value name"), typed reads with
// defaults, and typed writes that create missing keys.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// One typed read: the value's bytes, their size and the value's type.
class cl_registry_result {
public:
    // True when the value exists with the expected type. A text read under
    // HKEY_LOCAL_MACHINE\SOFTWARE\ gets a second try under its WOW6432Node branch.
    bool read_registry_entry(const CString& value_string, DWORD expected_type, const char* type_name, int quiet);

    CString text() const;

    CString data;     // the bytes read (grown past 4096 when a value needs it)
    DWORD size = 4096;
    DWORD type = 0;
};

// Splits "HKEY_LOCAL_MACHINE\key\path\value" into root, key path and value name; false (after a
// note) when the text is not of that form. `flag` is the trace flag of the notes.
bool parse_registry_value_string(const CString& value_string, HKEY& root, CString& key_path,
                                 CString& value_name, int flag);

CString get_string_from_registry(const CString& value_string, const CString& default_value, int quiet);
int get_int_from_registry(const CString& value_string, int default_value, int quiet);
double get_double_from_registry(const CString& value_string, double default_value, int quiet);
// Company-tree keys from the profile, others from HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE.
CString get_from_registry_both(const CString& key, const CString& default_value);
// The product's install folder, kept per company and product for the process.
CString get_product_location(const CString& company, const CString& product);

// Writers: 1 written, 0 not.
int set_registry_string_data(HKEY root, const CString& key_and_value, const CString& value, int report);
int set_registry_int_data(HKEY root, const CString& key_and_value, DWORD value, int report);
int set_registry_double_data(HKEY root, const CString& key_and_value, double value, int report);
int set_registry_int(const CString& value_string, DWORD value, int quiet);
// A text value in the registry itself, company-tree keys too (which the writer above keeps in the
// profile), for a peer that reads the registry.
int set_registry_string(const CString& value_string, const CString& value, int quiet);
int set_registry_double(const CString& value_string, double value, int quiet);
