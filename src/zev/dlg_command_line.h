// Command lines as a dialog file writes them: parameters, one line (a command with its
// parameters) and the list of lines bound to one event of a control.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class cl_dialog_command_table_entry;

class cl_dcl_parameter {
public:
    cl_dcl_parameter(const CString& text, UINT type) : text(text), type(type) {}
    CString text;
    UINT type = 1;  // 1: "%" macros are expanded when read; 2: taken as it stands
};

class cl_dialog_command_line {
public:
    // Looks the name up in the command table once.
    explicit cl_dialog_command_line(const CString& name);
    virtual ~cl_dialog_command_line();
    cl_dialog_command_line(const cl_dialog_command_line&) = delete;
    cl_dialog_command_line& operator=(const cl_dialog_command_line&) = delete;

    void add_parameter(const CString& text, UINT type);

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

    CArray<cl_dialog_command_line*> lines;  // owned, in written order
};

// The number of event command lists of every control, one per command keyword.
constexpr int DCL_COMMAND_LIST_COUNT = 16;
