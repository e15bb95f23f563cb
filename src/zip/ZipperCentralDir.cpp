// CZipperCentralDir: finding the end record, reading and writing the central directory, the name index.
#include "zip/ZipperCentralDir.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "zip/ZipperException.h"
#include "zip/ZipperPlatform.h"
#include "zip/ZipperStorage.h"

namespace {

// The end record's comment length is a 16-bit field, so the record starts at most this many bytes
// plus END_SIZE before the end of the file.
constexpr ULONGLONG MAX_COMMENT = 65535;

inline unsigned char fold(unsigned char c, bool case_sensitive)
{
    // Both separators fold to a backslash, so "a/b" and "a\b" compare equal. Without case
    // sensitivity only ASCII A-Z are lowered.
    if (c == '/') return '\\';
    if (!case_sensitive && c >= 'A' && c <= 'Z') return (unsigned char)(c + ('a' - 'A'));
    return c;
}

// True when the extra field holds a record with the id.
bool has_extra_record(const std::string& extra, WORD id)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(extra.data());
    // Each record is a 2-byte id, a 2-byte length and that many bytes. The walk stops when fewer
    // than 4 bytes remain. For example, a 12-byte field whose first record has length 5 moves to
    // 9, and 9 + 4 > 12 ends the walk.
    for (size_t at = 0; at + 4 <= extra.size();) {
        if (zip_get16(p + at) == id) return true;
        at += 4 + size_t(zip_get16(p + at + 2));
    }
    return false;
}

std::string last_component(const std::string& name)
{
    // Trailing separators are dropped first, so "docs\sub\" yields "sub". A name made only of
    // separators yields an empty string.
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == '\\' || name[end - 1] == '/')) --end;
    size_t begin = end;
    while (begin > 0 && name[begin - 1] != '\\' && name[begin - 1] != '/') --begin;
    return name.substr(begin, end - begin);
}

}  // namespace

// Unlike Clear, this also turns the find-fast index off.
void CZipperCentralDir::Init(CZipperStorage* storage)
{
    m_pStorage = storage;
    Clear();
    m_bFindFastEnabled = false;
}

// The storage pointer and the find-fast settings survive, so Read can rebuild the index after
// clearing it.
void CZipperCentralDir::Clear()
{
    m_headers.clear();
    m_findarray.clear();
    m_pszComment.clear();
    m_info = Info();
    m_pOpenedFile = nullptr;
    m_pLocalExtraField.clear();
    m_bNamesConverted = false;
}

void CZipperCentralDir::ThrowError(int cause, const CZipperFileHeader* member) const
{
    CZipperException::Throw(cause, m_pStorage ? m_pStorage->GetArchivePath().GetString() : nullptr, false,
                            member ? member->m_pszFileName.c_str() : nullptr);
}

void CZipperCentralDir::ThrowUnsupported(const char* reason, const CZipperFileHeader* member) const
{
    CZipperException::ThrowBecause(CZipperException::badZipFile,
                                   m_pStorage ? m_pStorage->GetArchivePath().GetString() : nullptr, reason,
                                   member ? member->m_pszFileName.c_str() : nullptr);
}

