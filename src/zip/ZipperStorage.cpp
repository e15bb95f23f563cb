// CZipperStorage: opening, buffered writing, reading across volumes, volume changes and closing.
#include "zip/ZipperStorage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>

#include "platform/winerror.h"
#include "zip/ZipperException.h"
#include "zip/ZipperPathComponent.h"
#include "zip/ZipperPlatform.h"

namespace {

// Shared by every storage in the process. Together with the process id, it keeps the temporary
// names of archives created at the same time apart.
std::atomic<unsigned> g_temp_counter{0};

}  // namespace

CZipperStorage::CZipperStorage() = default;

CZipperStorage::~CZipperStorage()
{
    // Closing as after an exception drops buffered bytes and removes any temporary file. An
    // exception from it is deleted here because a destructor must not throw.
    if (m_iCurrentDisk != -1) {
        try {
            Close(true);
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CZipperStorage::Open(const char* path, int mode, DWORD volume_size)
{
    // Every counter and flag is reset, since a storage can be opened again after Close.
    m_pWriteBuffer.Allocate(m_iWriteBufferSize);
    m_uBytesInWriteBuffer = 0;
    m_uBytesWritten = 0;
    m_bNewSpan = false;
    m_bCreatedSplit = false;
    m_bInMemory = false;
    m_bReadOnly = false;
    m_szArchivePath = path;
    m_szTempPath.Empty();
    m_pFile = &m_internalfile;
    try {
        if (mode == modeOpen || mode == modeOpenReadOnly) {
            m_bReadOnly = mode == modeOpenReadOnly;
            UINT flags = (m_bReadOnly ? CZipperFile::modeRead : CZipperFile::modeReadWrite) | CZipperFile::shareDenyWrite;
            m_internalfile.Open(path, flags, true);
            // The suggestion is settled in UpdateSpanMode: suggestedTd always leads to split
            // files, and suggestedAuto leads to disks only on a removable drive.
            m_iSpanMode = volume_size == 0 ? suggestedAuto : suggestedTd;
            m_iCurrentDisk = 0;
        } else if (mode == modeCreate) {
            // A new archive is written under a name such as "a.zip.412-0.tmp". It is renamed over
            // the path only in Close, so an existing archive survives a failed creation.
            m_szTempPath = zev_format("%s.%d-%u.tmp", path, int(::getpid()), g_temp_counter++);
            m_internalfile.Open(m_szTempPath, CZipperFile::modeCreate | CZipperFile::modeReadWrite, true);
            m_iSpanMode = noSpan;
            m_iCurrentDisk = 0;
        } else if (mode == modeCreateSpan) {
            m_bNewSpan = true;
            if (volume_size > 0) {
                m_iSpanMode = tdSpan;
                m_bCreatedSplit = true;
                m_uSplitVolumeSize = volume_size;
            } else {
                m_iSpanMode = pkzipSpan;
                // Disk spanning needs a callback to ask for each disk and a removable drive; both
                // are checked before anything is written.
                if (!m_pCallback) CZipperException::Throw(CZipperException::noCallback, path);
                if (!ZipperPlatform::IsDriveRemovable(path)) CZipperException::Throw(CZipperException::nonRemovable, path);
            }
            m_iCurrentDisk = 0;
            // Opens the first volume with room for the 4-byte signature. The signature is written
            // at once, so it never straddles two volumes.
            NextDisk(4);
            DWORD signature = SPAN_SIGNATURE;
            BYTE sig[4] = {BYTE(signature), BYTE(signature >> 8), BYTE(signature >> 16), BYTE(signature >> 24)};
            Write(sig, 4, true);
        } else {
            CZipperException::Throw(CZipperException::internal, path);
        }
    } catch (...) {
        m_internalfile.Close();
        if (!m_szTempPath.IsEmpty()) ZipperPlatform::RemoveFile(m_szTempPath, false);
        m_szTempPath.Empty();
        m_pWriteBuffer.Release();
        m_iCurrentDisk = -1;
        m_iSpanMode = noSpan;
        m_bNewSpan = false;
        m_pFile = nullptr;
        throw;
    }
}

void CZipperStorage::Open(CZipperAbstractFile& file, int mode)
{
    m_pWriteBuffer.Allocate(m_iWriteBufferSize);
    m_uBytesInWriteBuffer = 0;
    m_uBytesWritten = 0;
    m_bNewSpan = false;
    m_bCreatedSplit = false;
    // A caller's file is never closed here, and no other volume can be reached from it.
    m_bInMemory = true;
    m_bReadOnly = mode == modeOpenReadOnly;
    m_szArchivePath = file.GetFilePath();
    m_szTempPath.Empty();
    m_pFile = &file;
    if (mode == modeCreate) {
        file.SetLength(0);
        file.SeekToBegin();
        m_iSpanMode = noSpan;
    } else if (mode == modeOpen || mode == modeOpenReadOnly) {
        m_iSpanMode = suggestedAuto;
    } else {
        // A caller's file is one file: it cannot become a set of volumes.
        m_pFile = nullptr;
        m_pWriteBuffer.Release();
        CZipperException::Throw(CZipperException::internal);
    }
    m_iCurrentDisk = 0;
}

CString CZipperStorage::GetSplitVolumeName(int number, bool last) const
{
    if (last) return m_szArchivePath;
    CZipperPathComponent pc(m_szArchivePath);
    // Each volume but the last gets 'z' plus its 1-based number as its extension, two digits below
    // 100: index 0 gives "a.z01" and index 99 gives "a.z100". The last volume keeps the archive's
    // own name.
    pc.SetExtension(number + 1 < 100 ? zev_format("z%.2d", number + 1) : zev_format("z%.3d", number + 1));
    return pc.GetFullPath();
}

void CZipperStorage::UpdateSpanMode(WORD this_disk)
{
    // The given disk is taken as both the current and the last volume; 0 means a single file.
    m_iCurrentDisk = this_disk;
    if (this_disk == 0) {
        m_iSpanMode = noSpan;
        return;
    }
    if (m_bInMemory) {
        // Volumes other than this one cannot be reached from a caller's file; any change of
        // volume will fail as a damaged archive.
        m_iSpanMode = tdSpan;
        m_iLastDisk = this_disk;
        return;
    }
    if (m_iSpanMode == suggestedAuto && ZipperPlatform::IsDriveRemovable(m_szArchivePath)) m_iSpanMode = pkzipSpan;
    else m_iSpanMode = tdSpan;
    if (m_iSpanMode == pkzipSpan) {
        if (!m_pCallback) CZipperException::Throw(CZipperException::noCallback, m_szArchivePath);
    } else {
        CZipperPathComponent pc(m_szArchivePath);
        m_szSpanExtension = pc.m_szFileExt;
    }
    m_iLastDisk = this_disk;
}

void CZipperStorage::ChangeDisk(int number)
{
    if (number == m_iCurrentDisk) return;
    // A number outside 0..m_iLastDisk, a caller's file or a single-volume archive counts as a
    // damaged archive.
    if (!IsSpanMode() || m_bInMemory || number < 0 || number > m_iLastDisk)
        CZipperException::Throw(CZipperException::badZipFile, m_szArchivePath);
    m_internalfile.Close();
    // Until the wanted volume is open, none is; the archive stays open, so that a volume that
    // cannot be had fails only what needs it and the members on the other volumes still open.
    m_iCurrentDisk = NO_VOLUME;
    if (IsRemovable()) {
        if (!m_pCallback) CZipperException::Throw(CZipperException::noCallback, m_szArchivePath);
        // The disk is asked for by its 1-based number with code -1. On disks every volume has the
        // archive's name, so the same path is reopened.
        if (!m_pCallback->RequestDisk(DWORD(number) + 1, -1))
            CZipperException::Throw(CZipperException::aborted, m_szArchivePath);
        m_internalfile.Open(m_szArchivePath, CZipperFile::modeRead | CZipperFile::shareDenyWrite, true);
    } else {
        // A split volume is opened by its name; the last one uses the archive's name.
        m_internalfile.Open(GetSplitVolumeName(number, number == m_iLastDisk),
                            CZipperFile::modeRead | CZipperFile::shareDenyWrite, true);
    }
    m_iCurrentDisk = number;
}

DWORD CZipperStorage::Read(void* buffer, DWORD count, bool at_once)
{
    if (count == 0) return 0;
    char* out = static_cast<char*>(buffer);
    DWORD got = m_pFile->Read(out, count);
    if (got == count) return got;
    // With at_once, a piece that started on this volume must not go on to the next, and one that
    // starts on the next must come whole from it.
    if (!IsSpanMode() || (at_once && got > 0)) CZipperException::Throw(CZipperException::badZipFile, m_szArchivePath);
    while (got < count) {
        // Each pass moves on by one volume; a volume that gives nothing throws rather than
        // looping.
        ChangeDisk(m_iCurrentDisk + 1);
        DWORD n = m_pFile->Read(out + got, count - got);
        if (n == 0 || (at_once && n < count)) CZipperException::Throw(CZipperException::badZipFile, m_szArchivePath);
        got += n;
    }
    return got;
}

DWORD CZipperStorage::VolumeLeft() const
{
    // Flushed plus buffered bytes are compared with the volume's size. The result is capped at 32
    // bits because writes count in DWORDs.
    ULONGLONG used = m_uBytesWritten + m_uBytesInWriteBuffer;
    if (used >= m_uCurrentVolSize) return 0;
    ULONGLONG left = m_uCurrentVolSize - used;
    return left > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(left);
}

ULONGLONG CZipperStorage::GetPosition() const
{
    // The position includes buffered bytes not yet passed to the file.
    return m_pFile->GetPosition() + m_uBytesInWriteBuffer;
}

void CZipperStorage::WriteInternalBuffer(const char* buffer, DWORD count)
{
    while (count > 0) {
        // Copies in pieces and flushes each time the buffer fills, so a write larger than the
        // buffer takes several flushes.
        DWORD room = m_pWriteBuffer.GetSize() - m_uBytesInWriteBuffer;
        DWORD n = std::min(room, count);
        std::memcpy(m_pWriteBuffer.GetBuffer() + m_uBytesInWriteBuffer, buffer, n);
        m_uBytesInWriteBuffer += n;
        buffer += n;
        count -= n;
        if (m_uBytesInWriteBuffer == m_pWriteBuffer.GetSize()) Flush();
    }
}

void CZipperStorage::Write(const void* buffer, DWORD count, bool at_once)
{
    if (m_bReadOnly) CZipperException::Throw(CZipperException::internal, m_szArchivePath);
    const char* in = static_cast<const char*>(buffer);
    if (!IsSpanMode()) {
        WriteInternalBuffer(in, count);
        return;
    }
    // A piece that must stay in one volume and can never fit one would ask for volumes forever.
    if (at_once && IsSplit() && count > m_uSplitVolumeSize)
        CZipperException::Throw(CZipperException::internal, m_szArchivePath);
    while (count > 0) {
        DWORD left = VolumeLeft();
        // An at_once piece needs its whole length in this volume; otherwise one free byte is
        // enough. With 100 bytes left, a plain 300-byte write puts 100 bytes here and 200 on the
        // next volume.
        DWORD needed = at_once ? count : 1;
        if (left < needed) {
            NextDisk(needed);
            continue;
        }
        DWORD n = at_once ? count : std::min(left, count);
        WriteInternalBuffer(in, n);
        in += n;
        count -= n;
    }
}

void CZipperStorage::Flush()
{
    if (m_uBytesInWriteBuffer == 0 || !m_pFile) return;
    DWORD n = m_uBytesInWriteBuffer;
    m_pFile->Write(m_pWriteBuffer.GetBuffer(), n);
    m_uBytesInWriteBuffer = 0;
    // Only spanned archives count bytes per volume. On disks the volume size is measured again as
    // the bytes written plus the device's free space.
    if (IsSpanMode()) {
        m_uBytesWritten += n;
        if (IsRemovable()) m_uCurrentVolSize = m_uBytesWritten + ZipperPlatform::GetDeviceFreeSpace(m_szArchivePath);
    }
}

void CZipperStorage::OpenVolumeForWriting(const CString& path)
{
    m_internalfile.Close();
    m_internalfile.Open(path, CZipperFile::modeCreate | CZipperFile::modeReadWrite, true);
    m_pFile = &m_internalfile;
}

void CZipperStorage::NextDisk(DWORD bytes_needed)
{
    Flush();
    // Only a volume that has taken bytes is finished. The first call, from Open, stays on volume
    // 0.
    if (m_uBytesWritten) {
        m_uBytesWritten = 0;
        ++m_iCurrentDisk;
        // Reaching MaxVolumes closes the current file and throws.
        if (m_iCurrentDisk >= MaxVolumes()) {
            m_internalfile.Close();
            CZipperException::Throw(CZipperException::tooManyVolumes, m_szArchivePath);
        }
    }
    if (IsSplit()) {
        OpenVolumeForWriting(GetSplitVolumeName(m_iCurrentDisk, false));
        // Each split file is given the full split size.
        m_uCurrentVolSize = m_uSplitVolumeSize;
        return;
    }
    // Removable disks: ask for a disk until one takes the label and the file.
    m_internalfile.Close();
    // The code tells the callback why it is asked: the bytes needed, -2 when a file of the
    // archive's name exists, -3 when labelling fails, -4 when creating fails. After -2, a second
    // yes overwrites the existing file.
    LONGLONG code = bytes_needed;
    for (;;) {
        if (!m_pCallback || !m_pCallback->RequestDisk(DWORD(m_iCurrentDisk) + 1, code))
            CZipperException::Throw(CZipperException::aborted, m_szArchivePath);
        if (code != -2 && ZipperPlatform::FileExists(m_szArchivePath) == 1) {
            code = -2;
            continue;
        }
        // The label is "pkback# " plus the 1-based number in three digits, for example "pkback#
        // 001".
        if (!ZipperPlatform::SetVolLabel(m_szArchivePath, zev_format("pkback# %.3d", m_iCurrentDisk + 1))) {
            code = -3;
            continue;
        }
        if (!m_internalfile.Open(m_szArchivePath, CZipperFile::modeCreate | CZipperFile::modeReadWrite, false)) {
            code = -4;
            continue;
        }
        break;
    }
    m_pFile = &m_internalfile;
    // On a disk, the volume size starts as the device's free space once the file exists.
    m_uCurrentVolSize = ZipperPlatform::GetDeviceFreeSpace(m_szArchivePath);
}

void CZipperStorage::ConvertToSingleVolume()
{
    m_iSpanMode = noSpan;
}

CString CZipperStorage::Close(bool after_exception)
{
    CString path = m_szArchivePath;
    // An already closed storage returns the path and does nothing else, so Close can be called
    // twice.
    if (m_iCurrentDisk == -1 && !m_pFile) return path;
    bool rename_split = m_bNewSpan && m_bCreatedSplit;
    // Taken before the state is reset, because the name depends on m_iCurrentDisk.
    CString last_volume = rename_split ? GetSplitVolumeName(m_iCurrentDisk, false) : CString();
    try {
        if (!after_exception) Flush();
    } catch (...) {
        // A failed last flush leaves the storage closed and the temporary file removed before the
        // exception goes on.
        after_exception = true;
        m_uBytesInWriteBuffer = 0;
        m_internalfile.Close();
        if (!m_szTempPath.IsEmpty()) ZipperPlatform::RemoveFile(m_szTempPath, false);
        m_szTempPath.Empty();
        m_pWriteBuffer.Release();
        m_iCurrentDisk = -1;
        m_iSpanMode = noSpan;
        m_bNewSpan = false;
        m_pFile = nullptr;
        throw;
    }
    // A caller's file stays open for its owner.
    if (!m_bInMemory) m_internalfile.Close();
    m_pFile = nullptr;
    m_pWriteBuffer.Release();
    m_uBytesInWriteBuffer = 0;
    m_iCurrentDisk = -1;
    m_iSpanMode = noSpan;
    m_bNewSpan = false;
    CString temp = m_szTempPath;
    m_szTempPath.Empty();
    // After an exception nothing is renamed: the temporary file is removed and any older archive
    // stays.
    if (after_exception) {
        if (!temp.IsEmpty()) ZipperPlatform::RemoveFile(temp, false);
        return path;
    }
    // The finished file takes the archive's name in one step; an older file of that name is
    // replaced only now.
    if (!temp.IsEmpty()) {
        if (!ZipperPlatform::RenameFile(temp, path, false, true)) {
            // errno and the last error are saved around the delete, so that they still describe
            // the failed rename when the exception is thrown.
            int error_number = errno;
            DWORD last_error = GetLastError();
            ZipperPlatform::RemoveFile(temp, false);
            errno = error_number;
            SetLastError(last_error);
            CZipperException::Throw(CZipperException::notRenamed, path);
        }
    } else if (rename_split) {
        // The last volume of a new split set was written under a .z name; here it takes the
        // archive's name, replacing any older file.
        ZipperPlatform::RenameFile(last_volume, path, true, true);
    }
    return path;
}
