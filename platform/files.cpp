// CFile and CStdioFile over Linux descriptors and streams, with share modes and text mode.
#include "platform/files.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/file_share.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/winerror.h"

namespace {

// The descriptor number is carried in the handle type and kept in m_hFile.
HANDLE fd_handle(int fd) { return reinterpret_cast<HANDLE>(intptr_t(fd)); }

// The thread's last error is set in every case; the exception is filled only when the caller
// passed one, with an empty name when none was given.
void fill_error(CFileException* error, LONG code, const char* name)
{
    SetLastError(DWORD(code));
    if (!error) return;
    error->m_lOsError = code;
    error->m_cause = CFileException::OsErrorToException(code);
    error->m_strFileName = name ? name : "";
}

bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

}  // namespace

// Slashes become backslashes. A relative name is joined to the current folder's Windows form and
// handled again. "." and ".." are resolved on the text alone. Example: with the current folder in
// Windows form "C:\work", "a\..\b\.\c.txt" gives "C:\work\b\c.txt".
CString zev_full_path(const char* path)
{
    if (!path || !*path) return CString();
    std::string p(path);
    for (char& c : p)
        if (c == '/') c = '\\';

    std::string prefix;
    std::string rest;
    // A leading "\\" is kept as the prefix; the server and share that follow are treated as
    // ordinary components.
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        prefix = "\\\\";
        rest = p.substr(2);
    } else if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        prefix = p.substr(0, 2) + "\\";
        rest = p.substr(2);
    } else if (p[0] == '\\') {
        prefix = "\\";
        rest = p.substr(1);
    } else {
        char cwd[PATH_MAX];
        // When the current folder cannot be read, the name comes back with its slashes turned but
        // not made full.
        if (!::getcwd(cwd, sizeof cwd)) return CString(p);
        std::string base = zev_windows_path(cwd);
        return zev_full_path((base + "\\" + p).c_str());
    }

    std::vector<std::string> parts;
    for (std::string& part : zev_path_components(rest)) {
        if (part == "..") {
            // ".." at the root stays there: "C:\..\a" gives "C:\a".
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(std::move(part));
        }
    }
    std::string out = prefix;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '\\';
        out += parts[k];
    }
    // A trailing separator on the input is kept. A path that reduces to its prefix alone is just
    // the prefix, such as "C:\".
    if (!parts.empty() && zev_is_separator(p.back())) out += '\\';
    return CString(out);
}

bool zev_file_is_open(const char* path)
{
    // True when the share table records an open of this path's Linux form; a null or empty name is
    // never open.
    return path && *path && zev_share_is_open(zev_os_path(path));
}

// ---- CFile ----

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull) {}

