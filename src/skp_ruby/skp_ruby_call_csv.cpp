// Ruby methods for CSV cells: quoting one value, and reading the first field of a line.
#include "skp_ruby_call.h"
#include "zev/base/zev_std_csv.h"

// call-seq: dll_call_to_csv(value, separator) -> String
//
// The value as one CSV cell: in double quotes (quotes doubled, line ends as the reader's
// escapes) when it holds the separator text, a quote or a line end, or begins or ends with a
// blank; unchanged otherwise. An empty separator quotes every value.
static VALUE dll_call_to_csv(VALUE self, VALUE value, VALUE separator)
{
    return ZUZE_CALL(dll_call_to_csv, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString v = r.value_to_string(value);
        CString sep = r.value_to_string(separator);
        bool quote = v.Find(sep) >= 0 || v.Find('\n') >= 0 || v.Find('\r') >= 0 || v.Find('"') >= 0;
        if (!v.IsEmpty() && (v[0] == ' ' || v[v.GetLength() - 1] == ' ')) quote = true;
        if (!quote) return cl_ruby::CString_to_value(v);
        // Quoting with a separator character no value holds gives the quoted form itself.
        CString cell = zev_csv_field_text(v, '\0');
        if (cell == v) cell = "\"" + v + "\"";
        return cl_ruby::CString_to_value(cell);
    });
}
ZEV_RUBY_METHOD(dll_call_to_csv, 2);

// call-seq: dll_call_from_csv(line, separator) -> String
//
// The first field of the line (the separator is the first character of the second argument,
// "," when it is empty), unquoted and trimmed; the rest of the line is dropped.
static VALUE dll_call_from_csv(VALUE self, VALUE line, VALUE separator)
{
    return ZUZE_CALL(dll_call_from_csv, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString l = r.value_to_string(line);
        CString sep = r.value_to_string(separator);
        char c = sep.IsEmpty() ? ',' : sep[0];
        return cl_ruby::CString_to_value(cl_input_file::read_field_csv(l, c));
    });
}
ZEV_RUBY_METHOD(dll_call_from_csv, 2);
