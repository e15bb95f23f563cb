// The checked load and save of the image operations.
#include "zev/imaging/zev_image_results.h"

#include <cerrno>
#include <cstring>

#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_fast_image.h"

bool zev_load_operation_image(cl_fast_image& image, const CString& file)
{
    if (file.IsEmpty()) return false;
    if (FAILED(image.Load(file.GetString()))) return false;
    return image.GetWidth() >= 1 && image.GetHeight() >= 1;
}

bool zev_save_operation_image(const cl_fast_image& image, const CString& file, zev_image_file_type type)
{
    if (image.IsNull()) {
        ZERROR("Could not save image: %s\nThere is no picture to save.", file.GetString());
        return false;
    }
    errno = 0;
    if (SUCCEEDED(image.Save(file.GetString(), type))) return true;
    const int error = errno;
    ZERROR("Could not save image: %s\n%s", file.GetString(),
           error ? std::strerror(error) : "No encoder writes pictures of this file type.");
    return false;
}
