// CZipperArchive: a zip archive opened for reading (find, extract, decrypt, check) or created and added to.
#pragma once

#include <zlib.h>

#include <map>
#include <string>

#include "platform/cstring.h"
#include "zip/ZipperAutoBuffer.h"
#include "zip/ZipperCentralDir.h"
#include "zip/ZipperCrypt.h"
#include "zip/ZipperMemFile.h"
#include "zip/ZipperStorage.h"

// Progress of a long action. Callback returns false to stop it.
class CZipperActionCallback {
public:
    virtual ~CZipperActionCallback() = default;
    virtual void Init(const char* file_name, const char* archive_path) {}
    virtual void SetTotal(DWORD total) {}
    virtual bool Callback(DWORD progress) = 0;
    virtual void CallbackEnd() {}
};

class CZipperArchive {
public:
    enum OpenMode { zipOpen = 0, zipOpenReadOnly = 1, zipCreate = 2, zipCreateSpan = 3 };
    enum CaseMode { ffDefault = 0, ffCaseSens = 1, ffNoCaseSens = 2 };
    enum CallbackType { cbNothing = 0, cbExtract = 1, cbAdd = 2 };
    enum FileOpened { nothing, extract, compress };

    CZipperArchive();
    virtual ~CZipperArchive();
    CZipperArchive(const CZipperArchive&) = delete;
    CZipperArchive& operator=(const CZipperArchive&) = delete;

    // Opens an archive file (modes above; a volume size above 0 with zipCreateSpan makes split
    // files of that size). Does nothing when an archive is already open.
    void Open(const char* path, int mode = zipOpen, DWORD volume_size = 0);
    // Opens an archive held by the caller (read-only, or a new single-file archive).
    void Open(CZipperAbstractFile& file, int mode = zipOpenReadOnly);

    // With archive set: true while no archive is open; otherwise true when its file is closed.
    bool IsClosed(bool archive = true) const;
    // Finishes what is in progress, writes the central directory of a changed archive and
    // closes the file. After an exception nothing more is written.
    void Close(int after_exception = 0, bool update_time_stamp = false);

    // Single-byte characters below 128 only; a refused password leaves none. False while a
    // member is open.
    bool SetPassword(const char* password);
    CString GetPassword() const { return CString(m_pszPassword); }

    void EnableFindFast(bool enable = true);
    // The index of a member by its whole stored path (or, with file_name_only, by its last
    // component); -1 when there is none.
    int FindFile(const char* name, int case_mode = ffDefault, bool file_name_only = false);
    // A copy of a member's record; false when closed or the index is invalid.
    bool GetFileInfo(CZipperFileHeader& out, WORD index) const;
    // The member's record itself, or null.
    const CZipperFileHeader* GetHeader(WORD index) const;
    WORD GetCount() const { return m_centralDir.GetCount(); }
    CString GetGlobalComment() const { return CString(m_centralDir.m_pszComment); }
    void SetGlobalComment(const char* comment);
    CString GetArchivePath() const;

    // Extracts a member into the memory file, at its end. A member whose stored size is above
    // max_size is refused with error 117 before anything is read. False for a folder, for a
    // member that cannot be opened, and for data that ends before its stored size.
    bool ExtractFile(WORD index, CZipperMemFile& out, bool rewind = true, DWORD buffer_size = 65536,
                     DWORD max_size = 0xFFFFFFFF);
    bool BeginExtract(WORD index);
    DWORD ReadExtracted(void* buffer, UINT count);
    // 1 on success, -1 when data was missing, -2 when the file's time or attributes could not be
    // set; throws 102 on a CRC mismatch and 101 on a wrong data descriptor.
    int EndExtract(const char* path = nullptr, bool after_exception = false);

    // Adding a member to an archive created with zipCreate or zipCreateSpan. The template gives
    // the name (as the module writes paths, "\" between folders), time and attributes; level 0
    // stores, 1-9 deflate (-1 the default level). With a password set, the member is encrypted.
    bool BeginAdd(const CZipperFileHeader& header_template, int level = Z_DEFAULT_COMPRESSION);
    bool WriteAdded(const void* buffer, DWORD count);
    bool EndAdd(bool after_exception = false);
    // The three steps for one member held in memory.
    bool AddMember(const char* name, const void* data, DWORD size, int level = Z_DEFAULT_COMPRESSION,
                   time_t modification_time = -1);

    void SetCallback(CZipperActionCallback* callback, CallbackType type);
    void SetSpanCallback(CZipperSpanCallback* callback) { m_storage.SetSpanCallback(callback); }

    bool m_bIgnoreCRC = false;
    bool m_bCaseSensitive = false;
    int m_iArchiveSystCompatib = 0;

    CZipperStorage m_storage;
    CZipperCentralDir m_centralDir;

private:
    struct CZipperInternalInfo {
        z_stream m_stream;          // inflating
        z_stream m_deflateStream;   // deflating
        bool m_bInflateReady = false;
        bool m_bDeflateReady = false;
        bool m_bStored = false;
        ULONGLONG m_uAddedIn = 0;   // bytes given to the member being added
        CZipperAutoBuffer m_pBuffer;
        // Compressed data is read in blocks this large: fewer calls into the system, and inflate
        // runs long stretches between the copies into its window.
        DWORD m_iBufferSize = DWORD(1) << 20;
        DWORD m_uComprLeft = 0;
        DWORD m_uUncomprLeft = 0;
        DWORD m_uCrc32 = 0;
        DWORD m_uProduced = 0;
        bool m_bStreamEnd = false;
    };

    // Throws for the archive and the member: the one given, else the one open or being added.
    [[noreturn]] void ThrowError(int cause, bool is_zlib = false, const CZipperFileHeader* member = nullptr) const;
    void OpenInternal();
    void CryptDecode(char* buffer, DWORD count);
    void WriteCompressed(const char* buffer, DWORD count);
    void FinishAdd();
    void ResetExtractState();

    CZipperInternalInfo m_info;
    FileOpened m_iFileOpened = nothing;
    std::string m_pszPassword;
    CZipperCrypt m_crypt;
    bool m_bEncrypting = false;
    std::map<int, CZipperActionCallback*> m_callbacks;
    std::unique_ptr<CZipperFileHeader> m_pAdding;  // the member being added
    ULONGLONG m_uAddingHeaderPos = 0;
    bool m_bCreated = false;                      // a new archive: members may be added
};