// Bytes are compared after folding. When one name is a prefix of the other, the shorter sorts
// first. For example, "Dir/A" and "dir\a" compare as 0 without case sensitivity.
int CZipperCentralDir::CompareNames(const std::string& a, const std::string& b, bool case_sensitive)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = fold((unsigned char)a[i], case_sensitive), y = fold((unsigned char)b[i], case_sensitive);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The end record nearest the end of the file whose comment reaches exactly to the end wins;
// when none does (bytes after the archive), the one nearest the end.
ULONGLONG CZipperCentralDir::Locate()
{
    CZipperAbstractFile* file = m_pStorage->m_pFile;
    ULONGLONG length = file->GetLength();
    // The whole tail that could hold the end record is read in one call. A file under 4 bytes
    // cannot even hold a signature.
    ULONGLONG window = std::min<ULONGLONG>(length, MAX_COMMENT + END_SIZE);
    if (window < 4) ThrowError(CZipperException::cdirNotFound);
    std::vector<BYTE> buffer(static_cast<size_t>(window));
    ULONGLONG start = length - window;
    file->Seek(LONGLONG(start), CZipperAbstractFile::begin);
    if (file->Read(buffer.data(), UINT(window)) != window) ThrowError(CZipperException::badZipFile);
    bool found = false;
    ULONGLONG nearest = 0;
    // The scan runs from the last position where a 4-byte signature fits down to the start of the
    // window, so the first hit is the one nearest the end.
    for (size_t i = size_t(window) - 4 + 1; i-- > 0;) {
        if (zip_get32(&buffer[i]) != END_SIGNATURE) continue;
        if (!found) {
            found = true;
            nearest = start + i;
        }
        // A record at i with comment length c wins when i + END_SIZE + c equals window, meaning
        // its comment ends exactly at the end of the file.
        if (i + END_SIZE <= window && i + END_SIZE + zip_get16(&buffer[i + 20]) == window) return start + i;
    }
    if (!found) ThrowError(CZipperException::cdirNotFound);
    return nearest;
}

void CZipperCentralDir::Read()
{
    Clear();
    ULONGLONG position = Locate();
    CZipperAbstractFile* file = m_pStorage->m_pFile;
    // The bytes just before the end record are checked for a Zip64 locator, and such an archive is
    // refused.
    if (position >= ULONGLONG(ZIP64_LOCATOR_SIZE)) {
        BYTE signature[4];
        file->Seek(LONGLONG(position - ZIP64_LOCATOR_SIZE), CZipperAbstractFile::begin);
        if (file->Read(signature, 4) == 4 && zip_get32(signature) == ZIP64_LOCATOR_SIGNATURE)
            ThrowUnsupported("the archive is in the Zip64 form, which is not supported");
    }
    // The locator check moved the file position, so the file is positioned on the end record
    // again.
    file->Seek(LONGLONG(position), CZipperAbstractFile::begin);
    BYTE end[END_SIZE];
    m_pStorage->Read(end, END_SIZE, true);
    m_info.m_uThisDisk = zip_get16(end + 4);
    m_info.m_uDiskWithCD = zip_get16(end + 6);
    m_info.m_uDiskEntriesNo = zip_get16(end + 8);
    m_info.m_uEntriesNumber = zip_get16(end + 10);
    m_info.m_uSize = zip_get32(end + 12);
    m_info.m_uOffset = zip_get32(end + 16);
    WORD comment_length = zip_get16(end + 20);
    m_info.m_uEndOffset = position;

    // The storage decides from the end record's disk number whether this is a spanned archive.
    m_pStorage->UpdateSpanMode(m_info.m_uThisDisk);
    bool spanned = m_pStorage->IsSpanMode();
    // In a single file the directory must end at or before the end record.
    if (!spanned && position < ULONGLONG(m_info.m_uOffset) + m_info.m_uSize) ThrowError(CZipperException::badZipFile);
    if (comment_length) {
        m_pszComment.resize(comment_length);
        m_pStorage->Read(m_pszComment.data(), comment_length, true);
    }
    // Counts the bytes in front of the archive. For example, an end record at 1000 with a 200-byte
    // directory at offset 700 gives 100, which is then added to every stored offset.
    m_info.m_uBytesBeforeZip = spanned ? 0 : position - m_info.m_uSize - m_info.m_uOffset;
    // An archive with entries but no directory bytes, or the reverse, is refused.
    if ((m_info.m_uSize == 0) != (m_info.m_uEntriesNumber == 0)) ThrowError(CZipperException::badZipFile);
    // Must precede reading the records, which lie on the disk that holds the directory.
    m_pStorage->ChangeDisk(m_info.m_uDiskWithCD);
    if (m_info.m_uSize == 0) {
        m_info.m_bOnDisk = true;
        return;
    }
    ReadHeaders();
    m_info.m_bOnDisk = true;
    // Clear emptied the index, so it is rebuilt with the case mode it had.
    if (m_bFindFastEnabled) BuildFindFastArray(m_bFindFastCaseSensitive);
}

