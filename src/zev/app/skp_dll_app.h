// cl_skp_dll_app: the application object's base: start-up, the Ruby command prefix, the closing
// flag, the host window and the model's length unit.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/winapp.h"
#include "zev_app_records.h"
#include "zev/archive/zev_zip_file.h"

class cl_skp_dll_app : public CWinApp {
public:
    cl_skp_dll_app();
    ~cl_skp_dll_app() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    virtual CString get_application_name();

    // The work of dll_call_init.
    void do_dll_init(const CString& prefix, const CString& unused, const CString& application_name,
                     int host_length_unit, const CString& host_version);
    // Maps the host's unit (0 inches, 1 feet, 2 mm, 3 cm, 4 m) to the module's code; others change nothing.
    void set_length_unit(int host_length_unit);

    // Loads and runs a dialog for Ruby: 1 closed by OK (all globals saved), 2 cancelled, 0
    // otherwise (not loaded, or a modeless dialog that stays open).
    int do_load_dialog(const CString& dialog_name, const CString& file_path, const CString& parent_name);

    CWnd* get_sketchup_window();
    void set_sketchup_window(CWnd* window);

    CWnd* m_host_window = nullptr;
    CString m_bump_map_text;          // read by the bump-map operation
    CString m_ruby_prefix;            // put in front of every evaluated Ruby command
    CString m_application_folder;     // the application-folder override set from Ruby
    CString m_spare_text;
    BYTE m_spare_byte = 0;
    BYTE m_closing = 0;               // set by ExitInstance; never cleared
    int m_length_unit = 1;            // the module's unit code (1 inches)

    // Data held for other subsystems, empty at start.
    CStringArray m_texts;
    CArray<cl_pdf_button> m_pdf_buttons;
    CStringArray m_texts2, m_texts3, m_texts4, m_list_box_texts;
    CArray<int> m_ints1, m_ints2, m_ints3, m_ints4;
    CArray<unsigned> m_uints;
    CArray<cl_report_font> m_report_fonts;
    CString m_pair[2];
    void* m_pointer = nullptr;
    // The archives the image loaders keep open from call to call.
    cl_zip_file comm_image_zip_file;
    cl_zip_file appl_image_zip_file;
    // The archive the material picker and the style code read thumbnails from.
    cl_zip_file material_zip_file;
    intptr_t m_size_fields[2] = {0, 0};
};

// The window object when it is the host's main window (a window of this process whose title
// holds " - SketchUp"), else null; the label names the caller in the trace of a bad window.
CWnd* check_for_sketchup_window(CWnd* window, const char* label);

// The application object (null before it is built or after it is gone).
cl_skp_dll_app* get_skp_dll_app();

// True once the host is closing (the application object's exit has run).
bool zev_is_host_closing();

// The Ruby command prefix of the application object ("" without one).
CString zev_ruby_command_prefix();

// The application-folder override set from Ruby ("" without an application object).
CString zev_application_folder_override();

// The module's fixed debug folder, relative to the product folder.
extern const char* const zev_module_debug_folder;
