// The pictures of Ruby scripts: one measure of a picture, a picture's size with the box around
// its non-white pixels, and a new picture in an open dialog's image box.
#include "skp_ruby.h"
#include "skp_ruby_call.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_image_results.h"
#include "zev/imaging/zev_image_queries.h"


// call-seq: dll_call_get_image_data(image_file, data_name) -> Integer, Float or nil
//
// "width" or "height" of the picture in pixels, or "height_to_width" (height / width as a
// Float); nil for any other name (names match exactly) and for a file that is no picture.
static VALUE dll_call_get_image_data(VALUE self, VALUE image_file, VALUE data_name)
{
    return ZUZE_CALL(dll_call_get_image_data, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString file = r.value_to_string(image_file);
        CString data = r.value_to_string(data_name);
        ZTRACE("image name: %s", file.GetString());
        cl_ext_image image(file);
        if (!image.IsValid()) {
            ZERROR("Image not found: %s", file.GetString());
            zev_note_load_reason(image);
            return Qnil;
        }
        if (data == "width") return cl_ruby::int_to_value(int(image.GetWidth()));
        if (data == "height") return cl_ruby::int_to_value(int(image.GetHeight()));
        if (data == "height_to_width") return cl_ruby::double_to_value(double(image.GetHeight()) / double(image.GetWidth()));
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_get_image_data, 2);

// call-seq: dll_call_get_image_size(image_file, size) -> true or false
//
// Measures the picture and the box around its pixels that are not pure white (y from the top)
// and hands the six numbers to the object through its setters width=, height=, xmin=, ymin=,
// xmax= and ymax=, in that order. False, calling no setter, when the file is no picture.
static VALUE dll_call_get_image_size(VALUE self, VALUE image_file, VALUE size)
{
    return ZUZE_CALL(dll_call_get_image_size, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString file = r.value_to_string(image_file);
        zev_content_box box;
        if (!measure_image_content(file, box)) return Qfalse;
        const int w = box.width, h = box.height;
        ZTRACE("SIZE: %d, %d MIN: %d, %d MAX: %d, %d", w, h, box.xmin, box.ymin, box.xmax, box.ymax);
        const struct {
            const char* setter;
            int value;
        } values[] = {{"width=", w}, {"height=", h}, {"xmin=", box.xmin}, {"ymin=", box.ymin}, {"xmax=", box.xmax}, {"ymax=", box.ymax}};
        for (const auto& v : values) {
            VALUE arg = cl_ruby::int_to_value(v.value);
            zev_funcall(size, rb_intern(v.setter), 1, &arg);
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_get_image_size, 2);

// call-seq: dll_call_load_image(dialog_name, control_name, application_name, image_file) -> nil
//
// Shows the application's picture in the image box of the open dialog; nothing happens when
// the dialog or the box is missing.
static VALUE dll_call_load_image(VALUE self, VALUE dialog_name, VALUE control_name, VALUE application_name,
                                 VALUE image_file)
{
    return ZUZE_CALL(dll_call_load_image, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString dialog = r.value_to_string(dialog_name);
        CString control = r.value_to_string(control_name);
        CString application = r.value_to_string(application_name);
        CString image = r.value_to_string(image_file);
        cl_dynamic_dialog* open = find_open_dialog(dialog);
        if (cl_image_box* box = open ? open->get_image_box(control) : nullptr) box->set_image(application, image);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_load_image, 4);
