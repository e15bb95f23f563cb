// The dialog file loader: opening files and archive members, the include stack and the common
// control file, the preprocessor handlers, error recording and the compile itself.
#include "dlg_dcl_loader.h"

#include <cstdarg>

#include "dlg_dcl.h"
#include "dlg_dcl_dialog.h"
#include "dlg_yacc.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"
#include "zev/archive/zev_zip_file.h"

// Points at the loader whose compile is running: set by the constructor and cleared by the
// destructor only while it still points at that loader. set_item_defaults uses it to send
// unknown-control errors into that compile's error list instead of a standalone error.
cl_dcl_loader* g_current_dcl_loader = nullptr;

// ---- inputs ----------------------------------------------------------------------------------

bool cl_dcl_input_file::read_loose_file(const CString& path)
{
    // Reads the whole file into m_bytes in one pass. On any failure it returns false and leaves
    // m_open unset; m_failure may carry the system's reason, which open_dcl_file adds to its
    // message.
    CFile file;
    try {
        CFileException error;
        // Binary mode keeps the bytes as written. CR characters reach the scanner only through
        // dlg_getc, which drops them.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            // A missing file is the usual case and says so itself; anything else tells why.
            if (error.m_cause != CFileException::fileNotFound && error.m_cause != CFileException::badPath) {
                char text[512] = {};
                error.GetErrorMessage(text, sizeof text);
                m_failure = text;
            }
            return false;
        }
        ULONGLONG length = file.GetLength();
        // The size is checked before the buffer is allocated, so an oversized file never reserves
        // memory.
        if (length > DCL_MAX_FILE_SIZE) {
            ZERROR("Dialog file too large: %s", path.GetString());
            file.Close();
            return false;
        }
        m_bytes.resize(size_t(length));
        UINT got = length ? file.Read(m_bytes.data(), UINT(length)) : 0;
        // The buffer is cut to the count actually read. The cast to UINT cannot truncate, because
        // the length is at most DCL_MAX_FILE_SIZE.
        m_bytes.resize(got);
        file.Close();
    } catch (CException* e) {
        char text[512] = {};
        e->GetErrorMessage(text, sizeof text);
        m_failure = text;
        e->Delete();
        m_bytes.clear();
        return false;
    }
    m_position = 0;
    m_open = true;
    return true;
}

void cl_dcl_input_file::open_dcl_file(const CString& application, const CString& name, const CString& file_path,
                                      bool report_missing_as_error)
{
    // close() also clears m_failure, so an input object that is reused never reports the reason
    // from an earlier file.
    close();
    CString file_name = name;
    // A bare name gets the ".dcl" extension: "dlg" becomes "dlg.dcl", while "dlg.txt" is kept as
    // it is.
    if (file_name.Find('.') < 0) file_name += ".dcl";

    // With an explicit path, only that loose file is tried: there is no archive lookup, and
    // display_name is not set.
    if (!file_path.IsEmpty()) {
        loose_path = file_path;
        fix_path_slashes(loose_path);
        read_loose_file(loose_path);
    } else {
        loose_path = get_application_path("dcl", application, file_name);
        fix_path_slashes(loose_path);
        display_name.Format("%s:%s", application.GetString(), file_name.GetString());
        // Builds the archive path <application folder>\appl\<app>\<app>_dcl.zpl, which holds every
        // dialog file of the application.
        CString archive = zev_format("%s\\appl\\%s\\%s_dcl.zpl", get_application_folder().GetString(),
                                     application.GetString(), application.GetString());
        bool zpl_only = false;
        // The global iapgn_use_zpl_only limits the search to the archive, except for the
        // application "test".
        if (application != "test") {
            if (cl_variable_base* v = get_global_variable_array().lookup_global("iapgn_use_zpl_only"))
                zpl_only = v->get_int_value() != 0;
        }
        bool done = false;
        if (!zpl_only) {
            CFileStatus loose_status, archive_status;
            // The loose file wins only when both files exist and the archive is older. If the
            // archive is missing, the loose file is read by the fallback below instead.
            if (CFile::GetStatus(loose_path, loose_status) && CFile::GetStatus(archive, archive_status) &&
                archive_status.m_mtime < loose_status.m_mtime)
                done = read_loose_file(loose_path);
        }
        if (!done) {
            cl_zip_file zip;
            // Both zip calls report success as 0. The member read is capped at the same size limit
            // as loose files.
            if (zip.open_zip(archive, 1, "") == 0) {
                if (zip.open_member(file_name, 1, "", DCL_MAX_FILE_SIZE) == 0) {
                    m_bytes.assign(zip.m_buffer, zip.m_buffer + zip.m_length);
                    m_position = 0;
                    m_open = true;
                    done = true;
                }
                // close_member is called even when open_member failed.
                zip.close_member();
                zip.close_zip();
            }
            // This fallback reads the loose file when the archive or its member could not be read,
            // unless the search is limited to the archive.
            if (!done && !zpl_only) read_loose_file(loose_path);
        }
    }
    if (!m_open) {
        CString why = m_failure.IsEmpty() ? CString() : ": " + m_failure;
        // The caller chooses whether a missing file counts as an error or is only noted. Includes
        // and the common file always pass true.
        if (report_missing_as_error)
            ZERROR("Cannot open DCL input file: %s (appl: %s) dcl: %s%s", file_name.GetString(),
                   application.GetString(), loose_path.GetString(), why.GetString());
        else
            ZNOTE("Cannot open DCL input file: %s (appl: %s) dcl: %s%s", file_name.GetString(),
                  application.GetString(), loose_path.GetString(), why.GetString());
    }
}