void CZipperCentralDir::ParseRecord(const BYTE* record, size_t available, size_t& used)
{
    // The fixed part must fit in what is left of the buffer, and must start with the record
    // signature.
    if (available < size_t(CZipperFileHeader::CENTRAL_SIZE) || zip_get32(record) != CZipperFileHeader::CENTRAL_SIGNATURE)
        ThrowError(CZipperException::badZipFile);
    auto header = std::make_unique<CZipperFileHeader>();
    WORD name_length, extra_length, comment_length;
    header->ReadFixedCentral(record, name_length, extra_length, comment_length);
    // The sum is taken in size_t, so the three 16-bit lengths cannot overflow. The whole record
    // must lie inside the bytes available.
    size_t total = size_t(CZipperFileHeader::CENTRAL_SIZE) + name_length + extra_length + comment_length;
    if (total > available) ThrowError(CZipperException::badZipFile);
    const char* p = reinterpret_cast<const char*>(record) + CZipperFileHeader::CENTRAL_SIZE;
    header->m_pszFileName.assign(p, name_length);
    header->m_pExtraField.assign(p + name_length, extra_length);
    header->m_pszComment.assign(p + name_length + extra_length, comment_length);
    // Names are converted at open only when that option is set; otherwise ConvertAll can do it
    // later.
    if (m_bConvertAfterOpen) ConvertFileName(*header);
    m_headers.push_back(std::move(header));
    // Tells the caller how far to move to reach the next record.
    used = total;
}

void CZipperCentralDir::ReadHeaders()
{
    m_headers.clear();
    m_findarray.clear();
    m_headers.reserve(m_info.m_uEntriesNumber);
    CZipperAbstractFile* file = m_pStorage->m_pFile;
    // Stored offsets count from the start of the archive, so the bytes before it are added.
    file->Seek(LONGLONG(m_info.m_uBytesBeforeZip + m_info.m_uOffset), CZipperAbstractFile::begin);
    if (!m_pStorage->IsSpanMode()) {
        // One file: the whole directory lies between its offset and the end record, so it is
        // read at once and every record must lie inside it.
        std::vector<BYTE> directory(m_info.m_uSize);
        m_pStorage->Read(directory.data(), m_info.m_uSize, true);
        size_t at = 0;
        // Exactly the entry count from the end record is parsed. Records beyond the buffer throw
        // in ParseRecord.
        for (WORD i = 0; i < m_info.m_uEntriesNumber; ++i) {
            size_t used = 0;
            ParseRecord(directory.data() + at, directory.size() - at, used);
            at += used;
        }
    } else {
        // Volumes: record by record; no record may cross from one volume into the next.
        std::vector<BYTE> record;
        for (WORD i = 0; i < m_info.m_uEntriesNumber; ++i) {
            record.resize(CZipperFileHeader::CENTRAL_SIZE);
            m_pStorage->Read(record.data(), CZipperFileHeader::CENTRAL_SIZE, true);
            if (zip_get32(record.data()) != CZipperFileHeader::CENTRAL_SIGNATURE) ThrowError(CZipperException::badZipFile);
            // The name, extra and comment lengths sit at offsets 28, 30 and 32 of the fixed part.
            size_t rest = size_t(zip_get16(&record[28])) + zip_get16(&record[30]) + zip_get16(&record[32]);
            record.resize(CZipperFileHeader::CENTRAL_SIZE + rest);
            if (rest) {
                int disk = m_pStorage->GetCurrentDisk();
                m_pStorage->Read(record.data() + CZipperFileHeader::CENTRAL_SIZE, DWORD(rest), true);
                // If reading the variable part changed the current disk, the record crossed
                // volumes and is refused.
                if (m_pStorage->GetCurrentDisk() != disk) ThrowError(CZipperException::badZipFile);
            }
            size_t used = 0;
            ParseRecord(record.data(), record.size(), used);
        }
    }
    // After sorting, member indices follow the members' positions in the archive, not their order
    // in the directory.
    SortHeaders();
    // An empty directory counts as converted, since there is nothing left to convert.
    if (!m_headers.empty()) m_bNamesConverted = m_bConvertAfterOpen;
    else m_bNamesConverted = true;
}

