// CFileException: causes, their mapping from system codes, and their texts.
#include "platform/files.h"

#include <cerrno>
#include <string>

#include "platform/winerror.h"

namespace {

// Message templates per cause, with "%1" where GetErrorMessage puts the file name; any cause not
// listed, genericException included, gets the unknown-error text.
const char* cause_text(int cause)
{
    switch (cause) {
    case CFileException::none: return "No error occurred.";
    case CFileException::fileNotFound: return "%1 was not found.";
    case CFileException::badPath: return "%1 contains an invalid path.";
    case CFileException::tooManyOpenFiles: return "%1 could not be opened because there are too many open files.";
    case CFileException::accessDenied: return "Access to %1 was denied.";
    // This text has no "%1", so no file name is inserted.
    case CFileException::invalidFile: return "An unsupported operation was attempted.";
    case CFileException::removeCurrentDir: return "%1 could not be removed because it is the current directory.";
    case CFileException::directoryFull: return "%1 could not be created because the directory is full.";
    case CFileException::badSeek: return "Seek failed on %1.";
    case CFileException::hardIO: return "A hardware I/O error was reported while accessing %1.";
    case CFileException::sharingViolation: return "A sharing violation occurred while accessing %1.";
    case CFileException::lockViolation: return "A locking violation occurred while accessing %1.";
    case CFileException::diskFull: return "Disk full while accessing %1.";
    case CFileException::endOfFile: return "An attempt was made to access %1 past its end.";
    default: return "An unknown error occurred while accessing %1.";
    }
}

}  // namespace

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    std::string text = cause_text(m_cause);
    // With no file name, "an unnamed file" is used instead, giving "Access to an unnamed file was
    // denied."
    std::string name = m_strFileName.IsEmpty() ? std::string("an unnamed file") : m_strFileName.str();
    size_t at = text.find("%1");
    // Only the first "%1" is replaced, and the name goes in as written.
    if (at != std::string::npos) text.replace(at, 2, name);
    return copy_message(text.c_str(), buffer, size);
}

// Folds Win32 error codes into the coarser causes: every path-shaped error becomes badPath, every
// refusal accessDenied; a code not listed, such as 9999, becomes genericException.
int CFileException::OsErrorToException(LONG os_error)
{
    switch (os_error) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_OPEN_FAILED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_INVALID_ACCESS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

int CFileException::ErrnoToException(int err)
{
    // errno is first turned into its Win32 code, so both routes share one mapping.
    return OsErrorToException(LONG(zev_errno_to_win32(err)));
}

void CFileException::ThrowOsError(LONG os_error, LPCSTR file_name)
{
    // The raw code is kept beside the cause, so a catcher can still see the exact error.
    throw new CFileException(OsErrorToException(os_error), os_error, file_name);
}

void CFileException::ThrowErrno(int err, LPCSTR file_name)
{
    // The OS error stored is the translated Win32 code, not the errno itself.
    throw new CFileException(ErrnoToException(err), LONG(zev_errno_to_win32(err)), file_name);
}

void AfxThrowFileException(int cause, LONG os_error, LPCSTR file_name)
{
    throw new CFileException(cause, os_error, file_name);
}
