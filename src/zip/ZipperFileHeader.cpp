// CZipperFileHeader: record layout, folder test, attributes and DOS times.
#include "zip/ZipperFileHeader.h"

#include "zip/ZipperPlatform.h"

void CZipperFileHeader::ReadFixedCentral(const BYTE* p, WORD& name_length, WORD& extra_length, WORD& comment_length)
{
    // Offsets start after the 4-byte signature, which is not checked here; p must hold the whole
    // fixed part.
    m_uVersionMadeBy = zip_get16(p + 4);
    m_uVersionNeeded = zip_get16(p + 6);
    m_uFlag = zip_get16(p + 8);
    m_uMethod = zip_get16(p + 10);
    m_uModTime = zip_get16(p + 12);
    m_uModDate = zip_get16(p + 14);
    m_uCrc32 = zip_get32(p + 16);
    m_uComprSize = zip_get32(p + 20);
    m_uUncomprSize = zip_get32(p + 24);
    // The three lengths go back to the caller rather than into fields; the caller needs them to
    // find the name, extra field and comment after the fixed part.
    name_length = zip_get16(p + 28);
    extra_length = zip_get16(p + 30);
    comment_length = zip_get16(p + 32);
    m_uDiskStart = zip_get16(p + 34);
    m_uInternalAttr = zip_get16(p + 36);
    m_uExternalAttr = zip_get32(p + 38);
    m_uOffset = zip_get32(p + 42);
}

std::string CZipperFileHeader::CentralRecord(const std::string& name) const
{
    std::string r;
    r.reserve(CENTRAL_SIZE + name.size() + m_pExtraField.size() + m_pszComment.size());
    zip_put32(r, CENTRAL_SIGNATURE);
    zip_put16(r, m_uVersionMadeBy);
    zip_put16(r, m_uVersionNeeded);
    zip_put16(r, m_uFlag);
    zip_put16(r, m_uMethod);
    zip_put16(r, m_uModTime);
    zip_put16(r, m_uModDate);
    zip_put32(r, m_uCrc32);
    zip_put32(r, m_uComprSize);
    zip_put32(r, m_uUncomprSize);
    zip_put16(r, WORD(name.size()));
    zip_put16(r, WORD(m_pExtraField.size()));
    zip_put16(r, WORD(m_pszComment.size()));
    zip_put16(r, m_uDiskStart);
    zip_put16(r, m_uInternalAttr);
    zip_put32(r, m_uExternalAttr);
    zip_put32(r, m_uOffset);
    // The variable fields follow in the same order as their lengths above: name, extra field,
    // comment.
    r += name;
    r += m_pExtraField;
    r += m_pszComment;
    return r;
}

std::string CZipperFileHeader::LocalRecord(const std::string& name) const
{
    std::string r;
    r.reserve(LOCAL_SIZE + name.size() + m_pExtraField.size());
    zip_put32(r, LOCAL_SIGNATURE);
    zip_put16(r, m_uVersionNeeded);
    zip_put16(r, m_uFlag);
    zip_put16(r, m_uMethod);
    zip_put16(r, m_uModTime);
    zip_put16(r, m_uModDate);
    // With a data descriptor the sizes are not known yet and follow the data.
    bool later = IsDataDescriptor();
    zip_put32(r, later ? 0 : m_uCrc32);
    zip_put32(r, later ? 0 : m_uComprSize);
    zip_put32(r, later ? 0 : m_uUncomprSize);
    zip_put16(r, WORD(name.size()));
    zip_put16(r, WORD(m_pExtraField.size()));
    r += name;
    r += m_pExtraField;
    return r;
}

bool CZipperFileHeader::IsFolder() const
{
    // Members from a supported system with nonzero attributes are judged by their directory
    // attribute. All others are judged by a trailing "/" or "\", so "docs/" is a folder and "" is
    // not.
    if (ZipperPlatform::IsSupportedSystem(GetSystem()) && m_uExternalAttr != 0)
        return ZipperPlatform::IsDirectory(SystemAttributes());
    if (m_pszFileName.empty()) return false;
    char last = m_pszFileName.back();
    return last == '/' || last == '\\';
}

DWORD CZipperFileHeader::SystemAttributes() const
{
    // The module keeps the attributes as Windows does (system 0).
    return ZipperPlatform::ConvertAttributes(m_uExternalAttr, GetSystem(), 0);
}

time_t CZipperFileHeader::ModificationTime() const
{
    struct tm t = {};
    // DOS time holds seconds/2 in bits 0-4, minutes in 5-10 and hours in 11-15. The date holds day
    // 0-4, month 5-8 and years since 1980 in 9-15: date 0x5021 gives 2020-01-01.
    t.tm_sec = (m_uModTime & 0x1F) * 2;
    t.tm_min = (m_uModTime >> 5) & 0x3F;
    t.tm_hour = m_uModTime >> 11;
    t.tm_mday = m_uModDate & 0x1F;
    t.tm_mon = ((m_uModDate >> 5) & 0x0F) - 1;
    t.tm_year = (m_uModDate >> 9) + 80;
    // The fields are local time; -1 lets mktime decide daylight saving.
    t.tm_isdst = -1;
    return mktime(&t);
}

void CZipperFileHeader::SetModificationTime(time_t value)
{
    // -1, which mktime also returns on failure, is replaced by the current time.
    if (value == time_t(-1)) value = time(nullptr);
    struct tm t = {};
    if (!localtime_r(&value, &t) || t.tm_year < 80) {
        // DOS times begin with 1980.
        m_uModDate = (1 << 5) | 1;
        m_uModTime = 0;
        return;
    }
    // The year is capped at 2107, the most its 7 bits hold (127 years after 1980).
    if (t.tm_year > 80 + 127) t.tm_year = 80 + 127;
    m_uModDate = WORD(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    // Seconds are halved and odd seconds round down: 13:45:31 stores (13 << 11) | (45 << 5) | 15.
    m_uModTime = WORD((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

DWORD CZipperFileHeader::RecordSize(bool local) const
{
    DWORD size = DWORD(m_pszFileName.size() + m_pExtraField.size());
    // A local record is its fixed part plus name and extra field; a central record adds the
    // comment to its own fixed part.
    return local ? LOCAL_SIZE + size : CENTRAL_SIZE + size + DWORD(m_pszComment.size());
}
