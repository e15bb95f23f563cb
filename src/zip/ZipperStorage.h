// CZipperStorage: the archive's file, one file or a set of volumes (split files or removable disks).
#pragma once

#include "platform/cstring.h"
#include "zip/ZipperAutoBuffer.h"
#include "zip/ZipperFile.h"

// Asked for a disk when an archive spans removable disks. `disk_number` counts from 1; `code` is
// -1 when a disk is wanted for reading, the bytes needed when a new disk is wanted for writing,
// -2 when the disk put in already holds a file of the archive's name (true overwrites it),
// -3 when its label could not be set and -4 when the file could not be created on it.
// Returning false aborts.
class CZipperSpanCallback {
public:
    virtual ~CZipperSpanCallback() = default;
    virtual bool RequestDisk(DWORD disk_number, LONGLONG code) = 0;
};

class CZipperStorage {
public:
    enum { noSpan = 0, pkzipSpan = 1, tdSpan = 2, suggestedAuto = 3, suggestedTd = 4 };
    enum { modeOpen = 0, modeOpenReadOnly = 1, modeCreate = 2, modeCreateSpan = 3 };
    enum { SPAN_SIGNATURE = 0x08074B50 };
    // The current volume of an open archive whose wanted volume could not be opened.
    enum { NO_VOLUME = -2 };

    CZipperStorage();
    virtual ~CZipperStorage();
    CZipperStorage(const CZipperStorage&) = delete;
    CZipperStorage& operator=(const CZipperStorage&) = delete;

    // Opens the archive file. A new single-file archive is written under a temporary name in
    // the same folder and renamed into place when it is closed, so that an existing file of
    // that name survives a failure.
    void Open(const char* path, int mode, DWORD volume_size);
    // Works on a file the caller owns (read-only or a new single-file archive).
    void Open(CZipperAbstractFile& file, int mode);

    // Reads count bytes. A short read is error 101 unless the archive spans volumes and
    // at_once is not set, in which case reading goes on in the following volumes; a volume
    // with nothing left to read is passed on to the next one in either case.
    DWORD Read(void* buffer, DWORD count, bool at_once);
    // Writes through the write buffer; on a spanned archive in pieces that fit the volumes,
    // or all in one volume with at_once.
    void Write(const void* buffer, DWORD count, bool at_once);
    void Flush();

    void ChangeDisk(int number);
    void NextDisk(DWORD bytes_needed);
    // From the end record's this-disk number, when an archive is read.
    void UpdateSpanMode(WORD this_disk);
    // Returns the archive's path.
    CString Close(bool after_exception);

    // Bytes that still fit in the current volume.
    DWORD VolumeLeft() const;
    // Position in the current volume, counting what the write buffer holds.
    ULONGLONG GetPosition() const;

    bool IsSpanMode() const { return m_iSpanMode == pkzipSpan || m_iSpanMode == tdSpan; }
    bool IsSplit() const { return m_iSpanMode == tdSpan; }
    bool IsRemovable() const { return m_iSpanMode == pkzipSpan; }
    bool IsNewSpan() const { return m_bNewSpan; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsCallerFile() const { return m_bInMemory; }
    bool IsClosed() const { return m_iCurrentDisk == -1; }
    int GetCurrentDisk() const { return m_iCurrentDisk; }
    int GetSpanMode() const { return m_iSpanMode; }
    DWORD GetSplitVolumeSize() const { return m_uSplitVolumeSize; }
    const CString& GetArchivePath() const { return m_szArchivePath; }
    // The file name a split volume is kept under (the last one under the archive's own name).
    CString GetSplitVolumeName(int number, bool last) const;

    // Leaves a spanned archive that stayed on one volume as a plain one: span mode 0.
    void ConvertToSingleVolume();

    void SetSpanCallback(CZipperSpanCallback* callback) { m_pCallback = callback; }

    DWORD m_iWriteBufferSize = 65536;
    CZipperAbstractFile* m_pFile = nullptr;

private:
    void WriteInternalBuffer(const char* buffer, DWORD count);
    void OpenVolumeForWriting(const CString& path);
    int MaxVolumes() const { return IsRemovable() ? 999 : 99; }

    CZipperFile m_internalfile;
    int m_iSpanMode = noSpan;
    CZipperSpanCallback* m_pCallback = nullptr;
    DWORD m_uSplitVolumeSize = 0;
    int m_iLastDisk = 0;
    CString m_szSpanExtension = "zip";
    CZipperAutoBuffer m_pWriteBuffer;
    DWORD m_uBytesInWriteBuffer = 0;
    ULONGLONG m_uBytesWritten = 0;     // to the current volume
    ULONGLONG m_uCurrentVolSize = 0;   // size limit (split) or free space (removable)
    int m_iCurrentDisk = -1;
    bool m_bNewSpan = false;
    bool m_bCreatedSplit = false;  // a new archive in split files (renamed on closing)
    bool m_bReadOnly = false;
    bool m_bInMemory = false;
    CString m_szArchivePath;
    CString m_szTempPath;  // a new single-file archive while it is written
};
