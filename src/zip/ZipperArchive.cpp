// CZipperArchive: opening and closing, passwords, member lookup, extraction and adding members.
#include "zip/ZipperArchive.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "zip/ZipperException.h"
#include "zip/ZipperPlatform.h"

namespace {

// Deflate never expands data by more than this factor per byte of input, so the output of a
// member cannot usefully be larger than this many times its compressed size.
constexpr ULONGLONG MAX_INFLATE_RATIO = 1032;

// With nobody watching the progress, extraction goes in steps of at least this size: each call
// to inflate ends by copying up to 32 KB of its output into its own window, which in steps of
// 64 KB doubles the memory traffic of a large member. A megabyte still fits in the cache when
// the CRC runs over it right after.
constexpr DWORD UNWATCHED_STEP = DWORD(1) << 20;

// A failure below the member's level (the storage, zlib) is named after the member too.
void name_member(CZipperException* e, const CZipperFileHeader* header)
{
    // Only an empty member name is filled in, so a name set by a deeper failure is kept.
    if (e->m_szMemberName.IsEmpty()) e->m_szMemberName = header->GetFileName();
}

// Systems that make members, as the high byte of "version made by" names them.
constexpr int SYSTEM_DOS = 0;
constexpr int SYSTEM_UNIX = 3;

// True when the text is well-formed UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF); `beyond_ascii` tells whether it holds anything but ASCII.
bool is_utf8(const std::string& text, bool& beyond_ascii)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        beyond_ascii = true;
        // The lead byte sets the length: 0xC2–0xDF gives 2, 0xE0–0xEF gives 3, 0xF0–0xF4 gives 4.
        // Continuation bytes, and the overlong leads 0xC0 and 0xC1, give 0 and fail.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size()) return false;
        // The mask 0x7F >> length keeps the lead's payload bits: 5, 4 or 3 bits for lengths 2, 3
        // and 4.
        unsigned code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = (unsigned char)text[i + k];
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, which is below 0x800, so it is overlong. ED A0 80 decodes to
        // 0xD800, which is a surrogate. Both are rejected.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

CZipperArchive::CZipperArchive()
{
    // Both zlib streams start zeroed, so their allocator fields are null and zlib uses its default
    // allocators when they are first initialised.
    std::memset(&m_info.m_stream, 0, sizeof m_info.m_stream);
    std::memset(&m_info.m_deflateStream, 0, sizeof m_info.m_deflateStream);
    m_centralDir.Init(&m_storage);
}

CZipperArchive::~CZipperArchive()
{
    // A destructor must not throw, so any failure while closing is swallowed. Pointer exceptions
    // are deleted.
    try {
        // A new archive that was never closed is dropped rather than left half written.
        if (!IsClosed()) Close(m_bCreated ? 1 : 0);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // Each zlib stream is released only if it was ever initialised.
    if (m_info.m_bInflateReady) inflateEnd(&m_info.m_stream);
    if (m_info.m_bDeflateReady) deflateEnd(&m_info.m_deflateStream);
}

void CZipperArchive::ThrowError(int cause, bool is_zlib, const CZipperFileHeader* member) const
{
    // Without an explicit member, an error names the member being extracted, or else the one being
    // added.
    if (!member) member = m_centralDir.m_pOpenedFile ? m_centralDir.m_pOpenedFile : m_pAdding.get();
    // Once the archive is closed, errors carry an empty archive path.
    CZipperException::Throw(cause, IsClosed() ? "" : m_storage.GetArchivePath().GetString(), is_zlib,
                            member ? member->m_pszFileName.c_str() : nullptr);
}

CString CZipperArchive::GetArchivePath() const
{
    return m_storage.GetArchivePath();
}

void CZipperArchive::Open(const char* path, int mode, DWORD volume_size)
{
    // Opening an archive that is already open does nothing and reports no error.
    if (!IsClosed()) return;
    m_storage.Open(path, mode, volume_size);
    // For path opens, a spanned creation counts as a new archive too. For a caller's file, only
    // zipCreate counts.
    m_bCreated = mode == zipCreate || mode == zipCreateSpan;
    OpenInternal();
}

void CZipperArchive::Open(CZipperAbstractFile& file, int mode)
{
    if (!IsClosed()) return;
    m_storage.Open(file, mode);
    m_bCreated = mode == zipCreate;
    OpenInternal();
}

void CZipperArchive::OpenInternal()
{
    // Every open starts with no password, no member open, a fresh central directory and system 0.
    m_pszPassword.clear();
    m_iFileOpened = nothing;
    m_centralDir.Init(&m_storage);
    m_iArchiveSystCompatib = 0;
    if (m_bCreated) {
        // A new archive's central directory is not yet on disk, so Close will write it.
        m_centralDir.m_info.m_bOnDisk = false;
        return;
    }
    try {
        // If the central directory cannot be read, the storage is closed before rethrowing, so the
        // archive ends closed.
        m_centralDir.Read();
    } catch (...) {
        m_centralDir.Clear();
        m_storage.Close(true);
        throw;
    }
    if (m_centralDir.GetCount() > 0) {
        // Members added later are marked with the first member's system, but only when the
        // platform supports that system.
        int system = m_centralDir[0]->GetSystem();
        if (ZipperPlatform::IsSupportedSystem(system)) m_iArchiveSystCompatib = system;
    }
}

bool CZipperArchive::IsClosed(bool archive) const
{
    // IsClosed(true) asks the storage. The default form checks for a file object that is present
    // and open.
    if (archive) return m_storage.IsClosed();
    return !m_storage.m_pFile || m_storage.m_pFile->IsClosed();
}

void CZipperArchive::Close(int after_exception, bool update_time_stamp)
{
    if (IsClosed()) return;
    // A nonzero `after_exception` abandons any open member and skips writing the central
    // directory.
    bool after = after_exception != 0;
    time_t newest = time_t(-1);
    try {
        // An open member is ended first. An extraction is abandoned, and an added member is either
        // finished normally or dropped.
        if (m_iFileOpened == extract) EndExtract(nullptr, true);
        if (m_iFileOpened == compress) {
            if (after) EndAdd(true);
            else FinishAdd();
        }
        // The central directory is written only when it has changed, the storage is writable and
        // the close is a normal one.
        if (!after && !m_centralDir.m_info.m_bOnDisk && !m_storage.IsReadOnly()) m_centralDir.Write();
        if (update_time_stamp) {
            // The newest modification time among the members is collected to stamp the archive
            // file.
            for (WORD i = 0; i < m_centralDir.GetCount(); ++i) {
                time_t t = m_centralDir[i]->ModificationTime();
                if (newest == time_t(-1) || t > newest) newest = t;
            }
        }
    } catch (...) {
        // On failure, all state is reset and the storage is closed as after an exception, so the
        // object ends closed before rethrowing.
        m_iFileOpened = nothing;
        m_pAdding.reset();
        m_centralDir.Clear();
        m_storage.Close(true);
        throw;
    }
    m_centralDir.Clear();
    m_pszPassword.clear();
    CString path = m_storage.Close(after);
    m_bCreated = false;
    // Only an archive opened by path and closed normally is stamped; a file supplied by the caller
    // is left alone.
    if (update_time_stamp && newest != time_t(-1) && !after && !m_storage.IsCallerFile())
        ZipperPlatform::SetFileModTime(path, newest);
}

bool CZipperArchive::SetPassword(const char* password)
{
    // The password cannot change while a member is open. Null clears it and succeeds. Any byte
    // above 127 refuses, and the password is left cleared.
    if (m_iFileOpened != nothing) return false;
    m_pszPassword.clear();
    if (!password) return true;
    std::string p = password;
    for (unsigned char c : p)
        if (c > 127) return false;
    m_pszPassword = p;
    return true;
}

void CZipperArchive::EnableFindFast(bool enable)
{
    // Names are converted before the fast index is built from them.
    if (enable && !m_centralDir.m_bNamesConverted) m_centralDir.ConvertAll();
    m_centralDir.EnableFindFast(enable, m_bCaseSensitive);
}

int CZipperArchive::FindFile(const char* name, int case_mode, bool file_name_only)
{
    if (IsClosed()) return -1;
    // ffCaseSens and ffNoCaseSens force a case mode for this search only. Any other value uses the
    // archive's default mode.
    bool case_sensitive = m_bCaseSensitive, sporadic = false;
    if (case_mode == ffCaseSens) {
        case_sensitive = true;
        sporadic = true;
    } else if (case_mode == ffNoCaseSens) {
        case_sensitive = false;
        sporadic = true;
    }
    if (!m_centralDir.m_bNamesConverted) m_centralDir.ConvertAll();
    // The first search builds the fast index, using that search's case mode.
    if (!m_centralDir.m_bFindFastEnabled) m_centralDir.EnableFindFast(true, case_sensitive);
    return m_centralDir.FindFileNameIndex(name, case_sensitive, sporadic, file_name_only);
}

bool CZipperArchive::GetFileInfo(CZipperFileHeader& out, WORD index) const
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index)) return false;
    out = *m_centralDir[index];
    // If names were not converted at open, only the copy is converted; the stored header is
    // unchanged.
    if (!m_centralDir.m_bConvertAfterOpen) m_centralDir.ConvertFileName(out);
    return true;
}

