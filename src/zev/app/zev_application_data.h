// The application identity table: who the running application is (names, company, folders, texts).
#pragma once

#include "platform/cstring.h"

class cl_application_data {
public:
    cl_application_data();
    cl_application_data(const cl_application_data& other) = default;
    // Copies every field but the host version, which belongs to the running host.
    cl_application_data& operator=(const cl_application_data& other);

    // The text with every macro (%APP%, %VER%, %VENDOR%, ...) replaced from this record.
    CString expand_macros(const CString& text);
    // The long date of the build, made from the build code when still empty.
    CString get_version_date();

    // The company defaults that most rows take first.
    void set_company_defaults();

    int number = 0;
    CString name;
    CString product_name;
    CString application_folder_path;
    CString application_folder;
    CString debug_folder;
    CString version;
    CString version_date;
    CString build_code;
    CString extension;
    CString company;
    CString web_address;
    CString logo;
    CString copyright;
    CString setup_tabs_command;
    CString support_subject;
    CString support_address;
    CString product_code;
    CString texture_folder;
    CString version_level;
    CString host_version;
};

class cl_application_table {
public:
    static constexpr int row_count = 34;

    // Makes row `number` the current record; false when the number is out of range.
    bool get_application_data(int number);
    // Makes the row of that name (rows 1 to 33, exact case) the current record.
    bool select_application_by_name(const CString& name, bool report);

    // Builds the rows once.
    void build();
    const cl_application_data& row(int number) const { return m_rows[number]; }

private:
    cl_application_data m_rows[row_count];
    bool m_built = false;
};

extern cl_application_data current_application_data;
extern cl_application_table g_application_table;

// The web page on using fewer lights to shorten rendering ("%LIGHTS_URL%").
extern const char* const zev_lights_url;

// Translation of a word shown to the user. The language handler sets it; words come back
// unchanged until then (as they do with the handler too).
extern CString (*g_zev_translate)(const CString& word);