void CZipperCentralDir::SortHeaders()
{
    std::sort(m_headers.begin(), m_headers.end(), [](const auto& a, const auto& b) {
        if (a->m_uDiskStart != b->m_uDiskStart) return a->m_uDiskStart < b->m_uDiskStart;
        return a->m_uOffset < b->m_uOffset;
    });
    // Two records pointing to the same local header make the archive invalid.
    for (size_t i = 1; i < m_headers.size(); ++i) {
        if (m_headers[i]->m_uDiskStart == m_headers[i - 1]->m_uDiskStart &&
            m_headers[i]->m_uOffset == m_headers[i - 1]->m_uOffset)
            ThrowError(CZipperException::badZipFile);
    }
}

void CZipperCentralDir::ConvertFileName(CZipperFileHeader& header) const
{
    // The flag makes the conversion run at most once per name, so repeated calls from ConvertAll
    // are harmless.
    if (header.m_bNameConverted) return;
    std::string& name = header.m_pszFileName;
    // Names flagged as UTF-8 are not in the OEM code page, whatever system made them.
    if (header.GetSystem() == 0 && m_bOemConversion && !(header.m_uFlag & CZipperFileHeader::flagUtf8)) {
        // The name is converted in place with the length kept. StoredName undoes this with the
        // opposite direction, and m_bNameOem records that it happened.
        ZipperPlatform::AnsiOem(name.data(), name.size(), false);
        header.m_bNameOem = true;
    }
    std::replace(name.begin(), name.end(), '/', '\\');
    header.m_bNameConverted = true;
}

void CZipperCentralDir::ConvertAll()
{
    for (auto& h : m_headers) ConvertFileName(*h);
    m_bNamesConverted = true;
}

// Reverses ConvertFileName in the opposite order, giving the form that Write puts in the
// directory. A name never converted is returned as it is.
std::string CZipperCentralDir::StoredName(const CZipperFileHeader& header) const
{
    std::string name = header.m_pszFileName;
    if (header.m_bNameConverted) {
        std::replace(name.begin(), name.end(), '\\', '/');
        if (header.m_bNameOem) ZipperPlatform::AnsiOem(name.data(), name.size(), true);
    }
    return name;
}

void CZipperCentralDir::EnableFindFast(bool enable, bool case_sensitive)
{
    if (!enable) {
        m_findarray.clear();
        m_bFindFastEnabled = false;
        return;
    }
    // Once enabled, a second call does nothing; its case_sensitive argument is ignored.
    if (m_bFindFastEnabled) return;
    m_bFindFastEnabled = true;
    BuildFindFastArray(case_sensitive);
}

// Sorted by name; among equal names the later member comes first, as inserting each member
// in turn before its equals would leave them.
void CZipperCentralDir::BuildFindFastArray(bool case_sensitive)
{
    m_bFindFastCaseSensitive = case_sensitive;
    m_findarray.clear();
    m_findarray.reserve(m_headers.size());
    // Each entry keeps the header and its index in m_headers, which is the value that searches
    // return.
    for (size_t i = 0; i < m_headers.size(); ++i) m_findarray.push_back({m_headers[i].get(), WORD(i)});
    std::sort(m_findarray.begin(), m_findarray.end(), [case_sensitive](const CZipperFindFast& a, const CZipperFindFast& b) {
        int c = CompareNames(a.m_pHeader->m_pszFileName, b.m_pHeader->m_pszFileName, case_sensitive);
        // Equal names are ordered by descending index. For example, members 3 and 7 both named
        // "a.txt" sort as 7, then 3.
        return c != 0 ? c < 0 : a.m_uIndex > b.m_uIndex;
    });
}