const CZipperFileHeader* CZipperArchive::GetHeader(WORD index) const
{
    if (IsClosed() || !m_centralDir.IsValidIndex(index)) return nullptr;
    return m_centralDir[index];
}

void CZipperArchive::SetGlobalComment(const char* comment)
{
    // A comment can only be set on a newly created, writable archive. It is cut to 65535 bytes,
    // the most its 16-bit length can hold, and the central directory is marked for rewriting.
    if (IsClosed() || m_storage.IsReadOnly() || !m_bCreated) return;
    std::string c = comment ? comment : "";
    if (c.size() > 0xFFFF) c.resize(0xFFFF);
    m_centralDir.m_pszComment = c;
    m_centralDir.m_info.m_bOnDisk = false;
}

void CZipperArchive::SetCallback(CZipperActionCallback* callback, CallbackType type)
{
    // Passing a null callback removes the registration for that type.
    if (callback) m_callbacks[type] = callback;
    else m_callbacks.erase(type);
}

// --- extraction -------------------------------------------------------------------------------

bool CZipperArchive::ExtractFile(WORD index, CZipperMemFile& out, bool rewind, DWORD buffer_size, DWORD max_size)
{
    // A buffer size of zero is refused before anything else happens.
    if (buffer_size == 0) return false;
    const CZipperFileHeader* header = GetHeader(index);
    if (!header) return false;
    auto found = m_callbacks.find(cbExtract);
    CZipperActionCallback* callback = found == m_callbacks.end() ? nullptr : found->second;
    if (callback) {
        // The callback is initialised and given the total before the folder test, and a folder
        // then returns false.
        callback->Init(header->GetFileName(), GetArchivePath());
        callback->SetTotal(header->m_uUncomprSize);
    }
    if (header->IsFolder()) return false;
    // The member's stored uncompressed size is checked against `max_size`, and the error names the
    // member.
    if (header->m_uUncomprSize > max_size) ThrowError(CZipperException::tooLarge, false, header);
    try {
        // BeginExtract refuses, returning false, when another member is open or the archive is
        // being created.
        if (!BeginExtract(index)) return false;
    } catch (CZipperException* e) {
        name_member(e, header);
        throw;
    }

    int error = 0;
    bool result = false;
    ULONGLONG start = 0;
    auto abandon = [&] {
        if (m_iFileOpened == extract) EndExtract(nullptr, true);
        if (callback) callback->CallbackEnd();
    };
    try {
        // Room for the whole member at once, as far as its compressed size can account for it.
        ULONGLONG expected = m_info.m_uUncomprLeft;
        bool deflated = header->m_uMethod == CZipperFileHeader::methodDeflated;
        // For 1000 deflated bytes the bound is 1000 × 1032 + 65536 = 1,097,536. A header that
        // claims 4 GB for those bytes therefore reserves only about 1 MB. Stored data is bounded
        // by its own size.
        ULONGLONG bound = deflated ? ULONGLONG(m_info.m_uComprLeft) * MAX_INFLATE_RATIO + 65536
                                   : ULONGLONG(m_info.m_uComprLeft);
        start = out.SeekToEnd();
        out.Reserve(size_t(start + std::min(expected, bound)));
        // With no callback the step is at least UNWATCHED_STEP. With a callback it follows
        // `buffer_size`, so progress reports keep their granularity.
        DWORD step = callback ? buffer_size : std::max(buffer_size, UNWATCHED_STEP);
        char spare[1];
        for (;;) {
            // Once the stored size has been produced, `room` is 0. A one-byte spare target still
            // lets ReadExtracted run its forced pass over the remaining compressed bytes.
            DWORD room = std::min(step, m_info.m_uUncomprLeft);
            char* target = room ? out.PrepareWrite(room) : spare;
            DWORD n = ReadExtracted(target, step);
            // Only the bytes actually produced are committed. There are never more than `room`,
            // because ReadExtracted clips its count to what is left.
            if (room) out.CommitWrite(n);
            if (callback && !callback->Callback(n)) {
                // A callback that refuses after all the output was produced aborts safely.
                // Refusing earlier means the extraction was cut short.
                error = m_info.m_uUncomprLeft > 0 ? CZipperException::abortedAction : CZipperException::abortedSafely;
                break;
            }
            // A short read ends the loop. For example, a 100 KB member read in 1 MB steps returns
            // 100 KB on the first call.
            if (n < step) break;
        }
        // All the stored size is out but the stream goes on: run the rest, which must not
        // yield anything more.
        if (!error && m_info.m_uUncomprLeft == 0 && deflated && !m_info.m_bStreamEnd)
            ReadExtracted(spare, 1);
        // EndExtract returns 1 when the stored size was reached and the CRC matches. A safe abort
        // is downgraded when the extraction did not end that way.
        int ended = EndExtract();
        if (ended != 1 && error == CZipperException::abortedSafely) error = CZipperException::abortedAction;
        result = ended == 1;
    } catch (CZipperException* e) {
        // The member is closed as after an exception and the callback is ended before rethrowing.
        abandon();
        name_member(e, header);
        throw;
    } catch (...) {
        abandon();
        throw;
    }
    if (callback) callback->CallbackEnd();
    // Rewinding goes back to where this member's data began in `out`, not to the start of `out`.
    if (rewind) out.Seek(LONGLONG(start), CZipperAbstractFile::begin);
    // An abort is thrown only after the callback has ended and the rewind is done.
    if (error) ThrowError(error, false, header);
    return result;
}

