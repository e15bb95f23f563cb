// Rich-text signs: the sign data and its chunked storage in the entity's attributes, and the
// two operations that edit a stored sign or make a new one through the sign dialog.
#include "skp_dll_rtf.h"

#include <zlib.h>

#include <algorithm>

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/winapp.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev_hex_encode.h"

namespace {

// Room the first guess of a decompressed document gets beyond its stored length.
constexpr size_t RTF_UNCOMPRESS_SLACK = 250000;

// Every setter and read in this file goes through this one array; the values read back after
// open_sign_dialog returns, such as irtf_mode and srtf_image_file, come through the same array.
cl_global_variable_array& store() { return get_global_variable_array(); }

// Each setter hands the array a pointer to its own local copy of the value, with SAVE_NONE as the
// save mode.
void set_int(const char* name, int value) { store().set_global_int(name, &value, SAVE_NONE); }
void set_double(const char* name, double value) { store().set_global_double(name, &value, SAVE_NONE); }
void set_text(const char* name, const CString& value) { store().set_global_String(name, value, SAVE_NONE); }
void set_colour(const char* name, COLORREF value) { store().set_global_COLORREF(name, &value, SAVE_NONE); }

// Every attribute goes into the RTF_DICTIONARY dictionary, the same one get_chunks_from_sketchup
// reads, by calling the entity's set_attribute with the dictionary name, key and value.
void set_attribute(cl_zev_host& host, zev_host_value entity, const char* key, zev_host_value value)
{
    zev_host_value args[3] = {host.host_text(RTF_DICTIONARY), host.host_text(key), value};
    host.call_method(entity, "set_attribute", 3, args);
}

// Inflates a zlib stream into a text that grows as needed, up to the document limit.
bool inflate_document(const BYTE* data, size_t size, size_t first_guess, std::string& out)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    // The stored length is only a hint: start from what the compressed bytes can plausibly
    // hold (deflate rarely passes 8:1 on text) and grow by doubling, so that a small record
    // claiming a huge document allocates nothing it cannot fill.
    const size_t plausible = std::max<size_t>(4096, size < RTF_MAX_DOCUMENT / 8 ? size * 8 : size_t(RTF_MAX_DOCUMENT));
    // Worked example: 1000 compressed bytes with a stored length of 40000 give a first guess of
    // 290000 and a plausible size of 8000, so inflating starts with 8000 bytes and doubles to
    // 16000, 32000 and so on, up to RTF_MAX_DOCUMENT.
    out.resize(std::min({first_guess, plausible, size_t(RTF_MAX_DOCUMENT)}));
    // A first guess of zero would leave inflate no room, so 4096 bytes is the floor.
    if (out.empty()) out.resize(4096);
    size_t used = 0;
    int status = Z_OK;
    for (;;) {
        // When the buffer is full it doubles, capped at RTF_MAX_DOCUMENT; once full at the cap the
        // loop stops, status is not Z_STREAM_END, and the call reports failure.
        if (used == out.size()) {
            if (out.size() >= size_t(RTF_MAX_DOCUMENT)) break;
            out.resize(std::min<size_t>(out.size() * 2, RTF_MAX_DOCUMENT));
        }
        // next_out is set again on every pass because resize may move the string's storage.
        z.next_out = reinterpret_cast<Bytef*>(&out[used]);
        z.avail_out = uInt(out.size() - used);
        status = inflate(&z, Z_NO_FLUSH);
        // The bytes written so far are counted from avail_out, which stays right across any
        // resize.
        used = out.size() - z.avail_out;
        // Stop at the end of the stream or on any error other than Z_BUF_ERROR, which only means
        // no progress was possible this pass.
        if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) break;
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream ends early
    }
    inflateEnd(&z);
    // The text is cut to the bytes produced; only a stream that reached its end returns true, and
    // the caller uses the text only then.
    out.resize(used);
    return status == Z_STREAM_END;
}

bool is_file(const CString& path) { return zev_access(path, 0) == 0; }

}  // namespace

// A function-local static gives one shared record, created on first use, for edit_sign, rtf_to_png
// and the chunk reads and writes.
cl_rtf_data& get_rtf_data()
{
    static cl_rtf_data data;
    return data;
}

