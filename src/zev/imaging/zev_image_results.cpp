// The checked load and save of the image operations.
#include "zev/imaging/zev_image_results.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "image/raster_image.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

// The prefetch of the operation running on this thread, if any.
thread_local zev_image_prefetch* current_prefetch = nullptr;

}  // namespace

struct zev_image_prefetch::Entry {
    CString file;
    std::future<std::unique_ptr<CRasterImage>> decoded;
};

// The prefetch active before this one is kept in m_outer, so that the destructor can restore it.
zev_image_prefetch::zev_image_prefetch(const std::vector<CString>& files) : m_outer(current_prefetch)
{
    for (const CString& file : files) {
        // Empty names are skipped, and a file named twice is decoded only once.
        if (file.IsEmpty()) continue;
        bool again = false;
        for (const auto& e : m_entries) again = again || e->file == file;
        if (again) continue;
        auto entry = std::make_unique<Entry>();
        entry->file = file;
        // The thread gets its own copy of the name as a std::string.
        const std::string name = file.GetString();
        entry->decoded = std::async(std::launch::async, [name]() -> std::unique_ptr<CRasterImage> {
            auto raster = std::make_unique<CRasterImage>();
            // A failed decode yields null, so take gives null and the load falls back to reading
            // the file.
            if (!CImage::Decode(name.c_str(), *raster)) return nullptr;
            return raster;
        });
        m_entries.push_back(std::move(entry));
    }
    // This becomes the thread's prefetch only after every decode has started. Prefetches must
    // therefore end in the reverse order of their creation.
    current_prefetch = this;
}

zev_image_prefetch::~zev_image_prefetch()
{
    for (auto& e : m_entries)
        if (e->decoded.valid()) e->decoded.wait();
    current_prefetch = m_outer;
}

std::unique_ptr<CRasterImage> zev_image_prefetch::take(const CString& file)
{
    for (auto& e : m_entries)
        if (e->file == file && e->decoded.valid()) return e->decoded.get();
    return nullptr;
}

bool zev_load_operation_image(cl_fast_image& image, const CString& file)
{
    if (file.IsEmpty()) return false;
    std::unique_ptr<CRasterImage> decoded = current_prefetch ? current_prefetch->take(file) : nullptr;
    // With nothing prefetched, the file is read and decoded here as usual.
    if (decoded ? FAILED(image.load_decoded(*decoded, file.GetString())) : FAILED(image.Load(file.GetString())))
        return false;
    return image.GetWidth() >= 1 && image.GetHeight() >= 1;
}

void zev_note_load_reason(const CImage& image)
{
    if (!image.GetLoadError().empty()) ZNOTE("Reason: %s", image.GetLoadError().c_str());
}

void zev_note_load_reason(const CRasterImage& image)
{
    if (*image.GetLastError()) ZNOTE("Reason: %s", image.GetLastError());
}

namespace {

// Saves the picture; 0 when it is written, else the reason's error number (-1: no encoder).
int save_picture(const cl_fast_image& image, const CString& file, zev_image_file_type type)
{
    // errno is cleared so that a value left over from earlier is not reported as this save's
    // reason.
    errno = 0;
    if (SUCCEEDED(image.Save(file.GetString(), type))) return 0;
    // A failure that sets no errno is reported as -1, the no-encoder case.
    return errno ? errno : -1;
}

bool report(const CString& file, int error)
{
    if (error == 0) return true;
    ZERROR("Could not save image: %s\n%s", file.GetString(),
           error > 0 ? std::strerror(error) : "No encoder writes pictures of this file type.");
    return false;
}

}  // namespace

bool zev_save_operation_image(const cl_fast_image& image, const CString& file, zev_image_file_type type)
{
    if (image.IsNull()) {
        ZERROR("Could not save image: %s\nThere is no picture to save.", file.GetString());
        return false;
    }
    return report(file, save_picture(image, file, type));
}

row_bands zev_row_bands(int rows)
{
    // Fewer rows than this in a band and the threads cost more than they save.
    constexpr int min_band_rows = 64;
    constexpr int max_bands = 8;
    // A negative row count is treated as 0.
    return row_bands::worth(std::max(rows, 0), min_band_rows, max_bands);
}

void zev_for_row_bands(const row_bands& bands, const std::function<void(int band, int first, int end)>& body)
{
    // The row bounds from row_bands are narrowed from int64_t to int for the body.
    bands.run([&body](int band, int64_t first, int64_t end) { body(band, int(first), int(end)); });
}

void zev_for_row_bands(int rows, const std::function<void(int band, int first, int end)>& body)
{
    zev_for_row_bands(zev_row_bands(rows), body);
}

std::vector<bool> zev_save_operation_images(const std::vector<zev_image_to_save>& pictures)
{
    // Encoding is most of the cost of a large picture, and each is encoded on its own; the
    // traces are written here, on the calling thread, after all are done.
    std::vector<std::future<int>> saves;
    for (const zev_image_to_save& p : pictures)
        saves.push_back(std::async(std::launch::async, [&p] {
            return p.image->IsNull() ? EINVAL : save_picture(*p.image, p.file, GUID_NULL_IMAGE_TYPE);
        }));
    std::vector<bool> written;
    // The results are collected in the given order, so traces appear in that order, and this waits
    // for each save.
    for (size_t i = 0; i < pictures.size(); ++i) written.push_back(report(pictures[i].file, saves[i].get()));
    return written;
}
