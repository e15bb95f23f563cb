// cl_zip_file: opening an archive, extracting one member into memory, and the failure reports.
#include "zev_zip_file.h"

#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zip/ZipperException.h"

namespace {

// Counted only after a successful open and never decreased, so it totals every archive opened
// since the process started.
long g_archives_opened = 0;

// The bytes of an empty member: a buffer that exists and holds nothing.
const char g_empty_member[1] = {0};

CString exception_text(CException* e)
{
    char text[1024];
    // When the message cannot be fetched the buffer's contents are not relied on, and an empty
    // text is returned instead.
    if (!e->GetErrorMessage(text, sizeof text)) text[0] = 0;
    return CString(text);
}

// A password never goes into the trace or the log: only whether one was given.
const char* password_shown(const CString& password)
{
    return password.IsEmpty() ? "" : "(given)";
}

}  // namespace

cl_zip_file::~cl_zip_file()
{
    close_zip();
}

long cl_zip_file::archives_opened() { return g_archives_opened; }

int cl_zip_file::open_zip(CString zip_file, int quiet, CString password)
{
    // The previous archive and member are released first, even when the same file is reopened. The
    // name is stored after that, so it stays set for the reports when the open fails.
    close_zip();
    m_zip_file_name = zip_file;
    if (!does_file_exist(zip_file, "ZIP file", 1)) {
        if (!quiet) ZTRACE_KIND(6, 0, "Cannot open ZIP file: %s", zip_file.GetString());
        return -1;
    }
    try {
        m_archive.Open(zip_file, CZipperArchive::zipOpenReadOnly, 0);
        if (!password.IsEmpty()) m_archive.SetPassword(password);
        m_archive.EnableFindFast(true);
        ++g_archives_opened;
        return 0;
    } catch (CException* e) {
        CString text = exception_text(e);
        // These exceptions are thrown by pointer and the catcher must delete them, so the text is
        // copied out before Delete.
        e->Delete();
        ZNOTE("Cannot open zip_file. file: %s: %s", zip_file.GetString(), text.GetString());
        if (!quiet) ZERROR("Cannot load archive: %s: %s", zip_file.GetString(), text.GetString());
    } catch (...) {
        if (!quiet) ZERROR("Cannot load archive: %s: Unknown Error", zip_file.GetString());
    }
    // A partly opened archive is closed, so is_open reports false after a failure.
    if (!m_archive.IsClosed()) m_archive.Close(1);
    return -1;
}

int cl_zip_file::open_member(CString member_name, int quiet, CString password, DWORD max_size)
{
    close_member();
    m_member_name = member_name;
    // This lookup ignores case; a negative index means the member is missing, which returns -1
    // without any report.
    int index = m_archive.FindFile(member_name, CZipperArchive::ffNoCaseSens, false);
    ZTRACE("FindFile: file_name: %s, index: %d", member_name.GetString(), index);
    if (index < 0) return -1;

    CZipperMemFile mem(1024);
    CString failure;
    try {
        if (!password.IsEmpty()) m_archive.SetPassword(password);
        mem.SetLength(0);
        if (!m_archive.ExtractFile(WORD(index), mem, true, 65536, max_size)) {
            // Not reported (the callers fall back to other sources), but traced with its reason.
            const CZipperFileHeader* header = m_archive.GetHeader(WORD(index));
            ZNOTE("Archive member not extracted: %s in %s: %s", member_name.GetString(), m_zip_file_name.GetString(),
                  header && header->IsFolder() ? "it is a folder" : "its data ends before its stored size");
            return -1;
        }
        // The length is read before Detach hands the block over to m_block.
        m_length = DWORD(mem.GetLength());
        m_block = mem.Detach();
        // An empty member has no data block, so m_buffer points at a one-byte empty buffer instead
        // of null; a non-null m_buffer then marks an open member even when its length is 0.
        m_buffer = m_block.GetData() ? m_block.GetData() : g_empty_member;
        return 0;
    } catch (CException* e) {
        failure = exception_text(e);
        e->Delete();
    } catch (...) {
        failure = "Unknown Error";
    }
    // Both kinds of caught exception end up here. The note is always written, and the error only
    // when not quiet.
    CString where = member_name + " in " + m_zip_file_name;
    ZNOTE("Cannot extract archive member. file: %d: %s \n%s\npassword: %s", index, failure.GetString(),
          where.GetString(), password_shown(password));
    if (!quiet)
        ZERROR("Cannot extract archive member: %d: %s \n%s\npassword: %s", index, failure.GetString(),
               where.GetString(), password_shown(password));
    return -1;
}

void cl_zip_file::close_member()
{
    // The block is released together with clearing m_buffer, which pointed into it.
    m_block.Release();
    m_buffer = nullptr;
    m_length = 0;
    m_member_name.Empty();
}

void cl_zip_file::close_zip()
{
    close_member();
    // An exception from Close is swallowed, because this runs from the destructor.
    if (!m_archive.IsClosed()) {
        try {
            m_archive.Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    m_zip_file_name.Empty();
}

int cl_zip_file::get_member_count() const
{
    return m_archive.IsClosed() ? 0 : m_archive.GetCount();
}

CString cl_zip_file::get_member_name(int index) const
{
    // The index is cast to WORD, so a larger value would wrap (65536 would become 0); such indexes
    // are refused instead.
    if (index < 0 || index > 0xFFFF) return CString();
    const CZipperFileHeader* header = m_archive.GetHeader(WORD(index));
    return header ? header->GetFileName() : CString();
}
