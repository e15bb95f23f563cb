// The last-error value, errno to Windows code mapping, and the system's error texts.
#include "platform/winerror.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

// Each thread keeps its own last error, so a failure on one thread never overwrites the value
// another thread is about to read.
thread_local DWORD t_last_error = 0;

// Pairs a Windows error code with its message text.
struct error_text {
    DWORD code;
    const char* text;
};

// The texts as the system words them, without the trailing CR LF (added on the way out).
const error_text k_texts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_CURRENT_DIRECTORY, "The directory cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_NO_ASSOCIATION, "No application is associated with the specified file for this operation."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_CLIPBOARD_NOT_OPEN, "Thread does not have a clipboard open."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

// Linear scan in table order, so the first entry with a matching code wins; null when no entry has
// the code, which callers turn into an empty text or an ERROR_MR_MID_NOT_FOUND failure.
const char* find_text(DWORD code)
{
    for (const error_text& e : k_texts)
        if (e.code == code) return e.text;
    return nullptr;
}

}  // namespace

// Both read and write only the calling thread's value.
DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

// Several errno values share one Windows code, and any value not listed becomes ERROR_GEN_FAILURE.
DWORD zev_errno_to_win32(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    // A refused permission and an attempt to use a directory as a file both read as access denied.
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    // A full quota reads the same as a full disk.
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY: return ERROR_BUSY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    // A write past the process's file-size limit fails with EFBIG when SIGXFSZ is ignored, as
    // zev_start_application arranges unless a handler is already set.
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ESPIPE: return ERROR_SEEK;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    case ENODEV: return ERROR_INVALID_DRIVE;
    case ENXIO: return ERROR_OPEN_FAILED;  // a pipe, socket or device where a file should be
    // Every EAGAIN, whatever call raised it, reads as a lock violation.
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    default: return ERROR_GEN_FAILURE;
    }
}

// Sets this thread's last error from errno; only ENOENT is refined, by looking at the parent
// folder of the path.
void zev_set_last_error_from_errno(int err, const char* path)
{
    DWORD code = zev_errno_to_win32(err);
    // A null or empty path skips the check and leaves ERROR_FILE_NOT_FOUND.
    if (code == ERROR_FILE_NOT_FOUND && path && *path) {
        // Windows says "path not found" when the folder part is missing as well.
        std::string os = zev_os_path(path);
        while (os.size() > 1 && os.back() == '/') os.pop_back();
        // Trailing slashes were stripped first, so "a/b/" checks "a", not "a/b". For
        // "/data/x/y.txt" with /data/x missing, stat on "/data/x" fails and the code becomes
        // ERROR_PATH_NOT_FOUND; if /data/x is a folder it stays ERROR_FILE_NOT_FOUND.
        size_t slash = os.rfind('/');
        // A name with no slash, or one directly under the root such as "/x" where slash is 0,
        // keeps file-not-found.
        if (slash != std::string::npos && slash > 0) {
            struct stat st;
            std::string parent = os.substr(0, slash);
            // A parent that exists but is not a directory also counts as a missing path.
            if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = ERROR_PATH_NOT_FOUND;
        }
    }
    t_last_error = code;
}

// Never null: an unknown code gives an empty string, and unlike FormatMessageA no CR LF is added.
const char* zev_win32_error_text(DWORD code)
{
    const char* t = find_text(code);
    return t ? t : "";
}

// Serves only FORMAT_MESSAGE_FROM_SYSTEM lookups from k_texts; on success it returns the character
// count without the terminator.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer,
                     DWORD size, va_list* arguments)
{
    // Without FORMAT_MESSAGE_FROM_SYSTEM, or with no buffer, the call fails with
    // ERROR_INVALID_PARAMETER and returns 0.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* t = find_text(message_id);
    if (!t) {
        SetLastError(317);  // ERROR_MR_MID_NOT_FOUND: no text for this code
        return 0;
    }
    // "Access is denied." has 17 characters and becomes 19 with the CR LF.
    std::string text = std::string(t) + "\r\n";
    // Here buffer is really the address of a char pointer that receives a malloc block; LocalFree
    // can release it because it calls std::free.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        char* block = static_cast<char*>(std::malloc(text.size() + 1));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = block;
        return DWORD(text.size());
    }
    // The buffer must hold the text and its terminator: 19 characters need a size of at least 20,
    // and a size of 19 fails with ERROR_INSUFFICIENT_BUFFER.
    if (size <= text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

HLOCAL LocalAlloc(UINT flags, size_t bytes)
{
    // Zero is raised to one so that a successful call returns a block that can be freed; with
    // LMEM_ZEROINIT, calloc hands back zeroed memory.
    if (bytes == 0) bytes = 1;
    return (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
}

// The handle is the memory pointer itself, so locking just returns it.
LPVOID LocalLock(HLOCAL mem) { return mem; }

// No lock count is kept, so every call answers FALSE.
BOOL LocalUnlock(HLOCAL) { return FALSE; }

// Returns null, the value callers check for success; freeing a null handle does nothing.
HLOCAL LocalFree(HLOCAL mem)
{
    std::free(mem);
    return nullptr;
}
