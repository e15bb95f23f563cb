// The component library's categories and parts, read from the component index and the model,
// and the searches over them.
#include "zev_component_library.h"

#include <string>

#include "platform/exceptions.h"
#include "zev/app/VosTools.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/mail/zev_php.h"
#include "zev/materials/zev_get_skp_files.h"

namespace {

// The search page of the component warehouse.
constexpr const char* WAREHOUSE_SEARCH = "http://3dwarehouse.sketchup.com/3dwarehouse/search";

// Reads the index one line at a time. The first line is a header, and each later line is either a
// category row or a part row that belongs to the latest category.
class component_index_reader {
public:
    component_index_reader(cl_component_libtree_data& data, const CString& last_part, const CString& last_component)
        : m_data(data), m_last_part(last_part), m_last_component(last_component)
    {
    }

    void line(const std::string& text)
    {
        // The header gives the number of leading columns whose names start with "Lev_". For
        // example, Lev_1, Lev_2, Lev_3 and then part columns give 3 levels. The first line counts
        // as the header even when it is empty.
        if (++m_line == 1) {
            size_t pos = 0;
            while (pos < text.size() && read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR).Left(4) == "Lev_") ++m_levels;
            return;
        }
        if (text.empty()) return;
        size_t pos = 0;
        CString name;
        int level = -1;
        // The last non-empty level field gives the category's name and depth. Example: empty,
        // "Lights", empty gives "Lights" at level 1.
        for (int i = 0; i < m_levels; ++i) {
            CString field = pos < text.size() ? read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR) : CString();
            field.Trim();
            if (!field.IsEmpty()) {
                name = field;
                level = i;
            }
        }
        if (!name.IsEmpty()) {
            cl_component_libtree_item item;
            item.name = name;
            item.level = level;
            m_current = int(m_data.items.Add(item));
            return;
        }
        // A row with all level fields empty is a part. Its four fields are read after the level
        // fields, because pos has already passed them.
        cl_skp_cat_data part;
        CString* fields[4] = {&part.part_number, &part.description, &part.folder, &part.file};
        for (CString* f : fields) *f = pos < text.size() ? read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR) : CString();
        // A part that comes before any category row is reported and dropped.
        if (m_current < 0) {
            ZDEVERROR("Cannot save partnos for current item. - Parent Index error:  %d, ", m_current);
            return;
        }
        part.display_text = part.part_number + " - " + part.description;
        CArray<cl_skp_cat_data>& parts = m_data.items[m_current].parts;
        int at = int(parts.Add(part));
        // The remembered selection must match both the part number and the file's base name. When
        // several parts match, the last one wins.
        if (!m_last_part.IsEmpty() && part.part_number == m_last_part && component_base_name(part.file) == m_last_component) {
            m_data.selection_index = m_current;
            m_data.selection_part = at;
        }
    }

private:
    cl_component_libtree_data& m_data;
    CString m_last_part, m_last_component;
    int m_levels = 0;
    int m_line = 0;
    // Stays -1 until the first category row.
    int m_current = -1;
};

