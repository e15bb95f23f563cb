// CZipperAbstractFile: the file interface the archive works through (a disk file or memory).
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

class CZipperAbstractFile {
public:
    // These are the origins Seek takes: from the start, from the current position, or from the
    // end.
    enum { begin = 0, current = 1, end = 2 };

    // The base Open does nothing and reports success, so a file handed over already open need not
    // override it.
    virtual bool Open(const char* path, UINT flags, bool throw_on_failure) { return true; }
    virtual void Close() = 0;
    virtual void Flush() = 0;
    virtual ULONGLONG GetPosition() const = 0;
    virtual ULONGLONG Seek(LONGLONG offset, int from) = 0;
    virtual ULONGLONG GetLength() const = 0;
    virtual void SetLength(ULONGLONG length) = 0;
    // Both helpers are built on Seek and return the new position, so an implementation only has to
    // provide Seek.
    virtual ULONGLONG SeekToBegin() { return Seek(0, begin); }
    virtual ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual CString GetFilePath() const = 0;
    virtual UINT Read(void* buffer, UINT count) = 0;
    virtual void Write(const void* buffer, UINT count) = 0;
    virtual bool IsClosed() const = 0;
    virtual ~CZipperAbstractFile() = default;
};