// Of names equal without regard to case (an archive may hold "a.txt" and "A.txt"), the one
// spelt exactly as asked wins; only when none is does the first one that compares equal.
int CZipperCentralDir::FindFileNameIndex(const char* name, bool case_sensitive, bool sporadic, bool file_name_only)
{
    // A null name is searched for as an empty one.
    std::string wanted = name ? name : "";
    // A linear scan over the index array, so among equal names the later member is seen first.
    auto scan = [&](bool last_only) {
        int found = -1;
        for (const CZipperFindFast& e : m_findarray) {
            const std::string& full = e.m_pHeader->m_pszFileName;
            std::string last = last_only ? last_component(full) : std::string();
            const std::string& candidate = last_only ? last : full;
            if (CompareNames(candidate, wanted, case_sensitive) != 0) continue;
            // An exact spelling returns at once. A match that holds only without case is
            // remembered, and only the first such match is kept.
            if (case_sensitive || CompareNames(candidate, wanted, true) == 0) return int(e.m_uIndex);
            if (found < 0) found = e.m_uIndex;
        }
        return found;
    };
    // The array is sorted by full path, so last-component searches always scan.
    if (file_name_only) return scan(true);
    // A one-off search in the other case mode scans instead of re-sorting. Otherwise the array is
    // rebuilt in the requested mode, and later calls use that mode.
    if (case_sensitive != m_bFindFastCaseSensitive) {
        if (sporadic) return scan(false);
        BuildFindFastArray(case_sensitive);
    }
    bool cs = m_bFindFastCaseSensitive;
    // The array is sorted by the same comparison, so lower_bound reaches the first of the equal
    // names.
    auto it = std::lower_bound(m_findarray.begin(), m_findarray.end(), wanted,
                               [cs](const CZipperFindFast& e, const std::string& key) {
                                   return CompareNames(e.m_pHeader->m_pszFileName, key, cs) < 0;
                               });
    if (it == m_findarray.end() || CompareNames(it->m_pHeader->m_pszFileName, wanted, cs) != 0) return -1;
    // The equal names run on from here, the later member first.
    if (!cs)
        for (auto e = it; e != m_findarray.end() && CompareNames(e->m_pHeader->m_pszFileName, wanted, false) == 0; ++e)
            if (CompareNames(e->m_pHeader->m_pszFileName, wanted, true) == 0) return e->m_uIndex;
    // The first of the group, which is the member with the highest index.
    return it->m_uIndex;
}

