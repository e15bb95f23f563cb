// CRasterImageGIF: GIF87a/89a frames with an LZW decoder, and GIF89a writing with three encoders.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "image/raster_file.h"
#include "image/raster_image.h"

class CRasterImageGIF : public CRasterImage {
public:
    explicit CRasterImageGIF(DWORD = RIMG_FORMAT_GIF) : CRasterImage(RIMG_FORMAT_GIF) {}
    // Reads the frame that GetFrame() names and sets the frame count.
    bool Decode(CRasterFile* hFile);
    // Encode option 1: uncompressed codes; 2: LZW; anything else: run-length codes.
    bool Encode(CRasterFile* hFile);

    void SetComment(const char* text);
    const char* GetComment() const { return m_comment; }
    WORD GetLoops() const { return m_loops; }
    void SetDisposalMethod(int m) { m_disposal = m & 7; }
    int GetDisposalMethod() const { return m_disposal; }

    // Number of LZW codes that named slots past the decoder's table in the last decode.
    long GetBadCodes() const { return m_badCodes; }

private:
    struct Frame;
    struct RowSink;
    // Writes one stored row of indices into the picture (a DecodeLZW row callback).
    static void PutRow(void* ctx, const BYTE* src);
    // Lays the frame just decoded onto the picture of the frames before it.
    bool LayOnBack(std::unique_ptr<CRasterImage>& back, const Frame& fr, long first_bkg);
    // Reads one extension after its '!'; false with the reason in `why` when it is cut short or
    // malformed.
    bool ReadExtension(const BYTE*& p, const BYTE* end, const char*& why);
    // Decodes the frame's LZW data row by row: `row` gets each stored row of `width` indices
    // (a last partial row is completed with 0); rows past `height` are dropped.
    void DecodeLZW(const BYTE*& p, const BYTE* end, long width, long height, void (*row)(void*, const BYTE*),
                   void* ctx);
    void WriteBody(std::vector<BYTE>& out, long left, long top, long w, long h, int bits,
                   const RGBQUAD* pal, int ncolors, const BYTE* idx);

    BYTE m_gce[4] = {0, 0, 0, 0};  // flags, delay (LE), transparent index
    char m_comment[256] = {0};
    WORD m_loops = 0;
    int m_disposal = 0;
    long m_badCodes = 0;
};
