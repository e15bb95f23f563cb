// How the helper library reads settings and registry values: the settings store and the
// registry reader set these when they start. Unset, a setting reads as its type's initial
// value (false, 0, the empty text) and a registry value as the caller's default, which is
// what an empty store and an empty registry give.
#pragma once

#include "platform/cstring.h"

struct zev_settings_access {
    int (*get_global_bool)(const CString& name) = nullptr;
    int (*get_global_int)(const CString& name) = nullptr;
    CString (*get_global_String)(const CString& name) = nullptr;
    // get_string_from_registry (value path, default)
    CString (*get_string_from_registry)(const CString& value_path, const CString& default_value) = nullptr;
    // get_product_location (company, product)
    CString (*get_product_location)(const CString& company, const CString& product) = nullptr;
};
extern zev_settings_access g_zev_settings_access;

int zev_setting_bool(const CString& name);
int zev_setting_int(const CString& name);
CString zev_setting_string(const CString& name);
CString zev_registry_string(const CString& value_path, const CString& default_value);
CString zev_product_location(const CString& company, const CString& product);