CZipperFileHeader* CZipperCentralDir::OpenFile(WORD index)
{
    CZipperFileHeader* header = m_headers[index].get();
    // All-ones values are the markers for Zip64 fields. Such a member is refused only when the
    // Zip64 extra record is actually present.
    bool zip64_fields = header->m_uComprSize == 0xFFFFFFFF || header->m_uUncomprSize == 0xFFFFFFFF ||
                        header->m_uOffset == 0xFFFFFFFF || header->m_uDiskStart == 0xFFFF;
    if (zip64_fields && has_extra_record(header->m_pExtraField, ZIP64_EXTRA_ID))
        ThrowUnsupported("the member is in the Zip64 form, which is not supported", header);
    if (header->m_uMethod == AES_METHOD)
        ThrowUnsupported("the member is encrypted with AES, which is not supported", header);
    m_pStorage->ChangeDisk(header->m_uDiskStart);
    // The stored offset counts from the archive start, so the bytes before the archive are added,
    // as in ReadHeaders.
    m_pStorage->m_pFile->Seek(LONGLONG(m_info.m_uBytesBeforeZip + header->m_uOffset), CZipperAbstractFile::begin);
    BYTE local[CZipperFileHeader::LOCAL_SIZE];
    m_pStorage->Read(local, CZipperFileHeader::LOCAL_SIZE, true);
    if (zip_get32(local) != CZipperFileHeader::LOCAL_SIGNATURE) ThrowError(CZipperException::badZipFile, header);
    WORD flag = zip_get16(local + 6);
    // When the local header's low four flag bits differ from the directory's (these include
    // encryption and the data-descriptor bit), the local flags are taken.
    if ((flag & 0xF) != (header->m_uFlag & 0xF)) header->m_uFlag = flag;
    WORD method = zip_get16(local + 8);
    if (method != header->m_uMethod) ThrowError(CZipperException::badZipFile, header);
    if (method != CZipperFileHeader::methodStored && method != CZipperFileHeader::methodDeflated)
        ThrowUnsupported(zev_format("the member's compression method %u is not supported", unsigned(method)), header);
    // The local name must be as long as the stored one, since conversion never changes a name's
    // length.
    WORD name_length = zip_get16(local + 26), extra_length = zip_get16(local + 28);
    if (name_length != header->m_pszFileName.size()) ThrowError(CZipperException::badZipFile, header);
    // The CRC and sizes are checked only without a data descriptor, because otherwise the real
    // values follow the data.
    if (!header->IsDataDescriptor() &&
        (zip_get32(local + 14) != header->m_uCrc32 || zip_get32(local + 18) != header->m_uComprSize ||
         zip_get32(local + 22) != header->m_uUncomprSize)) {
        // Sizes moved into a Zip64 extra field, in the local header only.
        if (zip_get32(local + 18) == 0xFFFFFFFF && zip_get32(local + 22) == 0xFFFFFFFF)
            ThrowUnsupported("the member's local header is in the Zip64 form, which is not supported", header);
        ThrowError(CZipperException::badZipFile, header);
    }
    std::string skipped(name_length, '\0');
    // The local name is read only to move past it; its contents are not compared.
    if (name_length) m_pStorage->Read(skipped.data(), name_length, false);
    m_pLocalExtraField.assign(extra_length, '\0');
    if (extra_length) {
        int disk = m_pStorage->GetCurrentDisk();
        m_pStorage->Read(m_pLocalExtraField.data(), extra_length, true);
        if (m_pStorage->GetCurrentDisk() != disk) ThrowError(CZipperException::badZipFile, header);
    }
    // Where the compressed data starts. CloseFile seeks from here to the descriptor in a
    // single-file archive.
    m_uDataStart = m_pStorage->m_pFile->GetPosition();
    m_pOpenedFile = header;
    return header;
}

void CZipperCentralDir::CloseFile(bool after_exception, bool data_fully_read)
{
    CZipperFileHeader* header = m_pOpenedFile;
    // Cleared first, so no member stays open even if the descriptor check throws.
    m_pOpenedFile = nullptr;
    if (!header || after_exception || !header->IsDataDescriptor()) return;
    if (m_pStorage->IsSpanMode()) {
        // Volumes cannot be seeked across, so the descriptor is read from the current position.
        // That position is right only when all of the data was read.
        if (!data_fully_read) return;
    } else {
        m_pStorage->m_pFile->Seek(LONGLONG(m_uDataStart + header->m_uComprSize), CZipperAbstractFile::begin);
    }
    // The descriptor: CRC-32 and both sizes, with or without its signature in front.
    BYTE d[16];
    m_pStorage->Read(d, 4, false);
    const BYTE* fields = d;
    // The descriptor's signature is optional, so 4 bytes are read first, and the remaining 8 or 12
    // depend on whether those bytes were the signature.
    if (zip_get32(d) == DESCRIPTOR_SIGNATURE) {
        m_pStorage->Read(d + 4, 12, false);
        fields = d + 4;
    } else {
        m_pStorage->Read(d + 4, 8, false);
    }
    if (zip_get32(fields) != header->m_uCrc32 || zip_get32(fields + 4) != header->m_uComprSize ||
        zip_get32(fields + 8) != header->m_uUncomprSize)
        ThrowError(CZipperException::badZipFile, header);
}