bool CZipperArchive::BeginExtract(WORD index)
{
    // Extraction is refused on an archive being created, or while any member is open.
    if (IsClosed() || !m_centralDir.IsValidIndex(index) || m_bCreated || m_iFileOpened != nothing)
        return false;
    // The work buffer is allocated again only when its size setting has changed.
    if (!m_info.m_pBuffer.IsAllocated() || m_info.m_pBuffer.GetSize() != m_info.m_iBufferSize)
        m_info.m_pBuffer.Allocate(m_info.m_iBufferSize);
    CZipperFileHeader* header = m_centralDir.OpenFile(index);
    // On any failure below, the member is closed again so that the archive is free for another
    // member.
    try {
        DWORD compressed = header->m_uComprSize;
        m_bEncrypting = header->IsEncrypted();
        if (m_bEncrypting) {
            // An encrypted member needs a password, and its compressed data must hold at least the
            // encryption header.
            if (m_pszPassword.empty()) ThrowError(CZipperException::badPassword);
            if (compressed < DWORD(CZipperCrypt::HEADER_SIZE)) ThrowError(CZipperException::badZipFile);
            m_crypt.Init(m_pszPassword.data(), m_pszPassword.size());
            char head[CZipperCrypt::HEADER_SIZE];
            m_storage.Read(head, CZipperCrypt::HEADER_SIZE, false);
            m_crypt.Decode(head, CZipperCrypt::HEADER_SIZE);
            // The check byte is the high byte of the modification time when sizes follow in a
            // descriptor, and otherwise the high byte of the CRC. For example, CRC 0x1A2B3C4D
            // gives 0x1A.
            BYTE check = header->IsDataDescriptor() ? BYTE(header->m_uModTime >> 8) : BYTE(header->m_uCrc32 >> 24);
            if (BYTE(head[CZipperCrypt::HEADER_SIZE - 1]) != check) ThrowError(CZipperException::badPassword);
            // The encryption header is not part of the data to decompress.
            compressed -= CZipperCrypt::HEADER_SIZE;
        }
        if (header->m_uMethod == CZipperFileHeader::methodDeflated) {
            int err;
            if (!m_info.m_bInflateReady) {
                std::memset(&m_info.m_stream, 0, sizeof m_info.m_stream);
                // Negative window bits select raw deflate with no zlib header, the form zip
                // members use. The stream is then reused across members through inflateReset.
                err = inflateInit2(&m_info.m_stream, -MAX_WBITS);
                if (err == Z_OK) m_info.m_bInflateReady = true;
            } else {
                err = inflateReset(&m_info.m_stream);
            }
            // Z_NEED_DICT is not treated as a failure here.
            if (err != Z_OK && err != Z_NEED_DICT) ThrowError(err, true);
        } else if (header->m_uMethod != CZipperFileHeader::methodStored) {
            ThrowError(CZipperException::badZipFile);
        }
        // Input is emptied so that the first read fetches this member's bytes from storage.
        m_info.m_stream.next_in = nullptr;
        m_info.m_stream.avail_in = 0;
        m_info.m_uComprLeft = compressed;
        m_info.m_uUncomprLeft = header->m_uUncomprSize;
        m_info.m_uCrc32 = 0;
        m_info.m_uProduced = 0;
        m_info.m_bStreamEnd = false;
    } catch (...) {
        m_centralDir.CloseFile(true, false);
        throw;
    }
    m_iFileOpened = extract;
    return true;
}

