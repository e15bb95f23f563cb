// The helper library's reads of settings and registry values, through the store once it is set.
#include "zev_settings_access.h"

zev_settings_access g_zev_settings_access;

// Each reader forwards to its function pointer when that pointer is set. Unset, the bool and int
// readers give 0 and the string reader gives the empty text.
int zev_setting_bool(const CString& name)
{
    return g_zev_settings_access.get_global_bool ? g_zev_settings_access.get_global_bool(name) : 0;
}

int zev_setting_int(const CString& name)
{
    return g_zev_settings_access.get_global_int ? g_zev_settings_access.get_global_int(name) : 0;
}

CString zev_setting_string(const CString& name)
{
    return g_zev_settings_access.get_global_String ? g_zev_settings_access.get_global_String(name) : CString();
}

CString zev_registry_string(const CString& value_path, const CString& default_value)
{
    // Without a registry reader, the caller's default comes back unchanged.
    if (!g_zev_settings_access.get_string_from_registry) return default_value;
    return g_zev_settings_access.get_string_from_registry(value_path, default_value);
}

CString zev_product_location(const CString& company, const CString& product)
{
    // Without a locator, the product location is the empty text.
    if (!g_zev_settings_access.get_product_location) return CString();
    return g_zev_settings_access.get_product_location(company, product);
}
