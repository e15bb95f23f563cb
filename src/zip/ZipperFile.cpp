// CZipperFile: positioned reads and writes on a file descriptor, read-ahead, open faults.
#include "zip/ZipperFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/fault.h"
#include "platform/paths.h"

namespace {
constexpr UINT kWindowSize = 65536;
}

CZipperFile::~CZipperFile()
{
    Close();
}

void CZipperFile::ThrowErrno(int error_number) const
{
    AfxThrowFileException(CFileException::ErrnoToCause(error_number), error_number, m_path);
}

bool CZipperFile::Open(const char* path, UINT flags, bool throw_on_failure)
{
    Close();
    m_path = path;
    int error_number = 0;
    if (zev_fault_hit(zev_fault::open)) {
        error_number = EACCES;
    } else {
        int oflags = O_CLOEXEC;
        if (flags & modeReadWrite) oflags |= O_RDWR;
        else if (flags & modeWrite) oflags |= O_WRONLY;
        else oflags |= O_RDONLY;
        if (flags & modeCreate) {
            oflags |= O_CREAT;
            if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
        }
        std::string os_path = zev_os_path(path ? path : "");
        int fd = os_path.empty() ? -1 : ::open(os_path.c_str(), oflags, 0666);
        if (fd < 0) {
            error_number = os_path.empty() ? ENOENT : errno;
        } else {
            struct stat st;
            if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
                error_number = EISDIR;
                ::close(fd);
            } else {
                m_fd = fd;
            }
        }
    }
    if (m_fd < 0) {
        if (throw_on_failure) ThrowErrno(error_number);
        errno = error_number;
        return false;
    }
    m_pos = 0;
    m_windowLength = 0;
    return true;
}

void CZipperFile::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_pos = 0;
    m_windowLength = 0;
}

ULONGLONG CZipperFile::Seek(LONGLONG offset, int from)
{
    if (m_fd < 0) ThrowErrno(EBADF);
    LONGLONG base = 0;
    if (from == current) base = LONGLONG(m_pos);
    else if (from == end) base = LONGLONG(GetLength());
    LONGLONG target = base + offset;
    if (target < 0) ThrowErrno(EINVAL);
    m_pos = ULONGLONG(target);
    return m_pos;
}

ULONGLONG CZipperFile::GetLength() const
{
    if (m_fd < 0) ThrowErrno(EBADF);
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
    return ULONGLONG(st.st_size);
}

void CZipperFile::SetLength(ULONGLONG length)
{
    if (m_fd < 0) ThrowErrno(EBADF);
    m_windowLength = 0;
    if (::ftruncate(m_fd, off_t(length)) != 0) ThrowErrno(errno);
}

UINT CZipperFile::ReadDirect(void* buffer, UINT count, ULONGLONG at)
{
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, count - done, off_t(at + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        done += UINT(n);
    }
    return done;
}

UINT CZipperFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0) ThrowErrno(EBADF);
    if (count == 0) return 0;
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    // Whatever the window already holds at the position.
    if (m_windowLength && m_pos >= m_windowStart && m_pos < m_windowStart + m_windowLength) {
        UINT offset = UINT(m_pos - m_windowStart);
        UINT n = std::min(count, m_windowLength - offset);
        std::memcpy(out, m_window.get() + offset, n);
        done = n;
    }
    if (done < count) {
        UINT rest = count - done;
        if (rest >= kWindowSize) {
            done += ReadDirect(out + done, rest, m_pos + done);
        } else {
            if (!m_window) m_window.reset(new char[kWindowSize]);
            m_windowStart = m_pos + done;
            m_windowLength = 0;
            m_windowLength = ReadDirect(m_window.get(), kWindowSize, m_windowStart);
            UINT n = std::min(rest, m_windowLength);
            std::memcpy(out + done, m_window.get(), n);
            done += n;
        }
    }
    m_pos += done;
    return done;
}

void CZipperFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0) ThrowErrno(EBADF);
    m_windowLength = 0;
    if (count == 0) return;
    if (zev_fault_hit(zev_fault::write)) ThrowErrno(ENOSPC);
    const char* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, in + done, count - done, off_t(m_pos + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) ThrowErrno(ENOSPC);
        done += UINT(n);
    }
    m_pos += done;
}
