// Dialog templates in memory: a builder that lays out DLGTEMPLATE and DLGITEMTEMPLATE records
// as the dialog manager reads them, and the reader's checked view of a template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"

// The predefined class codes of item templates.
constexpr WORD ZEV_DLG_BUTTON = 0x80, ZEV_DLG_EDIT = 0x81, ZEV_DLG_STATIC = 0x82, ZEV_DLG_LISTBOX = 0x83,
               ZEV_DLG_SCROLLBAR = 0x84, ZEV_DLG_COMBOBOX = 0x85;

class zev_dialog_template {
public:
    // The dialog: style (DS_SETFONT is added when a face is given), extended style, position and
    // size in dialog units, caption, font point size and face.
    zev_dialog_template(DWORD style, DWORD ex_style, short x, short y, short cx, short cy, const std::string& caption,
                        WORD point_size = 8, const std::string& face = "MS Shell Dlg");
    // An item with a predefined class code (0x80 to 0x85) or a class name.
    void add_item(WORD class_code, const std::string& text, WORD id, short x, short y, short cx, short cy, DWORD style,
                  DWORD ex_style = 0);
    void add_item(const std::string& class_name, const std::string& text, WORD id, short x, short y, short cx, short cy,
                  DWORD style, DWORD ex_style = 0);
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data()); }
    size_t size() const { return m_bytes.size() * 2; }

private:
    void word(WORD w) { m_bytes.push_back(w); }
    void text(const std::string& s);
    void align();
    void header_count(WORD n);
    std::vector<WORD> m_bytes;  // words, so the block is aligned for the records
    WORD m_count = 0;
};

// One control as the reader found it.
struct zev_template_item {
    DWORD style = 0, ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string class_name;  // the predefined codes become their class names
    std::string text;        // an ordinal title becomes "#<n>"
    std::vector<BYTE> extra;
};

struct zev_template {
    DWORD style = 0, ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, class_name, caption, face;
    WORD point_size = 0;
    std::vector<zev_template_item> items;
};

// Reads a template of at most `limit` bytes. False for a template that runs past the limit,
// an extended template, or an unknown class code; `error` says which.
bool zev_read_dialog_template(const void* data, size_t limit, zev_template* out, std::string* error);

// The largest block a template may span when its size is not known.
constexpr size_t ZEV_TEMPLATE_LIMIT = 4u << 20;