DWORD CZipperArchive::ReadExtracted(void* buffer, UINT count)
{
    if (m_iFileOpened != extract || !buffer || count == 0) return 0;
    const CZipperFileHeader* header = m_centralDir.m_pOpenedFile;
    bool stored = header->m_uMethod == CZipperFileHeader::methodStored;
    // The count is clipped to what is left of the stored size, so no more than the header states
    // is ever produced.
    if (count > m_info.m_uUncomprLeft) count = m_info.m_uUncomprLeft;
    z_stream& z = m_info.m_stream;
    // With all the output produced, what is left of the compressed data is still run through,
    // so that data longer than its stored size is noticed.
    bool force = count == 0 && !stored && (m_info.m_uComprLeft > 0 || z.avail_in > 0);
    // After the end of the stream, nothing more is produced, even if compressed bytes remain.
    if (m_info.m_bStreamEnd) return 0;
    BYTE* out = static_cast<BYTE*>(buffer);
    z.next_out = out;
    z.avail_out = count;
    DWORD produced = 0;
    // The loop runs while there is output room, or in forced mode while compressed input remains.
    while (z.avail_out > 0 || (force && (m_info.m_uComprLeft > 0 || z.avail_in > 0))) {
        if (z.avail_in == 0) {
            if (m_info.m_uComprLeft == 0) break;  // the data ends here, whatever the stream says
            // At most one buffer is read at a time, and never past the member's compressed size.
            // Decryption happens in place.
            DWORD n = std::min(m_info.m_uComprLeft, m_info.m_pBuffer.GetSize());
            m_storage.Read(m_info.m_pBuffer.GetBuffer(), n, false);
            if (m_bEncrypting) m_crypt.Decode(m_info.m_pBuffer.GetBuffer(), n);
            m_info.m_uComprLeft -= n;
            z.next_in = reinterpret_cast<Bytef*>(m_info.m_pBuffer.GetBuffer());
            z.avail_in = n;
        }
        if (stored) {
            DWORD n = std::min(z.avail_out, z.avail_in);
            std::memcpy(z.next_out, z.next_in, n);
            // Stored data is copied straight through, with the CRC kept over the output.
            m_info.m_uCrc32 = DWORD(crc32(m_info.m_uCrc32, z.next_out, n));
            z.next_out += n;
            z.avail_out -= n;
            z.next_in += n;
            z.avail_in -= n;
            m_info.m_uUncomprLeft -= n;
            produced += n;
        } else {
            Bytef* before = z.next_out;
            // Z_SYNC_FLUSH makes inflate hand over all the output it can in each call.
            int err = inflate(&z, Z_SYNC_FLUSH);
            DWORD n = DWORD(z.next_out - before);
            if (n) m_info.m_uCrc32 = DWORD(crc32(m_info.m_uCrc32, before, n));
            m_info.m_uUncomprLeft -= n;
            produced += n;
            if (err == Z_STREAM_END) {
                m_info.m_bStreamEnd = true;
                break;
            }
            // With no room left, a stream that still has output is longer than its stored size.
            if (force && err == Z_BUF_ERROR) ThrowError(CZipperException::badZipFile);
            // Any other zlib status, including a data error on corrupt input, throws as a zlib
            // error.
            if (err != Z_OK && err != Z_NEED_DICT) ThrowError(err, true);
        }
    }
    m_info.m_uProduced += produced;
    return produced;
}

