// The thumbnail of a model file: the preview picture the file carries, written to an image file.
#include "platform/gdi.h"
#include "platform/shell_thumbnail.h"
#include "skp_ruby_call.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"

// True when the model file exists; *bitmap receives its preview picture, fitted within
// width x height, when the file carries one (null otherwise). The caller deletes the bitmap.
bool get_skp_thumbnail(HBITMAP* bitmap, CString file, int width, int height)
{
    *bitmap = nullptr;
    if (!does_file_exist(file, "Thumbnail file", 1)) return false;
    int cut = file.ReverseFind('\\');
    ZTRACE("get_skp_thumbnail sfile: %s spath: %s", (cut >= 0 ? file.Mid(cut + 1) : file).GetString(),
           (cut >= 0 ? file.Left(cut) : CString()).GetString());
    *bitmap = zev_extract_file_thumbnail(file, width, height);
    if (!*bitmap) ZDEVERROR("No preview picture in: %s", file.GetString());
    return true;
}

// call-seq: dll_call_get_skp_thumbnail(model_file, image_file, width, height) -> true or false
//
// Writes the preview picture of the model file, fitted within width x height, into the image
// file in the format of its extension. True when the image file was written; false when the
// model file is missing or carries no picture, or the image file's extension names no format
// the image library writes.
static VALUE dll_call_get_skp_thumbnail(VALUE self, VALUE model_file, VALUE image_file, VALUE width, VALUE height)
{
    return ZUZE_CALL(dll_call_get_skp_thumbnail, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString model = r.value_to_string(model_file);
        CString image = r.value_to_string(image_file);
        int w = r.value_to_int(width);
        int h = r.value_to_int(height);
        HBITMAP bitmap = nullptr;
        get_skp_thumbnail(&bitmap, model, w, h);
        bool written = false;
        if (bitmap) {
            cl_ext_image picture;
            picture.CreateFromHBITMAP(bitmap);
            DeleteObject(bitmap);
            written = picture.IsValid() && picture.save_typed(image, 0);
            if (!written) ZDEVERROR("Cannot write the thumbnail: %s", image.GetString());
        }
        return cl_ruby::bool_to_value(written);
    });
}
ZEV_RUBY_METHOD(dll_call_get_skp_thumbnail, 4);
