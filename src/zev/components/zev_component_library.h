// The component library as the library dialog and the part search see it: the categories and
// parts read from the component index "VosR_components.csv" (once per process, or again on
// Refresh), the category "Model" of the open model's definitions, the parts of the chosen
// category, the part search's results, and the searches over them.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"

// The folder text of a part that is a definition of the open model.
constexpr const char* IN_MODEL_FOLDER = "(in SKP Model)";
// The category of the model's definitions.
constexpr const char* MODEL_CATEGORY_NAME = "Model";

// One part of a category.
class cl_skp_cat_data {
public:
    CString display_text;  // part number, " - ", description
    CString unused;
    CString part_number;
    CString description;
    CString folder;  // IN_MODEL_FOLDER, an absolute folder ("C:..."), or one under the component folder
    CString file;    // the file name, or the definition's name
};

class cl_component_libtree_item {
public:
    CString name;
    int level = 0;  // 0 for a top category
    CArray<cl_skp_cat_data> parts;
};

// One part of the chosen category, as the list shows it.
class cl_component_parts_data {
public:
    CString display_text, part_number, library_text1, library_text2, description, folder, file;
};

// One result of the part search: part number, description, five empty fields and the part's
// path (folder, backslash, file).
class cl_skp_xref_data {
public:
    CString fields[8];
    long long value = 0;
    CString label() const { return fields[0] + " - " + fields[1]; }
};

class cl_component_libtree_data {
public:
    CArray<cl_component_libtree_item> items;
    // The category holding the part placed last, and that part's position in it (-1: none).
    int selection_index = -1;
    int selection_part = -1;
    CString library_text1, library_text2;
    CArray<cl_component_parts_data> parts;  // of the chosen category
    CArray<cl_skp_xref_data> results;       // of the last part search
    CString library_folder;                 // where the part search finds thumbnails
};

// The process's library data.
cl_component_libtree_data& get_component_libtree_data();
// Empties categories, parts and results (Refresh).
void reset_component_libtree_data(cl_component_libtree_data& data);

// Reads an index text into the categories (appending). The part whose number is `last_part`
// and whose file's base name is `last_component` marks the selection. A part line before any
// category is dropped with a debug-only error.
void read_component_index_text(const CString& text, cl_component_libtree_data& data, const CString& last_part,
                               const CString& last_component);
// Reads the index file into empty categories (nothing when they are filled already; an
// unreadable file leaves them empty). The last placed part comes from sff_skp_spartno and
// sff_skp_fullpath.
void fill_component_libtree_data(cl_component_libtree_data& data, const CString& index_path);
// The model's visible definitions as the parts of the category "Model" (added at the end, or
// emptied and refilled); nothing without a model.
void add_model_definitions(cl_component_libtree_data& data);

// The full path of a part's file: folder\file for an absolute folder, else
// component_folder\folder\file.
CString component_part_path(const cl_skp_cat_data& part, const CString& component_folder);
CString component_part_folder(const CString& folder, const CString& component_folder);
// The list text of a file name: without ".skp" (any case); other names keep their extension.
CString component_row_text(const CString& file);
// The base name of a path: no folder, no extension.
CString component_base_name(const CString& path);

// A part number with at least two "-" has a suffix from its last "-" on: base and suffix are
// set and true is returned; otherwise base is the whole number and suffix empty.
bool split_part_number(const CString& number, CString& base, CString& suffix);
// The part a number names: the whole number, else (with a suffix) the base number, else the
// first part whose number begins with the base (the whole number when there is no suffix).
// False when none; category and part are the positions found.
bool find_part_by_number(const cl_component_libtree_data& data, const CString& number, int& category, int& part);

// Search types of the part search.
constexpr int PART_SEARCH_NUMBERS = 0;
constexpr int PART_SEARCH_DESCRIPTIONS = 1;
// Fills the results with every part whose number (or description) holds the pattern, case
// ignored, the pattern taken as plain text; a part whose display text is already a result's
// label is listed once. The number of results; an empty pattern gives none.
int search_component_parts(cl_component_libtree_data& data, const CString& pattern, int type);

// The address of the component warehouse's search page for the text (encoded, so that "&",
// "#", "+" and blanks stay part of the text).
CString component_web_search_address(const CString& text);