// Opens through Open and throws a heap-allocated exception built from the filled error, so the
// catcher receives a pointer it must free.
CFile::CFile(LPCSTR file_name, UINT open_flags) : m_hFile(hFileNull)
{
    CFileException error;
    if (!Open(file_name, open_flags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Only a descriptor this object owns is closed. Close errors are ignored, since an exception
    // leaving a destructor would end the program.
    if (m_fd >= 0 && m_close_on_delete) {
        ::close(m_fd);
        forget_descriptor();
    }
}

// Drops the share-table claim and marks the object closed. It never closes the descriptor itself,
// so each caller closes first or lets fclose do it.
void CFile::forget_descriptor()
{
    if (m_share_id) zev_share_release(m_share_id);
    m_share_id = 0;
    m_fd = -1;
    m_hFile = hFileNull;
}

void CFile::throw_errno(int err) const { CFileException::ThrowErrno(err, m_strFileName); }

BOOL CFile::Open(LPCSTR file_name, UINT open_flags, CFileException* error)
{
    if (error) error->Clear();
    // An object that is already open refuses a second Open.
    if (m_fd >= 0) {
        fill_error(error, ERROR_INVALID_HANDLE, file_name);
        return FALSE;
    }
    if (!file_name || !*file_name) {
        fill_error(error, ERROR_PATH_NOT_FOUND, file_name);
        return FALSE;
    }
    CString full = zev_full_path(file_name);
    // The low two bits choose read, write or read-write; 3 is not a mode.
    UINT access = open_flags & 3;
    if (access == 3) {
        fill_error(error, ERROR_INVALID_PARAMETER, full);
        return FALSE;
    }
    // A name ending in a separator or holding a wildcard cannot name a file.
    if (zev_is_separator(file_name[std::strlen(file_name) - 1]) || has_wildcard(file_name)) {
        fill_error(error, ERROR_INVALID_NAME, full);
        return FALSE;
    }
    // An injected open fault fails here as access denied, before the file is touched.
    if (zev_fault_hit(zev_fault::open)) {
        fill_error(error, ERROR_ACCESS_DENIED, full);
        return FALSE;
    }

    std::string os = zev_os_path(file_name);
    bool want_write = access != modeRead;
    struct stat st;
    // The file is examined before opening, so a folder, or a writer on a read-only file, is turned
    // away with ERROR_ACCESS_DENIED.
    bool existed = ::stat(os.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        fill_error(error, ERROR_ACCESS_DENIED, full);
        return FALSE;
    }
    // The read-only attribute (no write bits) refuses writers, root included; a new file is
    // not made in a read-only folder either.
    int refused = 0;
    if (existed && want_write && (st.st_mode & 0222) == 0) refused = EACCES;
    else if (!existed && (open_flags & modeCreate)) refused = zev_folder_write_refusal(os);
    if (refused == EACCES) {
        fill_error(error, ERROR_ACCESS_DENIED, full);
        return FALSE;
    }

    // No O_TRUNC is passed: truncation for modeCreate waits until sharing has been granted.
    int flags = access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (open_flags & modeCreate) flags |= O_CREAT;
    // Regular files only: a pipe or a device is refused rather than waited on.
    int fd = zev_open_regular(os, flags);
    if (fd < 0) {
        int err = errno;
        zev_set_last_error_from_errno(err, file_name);
        fill_error(error, LONG(GetLastError()), full);
        return FALSE;
    }
    // The device and inode of the open descriptor identify the file in the share table, whatever
    // name reached it.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        fill_error(error, ERROR_ACCESS_DENIED, full);
        return FALSE;
    }

    // The request records what this open does and what it denies to later opens. Bits 0x70 hold
    // the share mode.
    zev_share_request req;
    req.read = access != modeWrite;
    req.write = want_write;
    switch (open_flags & 0x70) {
    case shareDenyNone: break;
    case shareDenyWrite: req.deny_write = true; break;
    case shareDenyRead: req.deny_read = true; break;
    default: req.deny_read = req.deny_write = true; break;  // compat and exclusive
    }
    long id = 0;
    // A clash with an open already recorded is a sharing violation, and the new descriptor is
    // closed.
    if (!zev_share_acquire(st.st_dev, st.st_ino, req, id)) {
        ::close(fd);
        fill_error(error, ERROR_SHARING_VIOLATION, full);
        return FALSE;
    }
    // Truncation comes after the share check, so a refused open leaves the file as it was.
    if ((open_flags & modeCreate) && !(open_flags & modeNoTruncate) && existed && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        // The claim is released before the descriptor closes, undoing the open step by step.
        zev_share_release(id);
        ::close(fd);
        zev_set_last_error_from_errno(err);
        fill_error(error, LONG(GetLastError()), full);
        return FALSE;
    }
    // The object takes the descriptor, its claim and the full name only on success; exceptions and
    // GetStatus report that name.
    m_fd = fd;
    m_share_id = id;
    m_hFile = fd_handle(fd);
    m_open_flags = open_flags;
    m_strFileName = full;
    SetLastError(NO_ERROR);
    return TRUE;
}

// Reads until count bytes have arrived or end of file is reached, retrying on EINTR. A short count
// means end of file. A count of 0 returns 0 even with a null buffer.
UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (count == 0) return 0;
    if (!buffer) AfxThrowInvalidArgException();
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        if (n == 0) break;
        done += UINT(n);
    }
    return done;
}