void CZipperCentralDir::AddNewFile(std::unique_ptr<CZipperFileHeader> header)
{
    // The directory now differs from the file, so Close must write it.
    m_headers.push_back(std::move(header));
    m_info.m_bOnDisk = false;
    if (m_bFindFastEnabled) BuildFindFastArray(m_bFindFastCaseSensitive);
}

void CZipperCentralDir::RemoveDataDescr()
{
    // Pending writes must reach the file before it is mapped, or the mapping would miss them.
    m_pStorage->Flush();
    auto* file = dynamic_cast<CZipperFile*>(m_pStorage->m_pFile);
    if (!file || file->IsClosed()) ThrowError(CZipperException::internal);
    ULONGLONG length = file->GetLength();
    if (length == 0) ThrowError(CZipperException::internal);
    // The whole file is mapped shared, so the moves and header edits land in the file itself.
    void* mapped = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, file->GetDescriptor(), 0);
    if (mapped == MAP_FAILED) ThrowError(CZipperException::internal);
    BYTE* base = static_cast<BYTE*>(mapped);
    // Everything moves down over the span signature and the removed descriptors.
    ULONGLONG out = 0;
    bool damaged = false;
    for (auto& h : m_headers) {
        ULONGLONG src = h->m_uOffset;
        if (src + CZipperFileHeader::LOCAL_SIZE > length) {
            damaged = true;
            break;
        }
        BYTE* local = base + src;
        // The data ends after the fixed local header, its name and extra field (lengths read from
        // the local header) and the compressed bytes.
        ULONGLONG data_end = src + CZipperFileHeader::LOCAL_SIZE + zip_get16(local + 26) + zip_get16(local + 28) + h->m_uComprSize;
        ULONGLONG kept = data_end - src;
        if (h->IsEncrypted()) {
            // An encrypted member keeps its flags and the 16 bytes that follow its data. Any other
            // member gets its CRC and sizes written into the local header, and its descriptor bit
            // is cleared.
            kept += 16;
        } else {
            h->m_uFlag &= WORD(~CZipperFileHeader::flagDataDescriptor);
            zip_set16(local + 6, h->m_uFlag);
            zip_set32(local + 14, h->m_uCrc32);
            zip_set32(local + 18, h->m_uComprSize);
            zip_set32(local + 22, h->m_uUncomprSize);
        }
        if (src + kept > length) {
            damaged = true;
            break;
        }
        // The destination can overlap the source, so memmove is used.
        std::memmove(base + out, base + src, size_t(kept));
        // Each record's offset is moved to the member's new place, before the directory is
        // written.
        h->m_uOffset = DWORD(out);
        out += kept;
    }
    ::munmap(mapped, size_t(length));
    if (damaged) ThrowError(CZipperException::internal);
    // Truncates the file after the last moved member and positions it there for the directory.
    file->SetLength(out);
    file->Seek(LONGLONG(out), CZipperAbstractFile::begin);
    m_pStorage->ConvertToSingleVolume();
}

