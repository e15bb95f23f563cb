// Reading the material index file into the picker's tree records.
//
// The header's leading "Lev_" columns give the number N of level columns. A line whose first N
// fields hold a name (the last non-empty one) is a category of that column's level; any other
// line is a material of the category above it: identifier, display name, folder and file name.
#include "zev_material_index.h"

#include <vector>

#include "platform/exceptions.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_trace.h"
#include "zev_get_skp_files.h"
#include "zev_material_libtree.h"

namespace {

// The reader of one file: the tree, the current category and the line count.
class index_reader {
public:
    index_reader(cl_material_libtree_data& tree, const CString& root_name, const CString& source)
        : m_tree(tree), m_source(source), m_has_root(!root_name.IsEmpty())
    {
        if (m_has_root) {
            cl_material_libtree_item root;
            root.name = root_name;
            root.level = 0;
            m_current = m_tree.items.Add(root);
        }
    }

    void line(const std::string& text)
    {
        ++m_line;
        if (m_line == 1) {
            header(text);
            return;
        }
        if (text.empty()) return;  // a blank line holds nothing
        size_t pos = 0;
        CString level_text;
        int column = 0;
        // Fields past the end of the line are empty, so a header of many levels costs nothing more.
        for (int i = 1; i <= m_levels && pos < text.size(); ++i) {
            CString field = read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR);
            if (!field.IsEmpty()) {
                level_text = field;
                column = i;
            }
        }
        if (!level_text.IsEmpty()) {
            flush();
            cl_material_libtree_item item;
            item.name = level_text;
            item.level = column - 1 + (m_has_root ? 1 : 0);
            m_current = m_tree.items.Add(item);
            return;
        }
        CString fields[4];
        for (CString& f : fields) f = read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR);
        if (m_current < 0 || m_current >= m_tree.items.GetSize()) {
            ZDEVERROR("Cannot get materials for current item. - Parent Index error:  %d, ", m_current);
            return;
        }
        if (fields[3].IsEmpty()) {
            ZTRACE("Material line without a file name skipped: %s line %d", m_source.GetString(), m_line);
            return;
        }
        m_pending.push_back({std::move(fields[1]), std::move(fields[2]), std::move(fields[3])});
    }

    // The materials read for the current category become its records, made in place at once
    // (a record holds two pictures: made once each, never copied).
    void flush()
    {
        if (m_pending.empty()) return;
        std::vector<cl_material_libtree_material>& records = m_tree.items[m_current].materials.vec();
        const size_t first = records.size();
        records.resize(first + m_pending.size());
        for (size_t i = 0; i < m_pending.size(); ++i) {
            cl_material_libtree_material& m = records[first + i];
            m.name = m.display_name = m.extra_text = m_pending[i].display_name;
            m.folder = std::move(m_pending[i].folder);
            m.file = std::move(m_pending[i].file);
        }
        m_pending.clear();
    }

private:
    void header(const std::string& text)
    {
        size_t pos = 0;
        while (pos < text.size()) {
            CString field = read_csv_field_at(text, pos, LIBRARY_INDEX_SEPARATOR);
            if (field.Left(4) != "Lev_") break;
            ++m_levels;
        }
    }

    struct pending_material {
        CString display_name, folder, file;
    };

    cl_material_libtree_data& m_tree;
    std::vector<pending_material> m_pending;
    CString m_source;
    bool m_has_root;
    int m_current = -1;
    int m_levels = 0;
    int m_line = 0;
};

}  // namespace

void read_material_index_text(const CString& text, const CString& root_name, cl_material_libtree_data& tree,
                              const CString& source)
{
    index_reader reader(tree, root_name, source);
    const std::string& s = text.str();
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        size_t stop = end == std::string::npos ? s.size() : end;
        size_t cut = stop > start && s[stop - 1] == '\r' ? stop - 1 : stop;
        reader.line(s.substr(start, cut - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    reader.flush();
}

bool read_material_index_file(const CString& path, const CString& root_name, cl_material_libtree_data& tree)
{
    cl_input_file file;
    if (!file.open(path, 0, __FILE__, __LINE__)) return false;
    index_reader reader(tree, root_name, path);
    bool failed = false;
    try {
        CString line;
        while (file.ReadString(line)) reader.line(line.str());
        file.Close();
    } catch (CException* e) {
        e->Delete();
        failed = true;
    } catch (const std::exception&) {
        failed = true;
    }
    // What was read before a failure stays.
    try {
        reader.flush();
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) ZERROR("Error in fill routine");
    return true;
}
