// Pictures named by application and file: the loose file in the application's image folder
// against the member of its image archive, the fallback to the common application, and the
// archives kept open from call to call.
#include <sys/stat.h>

#include <optional>

#include "image/raster_codec_table.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zev/app/skp_dll_app.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_application_images.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/imaging/zev_hdr_convert.h"
#include "zev/imaging/zev_image_results.h"

namespace {

// The common application's name. An exact match picks the common archive object and ends the
// fallback chain of both loaders.
const CString common_application = "comm";

// Opens the archive in the object unless it is the one the object holds already.
void keep_archive_open(cl_zip_file& zip, const CString& archive, const CString& password)
{
    // Only the name is compared, so an archive already open under that name is reused whatever
    // password is passed. A different name closes nothing here and goes to open_zip.
    if (zip.m_zip_file_name != archive) zip.open_zip(archive, 1, password);
}

bool loose_files_allowed(const CString& application)
{
    if (application == "test") return true;
    // Outside "test", the global iapgn_use_zpl_only, read with default 0, turns loose files off
    // whenever it is nonzero.
    return get_global_variable_array().get_global_int("iapgn_use_zpl_only", false, 0) == 0;
}

std::optional<time_t> modification_time(const CString& path)
{
    struct stat st;
    // A missing or unreadable path gives nullopt rather than a time, and the callers treat that
    // case explicitly.
    if (stat(zev_os_path(path.GetString()).c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
}

// The loose file wins when it can be read and is newer than the archive (or the archive's
// status cannot be read).
bool loose_file_first(const CString& loose, const CString& archive)
{
    // The loose file must open for reading before its time matters. An unreadable loose file sends
    // the loader to the archive.
    FILE* f = zev_fopen(loose, "rb");
    if (!f) return false;
    fclose(f);
    std::optional<time_t> loose_time = modification_time(loose);
    if (!loose_time) return false;
    std::optional<time_t> archive_time = modification_time(archive);
    // The comparison is strict, so with equal times the archive wins. A missing archive lets any
    // readable loose file with a readable time win.
    return !archive_time || *loose_time > *archive_time;
}

CString last_three_lower(const CString& path)
{
    // These are just the last three characters, lowered: "photo.JPG" gives "jpg", but "a.jpeg"
    // gives "peg".
    CString ext = path.Right(3);
    ext.MakeLower();
    return ext;
}

}  // namespace

cl_zip_file& zev_image_zip_file(const CString& application)
{
    // Only the exact name "comm" gets the common object. Every other application shares the other
    // object, so alternating between two applications reopens the archive each time.
    bool common = application == common_application;
    if (cl_skp_dll_app* app = get_skp_dll_app()) return common ? app->comm_image_zip_file : app->appl_image_zip_file;
    // These function statics serve when there is no application object. They live for the rest of
    // the process.
    static cl_zip_file comm, appl;
    return common ? comm : appl;
}

int cl_ext_image::loose_type_of(const CString& path)
{
    // The last three letters name it; GIF goes to the guess.
    CString ext = last_three_lower(path);
    // GIF gets type 0, the same value passed for the loose file of any age below, which leaves the
    // type to load_small.
    if (ext == "gif") return 0;
    return int(raster_type_of_extension(ext.GetString(), RIMG_NAME_COMMON));
}

bool cl_ext_image::load_from_application(CString application, CString image, const char* zip_file, int wanted_width,
                                         int wanted_height)
{
    if (image.Find(".hdr") >= 0) ZTRACE("load_from_application: %s: %s", application.GetString(), image.GetString());
    // The check is made for the requested application and kept for every application of the
    // fallback chain.
    const bool loose_ok = loose_files_allowed(application);
    CString current = application;
    bool common_tried = false;
    // Each application is tried in this order: a loose file newer than the archive, the archive
    // member, then a loose file of any age. "Varnock" falls back to "VosTools", then to "comm"
    // once; "X" tries X then "comm"; "comm" tries only itself.
    for (;;) {
        CString loose = get_application_path("images", current, image);
        // A caller's non-empty zip_file is used for every application in the chain. Only the
        // default archive follows the current application.
        CString archive = zip_file && *zip_file ? CString(zip_file)
                                                : get_application_path("zip", current, current + "_images.zpl");
        if (loose_ok && loose_file_first(loose, archive)) {
            return load_small(loose, loose_type_of(loose), wanted_width, wanted_height);
        }
        cl_zip_file& zip = zev_image_zip_file(current);
        keep_archive_open(zip, archive, "");
        // A member counts as found only when open_member returns 0 and its length is nonzero, so
        // an empty member is treated as missing.
        if (zip.is_open() && zip.open_member(image, 1, "") == 0 && zip.m_length > 0) {
            load_small_buffer(reinterpret_cast<const BYTE*>(zip.m_buffer), zip.m_length, image, wanted_width,
                              wanted_height);
            zip.close_member();
            // The member is closed before this check. A member that exists but fails to decode
            // ends the whole search with no fallback.
            if (IsValid()) return true;
            ZNOTE("Image in zip file, but not loaded properly: %s %s", archive.GetString(), image.GetString());
            zev_note_load_reason(*this);
            return false;
        }
        zip.close_member();
        // Reached when the archive lacked the member, this accepts the loose file whatever its
        // age.
        if (loose_ok && does_file_exist(loose, "", 1)) return load_small(loose, 0, wanted_width, wanted_height);
        ZTRACE("IMAGE DOES NOT EXIST (yet): %s (%s)", loose.GetString(), current.GetString());
        if (current == "Varnock") {
            current = "VosTools";
            continue;
        }
        if (current == common_application || common_tried) break;
        common_tried = true;
        current = common_application;
    }
    ZNOTE("Image not found: %s: %s", application.GetString(), image.GetString());
    return false;
}

bool cl_fast_image::load_from_application(CString application, CString image, CString zip_file, CString password)
{
    const bool loose_ok = loose_files_allowed(application);
    // The suffix test ignores case, so ".MATLSTYLE" also counts as a material-style archive.
    const bool style_archive = ends_with_nocase(zip_file, ".matlstyle");
    CString current = application;
    for (;;) {
        CString loose = get_application_path("images", current, image);
        // A caller's archive is read only when it is a material-style archive; the default
        // archive only serves the comparison of file times.
        CString archive = !zip_file.IsEmpty() ? zip_file
                                              : get_application_folder() + "\\appl\\" + current + "\\" + current + "_images.zpl";
        if (loose_ok && loose_file_first(loose, archive)) {
            // The last three letters "hdr" route through the HDR converter; every other file goes
            // to Load.
            bool ok = last_three_lower(loose) == "hdr" ? convert_hdr_to_image(loose, this) : SUCCEEDED(Load(loose));
            if (ok) return true;
            // A newer loose file that fails to load does not end the search; the archive and the
            // plain load below are still tried.
            ZNOTE("Cannot load image from disk: %s", loose.GetString());
        }
        if (style_archive) {
            cl_zip_file& zip = zev_image_zip_file(current);
            keep_archive_open(zip, archive, password);
            // Found means the archive is open and open_member returned 0. A zero length still
            // counts as missing below.
            bool found = zip.is_open() && zip.open_member(image, 1, password) == 0;
            DWORD length = found ? zip.m_length : 0;
            ZTRACE("zip_file_for_image->length: %s %d", image.GetString(), int(length));
            if (length > 0) {
                cl_ext_image member;
                member.load_image_buffer(reinterpret_cast<const BYTE*>(zip.m_buffer), length, image);
                zip.close_member();
                if (!member.IsValid()) {
                    ZNOTE("Image in zip file, but not loaded properly: %s %s", archive.GetString(), image.GetString());
                    zev_note_load_reason(member);
                    return false;
                }
                const int w = int(member.GetWidth()), h = int(member.GetHeight());
                // Any picture already held is destroyed before Create builds the new one.
                if (!IsNull()) Destroy();
                // The copy is always 24-bit, whatever the member's depth, so any alpha in the
                // member is dropped.
                if (!Create(w, h, 24, 0)) return false;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Rows are read in reverse: with h = 4, row 0 here takes the member's row
                        // 3.
                        RGBQUAD c = member.GetPixelColor(x, h - 1 - y);
                        set_pixel(x, y, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
                    }
                return true;
            }
            zip.close_member();
        }
        // This plain Load also retries a newer loose file whose load failed above.
        if (loose_ok && SUCCEEDED(Load(loose))) return true;
        // This loader has no "Varnock" step: the requested application, then "comm", then failure.
        if (current == common_application) {
            ZNOTE("Image not found: appl: %s image: %s", application.GetString(), image.GetString());
            // The load reason is noted only when a loose Load was actually attempted.
            if (loose_ok) zev_note_load_reason(*this);
            return false;
        }
        current = common_application;
    }
}
