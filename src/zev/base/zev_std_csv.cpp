// The module's text and binary files and the CSV field convention.
//
// A field is read up to the separator or a line feed. A double quote at the start of the line
// makes the field quoted (the separator is then kept); inside, a double quote escapes the next
// character: another quote stands for a quote, "n" for a line feed, "r" for a carriage return,
// and the separator ends the field. The field is trimmed of white space.
#include "zev_std_csv.h"

#include <cstdarg>

#include "platform/exceptions.h"
#include "zev_std_folders.h"
#include "zev_trace.h"

namespace {

// The system's message text is used only when the exception records a cause and the text is not
// empty. Otherwise the reason is "File not found".
CString open_failure_reason(const CFileException& e)
{
    if (e.m_cause != CFileException::none) {
        char buf[256] = {};
        if (e.GetErrorMessage(buf, sizeof buf) && buf[0]) return CString(buf);
    }
    return "File not found";
}

// Traces any path that contains ".ini" anywhere, not only at its end.
void trace_ini_open(const CString& path)
{
    if (path.Find(".ini") >= 0) ZTRACE("Opening .ini file: %s", path.GetString());
}

}  // namespace

// Close can throw an MFC exception, which must not leave a destructor, so it is deleted here.
cl_stdio_file::~cl_stdio_file()
{
    if (IsOpen()) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

cl_input_file::~cl_input_file() = default;
cl_output_file::~cl_output_file() = default;

bool cl_input_file::open(const CString& name, unsigned quiet, const char* source_file, unsigned line)
{
    // The name is resolved through get_application_path, with empty first two parts, before the
    // file is opened.
    CString path = get_application_path("", "", name);
    trace_ini_open(path);
    try {
        CFileException error;
        if (Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText, &error)) return true;
        CString reason = open_failure_reason(error);
        // A note is written on every failure. The error message appears only when quiet is 0.
        ZNOTE("File not opened: %s: %s: %s %d", path.GetString(), reason.GetString(), source_file, int(line));
        if (!quiet)
            ZERROR("Cannot open file: '%s' %s: %s %d", path.GetString(), reason.GetString(), source_file, int(line));
    } catch (CException* e) {
        e->Delete();
        if (!quiet) ZERROR("Cannot open file: %s. ", path.GetString());
    }
    return false;
}

bool cl_input_file::open_binary(const CString& name, unsigned quiet, const char* source_file, unsigned line)
{
    CString path = get_application_path("", "", name);
    try {
        CFileException error;
        if (Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) return true;
        if (!quiet)
            ZERROR("Cannot open file: %s: %s %d", path.GetString(), open_failure_reason(error).GetString(), int(line));
    } catch (CException* e) {
        e->Delete();
        if (!quiet) ZERROR("Cannot open file: %s. ", path.GetString());
    }
    (void)source_file;
    return false;
}

// Takes the first field off line and leaves the rest in line. With ',', "a,b,c" gives "a" and
// leaves "b,c"; taking the last field leaves line empty.
CString cl_input_file::read_field_csv(CString& line, char separator)
{
    size_t pos = 0;
    CString result = read_csv_field_at(line.str(), pos, separator);
    line = pos >= line.str().size() ? CString() : CString(line.str().substr(pos));
    return result;
}

CString read_csv_field_at(const std::string& s, size_t& pos, char separator)
{
    std::string field;
    bool quoted = false;
    bool escape = false;
    // A quote can open quoting only at first. Any other quote starts an escape.
    const size_t first = pos;
    size_t end = std::string::npos;  // the character that ended the field
    for (size_t i = first; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            end = i;
            break;
        }
        if (c == separator && !quoted) {
            end = i;
            break;
        }
        // Trace of `"x""y",z` with ',': the first quote opens quoting and x is kept. The next
        // quote sets escape and the one after adds a quote, then y is kept. The last quote sets
        // escape and the ',' after it ends the field, giving x"y with pos at z.
        if (c == '"') {
            if (escape) {
                field += '"';
                escape = false;
            } else if (i == first && !quoted) {
                quoted = true;
            } else {
                escape = true;
            }
            continue;
        }
        if (escape) {
            escape = false;
            if (c == 'r') {
                field += '\r';
            } else if (c == 'n') {
                field += '\n';
            } else if (c == separator) {
                end = i;
                break;
            } else {
                // Any other escaped character is reported and kept as itself.
                ZDEVERROR("Bad \\ escape character: %d %c (%s)", int((unsigned char)c), c, s.c_str() + first);
                field += c;
            }
            continue;
        }
        field += c;
    }
    CString result(std::move(field));
    result.Trim();
    // pos moves past the character that ended the field, or to the end when no such character was
    // found. Empty input gives an empty field with pos at the size.
    pos = end == std::string::npos ? s.size() : end + 1;
    return result;
}

