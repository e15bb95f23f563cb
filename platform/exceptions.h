// The framework's exception classes: thrown by pointer, caught as CException*, deleted by the catcher.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

class CObject {
public:
    virtual ~CObject() = default;
};

class CException : public CObject {
public:
    explicit CException(BOOL auto_delete = TRUE) : m_bAutoDelete(auto_delete) {}

    // Copies the text into buffer, cut to max_length - 1 characters and terminated.
    // FALSE when there is no buffer or no room, or the text is empty.
    virtual BOOL GetErrorMessage(char* buffer, UINT max_length, UINT* help_context = nullptr) const;

    // The whole text, as GetErrorMessage would give it with room enough.
    virtual CString GetErrorText() const;

    // Deletes a heap-allocated exception (the catcher's duty); does nothing for one that is not.
    void Delete();

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
public:
    CString GetErrorText() const override;
};

class CInvalidArgException : public CException {
public:
    CString GetErrorText() const override;
};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(int cause = none, LONG os_error = -1, const char* file_name = nullptr);

    // The cause for a C library error number.
    static int ErrnoToCause(int error_number);

    CString GetErrorText() const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// Throw a new heap-allocated exception of the kind.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowFileException(int cause, LONG os_error = -1, const char* file_name = nullptr);

// Copies text into a caller's buffer as GetErrorMessage does.
BOOL zev_copy_error_text(const CString& text, char* buffer, UINT max_length);
