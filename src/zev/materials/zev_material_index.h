// Reading the material index file into the picker's tree records: one category record per
// category line, each material line appended to the category above it.
#pragma once

#include "platform/cstring.h"

class cl_material_libtree_data;

// Appends the categories and materials of the index file to the tree records. With a root name,
// a top-level category of that name comes first and the file's categories go one level under
// it. A file that cannot be opened is reported and adds nothing (false).
bool read_material_index_file(const CString& path, const CString& root_name, cl_material_libtree_data& tree);

// The reading of the file's lines (the header first); lines end with LF, CR LF or the end of the
// text. `source` names the file in the traces.
void read_material_index_text(const CString& text, const CString& root_name, cl_material_libtree_data& tree,
                              const CString& source);
