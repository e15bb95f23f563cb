// The table of codecs behind the decode and encode dispatch, one entry per image type code.
#pragma once

#include <cstddef>

#include "image/raster_file.h"
#include "image/raster_image.h"

// Decodes the stream into the image with the codec of `type`; `guessing` is set while the
// dispatch tries every format for type 0.
typedef bool (*RasterDecodeFn)(CRasterImage& target, CRasterFile* stream, DWORD type, bool guessing);
// Encodes the image (which the codec object ghosts, never changes) to the stream.
typedef bool (*RasterEncodeFn)(CRasterImage& source, CRasterFile* stream, DWORD type);

// What a file name extension of a type is to the callers that take a type from a name.
enum : unsigned {
    RIMG_NAME_SAVED = 1,   // the platform image saves by this name
    RIMG_NAME_COMMON = 2,  // an everyday picture name: bmp, gif, jpg, jpeg, png
    RIMG_NAME_ALIAS = 4,   // a second name of the type that the shown image does not know
    RIMG_NAME_JAS = 8,     // a type of the JPEG-2000 family codec, found by guessing when loading
};

struct CRasterExtension {
    const char* name;  // lower case, without the dot; null ends the list
    unsigned flags;
};

struct CRasterCodecEntry {
    DWORD type;
    RasterDecodeFn decode;  // null: this library reads no such files
    RasterEncodeFn encode;  // null: this library writes no such files
    CRasterExtension extensions[5];
};

// The entry of a type code 1..RIMG_MAX_FORMAT; null when no codec for it is compiled in.
const CRasterCodecEntry* raster_codec_entry(DWORD type);

// The type whose extension the name is (any case, without the dot) among those with every flag
// of `required` and none of `excluded`; 0 for none.
DWORD raster_type_of_extension(const char* extension, unsigned required, unsigned excluded = 0);

// The codecs type 0 tries, in order, with the type code each is constructed with.
struct CRasterGuess {
    RasterDecodeFn decode;
    DWORD type;
};
const CRasterGuess* raster_guess_order(size_t* count);

// The usual decode and encode of a codec class C: C(type), C::Decode(CRasterFile*),
// C::Encode(CRasterFile*). Frames: the codec decodes the frame the image asks for.
template <class C, bool Frames = false>
bool raster_decode_with(CRasterImage& target, CRasterFile* stream, DWORD type, bool guessing)
{
    C codec(type);
    target.PrepareCodec(codec, guessing, Frames);
    bool ok = codec.Decode(stream);
    return target.FinishDecode(codec, ok, guessing, Frames);
}

template <class C>
bool raster_encode_with(CRasterImage& source, CRasterFile* stream, DWORD type)
{
    C codec(type);
    codec.Ghost(&source);
    bool ok = codec.Encode(stream);
    if (!ok) source.SetLastError(codec.GetLastError());
    return ok;
}
