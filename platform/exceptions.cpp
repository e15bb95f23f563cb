// The framework's exception classes.
#include "platform/exceptions.h"

#include <cstring>
#include <string>

#include "platform/debug.h"

// Copies at most size - 1 bytes and always terminates; TRUE only when the text is non-empty, even
// when cut. Size 4 with "Out of memory." gives "Out" and TRUE.
BOOL CException::copy_message(const char* text, LPSTR buffer, UINT size)
{
    if (!buffer || size == 0) return FALSE;
    size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return *text ? TRUE : FALSE;
}

BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    // The base class has no text: the buffer gets an empty string and FALSE sends callers to their
    // fallback.
    copy_message("", buffer, size);
    return FALSE;
}

int CException::ReportError(UINT, UINT) const
{
    char text[512];
    // A 512-byte buffer, so longer messages are cut to 511 characters before the line end is
    // added.
    if (!GetErrorMessage(text, sizeof text)) std::strcpy(text, "No error message is available.");
    OutputDebugStringA((std::string(text) + "\n").c_str());
    return 1;  // IDOK
}

BOOL CMemoryException::GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    return copy_message("Out of memory.", buffer, size);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    return copy_message("Encountered an improper argument.", buffer, size);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context) const
{
    if (help_context) *help_context = 0;
    return copy_message("Unsupported operation was attempted.", buffer, size);
}

// Thrown by pointer: the catcher owns the object and releases it with Delete().
void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
