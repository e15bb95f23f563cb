// CZipperFileHeader: one member's central-directory record, its name and its times and attributes.
#pragma once

#include <ctime>
#include <string>

#include "platform/cstring.h"
#include "platform/wintypes.h"

class CZipperFileHeader {
public:
    enum { CENTRAL_SIZE = 46, LOCAL_SIZE = 30, CENTRAL_SIGNATURE = 0x02014B50, LOCAL_SIGNATURE = 0x04034B50 };
    enum { flagEncrypted = 0x0001, flagDataDescriptor = 0x0008, flagUtf8 = 0x0800 };
    // Compression methods this library reads and writes.
    enum { methodStored = 0, methodDeflated = 8 };

    virtual ~CZipperFileHeader() = default;

    // Parses a record from `data` (at least CENTRAL_SIZE bytes); the lengths of the name, extra
    // field and comment are left for the caller to check and fill.
    void ReadFixedCentral(const BYTE* data, WORD& name_length, WORD& extra_length, WORD& comment_length);
    // The record as written to the central directory; `name` is the stored form.
    std::string CentralRecord(const std::string& name) const;
    // The local header for this member; `name` is the stored form.
    std::string LocalRecord(const std::string& name) const;

    CString GetFileName() const { return CString(m_pszFileName); }
    void SetFileName(const char* name) { m_pszFileName = name ? name : ""; }

    int GetSystem() const { return m_uVersionMadeBy >> 8; }
    bool IsEncrypted() const { return (m_uFlag & flagEncrypted) != 0; }
    bool IsDataDescriptor() const { return (m_uFlag & flagDataDescriptor) != 0; }
    // A folder by its attributes; by a trailing separator when it was made on a system whose
    // attributes are not understood or when it has none.
    bool IsFolder() const;
    // The attributes as this system sees them; throws 115 for an unsupported system.
    DWORD SystemAttributes() const;
    // The DOS date and time as calendar time in the local zone.
    time_t ModificationTime() const;
    void SetModificationTime(time_t t);
    // Record length: local 30 + name + extra; central 46 + name + extra + comment.
    DWORD RecordSize(bool local) const;

    WORD m_uVersionMadeBy = 0;
    WORD m_uVersionNeeded = 0;
    WORD m_uFlag = 0;
    WORD m_uMethod = 0;
    WORD m_uModTime = 0;
    WORD m_uModDate = 0;
    DWORD m_uCrc32 = 0;
    DWORD m_uComprSize = 0;
    DWORD m_uUncomprSize = 0;
    WORD m_uDiskStart = 0;
    WORD m_uInternalAttr = 0;
    DWORD m_uExternalAttr = 0;
    DWORD m_uOffset = 0;
    std::string m_pExtraField;
    std::string m_pszFileName;
    std::string m_pszComment;
    // How the name was converted on reading, so that writing can undo exactly that.
    bool m_bNameConverted = false;
    bool m_bNameOem = false;
};

// Little-endian field access.
inline WORD zip_get16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline DWORD zip_get32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
inline void zip_put16(std::string& s, WORD v) { s += char(v & 0xFF); s += char(v >> 8); }
inline void zip_put32(std::string& s, DWORD v)
{
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
inline void zip_set32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = BYTE((v >> (8 * i)) & 0xFF);
}
inline void zip_set16(BYTE* p, WORD v)
{
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE(v >> 8);
}