int CZipperArchive::EndExtract(const char* path, bool after_exception)
{
    if (m_iFileOpened != extract) return 0;
    CZipperFileHeader* header = m_centralDir.m_pOpenedFile;
    int result = 1;
    int error = 0;
    if (!after_exception) {
        // A stored size not yet reached gives -1 and skips the CRC check. Otherwise the CRC is
        // compared unless m_bIgnoreCRC is set.
        if (m_info.m_uUncomprLeft > 0) result = -1;
        else if (!m_bIgnoreCRC && m_info.m_uCrc32 != header->m_uCrc32) error = CZipperException::badCrc;
    }
    // This is recorded before the state is reset, so CloseFile learns whether all the compressed
    // data was consumed.
    bool fully_read = m_info.m_uComprLeft == 0;
    // The state is cleared before any throw, so the archive is never left in extract mode.
    m_iFileOpened = nothing;
    m_bEncrypting = false;
    if (error) {
        m_centralDir.CloseFile(true, false);
        ThrowError(error, false, header);
    }
    if (path && !after_exception && result == 1) {
        // With a path, the time and then the attributes are applied. SetFileAttr runs even if
        // setting the time failed, and either failure gives -2.
        bool ok = ZipperPlatform::SetFileModTime(path, header->ModificationTime());
        try {
            ok = ZipperPlatform::SetFileAttr(path, header->SystemAttributes()) && ok;
        } catch (CException* e) {
            e->Delete();
            ok = false;
        }
        if (!ok) result = -2;
    }
    m_centralDir.CloseFile(after_exception, fully_read);
    return result;
}

