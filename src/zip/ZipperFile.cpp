// CZipperFile: positioned reads through a read-ahead window and positioned writes on the framework's file.
#include "zip/ZipperFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fault.h"
#include "platform/winerror.h"

namespace {
constexpr UINT WINDOW_SIZE = 65536;
}

CZipperFile::~CZipperFile()
{
    Abort();
}

bool CZipperFile::Open(const char* path, UINT flags, bool throw_on_failure)
{
    CFileException error;
    if (Open(path, flags, &error)) return true;
    if (throw_on_failure) throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
    return false;
}

BOOL CZipperFile::Open(LPCSTR path, UINT flags, CFileException* error)
{
    // Any handle this object already holds is dropped. The position and the window are reset so
    // that bytes cached from a previous file are never served.
    Abort();
    m_pos = 0;
    m_windowLength = 0;
    // Bits 0x70 of the caller's flags are cleared before deny-write sharing is added.
    return CFile::Open(path, (flags & ~UINT(0x70)) | CFile::shareDenyWrite, error);
}

void CZipperFile::Close()
{
    m_pos = 0;
    m_windowLength = 0;
    CFile::Close();
}

ULONGLONG CZipperFile::Seek(LONGLONG offset, int from)
{
    // Seek only moves m_pos and makes no system call; reads and writes use positioned calls at
    // m_pos. A target past the end is allowed. A negative one throws badSeek: at position 10,
    // Seek(-20, current) gives -10.
    if (!IsOpen()) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, CFile::GetFilePath());
    LONGLONG base = 0;
    if (from == CZipperAbstractFile::current) base = LONGLONG(m_pos);
    else if (from == CZipperAbstractFile::end) base = LONGLONG(GetLength());
    LONGLONG target = base + offset;
    if (target < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, CFile::GetFilePath());
    m_pos = ULONGLONG(target);
    return m_pos;
}

void CZipperFile::SetLength(ULONGLONG length)
{
    // The window is dropped because bytes it cached could lie beyond the new end.
    m_windowLength = 0;
    CFile::SetLength(length);
}

UINT CZipperFile::ReadDirect(void* buffer, UINT count, ULONGLONG at)
{
    UINT done = 0;
    while (done < count) {
        // Short reads are continued and EINTR is retried. A result of 0 is end of file, so fewer
        // than count bytes may come back.
        ssize_t n = ::pread(fd(), static_cast<char*>(buffer) + done, count - done, off_t(at + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, CFile::GetFilePath());
        }
        if (n == 0) break;
        done += UINT(n);
    }
    return done;
}

UINT CZipperFile::Read(void* buffer, UINT count)
{
    if (!IsOpen()) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, CFile::GetFilePath());
    if (count == 0) return 0;
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    // The window answers the part of the request that starts inside it.
    if (m_windowLength && m_pos >= m_windowStart && m_pos < m_windowStart + m_windowLength) {
        UINT offset = UINT(m_pos - m_windowStart);
        UINT n = std::min(count, m_windowLength - offset);
        std::memcpy(out, m_window.get() + offset, n);
        done = n;
    }
    if (done < count) {
        UINT rest = count - done;
        // A remainder of 64 KiB or more is read straight into the caller's buffer and leaves the
        // window as it was. For example, 100000 bytes at a position outside the window make one
        // direct read.
        if (rest >= WINDOW_SIZE) {
            done += ReadDirect(out + done, rest, m_pos + done);
        } else {
            if (!m_window) m_window.reset(new char[WINDOW_SIZE]);
            m_windowStart = m_pos + done;
            // The window is marked empty before the refill, so a throwing ReadDirect cannot leave
            // old contents labelled with the new start.
            m_windowLength = 0;
            m_windowLength = ReadDirect(m_window.get(), WINDOW_SIZE, m_windowStart);
            // Near the end of the file the window can hold fewer bytes than rest, and the read
            // then returns short.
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
    if (!IsOpen()) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, CFile::GetFilePath());
    // Every call, even one with count 0, invalidates the window, since the written range may
    // overlap cached bytes.
    m_windowLength = 0;
    if (count == 0) return;
    // When the write fault is hit, it throws as a full disk before any byte is written.
    if (zev_fault_hit(zev_fault::write)) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, CFile::GetFilePath());
    const char* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd(), in + done, count - done, off_t(m_pos + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowErrno(errno, CFile::GetFilePath());
        }
        // A write that makes no progress is reported as no space left. Without this check the loop
        // would never end.
        if (n == 0) CFileException::ThrowErrno(ENOSPC, CFile::GetFilePath());
        done += UINT(n);
    }
    m_pos += done;
}
