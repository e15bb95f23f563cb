// CZipperException: the code table, the zlib mapping and the texts.
#include "zip/ZipperException.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/winerror.h"

namespace {

const char* errno_text(int number)
{
    // Fixed texts for common C library error numbers; any other number gives nullptr, and callers
    // then fall back to strerror.
    switch (number) {
    case 1: return "Not super-user";
    case 2: return "No such file or directory";
    case 4: return "Interrupted system call";
    case 5: return "I/O error";
    case 6: return "No such device or address";
    case 9: return "Bad file number";
    case 12: return "Not enough space";
    case 13: return "Permission denied";
    case 14: return "Bad address";
    case 17: return "File exists";
    case 18: return "Cross-device link";
    case 19: return "No such device";
    case 20: return "Not a directory";
    case 21: return "Is a directory";
    case 22: return "Invalid argument";
    case 23: return "File table overflow";
    case 24: return "Too many open files";
    case 27: return "File too large";
    case 28: return "No space left on device";
    case 29: return "Illegal seek";
    case 30: return "Read-only file system";
    default: return nullptr;
    }
}

}  // namespace

CZipperException::CZipperException(int cause, const char* path, const char* member)
    : m_szFileName(path), m_szMemberName(member), m_iCause(cause), m_iErrno(errno), m_uLastError(GetLastError())
{
}

int CZipperException::ZlibErrToZip(int zlib_result)
{
    switch (zlib_result) {
    case Z_STREAM_END: return streamEnd;
    case Z_NEED_DICT: return needDict;
    case Z_ERRNO: return errNo;
    case Z_STREAM_ERROR: return streamError;
    case Z_DATA_ERROR: return dataError;
    case Z_MEM_ERROR: return memError;
    case Z_BUF_ERROR: return bufError;
    case Z_VERSION_ERROR: return versionError;
    default: return generic;
    }
}

void CZipperException::Throw(int cause, const char* path, bool is_zlib, const char* member)
{
    // The exception is thrown as a pointer to a heap object, so whoever catches it owns that
    // object.
    throw new CZipperException(is_zlib ? ZlibErrToZip(cause) : cause, path, member);
}

void CZipperException::ThrowBecause(int cause, const char* path, const char* reason, const char* member)
{
    auto* e = new CZipperException(cause, path, member);
    // The reason is set before the throw, so GetErrorText ends with it.
    e->m_szReason = reason;
    throw e;
}

BOOL CZipperException::GetErrorMessage(LPSTR buffer, UINT max_length, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    return copy_message(GetErrorText(), buffer, max_length);
}

CString CZipperException::GetErrorText() const
{
    CString text = GetInternalErrorDescription(m_iCause);
    // For example, badPassword with the reason "wrong key" gives "Incorrect password set for the
    // file being decrypted: wrong key".
    return m_szReason.IsEmpty() ? text : text + ": " + m_szReason;
}

CString CZipperException::GetErrorPlace() const
{
    return m_szMemberName.IsEmpty() ? m_szFileName : m_szFileName + ": " + m_szMemberName;
}

CString CZipperException::GetSystemErrorDescription() const
{
    // The system's error text comes first. FormatMessageA allocates the buffer, which is freed
    // with LocalFree on both paths, and TrimRight drops the trailing whitespace the text ends
    // with.
    if (m_uLastError != 0) {
        char* text = nullptr;
        DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, m_uLastError, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                 reinterpret_cast<LPSTR>(&text), 0, nullptr);
        if (n && text) {
            CString message(text);
            LocalFree(text);
            return message.TrimRight();
        }
        // A buffer can be allocated even when no characters were returned, so it is freed here
        // too.
        if (text) LocalFree(text);
    }
    // no_loop is passed so the call for generic gives "Unknown error". Without it,
    // GetInternalErrorDescription would fall back into this method again.
    if (m_iErrno == 0) return GetInternalErrorDescription(generic, true);
    if (const char* t = errno_text(m_iErrno)) return t;
    return std::strerror(m_iErrno);
}

CString CZipperException::GetInternalErrorDescription(int cause, bool no_loop) const
{
    // Causes 1..30 that match an error number get its text before the module's own codes, which
    // start at 100.
    if (const char* t = errno_text(cause)) return t;
    switch (cause) {
    case badZipFile: return "Damaged or not a zip file";
    case badCrc: return "Crc mismatched";
    case noCallback: return "No disk-spanning callback functor set";
    case aborted: return "Disk change aborted";
    case abortedAction: return "Action aborted";
    case abortedSafely: return "Action aborted safely";
    case nonRemovable: return "The device selected for the disk spanning archive is non removable";
    case tooManyVolumes: return "Limit of the maximum volumes reached";
    case tooLongFileName: return "The filename of the file being added to the archive is too long";
    case badPassword: return "Incorrect password set for the file being decrypted";
    case dirWithSize: return "During testing found the directory with the size greater than 0";
    case internal: return "Internal error";
    // The system text is appended in parentheses, e.g. "Error while removing a file (Permission
    // denied)".
    case notRemoved: return zev_format("%s (%s)", "Error while removing a file", GetSystemErrorDescription().GetString());
    case notRenamed: return zev_format("%s (%s)", "Error while renaming a file", GetSystemErrorDescription().GetString());
    case platfNotSupp: return "Cannot create the file for the specified platform";
    case cdirNotFound:
        return "The central directory was not found in the archive (or you were trying to open not the last "
               "disk of a multi-disk archive)";
    case tooLarge: return "The file in the archive is larger than the caller allows";
    case streamEnd: return "Zlib Library error (end of stream)";
    case errNo:
        // The captured error number is used only when it is set and differs from 502 itself.
        // Otherwise the switch falls through to the fallback below.
        if (m_iErrno != 0 && m_iErrno != errNo) {
            if (const char* t = errno_text(m_iErrno)) return t;
            return std::strerror(m_iErrno);
        }
        break;
    case streamError: return "Zlib library error (stream error)";
    case dataError: return "Zlib library error (data error)";
    case memError: return "Not enough memory";
    case bufError: return "Zlib library error (buffer error)";
    case versionError: return "Zlib library error (version error)";
    default: break;
    }
    // needDict, generic and unknown codes end here; with no_loop they stop at "Unknown error"
    // instead of asking for the system text.
    return no_loop ? CString("Unknown error") : GetSystemErrorDescription();
}