bool cl_output_file::open(const CString& name, unsigned mode)
{
    CString path = get_application_path("", "", name);
    trace_ini_open(path);
    try {
        // modeCreate empties any existing file.
        if (Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeText)) return true;
    } catch (CException* e) {
        e->Delete();
    }
    // Only mode 0 reports the failure. Any other value is quiet.
    if (mode == 0)
        ZERROR("Cannot create file: '%s'. \n\nMake sure that the file path exists and that the file is not in use by "
               "another program.",
               path.GetString());
    return false;
}

bool cl_output_file::open_binary(const CString& name, unsigned quiet)
{
    CString path = get_application_path("", "", name);
    try {
        if (Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary)) return true;
    } catch (CException* e) {
        e->Delete();
    }
    if (!quiet)
        ZERROR("Cannot create file: '%s'. \n\nMake sure that the file path exists and that the file is not in use by "
               "another program.",
               path.GetString());
    return false;
}

bool cl_output_file::open_for_append(const CString& name, unsigned quiet)
{
    CString path = get_application_path("", "", name);
    try {
        // modeNoTruncate keeps existing contents and creates the file only when it is missing.
        // SeekToEnd then makes every write append.
        if (Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyWrite |
                           CFile::typeText)) {
            SeekToEnd();
            return true;
        }
    } catch (CException* e) {
        e->Delete();
    }
    if (!quiet)
        ZERROR("Cannot create file: '%s'. \n\nMake sure that the file path exists and that the file is not in use by "
               "another program.",
               path.GetString());
    return false;
}

void cl_output_file::write_formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString text;
    // The text is formatted into a CString first, so no fixed buffer limits its length.
    text.FormatV(format, args);
    va_end(args);
    WriteString(text);
}

bool cl_output_file::write_data(const void* data, unsigned length)
{
    try {
        // Write reports failure by throwing, so returning here means success.
        Write(data, length);
        return true;
    } catch (CException* e) {
        e->Delete();
        ZDEVERROR("Cannot write to file: %s.", GetFilePath().GetString());
        return false;
    }
}

CString zev_csv_field_text(const CString& value, char separator)
{
    // Quoting is needed when the value holds a quote, the separator, a line feed or a carriage
    // return, or when it starts or ends with a space. For example, "a,b" with ',' is quoted, while
    // "abc" is returned as it is.
    bool quote = value.Find('"') >= 0 || value.Find(separator) >= 0 || value.Find('\n') >= 0 || value.Find('\r') >= 0;
    if (!value.IsEmpty() && (value[0] == ' ' || value[value.GetLength() - 1] == ' ')) quote = true;
    if (!quote) return value;
    // Inside quotes a line end is written as the reader's escape, so the field reads back whole.
    CString body;
    // The value is walked as a C string, so the walk stops at its first zero byte.
    for (const char* p = value; *p; ++p) {
        if (*p == '"')
            body += "\"\"";
        else if (*p == '\n')
            body += "\"n";
        else if (*p == '\r')
            body += "\"r";
        else
            body += *p;
    }
    // For example, x"y becomes "x""y", which read_csv_field_at reads back as x"y.
    return "\"" + body + "\"";
}

void cl_output_file::write_csv_cell(const CString& value, bool first, char separator)
{
    // The separator goes before every cell except the first of a row.
    if (!first) write_formatted("%c", separator);
    write_formatted("%s", zev_csv_field_text(value, separator).GetString());
}

void cl_output_file::write_field_csv(const CString& value, char separator)
{
    // Here the separator follows the field instead, so a row written this way ends with a
    // separator.
    write_formatted("%s%c", zev_csv_field_text(value, separator).GetString(), separator);
}