// Loops because write may take fewer bytes than asked. An injected write fault reports a full disk
// before anything is written.
void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (count == 0) return;
    if (!buffer) AfxThrowInvalidArgException();
    if (zev_fault_hit(zev_fault::write)) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
    const char* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Any from other than current or end seeks from the start.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    // A failed lseek, such as one to a negative position, throws badSeek.
    if (r < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    return ULONGLONG(r);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG new_length)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // A length above the largest signed 64-bit value is refused without calling ftruncate; EINVAL
    // is reported when errno holds no code.
    if (new_length > ULONGLONG(LLONG_MAX) || ::ftruncate(m_fd, off_t(new_length)) != 0) throw_errno(errno ? errno : EINVAL);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0) AfxThrowFileException(CFileException::badSeek, ERROR_SEEK, m_strFileName);
    return ULONGLONG(r);
}

// Writes go to the descriptor with no buffer in between, so there is nothing to flush; only the
// closed state is checked.
void CFile::Flush()
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
}

void CFile::Close()
{
    if (m_fd < 0) return;
    // The object is marked closed before a close error is thrown, so a second Close does nothing.
    // EINTR is not reported as a failure.
    int r = ::close(m_fd);
    int err = errno;
    forget_descriptor();
    if (r != 0 && err != EINTR) throw_errno(err);
}

void CFile::Abort()
{
    // Closes without reporting errors, for undoing an open.
    if (m_fd < 0) return;
    ::close(m_fd);
    forget_descriptor();
}

