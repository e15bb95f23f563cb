// The framework's exception classes, thrown by pointer and released with Delete().
#pragma once

#include "platform/wintypes.h"

class CException {
public:
    CException() = default;
    virtual ~CException() = default;
    // Frees an exception caught by pointer.
    void Delete() { delete this; }
    // Copies the exception's text, cut to size - 1 characters; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context = nullptr) const;
    // A box is not shown headless; the text goes to the debugger-output sink. Returns IDOK.
    virtual int ReportError(UINT type = 0, UINT message_id = 0) const;

protected:
    // Helper for the derived classes: copies `text` into the caller's buffer.
    static BOOL copy_message(const char* text, LPSTR buffer, UINT size);
};

class CMemoryException : public CException {
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context = nullptr) const override;
};

class CInvalidArgException : public CException {
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context = nullptr) const override;
};

class CNotSupportedException : public CException {
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context = nullptr) const override;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowNotSupportedException();
