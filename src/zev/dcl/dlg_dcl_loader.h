// The dialog file loader: finds a dialog file (loose or in the application's archive), feeds
// it with its includes and the common control file to the scanner and the parser, keeps the
// building state of the parser's actions, and records every error with file and line.
#pragma once

#include <deque>
#include <vector>

#include "dlg_lex.h"
#include "platform/containers.h"
#include "platform/cstring.h"

class cl_dcl_dialog;
class cl_dcl_item;

// Limits of one compile, each with its message.
constexpr int DCL_MAX_ERRORS = 10;                       // "Too many syntax errors in dialog"
constexpr int DCL_MAX_INCLUDE_DEPTH = 16;                // "#include nested too deeply: %s"
constexpr int DCL_MAX_DIALOG_ITEMS = 100000;             // "Too many controls in dialog"
constexpr unsigned DCL_MAX_FILE_SIZE = 64u << 20;        // "Dialog file too large: %s"

// What ends a compile early: the error limit or a fatal scanner error.
struct cl_dcl_abort {
    CString text;
};

// One dialog-file input: a loose file or an archive member, held in memory.
class cl_dcl_input_file {
public:
    virtual ~cl_dcl_input_file() = default;
    // Opens the file `name` (".dcl" added without a "."): the path when given, else the
    // application's loose file or archive member. Success shows as is_open().
    void open_dcl_file(const CString& application, const CString& name, const CString& file_path,
                       bool report_missing_as_error);
    void close();
    bool is_open() const { return m_open; }
    // The next byte (0 to 255), -1 at the end.
    int getc()
    {
        if (m_position >= m_bytes.size()) return -1;
        return static_cast<unsigned char>(m_bytes[m_position++]);
    }

    CString display_name;  // "<application>:<file name>" when searched for by name
    CString loose_path;

private:
    bool read_loose_file(const CString& path);

    CString m_failure;  // why a loose file that is there could not be read
    std::vector<char> m_bytes;
    size_t m_position = 0;
    bool m_open = false;
};

class cl_dcl_include_file : public cl_dcl_input_file {
public:
    CString file_name;
    int saved_line = -999;
};

class cl_dcl_loader : public dlg__scan {
public:
    cl_dcl_loader();
    ~cl_dcl_loader() override;

    // 0 when the requested dialog was built without errors, -1 otherwise. The dialog and the
    // defined names are set before.
    int load_from_dcl(const CString& application, const CString& dialog_name, const CString& file_path,
                      bool report_missing_as_error);

    // Scanner operations.
    int dlg_getc() override;
    int dlg_wrap() override;
    void dlg_report(const char* format, ...) override ZEV_PRINTF_FORMAT(2, 3);
    void dlg_output(int c) override;
    void dlg_fatal(const char* message) override;
    void dlg_include(const CString& matched) override;
    void dlg_define(const CString& matched) override;
    int dlg_ifdef(const CString& matched) override;
    void dlg_endif() override;
    int dlg_classify_name(const CString& name, cl_dcl_token_value& value) override;

    // Records and counts one compile error; throws cl_dcl_abort past the limit.
    void dlg_error(const CString& message);
    void dlg_error(const CString& message, const CString& text);
    // Traces, with file and line, the token a syntax error stopped at (counts nothing: the
    // error itself is recorded with its fixed message).
    void trace_syntax_error(const CString& token);

    // Building operations of the parser's actions.
    void dcl_start_dialog(const CString& name);
    void dcl_start_prototype(const CString& name, const CString& item_name, int keyword_row);
    void dcl_start_control(int keyword_row, CString name);
    void dcl_end_control();
    void dcl_add_value(const CString& text, int value, int has_filter, int filter);
    void dcl_set_int(int keyword_row, int value);
    void dcl_set_double(int keyword_row, double value);
    void dcl_set_string(int keyword_row, const CString& text);
    void dcl_report_seam() { report_seam(); }
    int dcl_start_command_list(int keyword_row);
    int dcl_start_command(const CString& name, const CString& text);
    void dcl_add_parameter(const CString& text, UINT type);
    void dcl_end_command() { m_line_open = false; }
    void dcl_end_command_list() { m_list_item = nullptr; }

    // Keeps a token's text for the parser until the compile ends.
    CString* keep_text(CString text);

    // Resolves the included controls of the item's subtree (run before layout).
    void dlg_resolve_includes(cl_dcl_dialog* dialog, cl_dcl_item* item);

    cl_dcl_dialog* dialog = nullptr;  // not owned
    CString defined_names;                // blank-separated
    CString application_name;
    CString main_file_name;
    CString current_file_name;
    int error_count = 0;
    CString error_text;
    bool skip = false;
    int depth = 0;
    cl_dcl_item* current_record = nullptr;
    bool recovery_discarded = false;  // the parser dropped a token while recovering
    // The token the parser read last: its code, its keyword row or character, its text (kept).
    int last_token = 0;
    int last_token_row = 0;
    const CString* last_token_text = nullptr;

private:
    void resolve_item(cl_dcl_item* item, std::vector<CString>& chain);
    void item_error(const cl_dcl_item* item, const CString& message);
    cl_dcl_item* replace_with_class(cl_dcl_item* item, unsigned control_type);
    // The open item at a block depth (null when there is none).
    cl_dcl_item* parent_at(int depth) const;
    void set_parent_at(int depth, cl_dcl_item* item);
    void close_includes();

    cl_dcl_input_file m_main_input;
    cl_dcl_input_file m_common_input;
    cl_dcl_input_file* m_current_input = nullptr;
    std::vector<cl_dcl_include_file*> m_includes;  // owned, innermost last
    std::vector<unsigned> m_ifdef_stack;
    int m_saved_base_line = 0;
    bool m_common_started = false;
    std::vector<cl_dcl_item*> m_parents;  // by block depth
    // The command list being read (its item and index) and the line being read (its list).
    cl_dcl_item* m_list_item = nullptr;
    int m_list_index = 0;
    bool m_line_open = false;
    cl_dcl_item* m_line_item = nullptr;
    int m_line_list = 0;
    CString m_line_name;
    std::deque<CString> m_texts;
};

// The loader of the compile in progress (one at a time), or null.
extern cl_dcl_loader* g_current_dcl_loader;