void CZipperCentralDir::Write()
{
    m_pStorage->Flush();
    // The entry count is written into 16-bit fields.
    if (m_headers.size() > 0xFFFF) ThrowError(CZipperException::internal);
    ULONGLONG records_size = 0;
    size_t unencrypted = 0;
    for (auto& h : m_headers) {
        records_size += h->RecordSize(false);
        if (!h->IsEncrypted()) ++unencrypted;
    }
    ULONGLONG total = records_size + END_SIZE + m_pszComment.size();
    if (records_size > 0xFFFFFFFFull) ThrowError(CZipperException::internal);

    if (m_pStorage->IsNewSpan() && m_pStorage->IsSpanMode()) {
        // The bytes RemoveDataDescr would free: 4 for the span signature and 16 per unencrypted
        // member. For example, 3 such members free 52 bytes.
        ULONGLONG freed = 4 + 16 * ULONGLONG(unencrypted);
        // The conversion to one volume applies only while still on the first disk, and only when
        // the directory fits after it.
        if (m_pStorage->GetCurrentDisk() == 0 && m_pStorage->VolumeLeft() + freed >= total) {
            RemoveDataDescr();
        } else if (m_pStorage->VolumeLeft() < total) {
            // The whole directory in one volume when a volume can hold it; else at least its
            // first record.
            bool fits = !m_pStorage->IsSplit() || total <= m_pStorage->GetSplitVolumeSize();
            // The argument is the room the next volume must have: the whole directory, or else its
            // first record.
            m_pStorage->NextDisk(DWORD(fits ? total : (m_headers.empty() ? DWORD(END_SIZE) : m_headers.front()->RecordSize(false))));
        }
    }
    // The records, after any conversion has moved the members and cleared their flags.
    std::vector<std::string> records;
    records.reserve(m_headers.size());
    // Records are built after any conversion, so they carry the moved offsets and cleared flags.
    // StoredName restores the forward slashes and the OEM form.
    for (auto& h : m_headers) records.push_back(h->CentralRecord(StoredName(*h)));
    // A negative disk number is written as 0.
    m_info.m_uDiskWithCD = WORD(std::max(0, m_pStorage->GetCurrentDisk()));
    m_info.m_uOffset = DWORD(m_pStorage->GetPosition() - m_info.m_uBytesBeforeZip);
    m_info.m_uEntriesNumber = WORD(m_headers.size());
    // Counts the records on the disk where the directory ends. It restarts whenever writing moves
    // to a new volume. For example, 5 records with a change during the fourth give 2.
    WORD on_last_disk = 0;
    int disk = m_pStorage->GetCurrentDisk();
    for (const std::string& r : records) {
        m_pStorage->Write(r.data(), DWORD(r.size()), true);
        if (m_pStorage->GetCurrentDisk() != disk) {
            disk = m_pStorage->GetCurrentDisk();
            on_last_disk = 0;
        }
        ++on_last_disk;
    }
    m_info.m_uSize = DWORD(records_size);
    std::string end;
    zip_put32(end, END_SIGNATURE);
    DWORD end_size = DWORD(END_SIZE + m_pszComment.size());
    // The end record and comment are not split. When they do not fit, they go to a new volume that
    // holds no directory records, so the count there is 0.
    if (m_pStorage->IsSpanMode() && m_pStorage->VolumeLeft() < end_size) {
        m_pStorage->NextDisk(end_size);
        on_last_disk = 0;
    }
    m_info.m_uThisDisk = WORD(std::max(0, m_pStorage->GetCurrentDisk()));
    m_info.m_uDiskEntriesNo = on_last_disk;
    zip_put16(end, m_info.m_uThisDisk);
    zip_put16(end, m_info.m_uDiskWithCD);
    zip_put16(end, m_info.m_uDiskEntriesNo);
    zip_put16(end, m_info.m_uEntriesNumber);
    zip_put32(end, m_info.m_uSize);
    zip_put32(end, m_info.m_uOffset);
    zip_put16(end, WORD(m_pszComment.size()));
    end += m_pszComment;
    m_pStorage->Write(end.data(), DWORD(end.size()), true);
    // Flushed before the directory is marked as written, so m_bOnDisk is set only once the bytes
    // have been handed to the file.
    m_pStorage->Flush();
    m_info.m_bOnDisk = true;
}