// Called first by get_chunks_from_sketchup, so a read that fails its checks leaves no text from an
// earlier sign.
void cl_rtf_data::clear()
{
    text.clear();
    string_length = 0;
    buffer_length = 0;
    stored_text.clear();
    chunks = 0;
    compressed = false;
}

// stored_text is kept in both cases so store_chunks_in_sketchup can write the same chunks back;
// only the compressed case replaces string_length with the size actually inflated.
bool cl_rtf_data::set_from_stored_text(const std::string& stored, int length, bool is_compressed)
{
    stored_text = stored;
    string_length = length;
    compressed = is_compressed;
    if (!compressed) {
        // A negative length counts as 0 here, so it matches only an empty stored text.
        if (stored.size() != size_t(std::max(length, 0))) {
            ZERROR("Stored RTF text holds %d characters, not %d", int(stored.size()), length);
            return false;
        }
        text = stored;
        ZTRACE("rtf_String length: %d", string_length);
        return true;
    }
    cl_hex_encode coder;
    int bytes = coder.decode_hex_string(RTF_HEX_NAME, stored.data(), int(stored.size()));
    buffer_length = bytes;
    // The stored length plus RTF_UNCOMPRESS_SLACK is only a first guess; inflate_document still
    // limits it by the compressed size.
    size_t guess = size_t(std::clamp(length, 0, RTF_MAX_DOCUMENT)) + RTF_UNCOMPRESS_SLACK;
    std::string document;
    // A hex decode yielding no bytes fails without trying to inflate.
    bool ok = bytes > 0 && inflate_document(coder.get_buffer(), size_t(bytes), guess, document);
    ZTRACE("irtf_String_length: %d destlen: %d", length, int(document.size()));
    if (!ok) {
        ZERROR("Cannot uncompress RTF file");
        return false;
    }
    text = std::move(document);
    string_length = int(text.size());
    ZTRACE("rtf_String length: %d", string_length);
    return true;
}

// Reads the header counts, checks them, then joins chunks srtf_chunk_0 up to srtf_chunk_{count-1}
// in order before decoding them.
bool cl_rtf_data::get_chunks_from_sketchup(zev_host_value entity)
{
    clear();
    cl_zev_host* ruby = zev_host();
    if (!ruby) return false;
    int count = ruby->get_skp_attribute_int(entity, RTF_DICTIONARY, "irtf_chunks", 0);
    int length = ruby->get_skp_attribute_int(entity, RTF_DICTIONARY, "irtf_String_length", 0);
    bool is_compressed = ruby->get_skp_attribute_bool(entity, RTF_DICTIONARY, "brtf_compressed", false);
    ZTRACE("irtf_chunks: %d irtf_String_length: %d brtf_compressed: %d", count, length, is_compressed ? 1 : 0);
    // Counts outside these ranges stop the read before any chunk is fetched.
    if (count < 0 || count > RTF_MAX_CHUNKS || length < 0 || length > RTF_MAX_DOCUMENT) {
        ZERROR("The sign's stored counts are not valid: %d chunks, %d characters", count, length);
        return false;
    }
    std::string stored;
    for (int i = 0; i < count; ++i) {
        CString key;
        key.Format("srtf_chunk_%d", i);
        zev_host_value chunk = ruby->get_skp_attribute_value(entity, RTF_DICTIONARY, key, zev_host_nil());
        // A nil or non-string chunk stops the whole read; nothing partial is decoded.
        if (!ruby->is_string(chunk)) {
            ZERROR("The sign's chunk %d of %d is missing", i, count);
            return false;
        }
        const std::string bytes = ruby->string_bytes(chunk);
        // Example: with three chunks, the first two must hold exactly RTF_CHUNK_SIZE characters
        // and the last at most that many.
        long size = long(bytes.size());
        // Every chunk but the last is whole.
        if (size > RTF_CHUNK_SIZE || (i + 1 < count && size != RTF_CHUNK_SIZE)) {
            ZERROR("The sign's chunk %d of %d holds %ld characters", i, count, size);
            return false;
        }
        stored.append(bytes);
    }
    // chunks is set only after every chunk has passed its checks.
    chunks = count;
    return set_from_stored_text(stored, length, is_compressed);
}