void cl_dcl_input_file::close()
{
    m_failure.Empty();
    m_bytes.clear();
    // shrink_to_fit releases the buffer's memory, not only its contents, so an input kept open
    // across a long session holds no stale file.
    m_bytes.shrink_to_fit();
    m_position = 0;
    m_open = false;
}

// ---- the loader ------------------------------------------------------------------------------

cl_dcl_loader::cl_dcl_loader() : dlg__scan(DCL_TOKEN_BUFFER_SIZE) { g_current_dcl_loader = this; }

cl_dcl_loader::~cl_dcl_loader()
{
    m_common_input.close();
    m_main_input.close();
    close_includes();
    // Clears the global only when no newer loader has replaced it since this one was built.
    if (g_current_dcl_loader == this) g_current_dcl_loader = nullptr;
}

void cl_dcl_loader::close_includes()
{
    for (cl_dcl_include_file* f : m_includes) delete f;
    m_includes.clear();
}

CString* cl_dcl_loader::keep_text(CString text)
{
    // A deque never moves its existing elements on push_back, so every pointer returned earlier
    // stays valid until m_texts is cleared at the end of load_from_dcl.
    m_texts.push_back(std::move(text));
    return &m_texts.back();
}

int cl_dcl_loader::load_from_dcl(const CString& application, const CString& dialog_name, const CString& file_path,
                                 bool report_missing_as_error)
{
    if (dialog) {
        dialog->name = dialog_name;
        dialog->application_name = application;
    }
    application_name = application;
    // Without a path, main_file_name keeps its current value. It is filled from display_name once
    // the file is open.
    if (!file_path.IsEmpty()) main_file_name = file_path;
    current_file_name = main_file_name;

    m_current_input = &m_main_input;
    // If the main file cannot be opened, the parser never runs and -1 is returned. Any message
    // comes from open_dcl_file.
    m_main_input.open_dcl_file(application, dialog_name, file_path, report_missing_as_error);
    if (!m_main_input.is_open()) {
        m_current_input = nullptr;
        return -1;
    }
    if (main_file_name.IsEmpty()) main_file_name = m_main_input.display_name;
    current_file_name = main_file_name;

    try {
        dlg__parse parser;
        // The error state, line counter and common-file flag are reset for each compile, so one
        // loader can compile again.
        error_count = 0;
        error_text.Empty();
        line_number = 1;
        m_common_started = false;
        parser.dlg_parse(this);
    } catch (const zev_ruby_unwind&) {
        m_main_input.close();
        m_texts.clear();
        throw;
    } catch (const cl_dcl_abort& abort) {
        m_main_input.close();
        m_texts.clear();
        ZTRACE_KIND(6, 0,
                    "Dialog Compile Error: %s: %s %s:\n    Dialog not compiled properly -  click More for error "
                    "list\n\n%s",
                    dialog_name.GetString(), main_file_name.GetString(), abort.text.GetString(),
                    error_text.GetString());
        return -1;
    } catch (CException* e) {
        CString message = get_exception_message(e);
        e->Delete();
        m_main_input.close();
        m_texts.clear();
        ZTRACE_KIND(0, 0, "Failed to load dialog:  %s\n\n%s", main_file_name.GetString(), message.GetString());
        return -1;
    } catch (...) {
        m_main_input.close();
        m_texts.clear();
        ZERROR("Failed to load dialog: %s - unknown error", main_file_name.GetString());
        return -1;
    }
    m_main_input.close();
    m_texts.clear();
    // After a normal end, dlg_wrap has already cleared m_current_input. If parsing stopped early,
    // it may still point at the common input.
    if (m_current_input) {
        m_current_input->close();
        m_current_input = nullptr;
    }

    // Success needs both the dialog named in the call to have been found in the file and zero
    // recorded errors. A clean file without that dialog still fails, with its own message.
    bool found = dialog && dialog->found;
    if (found && error_count == 0) return 0;
    if (!found && error_count == 0) {
        ZERROR("Dialog '%s' not loaded. Dialog was not found in DCL file: (%s).", dialog_name.GetString(),
               main_file_name.GetString());
        return -1;
    }
    ZTRACE_KIND(6, 0, "Dialog Compile Error %s: %s\n    Dialog not compiled properly -  click More for error list\n\n%s",
                dialog_name.GetString(), main_file_name.GetString(), error_text.GetString());
    return -1;
}

