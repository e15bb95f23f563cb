// The WBMP codec: type 0 wireless bitmaps, sizes as multi-byte integers, rows from the top.
#include "image/raster_wbmp.h"

#include <vector>

namespace {

// A multi-byte integer: 7 bits a byte, high bit set while more bytes follow. -1 when the
// stream ends or the value needs more than 28 bits.
long read_mbi(CRasterFile* f)
{
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        long b = f->GetC();
        if (b < 0) return -1;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    return -1;
}

void put_mbi(std::vector<BYTE>& out, unsigned v)
{
    if (v >= 128) out.push_back(BYTE(0x80 | (v >> 7)));
    out.push_back(BYTE(v & 0x7F));
}

}  // namespace

bool CRasterImageWBMP::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    try {
        long type = read_mbi(hFile);
        if (type < 0) throw "Not a WBMP";
        if (type != 0) throw "Unsupported WBMP type";
        long fixed = hFile->GetC();
        if (fixed < 0) throw "Not a WBMP";
        // Extension headers (bit 7 of the fixed byte) are not part of type 0.
        if (fixed & 0x80) throw "Unsupported WBMP type";
        long width = read_mbi(hFile);
        long height = read_mbi(hFile);
        if (width < 0 || height < 0) throw "Not a WBMP";
        if (width == 0 || height == 0) throw "Corrupted WBMP";
        // The rows must be there before a picture of that size is made.
        uint64_t need = uint64_t((width + 7) / 8) * uint64_t(height);
        long avail = hFile->Size() - hFile->Tell();
        if (avail < 0 || uint64_t(avail) < need) throw "Corrupted WBMP";
        if (!Create(DWORD(width), DWORD(height), 1, RIMG_FORMAT_WBMP)) throw "WBMP Create failed";
        SetPaletteColor(0, 0, 0, 0);
        SetPaletteColor(1, 255, 255, 255);
        size_t rb = size_t((width + 7) / 8);
        for (long y = 0; y < height; ++y) {
            BYTE* row = GetBits(DWORD(height - 1 - y));
            if (hFile->Read(row, 1, rb) != rb) throw "Corrupted WBMP";
        }
        return true;
    } catch (const char* msg) {
        SetLastError(msg);
        return false;
    }
}

bool CRasterImageWBMP::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    const DWORD w = GetWidth(), h = GetHeight();
    if (GetBpp() != 1 || w >= 256 || h >= 256) {
        SetLastError("Can't save this image as WBMP");
        return false;
    }
    std::vector<BYTE> out = {0, 0};
    put_mbi(out, w);
    put_mbi(out, h);
    // 1 is white in the file: when entry 0 is the lighter one, the bits are inverted.
    RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
    const BYTE flip = CompareColors(&c0, &c1) > 0 ? 0xFF : 0x00;
    const size_t rb = (w + 7) / 8;
    for (DWORD y = 0; y < h; ++y) {
        const BYTE* row = GetBits(h - 1 - y);
        for (size_t i = 0; i < rb; ++i) out.push_back(BYTE(row[i] ^ flip));
        if (w & 7) out.back() &= BYTE(0xFF << (8 - (w & 7)));
    }
    if (hFile->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Can't save this image as WBMP");
        return false;
    }
    return true;
}