std::string cl_rtf_data::get_chunk_from_buffer(int index) const
{
    // Example: when stored_text holds two and a half chunks, index 2 returns the final half-chunk
    // because substr stops at the end, and index 3 starts past the end and returns empty.
    size_t start = size_t(std::max(index, 0)) * RTF_CHUNK_SIZE;
    if (index < 0 || start >= stored_text.size()) {
        ZERROR("Cannot get chunk: %d size: %d buffer_length: %d", index, RTF_CHUNK_SIZE, int(stored_text.size()));
        return std::string();
    }
    return stored_text.substr(start, RTF_CHUNK_SIZE);
}

// The three header attributes are written before the chunks; get_chunks_from_sketchup checks each
// chunk against irtf_chunks.
bool cl_rtf_data::store_chunks_in_sketchup(zev_host_value entity)
{
    chunks = chunk_count();
    ZTRACE("irtf_String_length: %d stored_string_length: %d CHUNK_SIZE: %d irtf_chunks: %d", string_length,
           int(stored_text.size()), RTF_CHUNK_SIZE, chunks);
    cl_zev_host* host = zev_host();
    if (!host) return false;
    set_attribute(*host, entity, "irtf_chunks", host->host_int(chunks));
    set_attribute(*host, entity, "irtf_String_length", host->host_int(string_length));
    set_attribute(*host, entity, "brtf_compressed", host->host_bool(compressed));
    for (int i = 0; i < chunks; ++i) {
        CString key;
        key.Format("srtf_chunk_%d", i);
        std::string chunk = get_chunk_from_buffer(i);
        set_attribute(*host, entity, key, host->host_bytes(chunk.data(), chunk.size()));
    }
    return true;
}

// Reads at most RTF_MAX_DOCUMENT characters and compresses them at the best level. The hex form is
// kept only when it saves at least half: 10000 characters packed to 3000 bytes are stored as hex,
// but packed to 6000 bytes the raw text is stored.
bool cl_rtf_data::read_and_compress(const CString& document_file)
{
    std::string document;
    if (!zev_read_file(document_file, document, RTF_MAX_DOCUMENT)) {
        ZERROR("Cannot read RTF file: %s", document_file.GetString());
        return false;
    }
    text = std::move(document);
    string_length = int(text.size());
    // compressBound gives the worst-case output size, so compress2 cannot run out of room; size is
    // then updated in place to the bytes actually written.
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    int status = compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                           uLong(text.size()), Z_BEST_COMPRESSION);
    ZTRACE("READ AND COMPRESS: destlen: %d sourcelen: %d", int(size), string_length);
    if (status != Z_OK) {
        ZERROR("Cannot compress RTF file");
        return false;
    }
    if (size <= uLongf(string_length >> 1)) {
        cl_hex_encode coder;
        const char* hex = coder.encode_hex_string(RTF_HEX_NAME, reinterpret_cast<const BYTE*>(packed.data()), int(size));
        if (!hex) return false;
        stored_text.assign(hex, size_t(coder.get_text_size() - 1));
        compressed = true;
    } else {
        stored_text = text;
        compressed = false;
    }
    // buffer_length holds the compressed byte count even when the raw text is stored.
    buffer_length = int(size);
    ZTRACE("brtf_compressed: %d stored_String length: %d", compressed ? 1 : 0, int(stored_text.size()));
    // After this only stored_text holds the document; text is filled again by
    // set_from_stored_text.
    text.clear();
    return true;
}

// Gives the sign's settings their defaults, all with SAVE_PROFILE: a scale of 1 printed to 4 in
// the model, units 0 and 1, three switches off, and orientation 1.
void rtf_presets()
{
    cl_global_variable_array& s = store();
    int zero = 0, one = 1;
    BYTE no = 0;
    s.preset_global_double("rrtf_sign_offset", SAVE_PROFILE, 1.0, 0, 0, false, 0);
    s.preset_global_double("rrtf_prtout_val", SAVE_PROFILE, 1.0, 0, 0, false, 0);
    // The model side of the scale ("1 inch printed is 4 feet in the model").
    s.preset_global_double("rrtf_skpout_val", SAVE_PROFILE, 4.0, 0, 0, false, 0);
    s.preset_global_int("irtf_prtout_unit", SAVE_PROFILE, &zero, 0, 0, false, 0);
    s.preset_global_int("irtf_skpout_unit", SAVE_PROFILE, &one, 0, 0, false, 0);
    s.preset_global_bool("brtf_override_scale", SAVE_PROFILE, &no, 0, 0, false, 0);
    s.preset_global_bool("brtf_always_face", SAVE_PROFILE, &no, 0, 0, false, 0);
    s.preset_global_bool("brtf_glue", SAVE_PROFILE, &no, 0, 0, false, 0);
    s.preset_global_int("irtf_sign_orientation", SAVE_PROFILE, &one, 0, 0, false, 0);
}

