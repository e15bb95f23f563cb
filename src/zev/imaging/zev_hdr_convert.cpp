// HDR pictures: the kept thumbnail and its staleness, the outside converter, and the thumbnail
// made from the converted picture, into a cl_ext_image or a cl_fast_image.
#include "zev/imaging/zev_hdr_convert.h"

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wintime.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_sleep_dialog.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

constexpr DWORD converter_poll_ms = 5000;
// How much of an HDR file is read for its header and resolution line.
constexpr size_t radiance_header_limit = 65536;

struct hdr_paths {
    CString thumbnail_folder, image_folder, thumbnail, picture;
};

// The file name of a path without its folder and extension.
CString bare_name(const CString& path)
{
    int sep = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(sep + 1);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

hdr_paths paths_for(const CString& hdr_path)
{
    hdr_paths p;
    CString data = get_appdata_zev_folder();
    CString name = bare_name(hdr_path);
    p.thumbnail_folder = data + "\\" + ZEV_HDR_THUMBNAIL_FOLDER;
    p.image_folder = data + "\\" + ZEV_HDR_IMAGE_FOLDER;
    p.thumbnail = p.thumbnail_folder + "\\" + name + ".png";
    p.picture = p.image_folder + "\\" + name + ".png";
    zev_mkdir(p.thumbnail_folder);
    zev_mkdir(p.image_folder);
    return p;
}

// The time that stands for a file's creation: its modification time.
std::optional<time_t> file_time(const CString& path)
{
    struct stat st;
    if (stat(zev_os_path(path.GetString()).c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
}

// Whole minutes from b to a, truncated toward zero.
long long minutes_between(time_t a, time_t b) { return (static_cast<long long>(a) - static_cast<long long>(b)) / 60; }

bool exists(const CString& path)
{
    std::error_code ec;
    return std::filesystem::exists(zev_os_path(path.GetString()), ec);
}

void remove_file(const CString& path)
{
    std::error_code ec;
    std::filesystem::remove(zev_os_path(path.GetString()), ec);
}

void touch_now(const CString& path) { utime(zev_os_path(path.GetString()).c_str(), nullptr); }

// Whether the kept thumbnail may be used: made after the cut-off time and not older than the
// HDR file (the fast-image form asks for a whole minute after it).
bool thumbnail_is_good(const hdr_paths& p, const CString& hdr_path, bool strictly_after_hdr)
{
    std::optional<time_t> thumb = file_time(p.thumbnail);
    if (!thumb) return false;
    if (minutes_between(*thumb, time_t(get_thumbnail_cutoff_time().GetTime())) < 1) return false;
    std::optional<time_t> hdr = file_time(hdr_path);
    if (!hdr) return true;
    long long after = minutes_between(*thumb, *hdr);
    return strictly_after_hdr ? after >= 1 : after > -1;
}

// The size a Radiance picture's header gives: the number after X is its width, the number
// after Y its height, in either order. False, with the reason, for a file that cannot be read
// or does not start as a Radiance picture.
bool radiance_size(const CString& path, uint64_t& width, uint64_t& height, CString& why)
{
    FILE* f = zev_fopen(path.GetString(), "rb");
    if (!f) {
        why = "Can't open file " + path;
        return false;
    }
    std::string head(radiance_header_limit, '\0');
    head.resize(fread(head.data(), 1, head.size(), f));
    fclose(f);
    why = "Not a Radiance picture: " + path;
    // The header's lines end at an empty line; the resolution line follows it.
    const size_t blank = head.find("\n\n");
    if (head.rfind("#?", 0) != 0 || blank == std::string::npos) return false;
    const size_t end = head.find('\n', blank + 2);
    if (end == std::string::npos) return false;
    const std::string line = head.substr(blank + 2, end - blank - 2);
    char sign1 = 0, axis1 = 0, sign2 = 0, axis2 = 0, extra = 0;
    unsigned long long n1 = 0, n2 = 0;
    if (sscanf(line.c_str(), " %c%c %llu %c%c %llu %c", &sign1, &axis1, &n1, &sign2, &axis2, &n2, &extra) != 6) return false;
    const auto sign = [](char c) { return c == '+' || c == '-'; };
    if (!sign(sign1) || !sign(sign2) || !((axis1 == 'X' && axis2 == 'Y') || (axis1 == 'Y' && axis2 == 'X'))) return false;
    width = axis1 == 'X' ? n1 : n2;
    height = axis1 == 'Y' ? n1 : n2;
    return true;
}

// Runs the converter and loads what it wrote; the please-wait window shows meanwhile.
bool run_converter(const CString& hdr_path, const hdr_paths& p, cl_ext_image& converted)
{
    cl_language_handler& language = get_language_handler();
    CString message = language.translate_string("Creating HDRi Thumbnail image.") + "\n" +
                      language.translate_string("This may take a minute the first time.") + "\n" +
                      language.translate_string("Please wait...");
    cl_sleep_dialog wait(language.translate_string("HDRi Image"), message, nullptr);
    CString command = hdr_converter_command_line(get_LumivexBatch_exe(), hdr_path, p.picture);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<char> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    if (command.GetLength() > ZEV_HDR_MAX_COMMAND_LINE ||
        !CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr,
                        &startup, &process)) {
        ZERROR("Unable to start Pelgrin CONVERT_HDR: %s", command.GetString());
        wait.close();
        return false;
    }
    while (WaitForSingleObject(process.hProcess, converter_poll_ms) == WAIT_TIMEOUT) {
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ZTRACE("Iray CONVERT_HDR PROCESS STARTED");
    if (!exists(p.picture)) {
        ZERROR("Unable to load image Pelgrin HDR image:\n %s", p.picture.GetString());
        wait.close();
        return false;
    }
    bool loaded = converted.Load(p.picture, 0) && converted.IsValid() && converted.GetHeight() > 0;
    wait.close();
    if (!loaded) ZERROR("Unable to load image Pelgrin HDR image:\n %s", p.picture.GetString());
    return loaded;
}

}  // namespace

CString hdr_converter_command_line(const CString& program, const CString& hdr_path, const CString& picture_path)
{
    // Every path is quoted: the picture's folder has a blank in its name, and so have the
    // user's data folder and the program's folder as often as not.
    CString line;
    line.Format("\"%s\" %s \"%s\" TO: \"%s\"", program.GetString(), "CONVERT_HDR:", hdr_path.GetString(),
                picture_path.GetString());
    return line;
}

bool convert_hdr_to_image(CString hdr_path, cl_ext_image* image)
{
    if (!image) return false;
    hdr_paths p = paths_for(hdr_path);
    if (exists(p.thumbnail)) {
        bool remake = exists(get_temporary_directory() + "\\" + ZEV_HDR_REMAKE_MARKER);
        if (!remake && thumbnail_is_good(p, hdr_path, false)) return image->Load(p.thumbnail, RIMG_FORMAT_PNG);
        remove_file(p.thumbnail);
        remove_file(p.picture);
    }
    // The converted picture and its thumbnail, twice as wide as high, are held to the image's
    // bounds before the converter is started (its work grows with the picture's size), and the
    // converted picture is read under them.
    uint64_t width = 0, height = 0;
    CString why;
    if (!radiance_size(hdr_path, width, height, why)) {
        image->SetLastError(why.GetString());
        return false;
    }
    if (!image->SizeAllowed(width, height) || !image->SizeAllowed(2 * height, height)) return false;
    cl_ext_image converted;
    converted.SetDecodeBounds({image->GetDecodeBounds().max_side, 0, 0});
    if (!run_converter(hdr_path, p, converted)) return false;
    const long h = long(converted.GetHeight()), w = 2 * h;
    if (!image->Create(DWORD(w), DWORD(h), 24, RIMG_FORMAT_PNG)) return false;
    // Pixels beyond the converted picture read as its background colour.
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) image->SetPixelColor(x, y, converted.GetPixelColor(x, y), false);
    if (!image->save_typed(p.thumbnail, RIMG_FORMAT_PNG))
        ZERROR("Cannot write HDR thumbnail: %s", p.thumbnail.GetString());
    else
        touch_now(p.thumbnail);
    return true;
}

bool convert_hdr_to_image(CString hdr_path, cl_fast_image* image)
{
    if (!image) return false;
    hdr_paths p = paths_for(hdr_path);
    if (!does_folder_exist(p.thumbnail_folder)) ZDEVERROR("Cannot create dir: %s", p.thumbnail_folder.GetString());
    if (exists(p.thumbnail)) {
        if (thumbnail_is_good(p, hdr_path, true)) return SUCCEEDED(image->Load(p.thumbnail));
        remove_file(p.thumbnail);
        remove_file(p.picture);
    }
    cl_ext_image converted;
    if (!run_converter(hdr_path, p, converted)) return false;
    const int h = int(converted.GetHeight()), w = 2 * h;
    if (!image->IsNull()) image->Destroy();
    if (!image->Create(w, h, 24, 0)) return false;
    ZTRACE("cl_fast_image section");
    // The fast image counts rows from the top, the converted picture from the bottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBQUAD c = converted.GetPixelColor(x, h - 1 - y);
            image->set_pixel(x, y, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    if (FAILED(image->Save(p.thumbnail, ImageFormatPNG)))
        ZERROR("Cannot write HDR thumbnail: %s", p.thumbnail.GetString());
    else
        touch_now(p.thumbnail);
    return true;
}
