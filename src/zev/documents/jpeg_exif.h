// The image-information record of a JPEG picture and the EXIF reader that fills it (both byte
// orders, sub-directories, GPS and one maker's notes), with the small EXIF segment the comment
// writer puts in place of the picture's own.
#pragma once

#include <cstddef>
#include <string>

#include "platform/wintypes.h"

// Limits of the record's texts (characters, without the terminating zero).
constexpr int JPEG_INFO_FILE_NAME = 259;
constexpr int JPEG_INFO_CAMERA_TEXT = 31;
constexpr int JPEG_INFO_DATE_TEXT = 19;
constexpr int JPEG_INFO_COMMENT = 32767;
constexpr int JPEG_INFO_MAX_DATE_TAGS = 10;
constexpr int JPEG_INFO_GPS_TEXT = 31;

// Directories nested below the first one that the reader follows.
constexpr int EXIF_MAX_NESTING = 4;
// Values one entry may hold.
constexpr unsigned EXIF_MAX_COMPONENTS = 0x10000;

// The size of the EXIF segment the writer makes (its length field included).
constexpr int EXIF_WRITTEN_SEGMENT_SIZE = 134;

struct jpeg_image_info {
    std::string file_name;
    std::string camera_make;
    std::string camera_model;
    std::string date_time;  // "YYYY:MM:DD HH:MM:SS"
    int date_tag_count = 0;
    unsigned date_tag_offsets[JPEG_INFO_MAX_DATE_TAGS] = {};
    int orientation = 0;
    int orientation_count = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    int bits_per_sample = 0;
    int flash = -1;
    double focal_length = 0;
    int focal_length_35mm = 0;
    double exposure_time = 0;
    double aperture = 0;
    double distance = 0;
    double ccd_width = 0;
    double exposure_bias = 0;
    int white_balance = -1;
    int light_source = 0;
    int metering_mode = -1;
    int exposure_program = 0;
    int exposure_mode = 0;
    int iso_equivalent = 0;
    double digital_zoom = 0;
    unsigned thumbnail_offset = 0;
    unsigned thumbnail_size = 0;
    bool thumbnail_at_end = false;
    std::string comment;  // the picture's comment as the record keeps it (see decode_info_comment)
    int comment_wide_chars = 0;
    std::string gps_latitude;   // "N 40d 26m 46s"
    std::string gps_longitude;
    std::string gps_altitude;   // " 12.00m" or "-3.50m"
    bool has_gps = false;

    // Back to the state of a new file (flash, metering mode and white balance -1).
    void clear() { *this = jpeg_image_info(); }
};

// Where the reader's messages go: each non-fatal problem of an EXIF block, as its text.
typedef void (*exif_message_sink)(void* context, const char* message);

// Reads the EXIF segment (its data from the two length bytes on, `length` bytes) into the
// record. Problems are told to the sink and parsing goes on or skips the faulty part; it never
// reads outside the segment.
void parse_exif_segment(const BYTE* data, size_t length, jpeg_image_info& info, exif_message_sink sink,
                        void* context);

// The EXIF segment the writer puts first: Intel byte order, the date (19 characters, padded
// with zeros) in DateTime and DateTimeOriginal, and an empty thumbnail directory.
std::string make_written_exif_segment(const std::string& date_time);
