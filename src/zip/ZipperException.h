// CZipperException: every failure of the zip archive classes, with its code, the archive's path and
// the member it concerns.
#pragma once

#include "platform/cstring.h"
#include "platform/exceptions.h"

class CZipperException : public CException {
public:
    enum {
        generic = 100,
        badZipFile = 101,
        badCrc = 102,
        noCallback = 103,
        aborted = 104,
        abortedAction = 105,
        abortedSafely = 106,
        nonRemovable = 107,
        tooManyVolumes = 108,
        tooLongFileName = 109,
        badPassword = 110,
        dirWithSize = 111,
        internal = 112,
        notRemoved = 113,
        notRenamed = 114,
        platfNotSupp = 115,
        cdirNotFound = 116,
        tooLarge = 117,
        streamEnd = 500,
        needDict = 501,
        errNo = 502,
        streamError = 503,
        dataError = 504,
        memError = 505,
        bufError = 506,
        versionError = 507
    };

    // The system's last error and the C library's error number are taken at construction, so
    // that the text names the failure that caused the throw even when later calls change them.
    explicit CZipperException(int cause = generic, const char* path = nullptr, const char* member = nullptr);

    BOOL GetErrorMessage(LPSTR buffer, UINT max_length, UINT* help_context = nullptr) const override;
    CString GetErrorText() const;
    // Where it failed: the archive's path, and ": " and the member's stored name when the
    // failure concerns one member.
    CString GetErrorPlace() const;

    // The text of a code; with no_loop, codes without a text of their own give "Unknown error"
    // instead of the system's error text.
    CString GetInternalErrorDescription(int cause, bool no_loop = false) const;

    // The code for a zlib result.
    static int ZlibErrToZip(int zlib_result);

    // Allocates the exception and throws its pointer; zlib results are converted first.
    [[noreturn]] static void Throw(int cause = generic, const char* path = nullptr, bool is_zlib = false,
                                   const char* member = nullptr);
    // The same with the reason the code alone does not tell, which the text then ends with.
    [[noreturn]] static void ThrowBecause(int cause, const char* path, const char* reason, const char* member = nullptr);

    CString m_szFileName;    // the archive
    CString m_szMemberName;  // the member, empty for a failure of the whole archive
    CString m_szReason;      // why, when the code's text alone would not say it; empty otherwise
    int m_iCause;
    int m_iErrno;
    DWORD m_uLastError;

private:
    CString GetSystemErrorDescription() const;
};