int cl_dcl_loader::dlg_getc()
{
    // -1 is returned once dlg_wrap has ended all input, so any further read also sees end of file.
    if (!m_current_input) return -1;
    int c;
    do {
        // CR characters are dropped, so CRLF files count lines the same as LF files.
        c = m_current_input->getc();
    } while (c == '\r');
    return c;
}

int cl_dcl_loader::dlg_wrap()
{
    if (!m_includes.empty()) {
        delete m_includes.back();
        m_includes.pop_back();
        reset_input();
        if (!m_includes.empty()) {
            m_current_input = m_includes.back();
            current_file_name = m_includes.back()->file_name;
            // saved_line of the outer include was stored when the inner include was pushed, so
            // numbering resumes where the #include line was.
            line_number = m_includes.back()->saved_line;
        } else {
            m_current_input = m_common_started ? &m_common_input : &m_main_input;
            current_file_name = m_common_started ? CString("comm_vode_common.dcl") : main_file_name;
            line_number = m_saved_base_line;
        }
        return 0;
    }
    // The common input stays open after its last byte, so it is closed here when its end is
    // reached.
    if (m_common_input.is_open()) m_common_input.close();
    if (!m_common_started) {
        m_common_started = true;
        // The main file's last line is saved so later errors, after the common file ends, still
        // point into the main file.
        m_saved_base_line = line_number;
        if (error_count > 0) {
            ZNOTE("There were errors in the main dialog. Common controls are being skipped");
        } else {
            m_common_input.open_dcl_file("comm", "comm_vode_common", "", true);
            if (!m_common_input.is_open()) {
                // Reported through dlg_report, so a missing common file counts as a compile error.
                dlg_report("***** Common control file: comm_vode_common.dcl not found.");
            } else {
                reset_input();
                m_current_input = &m_common_input;
                current_file_name = "comm_vode_common.dcl";
                line_number = 1;
                return 0;
            }
        }
    }
    // End of all input: the line and file name go back to the main file for any report made after
    // the parse.
    line_number = m_saved_base_line;
    m_current_input = nullptr;
    current_file_name = main_file_name;
    return 1;
}

void cl_dcl_loader::dlg_report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Every report goes through dlg_error, so each one counts toward DCL_MAX_ERRORS.
    CString message = zev_vformat(format, args);
    va_end(args);
    dlg_error(message);
}

// The scanner's echo output is discarded.
void cl_dcl_loader::dlg_output(int) {}

void cl_dcl_loader::dlg_fatal(const char* message)
{
    CString text = message;
    dlg_report("%s", text.GetString());
    // The message is recorded first, so error_text holds it when load_from_dcl catches the abort.
    throw cl_dcl_abort{text};
}

void cl_dcl_loader::dlg_error(const CString& message)
{
    CString file = current_file_name;
    fix_path_slashes(file);
    ZNOTE("*** DCL ERROR: %s(%d):\n    %s", file.GetString(), line_number, message.GetString());
    error_text.AppendFormat("%s(%d):  %s\n\n", file.GetString(), line_number, message.GetString());
    // With the limit at 10, ten errors are recorded normally; the eleventh is recorded and then
    // ends the compile.
    if (++error_count > DCL_MAX_ERRORS) throw cl_dcl_abort{"Too many syntax errors in dialog"};
}

void cl_dcl_loader::trace_syntax_error(const CString& token)
{
    CString file = current_file_name;
    fix_path_slashes(file);
    ZNOTE("*** DCL syntax error: %s(%d): stopped at %s", file.GetString(), line_number, token.GetString());
}

