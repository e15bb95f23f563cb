// Decoding and encoding dispatch: buffers, C streams, byte streams and named files.
#include <cstring>
#include <string>

#include "image/raster_codec_table.h"
#include "image/raster_file.h"
#include "image/raster_image.h"
#include "platform/paths.h"

namespace {
const char DECODE_UNKNOWN[] = "Decode: Unknown or wrong format";
const char DECODE_NOT_AVAILABLE[] = "Decode: Format not available";
const char ENCODE_UNKNOWN[] = "Encode: Unknown format";
const char ENCODE_NOT_AVAILABLE[] = "Encode: Format not available";
}  // namespace

// Checks the range only: a type code in range may still have no table row, which Decode and Encode
// report as not available rather than unknown.
bool CRasterImage::IsKnownType(DWORD imagetype)
{
    return imagetype >= 1 && imagetype <= RIMG_MAX_FORMAT;
}

bool CRasterImage::CanDecode(DWORD imagetype)
{
    const CRasterCodecEntry* e = raster_codec_entry(imagetype);
    return e && e->decode;
}

bool CRasterImage::CanEncode(DWORD imagetype)
{
    const CRasterCodecEntry* e = raster_codec_entry(imagetype);
    return e && e->encode;
}

// While guessing, the codec gets a full copy of the target's info. Otherwise it gets only the
// frame, and only for codecs that handle frames. The decode bounds go across in every case.
void CRasterImage::PrepareCodec(CRasterImage& codec, bool guessing, bool frames) const
{
    if (guessing) codec.CopyInfo(*this);
    else if (frames) codec.SetFrame(GetFrame());
    codec.decode_bounds = decode_bounds;
}

// Success needs both the codec's result and a valid picture, which is then moved into this image.
// While guessing, no error is recorded, so the dispatch's own message stands after the last try.
bool CRasterImage::FinishDecode(CRasterImage& codec, bool ok, bool guessing, bool frames)
{
    if (ok && codec.IsValid()) {
        Transfer(codec);
        return true;
    }
    if (!guessing) {
        SetLastError(codec.GetLastError()[0] ? codec.GetLastError() : DECODE_UNKNOWN);
        // The frame count the codec found is kept even though the decode failed.
        if (frames) info.nNumFrames = codec.info.nNumFrames;
    }
    return false;
}

bool CRasterImage::Decode(BYTE* buffer, DWORD size, DWORD imagetype)
{
    // The memory file reads the caller's block in place and never frees it.
    CRasterMemFile file(buffer, size);
    if (!buffer) file.Open();
    return Decode(&file, imagetype);
}

bool CRasterImage::Decode(FILE* stream, DWORD imagetype)
{
    CRasterIOFile file(stream);
    return Decode(&file, imagetype);
}

bool CRasterImage::Decode(CRasterFile* stream, DWORD imagetype)
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    if (imagetype == RIMG_FORMAT_UNKNOWN) {
        // Every guess starts from this position: the stream is sought back after each failed
        // codec, the last one included.
        long pos = stream->Tell();
        size_t n = 0;
        const CRasterGuess* order = raster_guess_order(&n);
        for (size_t i = 0; i < n; ++i) {
            if (order[i].decode(*this, stream, order[i].type, true)) return true;
            stream->Seek(pos, 0);
        }
        SetLastError(DECODE_UNKNOWN);
        return false;
    }
    // Checked before the table, so a code outside 1..RIMG_MAX_FORMAT reads as unknown and a code
    // with no compiled codec reads as not available.
    if (!IsKnownType(imagetype)) {
        SetLastError(DECODE_UNKNOWN);
        return false;
    }
    const CRasterCodecEntry* e = raster_codec_entry(imagetype);
    if (!e || !e->decode) {
        SetLastError(DECODE_NOT_AVAILABLE);
        return false;
    }
    return e->decode(*this, stream, imagetype, false);
}

bool CRasterImage::Encode(FILE* stream, DWORD imagetype)
{
    CRasterIOFile file(stream);
    return Encode(&file, imagetype);
}

bool CRasterImage::Encode(CRasterFile* stream, DWORD imagetype)
{
    if (!IsKnownType(imagetype)) {
        SetLastError(ENCODE_UNKNOWN);
        return false;
    }
    const CRasterCodecEntry* e = raster_codec_entry(imagetype);
    if (!e || !e->encode) {
        SetLastError(ENCODE_NOT_AVAILABLE);
        return false;
    }
    return e->encode(*this, stream, imagetype);
}

// Inverted sense: true means the encode must stop, for a null stream or an image with no pixel
// data, and the reason is set.
bool CRasterImage::EncodeSafeCheck(CRasterFile* stream)
{
    if (!stream) {
        SetLastError("null file handler");
        return true;
    }
    if (!pDib) {
        SetLastError("null image!!!");
        return true;
    }
    return false;
}

bool CRasterImage::Load(const char* filename, DWORD imagetype)
{
    if (!filename) return false;
    auto cannot_open = [&] {
        std::string text = std::string("Can't open file ") + filename;
        SetLastError(text.c_str());
        return false;
    };
    // A known type is tried first. A failure to open returns at once, but a failed decode falls
    // through to guessing on a freshly opened file.
    if (IsKnownType(imagetype)) {
        FILE* fp = zev_fopen(filename, "rb");
        if (!fp) return cannot_open();
        bool ok = Decode(fp, imagetype);
        fclose(fp);
        if (ok) return true;
    }
    // Guessing overwrites the last error, so the typed decode's message is kept here and restored
    // if guessing also fails.
    std::string typed_error = info.szLastError;
    FILE* fp = zev_fopen(filename, "rb");
    if (!fp) return cannot_open();
    bool ok = Decode(fp, RIMG_FORMAT_UNKNOWN);
    fclose(fp);
    // For type 0 or an unknown code, the result of guessing and its message are final.
    if (ok || !IsKnownType(imagetype)) return ok;
    SetLastError(typed_error.c_str());
    return false;
}

bool CRasterImage::Save(const char* filename, DWORD imagetype)
{
    if (!filename) return false;
    // Encoded straight into a file under a temporary name, which is renamed into place when all
    // went well: no copy of the whole file is held in memory.
    return zev_write_file_atomic_with(filename, [&](FILE* f) {
        CRasterIOFile file(f);
        return Encode(&file, imagetype);
    });
}
