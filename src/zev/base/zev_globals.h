// Typed variables (integer, text, double, point, colour) and the one store of named global
// variables that holds every setting of the module.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev_fpt.h"

// Save types: where a variable lives.
constexpr int SAVE_NONE = 0;                    // none given: not persisted, lives while the host runs
constexpr int SAVE_PLAIN_GLOBAL = 1;            // bound by name only; not persisted, never noted as not preset
constexpr int SAVE_PROFILE = 2;                 // section "Globals" of the INI profile
constexpr int SAVE_DATABASE = 3;                // kept with the host's model through Ruby
constexpr int OPTION_GLOBAL = 4;                // the same as 3 for the store
constexpr int OPTION_NON_DATABASE_GLOBAL = 5;   // an option persisted like 2
constexpr int SAVE_DIALOG_LOCAL = 6;            // a dialog's own variable, never in the global store
constexpr int SAVE_RESERVED_7 = 7;              // made by nothing here; not persisted
constexpr int SAVE_RESERVED_8 = 8;              // made by nothing here; not persisted, reset for a new model

// Type codes of variables (the dialog language's DATA_TYPE_ constants); 0 for no variable.
constexpr UINT DATA_TYPE_UNKNOWN = 0;
constexpr UINT DATA_TYPE_int = 1;
constexpr UINT DATA_TYPE_String = 2;
constexpr UINT DATA_TYPE_double = 3;
constexpr UINT DATA_TYPE_fpt = 4;
constexpr UINT DATA_TYPE_COLORREF = 5;

// True for the save types that live in the profile (2 and 5).
bool is_profile_saved(int save_type);

// ---- typed variables ---------------------------------------------------------------------------

class cl_variable_base {
public:
    cl_variable_base(const CString& name, UINT type_code, UINT save_type);
    virtual ~cl_variable_base();
    cl_variable_base(const cl_variable_base&) = delete;
    cl_variable_base& operator=(const cl_variable_base&) = delete;

    virtual int get_int_value();
    // Valid until the next get_String_value on a variable of the same class.
    virtual const char* get_String_value();
    virtual double get_double_value();
    virtual fpt get_fpt_value();
    virtual COLORREF get_COLORREF_value();
    virtual void set_variable_value_int(int value);
    virtual void set_variable_value_String(CString value);
    virtual void set_variable_value_double(double value);
    virtual void set_variable_value_fpt(const fpt& value);
    virtual void set_variable_value_COLORREF(const COLORREF& value);
    virtual void set_default_value_int(int value);
    virtual void set_default_value_String(CString value);
    virtual void set_default_value_double(double value);
    virtual void set_default_value_fpt(const fpt& value);
    virtual void set_default_value_COLORREF(const COLORREF& value);
    // Persistence in section "Globals" of the profile (save types 2 and 5 only for saving).
    virtual void save_global() = 0;
    virtual void load_global() = 0;
    // Default copied to value, for a new model.
    virtual void reset_global_for_new_database() = 0;

    // Takes 2 to 5 only, with a note when it changes.
    void set_save_type(int new_type);
    // "scomm_project_folder" gives "Project folder"; kept in `keyword` once made.
    CString get_display_name();

    CString keyword;
    CString name;
    CString spare_text;
    UINT type_code = 0;
    UINT save_type = 0;
    BYTE set_flag = 0;
};

class cl_variable_int : public cl_variable_base {
public:
    cl_variable_int(const CString& name, UINT save_type, int initial);
    int get_int_value() override;
    const char* get_String_value() override;
    double get_double_value() override;
    void set_variable_value_int(int value) override;
    void set_variable_value_String(CString value) override;
    void set_variable_value_double(double value) override;
    void set_default_value_int(int value) override;
    void save_global() override;
    void load_global() override;
    void reset_global_for_new_database() override;

    int value = 0;
    int default_value = 0;
};

class cl_variable_string : public cl_variable_base {
public:
    cl_variable_string(const CString& name, UINT save_type, const CString& initial);
    int get_int_value() override;
    const char* get_String_value() override;
    double get_double_value() override;
    void set_variable_value_int(int value) override;
    void set_variable_value_String(CString value) override;
    void set_variable_value_double(double value) override;
    void set_default_value_String(CString value) override;
    void save_global() override;
    void load_global() override;
    void reset_global_for_new_database() override;

    CString value;
    CString default_value;
};

class cl_variable_double : public cl_variable_base {
public:
    cl_variable_double(const CString& name, UINT save_type, double initial);
    int get_int_value() override;
    const char* get_String_value() override;
    double get_double_value() override;
    void set_variable_value_int(int value) override;
    void set_variable_value_String(CString value) override;
    void set_variable_value_double(double value) override;
    void set_default_value_double(double value) override;
    void save_global() override;
    void load_global() override;
    void reset_global_for_new_database() override;

    double value = 0.0;
    double default_value = 0.0;
};

class cl_variable_fpt : public cl_variable_base {
public:
    cl_variable_fpt(const CString& name, UINT save_type, const fpt& initial);
    const char* get_String_value() override;
    fpt get_fpt_value() override;
    void set_variable_value_String(CString value) override;
    void set_variable_value_fpt(const fpt& value) override;
    void set_default_value_fpt(const fpt& value) override;
    void save_global() override;
    void load_global() override;
    void reset_global_for_new_database() override;