void cl_dcl_loader::dlg_error(const CString& message, const CString& text)
{
    dlg_error(zev_format("%s: '%s'", message.GetString(), text.GetString()));
}

// ---- preprocessor ----------------------------------------------------------------------------

void cl_dcl_loader::dlg_include(const CString& matched)
{
    // The file name is the text between the first two double quotes: #include "parts.dcl" gives
    // parts.dcl.
    int first = matched.Find('"');
    int second = first < 0 ? -1 : matched.Find('"', first + 1);
    if (second < 0) {
        dlg_report("#include line not properly formed: %s", matched.GetString());
        return;
    }
    CString name = matched.Mid(first + 1, second - first - 1);
    if (int(m_includes.size()) >= DCL_MAX_INCLUDE_DEPTH) {
        dlg_report("#include nested too deeply: %s", name.GetString());
        return;
    }
    // The name as written is compared without case against each file still being read, so a file
    // cannot include itself directly or through another.
    for (const cl_dcl_include_file* f : m_includes) {
        if (f->file_name.CompareNoCase(name) == 0) {
            dlg_report("#include of a file that is being read: %s", name.GetString());
            return;
        }
    }
    auto* include = new cl_dcl_include_file;
    // Includes are looked up in the same application as the main file. One that cannot be opened
    // is reported by open_dcl_file but is not counted in error_count.
    include->open_dcl_file(application_name, name, "", true);
    if (!include->is_open()) {
        delete include;
        return;
    }
    include->saved_line = 1;
    include->file_name = name;
    // The line of the file being left is stored with that file, so dlg_wrap can resume it: the
    // innermost include when nested, else the base file.
    if (!m_includes.empty())
        m_includes.back()->saved_line = line_number;
    else
        m_saved_base_line = line_number;
    m_includes.push_back(include);
    reset_input();
    m_current_input = include;
    current_file_name = name;
    line_number = 1;
}

void cl_dcl_loader::dlg_define(const CString& matched)
{
    // The defined name is the last blank-separated word of the line: "#define DEBUG_UI" adds
    // DEBUG_UI. Repeated definitions add repeated words.
    int blank = matched.ReverseFind(' ');
    if (blank < 0) {
        dlg_report("#define line not properly formed: %s", matched.GetString());
        return;
    }
    if (!defined_names.IsEmpty()) defined_names += " ";
    defined_names += matched.Mid(blank + 1);
}

int cl_dcl_loader::dlg_ifdef(const CString& matched)
{
    // Skips the seven characters "#ifdef ". The name is then compared case-sensitively with each
    // defined word.
    CString name = matched.Mid(7);
    bool defined = false;
    int pos = 0;
    for (CString word = defined_names.Tokenize(" ", pos); pos >= 0; word = defined_names.Tokenize(" ", pos)) {
        if (word == name) {
            defined = true;
            break;
        }
    }
    // Returns 0 when the name is defined and 1 when it is not. The value is pushed, so the
    // matching #endif can pop it.
    unsigned result = defined ? 0 : 1;
    m_ifdef_stack.push_back(result);
    return int(result);
}

void cl_dcl_loader::dlg_endif()
{
    if (m_ifdef_stack.empty()) {
        dlg_report("Unexected endif");
        return;
    }
    m_ifdef_stack.pop_back();
}

int cl_dcl_loader::dlg_classify_name(const CString& name, cl_dcl_token_value& value)
{
    // Names are classed in this order: keyword table, constant table, the dialog's commands, the
    // dialog's variables. A name found nowhere becomes a string constant.
    int row = find_dcl_keyword(name);
    if (row >= 0) {
        const cl_dcl_keyword& k = dcl_keyword_table[row];
        if (k.token_class == DCL_CONSTANT) {
            // A keyword that stands for a constant is passed on as its decimal text, like entries
            // from the constant table. Other keywords carry their table row.
            value.set_text(zev_format("%d", int(k.value)));
            return DCL_CONSTANT;
        }
        value.set_number(row);
        return int(k.token_class);
    }
    int constant = 0;
    if (get_dcl_constant_table().Lookup(name, constant)) {
        value.set_text(zev_format("%d", constant));
        return DCL_CONSTANT;
    }
    if (dialog && dialog->is_command(name)) {
        value.set_text(name);
        return DCL_COMMAND;
    }
    if (dialog && dialog->is_variable(name)) {
        value.set_text(name);
        return DCL_VARIABLE;
    }
    value.set_text(name);
    return DCL_STRING_CONSTANT;
}
