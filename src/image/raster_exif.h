// CRasterExifReader: the marker segments of a JPEG stream and the EXIF values of its APP1 segment.
#pragma once

#include <cstdint>

#include "image/raster_file.h"

struct exif_entry;

struct CRasterExifRecord {
    char Version[5];
    char CameraMake[32];
    char CameraModel[40];
    char DateTime[20];
    int Height, Width;
    int Orientation;
    int IsColor;
    int Process;
    int FlashUsed;
    float FocalLength;
    float ExposureTime;
    float ApertureFNumber;
    float Distance;
    float CCDWidth;
    float ExposureBias;
    int Whitebalance;   // light source
    int MeteringMode;
    int ExposureProgram;
    int ISOequivalent;
    int CompressionLevel;
    float FocalplaneXRes;
    float FocalplaneYRes;
    float FocalplaneUnits;
    float Xresolution;
    float Yresolution;
    float ResolutionUnit;
    float Brightness;
    char Comments[1000];
    unsigned char* ThumbnailPointer;  // into the reader's copy of the segment
    unsigned ThumbnailSize;
    bool IsExif;
};

class CRasterExifReader {
public:
    explicit CRasterExifReader(CRasterExifRecord* info = nullptr);
    ~CRasterExifReader();
    CRasterExifReader(const CRasterExifReader&) = delete;
    CRasterExifReader& operator=(const CRasterExifReader&) = delete;

    // Walks the segments up to the start of the scan; true when it was reached.
    bool Read(CRasterFile* hFile);
    const char* GetLastError() const { return m_szLastError; }
    CRasterExifRecord* GetRecord() const { return m_exifinfo; }
    int GetSectionCount() const { return SectionsRead; }

    static double ValueToDouble(const unsigned char* ValuePtr, int Format, bool motorola = false);

    enum { MAX_SECTIONS = 20 };

protected:
    bool ProcessExif(unsigned char* CharBuf, unsigned length);
    // Walks the directories from `first` (an offset from the base) within `ExifLength` bytes.
    bool ProcessExifDirectories(unsigned char* OffsetBase, unsigned ExifLength, size_t first);
    void ProcessExifTag(const exif_entry& entry, unsigned char* ValuePtr);
    void ProcessCOM(const unsigned char* Data, unsigned length);
    void ProcessSOFn(const unsigned char* Data, unsigned length, int marker);
    void SetError(const char* text);

    struct Section {
        unsigned char* Data;
        int Type;
        unsigned Size;
    };

    CRasterExifRecord* m_exifinfo;
    char m_szLastError[256];
    int ExifImageWidth;
    bool MotorolaOrder;
    Section Sections[MAX_SECTIONS];
    int SectionsRead;
    bool freeinfo;
};