// --- adding -----------------------------------------------------------------------------------

bool CZipperArchive::BeginAdd(const CZipperFileHeader& header_template, int level)
{
    // Members can only be added to a created archive, with nothing open.
    if (IsClosed() || !m_bCreated || m_iFileOpened != nothing) return false;
    // The member count is a 16-bit field, so at most 65535 members can be added.
    if (m_centralDir.GetCount() >= 0xFFFF) return false;
    auto header = std::make_unique<CZipperFileHeader>(header_template);
    // A name longer than 65535 bytes throws. An oversized extra field is dropped, and an oversized
    // comment is cut.
    if (header->m_pszFileName.size() > 0xFFFF) ThrowError(CZipperException::tooLongFileName);
    if (header->m_pExtraField.size() > 0xFFFF) header->m_pExtraField.clear();
    if (header->m_pszComment.size() > 0xFFFF) header->m_pszComment.resize(0xFFFF);
    bool encrypt = !m_pszPassword.empty();
    bool stored = level == 0;
    // "Version made by" puts the system in the high byte and 20 (2.0) in the low byte.
    header->m_uVersionMadeBy = WORD((m_iArchiveSystCompatib << 8) | 20);
    header->m_uMethod = stored ? CZipperFileHeader::methodStored : CZipperFileHeader::methodDeflated;
    header->m_uVersionNeeded = stored ? 10 : 20;
    // Every flag from the template except UTF-8 is cleared.
    header->m_uFlag &= CZipperFileHeader::flagUtf8;
    // A name (or comment) outside ASCII goes out as UTF-8 with the format's flag for it, which
    // every reader takes as it stands; through the DOS code page it would come back mangled.
    // Text that is no UTF-8 still goes through the code page.
    bool beyond_ascii = false;
    // Both the name and the comment must be valid UTF-8, and at least one must go beyond ASCII.
    // "ä.txt" in UTF-8 is flagged, while the single Latin-1 byte 0xE4 fails the check and stays
    // unflagged.
    if (is_utf8(header->m_pszFileName, beyond_ascii) && is_utf8(header->m_pszComment, beyond_ascii) && beyond_ascii)
        header->m_uFlag |= CZipperFileHeader::flagUtf8;
    // With encryption, the check byte comes from the time (see below), so the sizes go into a
    // descriptor. Span mode writes a descriptor too.
    if (encrypt) header->m_uFlag |= CZipperFileHeader::flagEncrypted | CZipperFileHeader::flagDataDescriptor;
    if (m_storage.IsSpanMode()) header->m_uFlag |= CZipperFileHeader::flagDataDescriptor;
    // A zero date counts as unset and is replaced by what SetModificationTime makes of time_t(-1).
    if (header->m_uModDate == 0) header->SetModificationTime(time_t(-1));
    // The CRC and sizes start at 0 and are filled in by FinishAdd.
    header->m_uCrc32 = header->m_uComprSize = header->m_uUncomprSize = 0;
    if (header->m_uExternalAttr == 0) {
        // A name ending in a slash or backslash gets folder attributes.
        char last = header->m_pszFileName.empty() ? 0 : header->m_pszFileName.back();
        header->m_uExternalAttr = (last == '\\' || last == '/') ? ZipperPlatform::GetDefaultDirAttributes()
                                                                 : ZipperPlatform::GetDefaultAttributes();
    }
    // Some readers take the name of a member made on MS-DOS through the DOS code page whatever
    // the flag says: a UTF-8 name is marked as made on Unix when the attributes carry a Unix
    // mode, as the defaults do, so that those readers see what the attributes mean alike.
    if ((header->m_uFlag & CZipperFileHeader::flagUtf8) && m_iArchiveSystCompatib == SYSTEM_DOS &&
        (header->m_uExternalAttr >> 16) != 0)
        header->m_uVersionMadeBy = WORD((SYSTEM_UNIX << 8) | (header->m_uVersionMadeBy & 0xFF));
    // The name is already in stored form. It is converted with the OEM code page only on DOS, with
    // conversion on, and when it is not UTF-8.
    header->m_bNameConverted = true;
    header->m_bNameOem = m_iArchiveSystCompatib == SYSTEM_DOS && m_centralDir.m_bOemConversion &&
                         !(header->m_uFlag & CZipperFileHeader::flagUtf8);
    std::string local = header->LocalRecord(m_centralDir.StoredName(*header));

    // In span mode, a local header that does not fit in what is left of the volume moves to the
    // next disk.
    if (m_storage.IsSpanMode() && m_storage.VolumeLeft() < local.size()) m_storage.NextDisk(DWORD(local.size()));
    header->m_uDiskStart = WORD(std::max(0, m_storage.GetCurrentDisk()));
    // The header's position is kept so that FinishAdd can patch its fields. The offset excludes
    // any bytes before the zip data.
    m_uAddingHeaderPos = m_storage.GetPosition();
    header->m_uOffset = DWORD(m_uAddingHeaderPos - m_centralDir.m_info.m_uBytesBeforeZip);
    m_storage.Write(local.data(), DWORD(local.size()), true);

    m_bEncrypting = encrypt;
    if (encrypt) {
        m_crypt.Init(m_pszPassword.data(), m_pszPassword.size());
        char head[CZipperCrypt::HEADER_SIZE];
        std::random_device random;
        // The encryption header is random except for its last byte.
        for (char& c : head) c = char(random() & 0xFF);
        // The last byte lets a reader check the password; with the sizes in a descriptor it
        // comes from the time.
        head[CZipperCrypt::HEADER_SIZE - 1] = char(header->m_uModTime >> 8);
        m_crypt.Encode(head, CZipperCrypt::HEADER_SIZE);
        m_storage.Write(head, CZipperCrypt::HEADER_SIZE, false);
        // The compressed size starts at the encryption header's size, and WriteCompressed adds to
        // it.
        header->m_uComprSize = CZipperCrypt::HEADER_SIZE;
    }
    m_info.m_bStored = stored;
    if (!stored) {
        int err;
        if (!m_info.m_bDeflateReady) {
            std::memset(&m_info.m_deflateStream, 0, sizeof m_info.m_deflateStream);
            // Raw deflate with memLevel 8 is used. Later members reuse the stream through reset
            // and deflateParams.
            err = deflateInit2(&m_info.m_deflateStream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            if (err == Z_OK) m_info.m_bDeflateReady = true;
        } else {
            err = deflateReset(&m_info.m_deflateStream);
            if (err == Z_OK) err = deflateParams(&m_info.m_deflateStream, level, Z_DEFAULT_STRATEGY);
        }
        if (err != Z_OK) ThrowError(err, true);
    }
    if (!m_info.m_pBuffer.IsAllocated() || m_info.m_pBuffer.GetSize() != m_info.m_iBufferSize)
        m_info.m_pBuffer.Allocate(m_info.m_iBufferSize);
    m_info.m_uCrc32 = 0;
    m_info.m_uAddedIn = 0;
    // The header belongs to m_pAdding until FinishAdd hands it to the central directory.
    m_pAdding = std::move(header);
    m_iFileOpened = compress;
    return true;
}

void CZipperArchive::WriteCompressed(const char* buffer, DWORD count)
{
    if (count == 0) return;
    // Sizes are 32-bit fields, so writing past 0xFFFFFFFF bytes throws before anything is written.
    if (ULONGLONG(m_pAdding->m_uComprSize) + count > 0xFFFFFFFFull) ThrowError(CZipperException::tooLarge);
    if (m_bEncrypting) {
        // Encode works in place, so the caller's const bytes are copied first.
        std::string coded(buffer, count);
        m_crypt.Encode(coded.data(), count);
        m_storage.Write(coded.data(), count, false);
    } else {
        m_storage.Write(buffer, count, false);
    }
    m_pAdding->m_uComprSize += count;
}

bool CZipperArchive::WriteAdded(const void* buffer, DWORD count)
{
    if (m_iFileOpened != compress) return false;
    if (count == 0) return true;
    // The uncompressed total has the same 32-bit limit, and the CRC is kept over the uncompressed
    // input.
    if (m_info.m_uAddedIn + count > 0xFFFFFFFFull) ThrowError(CZipperException::tooLarge);
    m_info.m_uCrc32 = DWORD(crc32(m_info.m_uCrc32, static_cast<const Bytef*>(buffer), count));
    m_info.m_uAddedIn += count;
    if (m_info.m_bStored) {
        WriteCompressed(static_cast<const char*>(buffer), count);
        return true;
    }
    z_stream& z = m_info.m_deflateStream;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(buffer));
    z.avail_in = count;
    // Each pass fills the work buffer and writes whatever deflate produced, until all the input is
    // consumed. Z_BUF_ERROR only means no progress was possible in that pass.
    while (z.avail_in > 0) {
        z.next_out = reinterpret_cast<Bytef*>(m_info.m_pBuffer.GetBuffer());
        z.avail_out = m_info.m_pBuffer.GetSize();
        int err = deflate(&z, Z_NO_FLUSH);
        if (err != Z_OK && err != Z_BUF_ERROR) ThrowError(err, true);
        WriteCompressed(m_info.m_pBuffer.GetBuffer(), m_info.m_pBuffer.GetSize() - z.avail_out);
    }
    return true;
}

