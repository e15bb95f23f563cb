// The application's material array: the active model's materials read through Ruby into
// cl_material_info records, indexed by their decoded names; and the generic list-box dialog's
// command, whose entries are the application's list-box texts.
#pragma once

#include "platform/cstring.h"

class cl_app_material_array;
class cl_dialog_command;
struct cl_material_info;

// The folder below the temporary folder that the wizard's material pictures go to.
constexpr char MODEL_MATERIAL_IMAGES_FOLDER[] = "MODEL_MATERIAL_IMAGES";
// The attribute dictionary of a material that carries the renderer's values.
constexpr char MATERIAL_DICTIONARY[] = "Lumivex_material";

// Rebuilds the application's array from the active model's materials (records and name index;
// the TLK cross reference stays). No model, no materials or none at all leave it empty.
void fill_wizard_app_materials_array();

// One cross-reference entry per TLK index (0 or more) of the record, naming the caller.
void add_TLK_cross_references(cl_app_material_array& array, int apm_index, const cl_material_info& record,
                              const CString& caller);

// A name decoded with unescape_bad_chars.
CString unescape_name(const CString& name);

// "init": the dialog's title and text from settings; "post_init": the entries from the
// application's list-box texts (blank ones left out, each valued by its position) and the chosen
// one selected; "select": the chosen text to scomm_list_box_list_sel. Always 0.
int dc_comm_list_box(cl_dialog_command* command);