// A sign's .rtf and .png share one base: the temporary directory, then "RTF_", then the sign name
// passed through make_valid_file_name, then the extension.
CString rtf_temporary_file(const CString& sign_name, const char* extension)
{
    return zev_format("%sRTF_%s%s", get_temporary_directory().GetString(), make_valid_file_name(sign_name).GetString(),
                      extension);
}

namespace {

// The editor's options: the four numbers and the four binary blocks kept as hex texts.
struct editor_number {
    const char* section;
    const char* entry;
    const char* setting;
};
// Each entry copies one integer setting to the editor's profile under its section and entry.
const editor_number k_editor_numbers[] = {
    {"Options", "WordSel", "irtf_wordsel"},
    {"Options", "Units", "irtf_szunits"},
    {"Options", "Maximized", "irtf_maximized"},
    {"RTF", "Wrap", "irtf_wordwrap"},
};
struct editor_block {
    const char* section;
    const char* entry;
    const char* setting;
    const char* hex_name;
};
// Each block is kept as a hex text in its setting and decoded with its hex name before being
// written as binary.
const editor_block k_editor_blocks[] = {
    {"Options", "FrameRect", "srtf_szFrameRect", "sFrameRect"},
    {"Options", "PageMargin", "srtf_szPageMargin", "sPageMargin"},
    {"RTF", "Layout2", "srtf_szRTF_Layout1", "sRTF_Layout1"},
    {"RTF", "LayoutAux2", "srtf_szRTF_Layout2", "sRTF_Layout2"},
};

// Both fall back to an empty text when there is no application object or the field is unset.
const char* registry_key() { return AfxGetApp() && AfxGetApp()->m_pszRegistryKey ? AfxGetApp()->m_pszRegistryKey : ""; }
const char* profile_name() { return AfxGetApp() && AfxGetApp()->m_pszProfileName ? AfxGetApp()->m_pszProfileName : ""; }

// Hands the options kept with the model to the editor, when all four blocks are known.
void write_editor_options()
{
    // All or nothing: if any block setting is empty, not even the numbers are written.
    for (const editor_block& b : k_editor_blocks)
        if (store().get_global_String(b.setting, false, 0).IsEmpty()) return;
    for (const editor_number& n : k_editor_numbers)
        zev_app_profile_write_int(registry_key(), profile_name(), n.section, n.entry,
                                  store().get_global_int(n.setting, false, 0));
    for (const editor_block& b : k_editor_blocks) {
        cl_hex_encode coder;
        int bytes = coder.decode_hex_string(b.hex_name, store().get_global_String(b.setting, false, 0));
        // A block that decodes to no bytes is skipped on its own; the others are still written.
        if (bytes > 0)
            zev_app_profile_write_binary(registry_key(), profile_name(), b.section, b.entry, coder.get_buffer(), UINT(bytes));
    }
}

// Reads the whole file, then writes it atomically; false if either step fails.
bool copy_file(const CString& from, const CString& to)
{
    std::string bytes;
    return zev_read_file(from, bytes) && zev_write_file_atomic(to, bytes);
}

// Returns 0 without an application object; callers ignore the result and read the outcome from
// irtf_mode and the files.
int open_sign_dialog()
{
    cl_skp_dll_app* app = get_skp_dll_app();
    return app ? app->do_load_dialog(RTF_DIALOG_NAME, "", "") : 0;
}

// The picture's new name when the user renamed the sign, else empty.
CString renamed_file(const CString& current, const char* extension)
{
    // Example: if the new name leads to the same path as current apart from case or surrounding
    // spaces, nothing is renamed and the result is empty.
    CString name = store().get_global_String("srtf_new_component_name", false, 0);
    name.Trim();
    if (name.IsEmpty()) return CString();
    CString renamed = rtf_temporary_file(name, extension);
    CString a = renamed, b = current;
    a.Trim();
    b.Trim();
    a.MakeLower();
    b.MakeLower();
    return a == b ? CString() : renamed;
}

}  // namespace

