// The module's text and binary files: opening in fixed modes with fixed messages, relative names
// taken from the application folder, and CSV fields with one quoting and escape convention.
#pragma once

#include "platform/cstring.h"
#include "platform/files.h"

class cl_stdio_file : public CStdioFile {
public:
    ~cl_stdio_file() override;
    CString m_spare;
};

class cl_input_file : public cl_stdio_file {
public:
    ~cl_input_file() override;
    // Opens for reading as text; the caller's source file and line go into the messages.
    virtual bool open(const CString& name, unsigned quiet, const char* source_file, unsigned line);
    virtual bool open_binary(const CString& name, unsigned quiet, const char* source_file, unsigned line);

    // Takes one field off the front of the line (see the convention in zev_std_csv.cpp).
    static CString read_field_csv(CString& line, char separator);

    CString m_spare2;
};

class cl_output_file : public cl_stdio_file {
public:
    ~cl_output_file() override;
    // Creates the file as text; mode 0 reports a failure, 1 is silent.
    virtual bool open(const CString& name, unsigned mode);
    bool open_binary(const CString& name, unsigned quiet);
    // Opens or creates the text file and moves to its end.
    bool open_for_append(const CString& name, unsigned quiet);

    void write_formatted(const char* format, ...) ZEV_PRINTF_FORMAT(2, 3);
    // Writes the bytes; false (after a debug-only error line) when the write fails.
    bool write_data(const void* data, unsigned length);
    // The separator first unless `first`, then the value, quoted when needed.
    void write_csv_cell(const CString& value, bool first, char separator);
    // The value, quoted when needed, followed by the separator.
    void write_field_csv(const CString& value, char separator);
};

// The field that begins at `pos` of the line, by the convention of read_field_csv; `pos` moves
// past the character that ended it (the line's length when the line ran out). Reading a line
// field by field this way costs the line's length once.
CString read_csv_field_at(const std::string& line, size_t& pos, char separator);

// The value as it is written in a CSV field: quoted (with doubled quotes, and line ends as the
// reader's escapes) when it holds a quote, the separator, a line end, or begins or ends with a
// blank; bare otherwise.
CString zev_csv_field_text(const CString& value, char separator);