    fpt value;
    fpt default_value;
};

class cl_variable_COLORREF : public cl_variable_base {
public:
    cl_variable_COLORREF(const CString& name, UINT save_type, COLORREF initial);
    int get_int_value() override;
    COLORREF get_COLORREF_value() override;
    void set_variable_value_int(int value) override;
    void set_variable_value_String(CString value) override;
    void set_variable_value_COLORREF(const COLORREF& value) override;
    void set_default_value_COLORREF(const COLORREF& value) override;
    void save_global() override;
    void load_global() override;
    void reset_global_for_new_database() override;

    COLORREF value = 0;
    COLORREF default_value = 0;
};

// "#rrggbb", "rgb(r,g,b)" or a decimal number (unmasked).
COLORREF string_to_COLORREF(CString text);
// Each coordinate within the tolerance, absolutely or relative to the larger magnitude.
bool fpt_is_equal(const fpt& a, const fpt& b, double tolerance);

// ---- the store -------------------------------------------------------------------------------

// Name checks: the first letter of a setting's name gives its type. A wrong letter writes a
// debug-only error line and answers false.
bool check_global_name_int(const CString& name);
bool check_global_name_bool(const CString& name);
bool check_global_name_double(const CString& name);
bool check_global_name_String(const CString& name);
bool check_global_name_fpt(const CString& name);
bool check_global_name_COLORREF(const CString& name);

class cl_global_variable_array : public CTypedPtrMap<CMapStringToPtr, CString, cl_variable_base*> {
public:
    cl_global_variable_array();
    ~cl_global_variable_array() override;

    // Deletes every variable (the store is empty afterwards).
    void delete_all();

    cl_variable_base* find_global(const CString& name, int save_type, bool report);
    cl_variable_base* make_new_global(const CString& name, int save_type);
    void report_global_not_preset(const CString& name);
    // The variable without creating it; null when unknown.
    cl_variable_base* lookup_global(const CString& name) const;
    int get_global_save_type(const CString& name) const;
    void get_sorted_global_names(CArray<CString>& names) const;

    int get_global_int(const CString& name, bool report, int save_type);
    int get_global_bool(const CString& name, bool report, int save_type);
    double get_global_double(const CString& name, bool report, int save_type);
    CString get_global_String(const CString& name, bool report, int save_type);
    COLORREF get_global_COLORREF(const CString& name, bool report, int save_type);
    fpt get_global_fpt(const CString& name, bool report, int save_type);

    void set_global_int(const CString& name, const int* value, int save_type);
    void set_global_bool(const CString& name, const BYTE* value, int save_type);
    void set_global_double(const CString& name, const double* value, int save_type);
    void set_global_String(const CString& name, CString value, int save_type);
    void set_global_COLORREF(const CString& name, const COLORREF* value, int save_type);
    void set_global_fpt(const CString& name, const fpt* value, int save_type);

    void preset_global_int(const CString& name, int save_type, const int* default_value, int skip_default,
                           int zero_means_default, bool report, int set_only);
    void preset_global_bool(const CString& name, int save_type, const BYTE* default_value, int skip_default,
                            int zero_means_default, bool report, int set_only);
    void preset_global_double(const CString& name, int save_type, double default_value, int skip_default,
                              int zero_means_default, bool report, int set_only);
    void preset_global_String(const CString& name, int save_type, const char* default_value, int skip_default,
                              int zero_means_default, bool report, int set_only);
    void preset_global_COLORREF(const CString& name, int save_type, const COLORREF* default_value,
                                int skip_default, int zero_means_default, bool report, int set_only);

    // The hook of dialog OK and tab changes: saves what the setters have not already saved.
    void save_all_globals();

private:
    cl_variable_base* created_for_read(const CString& name, bool report, int save_type);
    void preset_int_like(const CString& name, int save_type, int default_value, int skip_default,
                         int zero_means_default, bool report);
};

// The one store of the process.
cl_global_variable_array& get_global_variable_array();

// Free forms on the one store.
COLORREF get_global_COLORREF(const CString& name, bool report, int save_type);
CString get_global_String(const CString& name, bool report, int save_type);
void set_global_COLORREF(const CString& name, const COLORREF* value, int save_type);
void set_global_String(const CString& name, CString value, int save_type);
void set_global_bool(const CString& name, const BYTE* value, int save_type);
void set_global_double(const CString& name, const double* value, int save_type);
void set_global_int(const CString& name, const int* value, int save_type);

// A dialog's own variables: the same kind of map, 501 buckets. The dialog owns the variables
// and deletes them; the map does not.
class cl_local_variable_array : public CTypedPtrMap<CMapStringToPtr, CString, cl_variable_base*> {
public:
    cl_local_variable_array();
    ~cl_local_variable_array() override;
    // The variable or null; with `create` a missing one is made by the name's type (save type 6).
    cl_variable_base* find_variable(const CString& name, bool create);
};
