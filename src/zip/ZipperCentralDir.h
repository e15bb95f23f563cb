// CZipperCentralDir: the end record, the central directory's member records and the sorted name index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "zip/ZipperFileHeader.h"

class CZipperStorage;

class CZipperCentralDir {
public:
    enum { END_SIGNATURE = 0x06054B50, END_SIZE = 22, DESCRIPTOR_SIGNATURE = 0x08074B50 };
    // Forms of the format that are refused, each with its reason: the Zip64 locator that stands
    // right before the end record of such an archive, the Zip64 extra field of a member, and the
    // method that marks a member encrypted with AES.
    enum { ZIP64_LOCATOR_SIGNATURE = 0x07064B50, ZIP64_LOCATOR_SIZE = 20, ZIP64_EXTRA_ID = 0x0001, AES_METHOD = 99 };

    struct Info {
        WORD m_uThisDisk = 0;
        WORD m_uDiskWithCD = 0;
        WORD m_uDiskEntriesNo = 0;
        WORD m_uEntriesNumber = 0;
        DWORD m_uSize = 0;
        DWORD m_uOffset = 0;
        ULONGLONG m_uEndOffset = 0;       // where the end record lies in its file
        ULONGLONG m_uBytesBeforeZip = 0;  // anything stored in front of the archive
        bool m_bOnDisk = false;           // read from the file and not changed since
    };

    struct CZipperFindFast {
        CZipperFileHeader* m_pHeader;
        WORD m_uIndex;
    };

    void Init(CZipperStorage* storage);
    // Drops the headers, the index and the comment.
    void Clear();

    // Finds the end record and reads every member's record (throws 101, 116).
    void Read();
    // Writes the records and the end record of a changed archive.
    void Write();

    // Local header checks for a member, leaving the storage at its data. Throws 101.
    CZipperFileHeader* OpenFile(WORD index);
    // After a member's data: checks its data descriptor when it has one. Throws 101.
    void CloseFile(bool after_exception, bool data_fully_read);

    void AddNewFile(std::unique_ptr<CZipperFileHeader> header);

    // Name conversion after reading: OEM to ANSI for MS-DOS members, "/" to "\".
    void ConvertFileName(CZipperFileHeader& header) const;
    void ConvertAll();
    std::string StoredName(const CZipperFileHeader& header) const;

    // The find-fast index: every header by name.
    void EnableFindFast(bool enable, bool case_sensitive);
    void BuildFindFastArray(bool case_sensitive);
    int FindFileNameIndex(const char* name, bool case_sensitive, bool sporadic, bool file_name_only);

    // Names compare with "/" and "\" alike; without case sensitivity, ASCII letters fold.
    static int CompareNames(const std::string& a, const std::string& b, bool case_sensitive);

    WORD GetCount() const { return WORD(m_headers.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && size_t(index) < m_headers.size(); }
    CZipperFileHeader* operator[](WORD index) const { return m_headers[index].get(); }

    Info m_info;
    std::string m_pszComment;
    std::vector<std::unique_ptr<CZipperFileHeader>> m_headers;
    std::vector<CZipperFindFast> m_findarray;
    bool m_bConvertAfterOpen = true;
    bool m_bOemConversion = true;
    bool m_bFindFastEnabled = false;
    bool m_bFindFastCaseSensitive = false;
    bool m_bNamesConverted = false;
    CZipperFileHeader* m_pOpenedFile = nullptr;
    std::string m_pLocalExtraField;
    ULONGLONG m_uDataStart = 0;  // position of the opened member's data
    DWORD m_iSearchChunk = 32768;

private:
    ULONGLONG Locate();
    void ReadHeaders();
    void ParseRecord(const BYTE* record, size_t available, size_t& used);
    void SortHeaders();
    void RemoveDataDescr();
    // Throws for the archive, and for the member when one is given.
    [[noreturn]] void ThrowError(int cause, const CZipperFileHeader* member = nullptr) const;
    // A member or archive in a form that is not supported: error 101 with the reason.
    [[noreturn]] void ThrowUnsupported(const char* reason, const CZipperFileHeader* member = nullptr) const;

    CZipperStorage* m_pStorage = nullptr;
};
