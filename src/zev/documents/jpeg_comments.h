// JPEG comments: the marker segments of a picture read into memory, its comment (COM segment)
// read or replaced, the EXIF segment replaced by a small one that keeps the picture's date, and
// the picture written back without touching its image data.
//
// Problems are trace lines naming the file: non-fatal EXIF problems as trace lines, fatal ones
// (the picture cannot be read or written) as developer error lines. A picture that cannot be
// rewritten is left exactly as it was: the new bytes go to a temporary file that replaces the
// picture only once it is whole.
#pragma once

#include <string>
#include <vector>

#include "jpeg_exif.h"
#include "platform/cstring.h"

// The longest comment written or read (characters).
constexpr int JPEG_MAX_COMMENT = 32767;

// Segment types besides the JPEG markers.
constexpr int JPEG_PSEUDO_IMAGE_DATA = 0x123;  // every byte after the start-of-scan header
constexpr int JPEG_PSEUDO_XMP = 4321;          // an APP1 segment holding XMP

constexpr int M_SOF0 = 0xC0;
constexpr int M_DHT = 0xC4;
constexpr int M_JPG = 0xC8;
constexpr int M_DAC = 0xCC;
constexpr int M_SOF15 = 0xCF;
constexpr int M_SOI = 0xD8;
constexpr int M_EOI = 0xD9;
constexpr int M_SOS = 0xDA;
constexpr int M_JFIF = 0xE0;
constexpr int M_EXIF = 0xE1;
constexpr int M_IPTC = 0xED;
constexpr int M_COM = 0xFE;

// The segments of one picture and what was read from them.
class cl_jpeg_sections {
public:
    struct section {
        int type = 0;
        size_t offset = 0;   // into the picture's bytes, when `own` is empty
        size_t size = 0;
        std::string own;     // a segment made here (comment, EXIF)
    };

    // Splits the picture's bytes into segments (the bytes are kept). False after a message.
    bool read_sections(std::string bytes, const CString& file_name);
    // The decoded comment of the first COM segment, with CR LF line ends; empty when none.
    const CString& get_comment() const { return m_comment; }
    const jpeg_image_info& get_info() const { return m_info; }
    const std::vector<section>& get_sections() const { return m_sections; }
    // The data of a segment (from its length bytes on; for the image data, the raw bytes).
    const BYTE* data(const section& s) const;

    // Puts the written EXIF segment first in place of the picture's first one. The date is the
    // picture's first EXIF date, else `now` ("YYYY:MM:DD HH:MM:SS").
    void replace_exif_segment(const std::string& now);
    // Makes the first COM segment hold the comment (cut to JPEG_MAX_COMMENT); inserts one as
    // the third segment when there is none. True when it changed. False in `ok` when the
    // picture has too few segments to take one.
    bool set_comment(const CString& comment, bool& ok);
    // The whole picture as it is to be written. False after a message when the image data was
    // not read.
    bool write_bytes(std::string& out) const;

    // The last fatal problem; empty when none.
    const CString& get_last_error() const { return m_last_error; }

private:
    void fatal(const char* text);
    void nonfatal(const char* text);
    static void exif_sink(void* context, const char* message);
    void decode_comment(const BYTE* data, size_t length);

    std::string m_bytes;
    std::vector<section> m_sections;
    bool m_have_all = false;
    bool m_comment_seen = false;
    CString m_comment;
    jpeg_image_info m_info;
    CString m_file;
    CString m_last_error;
};

// The comment of the picture (CR LF line ends); empty when it has none or cannot be read. Never
// changes the file.
CString read_jpeg_comment(const CString& file);
// Replaces the picture's comment (and its EXIF segment) and writes it back. True when the file
// now holds the comment; false, with the file as it was, when it could not be read or written.
bool write_jpeg_comment(const CString& file, const CString& comment);
// Both of the above in one pass over a file: reads it, and with `comment` not null writes it
// back changed. `info` and `read_comment` (either may be null) get what was read.
bool jpeg_process_file(const CString& file, const CString* comment, jpeg_image_info* info, CString* read_comment);
