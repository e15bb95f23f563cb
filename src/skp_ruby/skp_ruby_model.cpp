// Host model access through Ruby: the active model, its view and camera, path, definitions,
// materials, rendering options and entity attributes.
#include "skp_ruby.h"
#include "zev/base/zev_trace.h"

// Every accessor below starts here and asks the host afresh on each call, so nothing about the
// model is cached between calls.
VALUE cl_ruby::get_active_model() { return run_func0(m_sketchup, "active_model"); }

VALUE cl_ruby::active_view() { return run_func0(get_active_model(), "active_view"); }

fpt32 cl_ruby::camera_vector(const char* which)
{
    // The camera is fetched from the active view on each call. The named method's result, one of
    // the three vectors, is converted into an fpt32.
    VALUE camera = run_func0(active_view(), "camera");
    fpt32 v;
    value_to_fpt32(v, run_func0(camera, which));
    return v;
}

fpt32 cl_ruby::get_sketchup_camera_eye() { return camera_vector("eye"); }
fpt32 cl_ruby::get_sketchup_camera_up() { return camera_vector("up"); }
fpt32 cl_ruby::get_sketchup_camera_direction() { return camera_vector("direction"); }

double cl_ruby::get_sketchup_view_fov()
{
    double fov = value_to_double(run_func0(active_view(), "field_of_view"));
    ZTRACE("fov %f", fov);
    return fov;
}

void cl_ruby::get_sketchup_viewport_size(int& width, int& height)
{
    width = 0;
    height = 0;
    VALUE view = active_view();
    // Both sizes come from the same view object, fetched once for this call.
    width = value_to_int(run_func0(view, "vpwidth"));
    height = value_to_int(run_func0(view, "vpheight"));
}

// text_of_value turns the model's path answer into a CString.
CString cl_ruby::get_sketchup_model_path() { return text_of_value(run_func0(get_active_model(), "path")); }

namespace {
VALUE collection_item(cl_ruby& ruby, VALUE collection, const CString& name)
{
    // The method ID is interned once, on first use, and is reused afterwards.
    static ID index = rb_intern("[]");
    // A nil collection gives nil without any Ruby call, so a missing definitions or materials list
    // reads as a missing item.
    if (NIL_P(collection)) return Qnil;
    VALUE key = cl_ruby::CString_to_value(name);
    return zev_funcall(collection, index, 1, &key);
}
}  // namespace

VALUE cl_ruby::get_model_definition(const CString& name)
{
    return collection_item(*this, run_func0(get_active_model(), "definitions"), name);
}

VALUE cl_ruby::get_model_material(const CString& name)
{
    return collection_item(*this, run_func0(get_active_model(), "materials"), name);
}

VALUE cl_ruby::get_rendering_options() { return run_func0(get_active_model(), "rendering_options"); }

COLORREF cl_ruby::get_rendering_option_COLORREF(const CString& key, COLORREF default_value)
{
    VALUE option = collection_item(*this, get_rendering_options(), key);
    // A key the options do not answer, which comes back nil, gives default_value; any other answer
    // is converted as a colour.
    return NIL_P(option) ? default_value : value_to_COLORREF(option);
}

VALUE cl_ruby::get_skp_attribute_value(VALUE entity, const CString& dictionary, const CString& key,
                                       VALUE default_value)
{
    static ID get_attribute = rb_intern("get_attribute");
    // A nil entity is logged and gives nil; the default is not returned in that case.
    if (NIL_P(entity)) {
        ZDEVERROR("Cannot get attribute from nil VALUE: %s %s", dictionary.GetString(), key.GetString());
        return Qnil;
    }
    // The default goes to get_attribute as its third argument, so Ruby itself answers it when the
    // dictionary or the key is missing.
    VALUE args[3] = {CString_to_value(dictionary), CString_to_value(key), default_value};
    return zev_funcall(entity, get_attribute, 3, args);
}

CString cl_ruby::get_skp_attribute_String(VALUE entity, const CString& dictionary, const CString& key,
                                          const CString& default_value)
{
    // A nil entity gives an empty text, not default_value; the bool, double and int forms below
    // likewise give false, 0.0 and 0.
    if (NIL_P(entity)) {
        ZDEVERROR("Cannot get attribute from nil VALUE: %s %s", dictionary.GetString(), key.GetString());
        return CString();
    }
    // The default crosses into Ruby as a String and the answer comes back through text_of_value.
    // The typed forms below make the same round trip with their own converters.
    return text_of_value(get_skp_attribute_value(entity, dictionary, key, CString_to_value(default_value)));
}

bool cl_ruby::get_skp_attribute_bool(VALUE entity, const CString& dictionary, const CString& key, bool default_value)
{
    if (NIL_P(entity)) {
        ZDEVERROR("Cannot get attribute from nil VALUE: %s %s", dictionary.GetString(), key.GetString());
        return false;
    }
    return value_to_bool(get_skp_attribute_value(entity, dictionary, key, bool_to_value(default_value)));
}

double cl_ruby::get_skp_attribute_double(VALUE entity, const CString& dictionary, const CString& key,
                                         double default_value)
{
    if (NIL_P(entity)) {
        ZDEVERROR("Cannot get attribute from nil VALUE: %s %s", dictionary.GetString(), key.GetString());
        return 0.0;
    }
    return value_to_double(get_skp_attribute_value(entity, dictionary, key, double_to_value(default_value)));
}

int cl_ruby::get_skp_attribute_int(VALUE entity, const CString& dictionary, const CString& key, int default_value)
{
    if (NIL_P(entity)) {
        ZDEVERROR("Cannot get attribute from nil VALUE: %s %s", dictionary.GetString(), key.GetString());
        return 0;
    }
    return value_to_int(get_skp_attribute_value(entity, dictionary, key, int_to_value(default_value)));
}
