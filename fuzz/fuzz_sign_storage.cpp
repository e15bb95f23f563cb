// Stored sign texts from outside: the hex decoder and the decompression behind it, as a sign read
// from a model's attributes goes through them. The first byte says whether the text is
// compressed, the next four the document length the model claims; the rest is the stored text.
#include <cstdint>
#include <string>

#include "zev/documents/skp_dll_rtf.h"
#include "zev/documents/zev_hex_encode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    bool compressed = data[0] & 1;
    int32_t length = int32_t(uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24);
    std::string stored(reinterpret_cast<const char*>(data + 5), size - 5);
    cl_rtf_data sign;
    if (sign.set_from_stored_text(stored, length, compressed) && !compressed && sign.text != stored) __builtin_trap();

    // The text as raw digits under the name, and a round trip of the coder.
    cl_hex_encode coder;
    coder.decode_hex_string(RTF_HEX_NAME, stored.data(), int(stored.size()));
    const char* text = coder.encode_hex_string(RTF_HEX_NAME, reinterpret_cast<const BYTE*>(stored.data()), int(stored.size()));
    cl_hex_encode back;
    if (!text || back.decode_hex_string(RTF_HEX_NAME, text) != int(stored.size()) ||
        (!stored.empty() && std::string(reinterpret_cast<const char*>(back.get_buffer()), stored.size()) != stored))
        __builtin_trap();
    return 0;
}
