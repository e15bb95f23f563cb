// Well-known folders and system information: application data, documents, the application folder,
// the product's folders, version texts, the Windows version and the clock.
#pragma once

#include "platform/cstring.h"

class CTime;

CString get_appdata_folder();
CString get_my_documents_folder();
CString get_program_files();
CString get_module_folder();
CString get_install_folder();
CString get_application_folder();
CString get_application_path(CString subfolder, CString application_name, CString path);
CString get_appdata_zev_folder();
CString get_documents_zev_folder();
CString get_appdata_product_folder();
CString get_documents_product_folder();
CString get_project_folder();
CString get_reports_folder();

CString get_application_version(CString module_path, bool short_form);
CString get_product_name();
CString get_computer_name();
bool is_developer_machine();
CString get_version_code();
CString get_version_text();
CString get_windows_version_text();
CString get_time_text();
CTime get_thumbnail_cutoff_time();
CString keep_last_text(const char* text);