CString CFile::GetFileName() const
{
    // The part of the stored full name after its last separator.
    const std::string& s = m_strFileName.str();
    size_t at = s.find_last_of("\\/");
    return CString(at == std::string::npos ? s : s.substr(at + 1));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// Examines the open descriptor through its /proc/self/fd entry, so the result describes the open
// file whatever has since happened to its name. Keeping the low eight attribute bits also drops
// the reparse-point bit that the /proc link adds.
BOOL CFile::GetStatus(CFileStatus& status) const
{
    status = CFileStatus();
    if (m_fd < 0) return FALSE;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", m_fd);
    zev_file_info info;
    if (!zev_stat_os_path(proc, info)) return FALSE;
    status.m_ctime = CTime(info.creation);
    status.m_mtime = CTime(info.last_write);
    status.m_atime = CTime(info.last_access);
    status.m_size = info.size;
    status.m_attribute = BYTE(info.attributes & 0xFF);
    std::snprintf(status.m_szFullName, sizeof status.m_szFullName, "%s", m_strFileName.GetString());
    return TRUE;
}

BOOL CFile::GetStatus(LPCSTR file_name, CFileStatus& status)
{
    status = CFileStatus();
    if (!file_name || !*file_name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // A name ending in a separator or holding a wildcard is refused before any look-up.
    if (zev_is_separator(file_name[std::strlen(file_name) - 1]) || has_wildcard(file_name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // A full name that does not fit is refused before any look-up, whether the file is there or
    // not; the last error tells the caller so.
    CString full = zev_full_path(file_name);
    if (full.GetLength() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    zev_file_info info;
    // The last error is set from errno by the failed look-up.
    if (!zev_stat_os_path(zev_os_path(file_name), info)) {
        zev_set_last_error_from_errno(errno, file_name);
        return FALSE;
    }
    status.m_ctime = CTime(info.creation);
    status.m_mtime = CTime(info.last_write);
    status.m_atime = CTime(info.last_access);
    status.m_size = info.size;
    status.m_attribute = BYTE(info.attributes & 0xFF);
    std::snprintf(status.m_szFullName, sizeof status.m_szFullName, "%s", full.GetString());
    return TRUE;
}

void CFile::Remove(LPCSTR file_name)
{
    // Throws with the last error that DeleteFileA left.
    if (!DeleteFileA(file_name)) CFileException::ThrowOsError(LONG(GetLastError()), file_name);
}

void CFile::Rename(LPCSTR old_name, LPCSTR new_name)
{
    // Throws with MoveFileA's last error; the exception names the old file.
    if (!MoveFileA(old_name, new_name)) CFileException::ThrowOsError(LONG(GetLastError()), old_name);
}

// ---- CStdioFile ----

CStdioFile::CStdioFile(FILE* stream)
{
    // Wraps a stream the caller owns: nothing is opened and no share claim is made, and the
    // destructor leaves the stream open. A null stream gives a closed object.
    if (!stream) return;
    m_pStream = stream;
    m_close_on_delete = false;
    m_fd = ::fileno(stream);
    m_hFile = fd_handle(m_fd);
}

CStdioFile::CStdioFile(LPCSTR file_name, UINT open_flags)
{
    CFileException error;
    // Throws a heap-allocated exception, as the CFile constructor does.
    if (!Open(file_name, open_flags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // fclose also closes the descriptor underneath, so only the claim is then dropped. The CFile
    // destructor that runs next finds m_fd at -1.
    if (m_pStream && m_close_on_delete) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        forget_descriptor();
    }
}

BOOL CStdioFile::Open(LPCSTR file_name, UINT open_flags, CFileException* error)
{
    if (m_pStream) {
        if (error) error->m_cause = CFileException::invalidFile;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // CFile::Open does every check and makes the share claim. The stream is then put over its
    // descriptor, and fdopen with "wb" does not truncate. Binary modes are used because text
    // translation is done here.
    if (!CFile::Open(file_name, open_flags, error)) return FALSE;
    UINT access = open_flags & 3;
    const char* mode = access == modeWrite ? "wb" : access == modeReadWrite ? "r+b" : "rb";
    FILE* f = ::fdopen(m_fd, mode);
    if (!f) {
        int err = errno;
        // CFile::Abort closes the descriptor and drops the claim, leaving the object as it was
        // before Open.
        CFile::Abort();
        zev_set_last_error_from_errno(err);
        if (error) {
            error->m_lOsError = LONG(GetLastError());
            error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
            error->m_strFileName = zev_full_path(file_name);
        }
        return FALSE;
    }
    m_pStream = f;
    m_close_on_delete = true;
    // Text mode unless typeBinary is given.
    m_text = !(open_flags & typeBinary);
    return TRUE;
}

void CStdioFile::check_stream_error()
{
    // The flag is cleared before throwing, so the next call starts clean; EIO is used when errno
    // holds no code.
    if (m_pStream && std::ferror(m_pStream)) {
        int err = errno ? errno : EIO;
        std::clearerr(m_pStream);
        throw_errno(err);
    }
}

// In text mode "\r\n" reads as one '\n'. A lone '\r' is kept and the byte after it is pushed back.
// Example: bytes "a\r\nb\rc" read as "a\nb\rc".
int CStdioFile::get_char()
{
    int c = getc_unlocked(m_pStream);
    if (c == '\r' && m_text) {
        int next = getc_unlocked(m_pStream);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, m_pStream);
    }
    return c;
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (count == 0) return 0;
    if (!buffer) AfxThrowInvalidArgException();
    UINT done;
    if (!m_text) {
        // Binary reads are one fread; text reads go byte by byte, and count is the number of bytes
        // delivered after translation.
        done = UINT(std::fread(buffer, 1, count, m_pStream));
    } else {
        char* p = static_cast<char*>(buffer);
        done = 0;
        while (done < count) {
            int c = get_char();
            if (c == EOF) break;
            p[done++] = char(c);
        }
    }
    check_stream_error();
    return done;
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (count == 0) return;
    if (!buffer) AfxThrowInvalidArgException();
    if (zev_fault_hit(zev_fault::write)) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
    const char* p = static_cast<const char*>(buffer);
    bool ok = true;
    if (!m_text) {
        ok = std::fwrite(p, 1, count, m_pStream) == count;
    } else {
        UINT start = 0;
        // Each '\n' becomes "\r\n": the run before it is written as it is, then the pair. The loop
        // goes on to i == count to write the last run. Example: "ab\nc" writes "ab", "\r\n", "c".
        for (UINT i = 0; i <= count && ok; ++i) {
            if (i == count || p[i] == '\n') {
                if (i > start) ok = std::fwrite(p + start, 1, i - start, m_pStream) == i - start;
                if (ok && i < count) ok = std::fwrite("\r\n", 1, 2, m_pStream) == 2;
                start = i + 1;
            }
        }
    }
    // A short write throws with errno, or EIO when errno holds no code. The stream's error flag is
    // cleared first.
    if (!ok) {
        int err = errno ? errno : EIO;
        std::clearerr(m_pStream);
        throw_errno(err);
    }
}

void CStdioFile::WriteString(LPCSTR text)
{
    if (!text) AfxThrowInvalidArgException();
    // Goes through Write, so text mode expands newlines here too.
    Write(text, UINT(std::strlen(text)));
}

LPSTR CStdioFile::ReadString(LPSTR buffer, UINT max)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Reads at most max - 1 bytes and stops after a newline, which is kept. Example: max 4 on
    // "abcdef" gives "abc".
    if (!buffer || max == 0) return nullptr;
    UINT n = 0;
    bool any = false;
    while (n + 1 < max) {
        int c = get_char();
        if (c == EOF) break;
        any = true;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    check_stream_error();
    // Null means end of file came before any byte. With max 1, an empty string is returned at
    // once.
    return (any || max == 1) ? buffer : nullptr;
}

BOOL CStdioFile::ReadString(CString& line)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    std::string text;
    bool any = false;
    // The newline is not stored. FALSE comes only when end of file arrives before any byte, so
    // "a\n" yields "a" and then FALSE, with no empty last line.
    for (;;) {
        int c = get_char();
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        text += char(c);
    }
    check_stream_error();
    line = CString(std::move(text));
    return any ? TRUE : FALSE;
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    // Seeking through the stream keeps its buffer and any pushed-back byte in step; the new
    // position is read back with ftello.
    if (::fseeko(m_pStream, off_t(offset), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    off_t r = ::ftello(m_pStream);
    if (r < 0) AfxThrowFileException(CFileException::badSeek, ERROR_SEEK, m_strFileName);
    return ULONGLONG(r);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Only pending output is flushed: flushing a reading stream would drop a pushed-back byte.
    if (__fwriting(m_pStream)) std::fflush(m_pStream);
    struct stat st;
    if (::fstat(::fileno(m_pStream), &st) != 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    return ULONGLONG(st.st_size);
}

void CStdioFile::SetLength(ULONGLONG new_length)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Buffered output is flushed first so it cannot change the file after the new size is set.
    std::fflush(m_pStream);
    if (new_length > ULONGLONG(LLONG_MAX) || ::ftruncate(::fileno(m_pStream), off_t(new_length)) != 0)
        throw_errno(errno ? errno : EINVAL);
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // The position counts file bytes, so in text mode it is not the number of translated bytes
    // read.
    off_t r = ::ftello(m_pStream);
    if (r < 0) AfxThrowFileException(CFileException::badSeek, ERROR_SEEK, m_strFileName);
    return ULONGLONG(r);
}

void CStdioFile::Flush()
{
    // Does nothing on a closed stream.
    if (m_pStream && std::fflush(m_pStream) != 0) {
        int err = errno;
        std::clearerr(m_pStream);
        throw_errno(err);
    }
}

void CStdioFile::Close()
{
    // Without a stream, falls back to CFile::Close.
    if (!m_pStream) {
        CFile::Close();
        return;
    }
    // A stream passed to the constructor is closed here too. fclose closes the descriptor, so only
    // the claim is forgotten, and the object is closed before any error is thrown.
    int r = std::fclose(m_pStream);
    int err = errno;
    m_pStream = nullptr;
    forget_descriptor();
    if (r != 0) throw_errno(err ? err : EIO);
}

void CStdioFile::Abort()
{
    // Closes without reporting errors, with or without a stream.
    if (!m_pStream) {
        CFile::Abort();
        return;
    }
    std::fclose(m_pStream);
    m_pStream = nullptr;
    forget_descriptor();
}
