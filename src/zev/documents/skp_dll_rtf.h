// Rich-text signs: the one sign's RTF document held in memory, its storage in the entity
// attributes "zev_sign" (compressed, hex-coded and cut into chunks), editing and making a sign
// through the rich-text dialog and its outside editor, and the sign's size from its picture.
#pragma once

#include <string>

#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/app/zev_host.h"

class cl_dialog_command;
class cl_dynamic_dialog;

// Characters of stored text in one attribute.
constexpr int RTF_CHUNK_SIZE = 400000;
// The largest document a sign holds (bytes), and so the most chunks a sign may claim.
constexpr int RTF_MAX_DOCUMENT = 1 << 28;
constexpr int RTF_MAX_CHUNKS = (2 * RTF_MAX_DOCUMENT + 64) / RTF_CHUNK_SIZE + 1;
// The attribute dictionary and the name under which the compressed text is hex-coded.
constexpr char RTF_DICTIONARY[] = "zev_sign";
constexpr char RTF_HEX_NAME[] = "Compressed RTF";
// The dialog in which a sign is edited.
constexpr char RTF_DIALOG_NAME[] = "vostools_get_rtf";
// The outside editor that edits the document and renders its picture.
constexpr char RTF_EDITOR_PROGRAM[] = "ZADudIVO.exe";
// Pictures of signs are taken at 192 pixels an inch.
constexpr double RTF_INCHES_PER_PIXEL = 0.005208333333333333;

class cl_rtf_data {
public:
    // Forgets the sign.
    void clear();
    // Reads the sign stored in the entity's attributes. False (with an error report) when a
    // chunk is missing, the stored text does not agree with its counts or does not decompress.
    bool get_chunks_from_sketchup(zev_host_value entity);
    // Stores the sign in the entity's attributes.
    bool store_chunks_in_sketchup(zev_host_value entity);
    // Takes a stored text as the entity holds it and makes the document from it; the part of
    // get_chunks_from_sketchup that does not speak to Ruby.
    bool set_from_stored_text(const std::string& stored, int string_length, bool is_compressed);
    // Reads the document file and prepares the stored text (compressed and hex-coded when that
    // halves it). Empties the document text afterwards.
    bool read_and_compress(const CString& document_file);
    // One chunk of the stored text; empty (with an error line) past its end.
    std::string get_chunk_from_buffer(int index) const;
    int chunk_count() const { return int((stored_text.size() + RTF_CHUNK_SIZE - 1) / RTF_CHUNK_SIZE); }

    std::string text;          // the RTF document
    int string_length = 0;     // its length in characters
    int buffer_length = 0;     // the length of the decoded compressed data after a read
    std::string stored_text;   // as stored: the RTF itself or the hex text of its compressed form
    int chunks = 0;
    bool compressed = false;
};

// The one sign of the process.
cl_rtf_data& get_rtf_data();

// Declares the sign settings with their defaults (kept in the profile).
void rtf_presets();
// The temporary document or picture of a sign: "<temp>RTF_<name><extension>".
CString rtf_temporary_file(const CString& sign_name, const char* extension);

// Edits the stored sign read before: true when the dialog accepted it (irtf_mode 1) and the
// document was read back.
bool edit_sign(const CString& sign_name, const CString& colour_text);
// Makes a new sign (try 1 starts afresh): true when the document was read and the files copied.
bool rtf_to_png(const CString& sign_name, COLORREF colour, int try_number);

// The dialog command of the sign dialog: "init", "update", "create".
int dc_kwodll_rtf_dlg(cl_dialog_command* command);