// Writes the sign's current text to a temporary .rtf, runs the dialog, and on acceptance re-reads
// and compresses the edited file. Any picture under a new name is copied, and the old picture
// stays in place.
bool edit_sign(const CString& sign_name, const CString& colour_text)
{
    cl_rtf_data& data = get_rtf_data();
    rtf_presets();
    set_colour("crtf_back_color", get_color_from_string(colour_text));
    set_int("in_edit_dialog", 1);
    CString document = rtf_temporary_file(sign_name, ".rtf");
    set_text("srtf_file", document);
    // The form !(x > 0) also resets a NaN, not only zero or negative values.
    if (!(store().get_global_double("rrtf_prtout_val", false, 0) > 0)) set_double("rrtf_prtout_val", 1.0);
    if (!(store().get_global_double("rrtf_skpout_val", false, 0) > 0)) {
        set_double("rrtf_skpout_val", 4.0);
        set_int("irtf_skpout_unit", 1);
    }
    // The editor's options are handed over before the document is written and the dialog opens.
    write_editor_options();

    // irtf_mode starts at 0 so that only a dialog run that sets it to 1 counts as accepted.
    zev_remove(document);
    set_int("irtf_mode", 0);
    set_int("irtf_try", 1);
    if (!zev_write_file_atomic(document, data.text)) {
        ZERROR("Could not write temporary RTF file: %s", document.GetString());
        return false;
    }
    open_sign_dialog();

    CString picture = store().get_global_String("srtf_image_file", false, 0);
    // On any other outcome both temporary files are removed and the edit fails.
    if (store().get_global_int("irtf_mode", false, 0) != 1) {
        zev_remove(document);
        zev_remove(picture);
        return false;
    }
    if (!is_file(document)) return false;
    CString renamed = renamed_file(picture, ".png");
    if (is_file(picture) && !renamed.IsEmpty()) {
        if (!copy_file(picture, renamed)) {
            ZERROR("Cannot copy RTF image file: %s\nto:\n%s", picture.GetString(), renamed.GetString());
            return false;
        }
        set_text("srtf_image_file", renamed);
    }
    // The result depends on re-reading the edited document; it also replaces the record's
    // stored_text.
    return data.read_and_compress(document);
}

// Renders the sign through the dialog without editing. On the first try the old temporary files
// and the four sizes are cleared. On a rename the picture and document are copied to the new names
// and the old files removed.
bool rtf_to_png(const CString& sign_name, COLORREF colour, int try_number)
{
    cl_rtf_data& data = get_rtf_data();
    set_colour("crtf_back_color", colour);
    CString picture = rtf_temporary_file(sign_name, ".png");
    CString document = rtf_temporary_file(sign_name, ".rtf");
    set_text("srtf_image_file", picture);
    set_text("srtf_file", document);
    rtf_presets();
    set_int("in_edit_dialog", 0);
    // Later tries keep the files and sizes from the earlier try.
    if (try_number == 1) {
        zev_remove(picture);
        zev_remove(document);
        for (const char* name : {"rrtf_img_width", "rrtf_img_height", "rrtf_sign_width", "rrtf_sign_height"})
            set_double(name, 0.0);
    }
    set_int("irtf_try", try_number);
    open_sign_dialog();

    // Fails when the dialog left no document or it cannot be read and compressed.
    if (!is_file(document) || !data.read_and_compress(document)) return false;
    CString new_picture = renamed_file(picture, ".png");
    if (is_file(picture) && !new_picture.IsEmpty()) {
        // Trimmed the same way as in renamed_file, so the new document shares its base with the
        // new picture.
        CString new_name = store().get_global_String("srtf_new_component_name", false, 0);
        new_name.Trim();
        CString new_document = rtf_temporary_file(new_name, ".rtf");
        if (!copy_file(picture, new_picture)) {
            ZERROR("Cannot copy RTF image file: %s\nto:\n%s", picture.GetString(), new_picture.GetString());
            return false;
        }
        zev_remove(picture);
        set_text("srtf_image_file", new_picture);
        if (!copy_file(document, new_document)) {
            ZERROR("Cannot copy RTF file: %s\nto:\n%s", document.GetString(), new_document.GetString());
            return false;
        }
        zev_remove(document);
        set_text("srtf_file", new_document);
    }
    return true;
}
