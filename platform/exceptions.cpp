// The framework's exception classes: texts and throwing helpers.
#include "platform/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

BOOL zev_copy_error_text(const CString& text, char* buffer, UINT max_length)
{
    if (!buffer || max_length == 0) return FALSE;
    size_t n = std::min<size_t>(size_t(text.GetLength()), size_t(max_length) - 1);
    std::memcpy(buffer, text.GetString(), n);
    buffer[n] = '\0';
    return text.IsEmpty() ? FALSE : TRUE;
}

BOOL CException::GetErrorMessage(char* buffer, UINT max_length, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    return zev_copy_error_text(GetErrorText(), buffer, max_length);
}

CString CException::GetErrorText() const
{
    return CString();
}

void CException::Delete()
{
    if (m_bAutoDelete) delete this;
}

CString CMemoryException::GetErrorText() const
{
    return "Out of memory.";
}

CString CInvalidArgException::GetErrorText() const
{
    return "Invalid argument.";
}

CFileException::CFileException(int cause, LONG os_error, const char* file_name)
    : m_cause(cause), m_lOsError(os_error), m_strFileName(file_name)
{
}

int CFileException::ErrnoToCause(int error_number)
{
    switch (error_number) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

CString CFileException::GetErrorText() const
{
    const char* what = nullptr;
    switch (m_cause) {
    case none: what = "No error occurred"; break;
    case fileNotFound: what = "The file could not be found"; break;
    case badPath: what = "All or part of the path is invalid"; break;
    case tooManyOpenFiles: what = "Too many files are open"; break;
    case accessDenied: what = "Access to the file was denied"; break;
    case invalidFile: what = "An invalid file handle was used"; break;
    case removeCurrentDir: what = "The current working folder cannot be removed"; break;
    case directoryFull: what = "The folder is full"; break;
    case badSeek: what = "The file pointer could not be set"; break;
    case hardIO: what = "A hardware error occurred"; break;
    case sharingViolation: what = "The file is in use"; break;
    case lockViolation: what = "The file is locked"; break;
    case diskFull: what = "The disk is full"; break;
    case endOfFile: what = "The end of the file was reached"; break;
    default: what = "An unspecified error occurred"; break;
    }
    CString text(what);
    if (!m_strFileName.IsEmpty()) text += CString(": ") + m_strFileName;
    return text + ".";
}

void AfxThrowMemoryException()
{
    throw new CMemoryException();
}

void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException();
}

void AfxThrowFileException(int cause, LONG os_error, const char* file_name)
{
    throw new CFileException(cause, os_error, file_name);
}
