// Command lines as a dialog file writes them: parameters, one line (a command with its
// parameters) and the list of lines bound to one event of a control; the context a handler
// receives, and how lists and lines run.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class cl_dialog_command_table_entry;
class cl_dynamic_dialog;
class cl_dialog_item;

class cl_dcl_parameter {
public:
    cl_dcl_parameter(const CString& text, UINT type) : text(text), type(type) {}
    CString text;
    UINT type = 1;  // 1: "%" macros are expanded when read; 2: taken as it stands

    // The text with "%dlg%", "%id%", "%sid%" and "%global%" replaced (type 1 only).
    CString expand_value(const CString& dialog_name, const cl_dialog_item* item) const;
};

class cl_dialog_command_line {
public:
    // Looks the name up in the command table once.
    explicit cl_dialog_command_line(const CString& name);
    virtual ~cl_dialog_command_line();
    cl_dialog_command_line(const cl_dialog_command_line&) = delete;
    cl_dialog_command_line& operator=(const cl_dialog_command_line&) = delete;

    void add_parameter(const CString& text, UINT type);
    // "(\"p1\", \"p2\")" of the expanded parameters; "()" without any.
    CString format_parameters(const CString& dialog_name, const cl_dialog_item* item) const;

    CString name;
    cl_dialog_command_table_entry* entry = nullptr;  // not owned; null without a command prefix
    CArray<cl_dcl_parameter*> parameters;            // owned
};

class cl_dialog_command_list {
public:
    cl_dialog_command_list() = default;
    virtual ~cl_dialog_command_list();
    cl_dialog_command_list(const cl_dialog_command_list&) = delete;
    cl_dialog_command_list& operator=(const cl_dialog_command_list&) = delete;

    // Runs the lines in order: the last result, a negative result at once, -1 without dialog
    // or item or when a command destroyed the dialog of the click.
    int run_commands(cl_dynamic_dialog* dialog, cl_dialog_item* item);

    CArray<cl_dialog_command_line*> lines;  // owned, in written order
};

// The context of one running command line.
class cl_dialog_command {
public:
    cl_dialog_command(cl_dialog_command_line* line, cl_dynamic_dialog* dialog, cl_dialog_item* item)
        : command_line(line), dialog(dialog), item(item) {}
    virtual ~cl_dialog_command() = default;

    // Runs the line's handler: its result (negative results as -1), -1 when it fails.
    int run_command();
    // Parameters by 1-based index, expanded; the default when the line has none there.
    CString get_string_parameter(int index, const CString& default_value) const;
    int get_int_parameter(int index, int default_value) const;
    double get_double_parameter(int index, double default_value) const;
    int parameter_count() const;
    CString dialog_name() const;
    // Loads a dialog with the command's dialog as parent (or the given one).
    long long load_dialog(const CString& dialog_name, cl_dynamic_dialog* parent);

    cl_dialog_command_line* command_line = nullptr;
    cl_dynamic_dialog* dialog = nullptr;
    cl_dialog_item* item = nullptr;
};

// Runs one built-in command by name on the dialog's own item with up to two parameters.
void run_dc_command(cl_dynamic_dialog* dialog, const CString& name, int count, const CString& parameter1,
                    const CString& parameter2);

// The line being run, for error reports; empty between commands.
extern CString g_current_command_text;