void CZipperArchive::FinishAdd()
{
    CZipperFileHeader* header = m_pAdding.get();
    if (!m_info.m_bStored) {
        z_stream& z = m_info.m_deflateStream;
        z.next_in = nullptr;
        z.avail_in = 0;
        int err;
        // Z_FINISH is repeated, with the buffer emptied each time, until deflate reports the end
        // of the stream.
        do {
            z.next_out = reinterpret_cast<Bytef*>(m_info.m_pBuffer.GetBuffer());
            z.avail_out = m_info.m_pBuffer.GetSize();
            err = deflate(&z, Z_FINISH);
            if (err != Z_OK && err != Z_STREAM_END && err != Z_BUF_ERROR) ThrowError(err, true);
            WriteCompressed(m_info.m_pBuffer.GetBuffer(), m_info.m_pBuffer.GetSize() - z.avail_out);
        } while (err != Z_STREAM_END);
    }
    // This fits in 32 bits because WriteAdded keeps the total within that range.
    header->m_uUncomprSize = DWORD(m_info.m_uAddedIn);
    header->m_uCrc32 = m_info.m_uCrc32;
    if (!header->IsDataDescriptor()) {
        // The sizes go into the local header, at its CRC-32 field.
        m_storage.Flush();
        CZipperAbstractFile* file = m_storage.m_pFile;
        ULONGLONG end = file->GetPosition();
        std::string fields;
        zip_put32(fields, header->m_uCrc32);
        zip_put32(fields, header->m_uComprSize);
        zip_put32(fields, header->m_uUncomprSize);
        // Offset 14 is the CRC field of the local header: signature 4 + version 2 + flags 2 +
        // method 2 + time 2 + date 2 = 14.
        file->Seek(LONGLONG(m_uAddingHeaderPos + 14), CZipperAbstractFile::begin);
        file->Write(fields.data(), UINT(fields.size()));
        // The position returns to the end, ready for the next member.
        file->Seek(LONGLONG(end), CZipperAbstractFile::begin);
    } else {
        std::string descriptor;
        // The descriptor signature is written only in span mode or with encryption. Otherwise the
        // descriptor is 12 bytes.
        if (m_storage.IsSpanMode() || header->IsEncrypted()) zip_put32(descriptor, CZipperCentralDir::DESCRIPTOR_SIGNATURE);
        zip_put32(descriptor, header->m_uCrc32);
        zip_put32(descriptor, header->m_uComprSize);
        zip_put32(descriptor, header->m_uUncomprSize);
        m_storage.Write(descriptor.data(), DWORD(descriptor.size()), false);
    }
    m_iFileOpened = nothing;
    m_bEncrypting = false;
    // The central directory takes ownership of the finished header.
    m_centralDir.AddNewFile(std::move(m_pAdding));
}

bool CZipperArchive::EndAdd(bool after_exception)
{
    if (m_iFileOpened != compress) return false;
    // Nothing is finished: the state is reset and the header is freed.
    if (after_exception) {
        // The member is dropped: its bytes stay behind but no record names them.
        m_pAdding.reset();
        m_iFileOpened = nothing;
        m_bEncrypting = false;
        return true;
    }
    // If finishing fails, the state is reset before rethrowing, so another member can be begun.
    try {
        FinishAdd();
    } catch (...) {
        m_pAdding.reset();
        m_iFileOpened = nothing;
        m_bEncrypting = false;
        throw;
    }
    return true;
}

bool CZipperArchive::AddMember(const char* name, const void* data, DWORD size, int level, time_t modification_time)
{
    CZipperFileHeader header;
    header.SetFileName(name);
    header.SetModificationTime(modification_time);
    // This returns false when BeginAdd refuses, for example on an archive opened only for reading.
    if (!BeginAdd(header, level)) return false;
    try {
        WriteAdded(data, size);
    } catch (...) {
        // A failed write drops the member before rethrowing.
        EndAdd(true);
        throw;
    }
    // EndAdd writes the sizes and hands the member to the central directory.
    return EndAdd();
}