// Splits on '\n' and drops one trailing '\r'. "a\r\nb\n" gives "a" and "b". A final newline adds
// no empty line, and an empty string gives no calls.
template <typename F>
void for_each_line(const std::string& s, F&& f)
{
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        size_t stop = end == std::string::npos ? s.size() : end;
        size_t cut = stop > start && s[stop - 1] == '\r' ? stop - 1 : stop;
        f(s.substr(start, cut - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// True for a folder such as "C:\parts", whose second character is a colon.
bool has_drive(const CString& folder) { return folder.GetLength() > 1 && folder[1] == ':'; }

}  // namespace

cl_component_libtree_data& get_component_libtree_data()
{
    // The data is held by the application object when there is one. Otherwise a function-local
    // static is used.
    if (CVosToolsApp* app = get_vostools_app()) return app->m_component_data.libtree;
    static cl_component_libtree_data data;  // programs without the application object
    return data;
}

void reset_component_libtree_data(cl_component_libtree_data& data)
{
    data.items.RemoveAll();
    data.parts.RemoveAll();
    data.results.RemoveAll();
    data.selection_index = data.selection_part = -1;
}

void read_component_index_text(const CString& text, cl_component_libtree_data& data, const CString& last_part,
                               const CString& last_component)
{
    component_index_reader reader(data, last_part, last_component);
    for_each_line(text.str(), [&](const std::string& l) { reader.line(l); });
}

void fill_component_libtree_data(cl_component_libtree_data& data, const CString& index_path)
{
    // Reads only into empty data, so the index is read once until reset_component_libtree_data
    // clears the items.
    if (data.items.GetSize() > 0) return;
    cl_global_variable_array& store = get_global_variable_array();
    const CString last_part = store.get_global_String("sff_skp_spartno", true, 0);
    store.get_global_String("sff_skp_desc", true, 0);
    const CString last_component = component_base_name(store.get_global_String("sff_skp_fullpath", true, 0));
    cl_input_file file;
    if (!file.open(index_path, 1, __FILE__, __LINE__)) return;
    component_index_reader reader(data, last_part, last_component);
    // If reading throws, the error is reported, and the categories and parts read before it stay.
    try {
        CString line;
        while (file.ReadString(line)) reader.line(line.str());
    } catch (CException* e) {
        // An MFC exception caught by pointer is deleted here.
        e->Delete();
        ZERROR("Error in fill routine");
    } catch (const std::exception&) {
        ZERROR("Error in fill routine");
    }
    file.Close();
    ZTRACE("libtree_items: %d", int(data.items.GetSize()));
}

void add_model_definitions(cl_component_libtree_data& data)
{
    cl_zev_host* ruby = zev_host();
    if (!ruby) return;
    zev_host_value list = zev_host_nil();
    try {
        zev_host_value model = ruby->get_active_model();
        zev_host_value definitions = zev_host_is_nil(model) ? zev_host_nil() : ruby->run_func0(model, "definitions");
        if (zev_host_is_nil(definitions)) return;
        list = ruby->run_func0(definitions, "to_a");
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZTRACE("The model's definitions cannot be read");
        return;
    }
    if (!ruby->is_array(list)) return;
    int model_category = -1;
    // The loop has no break, so if two categories have the model name, the later one is used.
    for (int i = 0; i < data.items.GetSize(); ++i)
        if (data.items[i].name == MODEL_CATEGORY_NAME) model_category = i;
    if (model_category >= 0) {
        // The category's parts are cleared so that calling again does not list the definitions
        // twice.
        data.items[model_category].parts.RemoveAll();
    } else {
        cl_component_libtree_item model;
        model.name = MODEL_CATEGORY_NAME;
        model_category = int(data.items.Add(model));
    }
    const CString last_part = get_global_variable_array().get_global_String("sff_skp_spartno", true, 0);
    const long count = ruby->array_length(list);
    for (long i = 0; i < count; ++i) {
        zev_host_value definition = ruby->get_array_item(list, int(i));
        // Hidden definitions are left out.
        if (ruby->get_class_member_bool(definition, "hidden?")) continue;
        cl_skp_cat_data part;
        part.display_text = part.part_number = part.description = part.file =
            ruby->get_class_member_CString(definition, "name");
        part.folder = IN_MODEL_FOLDER;
        int at = int(data.items[model_category].parts.Add(part));
        // Unlike the index reader, this matches the remembered part number alone, without the file
        // name.
        if (!last_part.IsEmpty() && part.part_number == last_part) {
            data.selection_index = model_category;
            data.selection_part = at;
        }
    }
}

CString component_part_folder(const CString& folder, const CString& component_folder)
{
    // Example: "Doors" under "D:\lib" gives "D:\lib\Doors". A folder that starts with a drive,
    // such as "C:\x", is kept as it is.
    return has_drive(folder) ? folder : component_folder + "\\" + folder;
}

CString component_part_path(const cl_skp_cat_data& part, const CString& component_folder)
{
    return component_part_folder(part.folder, component_folder) + "\\" + part.file;
}

CString component_row_text(const CString& file)
{
    // Example: "Door.SKP" gives "Door". Other extensions are kept.
    if (ends_with_nocase(file, ".skp")) return file.Left(file.ReverseFind('.'));
    return file;
}

CString component_base_name(const CString& path)
{
    CString name = path;
    // Both kinds of slash count. Example: "C:\a/b\Door.skp" gives "Door". Because the folder is
    // cut first, a dot in a folder name is never used.
    int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (cut >= 0) name = name.Mid(cut + 1);
    int dot = name.ReverseFind('.');
    if (dot >= 0) name = name.Left(dot);
    return name;
}

bool split_part_number(const CString& number, CString& base, CString& suffix)
{
    base = number;
    suffix.Empty();
    int dashes = 0;
    for (int i = 0; i < number.GetLength(); ++i) dashes += number[i] == '-';
    // Needs at least two dashes. "AB-12-3" gives base "AB-12" and suffix "-3", and the suffix
    // keeps its dash. "AB-12" returns false with the whole number as base.
    if (dashes < 2) return false;
    int last = number.ReverseFind('-');
    suffix = number.Mid(last);
    suffix.Trim();
    base = number.Left(last);
    return true;
}

bool find_part_by_number(const cl_component_libtree_data& data, const CString& number, int& category, int& part)
{
    CString base, suffix;
    const bool has_suffix = split_part_number(number, base, suffix);
    auto search = [&](auto&& matches) {
        for (int c = 0; c < data.items.GetSize(); ++c)
            for (int p = 0; p < data.items[c].parts.GetSize(); ++p)
                if (matches(data.items[c].parts[p].part_number)) {
                    category = c;
                    part = p;
                    return true;
                }
        return false;
    };
    // There are three passes: exact number, then exact base when there is a suffix, then any
    // number that starts with the base. Each pass returns the first hit in category and part
    // order.
    if (search([&](const CString& n) { return n == number; })) return true;
    if (has_suffix && search([&](const CString& n) { return n == base; })) return true;
    return search([&](const CString& n) { return n.GetLength() >= base.GetLength() && n.Left(base.GetLength()) == base; });
}

int search_component_parts(cl_component_libtree_data& data, const CString& pattern, int type)
{
    data.results.RemoveAll();
    if (pattern.IsEmpty()) return 0;
    CString wanted = pattern;
    wanted.MakeUpper();
    for (int c = 0; c < data.items.GetSize(); ++c)
        for (int p = 0; p < data.items[c].parts.GetSize(); ++p) {
            const cl_skp_cat_data& part = data.items[c].parts[p];
            CString text = type == PART_SEARCH_DESCRIPTIONS ? part.description : part.part_number;
            text.MakeUpper();
            // The match is a case-insensitive substring test against the description or the part
            // number, depending on type.
            if (text.str().find(wanted.str()) == std::string::npos) continue;
            bool listed = false;
            // A part is skipped when a result's label already equals its display text.
            for (int r = 0; r < data.results.GetSize() && !listed; ++r) listed = data.results[r].label() == part.display_text;
            if (listed) continue;
            cl_skp_xref_data result;
            result.fields[0] = part.part_number;
            result.fields[1] = part.description;
            result.fields[7] = part.folder + "\\" + part.file;
            data.results.Add(result);
        }
    return int(data.results.GetSize());
}

CString component_web_search_address(const CString& text)
{
    CString address = WAREHOUSE_SEARCH;
    // The search text is encoded with encode_url_value before it goes into the query.
    address += "?q=" + encode_url_value(text) + "&btnG=Search&styp=m";
    return address;
}
