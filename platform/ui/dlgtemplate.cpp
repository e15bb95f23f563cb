// Dialog templates in memory: the builder and the checked reader.
#include "platform/ui/dlgtemplate.h"

#include <cstring>

namespace {

// Texts in templates are UTF-16; the module's texts are Windows-1252, which for the
// characters below 0x100 is the same code point except 0x80..0x9F, kept as they are.
void put_text(std::vector<WORD>& out, const std::string& s)
{
    // Each byte becomes one UTF-16 unit, and a zero ends the text: "OK" gives 'O', 'K', 0.
    for (unsigned char c : s) out.push_back(c);
    out.push_back(0);
}

// Any other code gives null, which makes the reader refuse the item.
const char* class_of_code(WORD code)
{
    switch (code) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    }
    return nullptr;
}

// A bounds-checked cursor. After the first read past limit, ok stays false and every read returns
// zeros, so callers test ok once after a run of reads.
struct Reader {
    const BYTE* base;
    size_t limit;
    size_t pos = 0;
    bool ok = true;

    bool need(size_t n)
    {
        // pos > limit is tested first so that limit - pos cannot wrap around.
        if (!ok || pos > limit || limit - pos < n) ok = false;
        return ok;
    }
    WORD word()
    {
        if (!need(2)) return 0;
        WORD w;
        memcpy(&w, base + pos, 2);
        pos += 2;
        return w;
    }
    template <class T>
    T rec()
    {
        T t{};
        if (!need(sizeof(T))) return t;
        memcpy(&t, base + pos, sizeof(T));
        pos += sizeof(T);
        return t;
    }
    std::string text()
    {
        std::string s;
        for (;;) {
            WORD w = word();
            if (!ok || w == 0) break;
            // Units of 0x100 and above become '?'.
            s += w < 0x100 ? char(w) : '?';
        }
        return s;
    }
    // A name or an ordinal: 0 (none), 0xFFFF then a number, or a text.
    std::string name_or_ordinal(WORD* ordinal)
    {
        *ordinal = 0;
        if (!need(2)) return {};
        WORD first;
        // Peeked and not consumed, so for a name text() reads this unit again as the first
        // character.
        memcpy(&first, base + pos, 2);
        if (first == 0) {
            pos += 2;
            return {};
        }
        if (first == 0xFFFF) {
            pos += 2;
            *ordinal = word();
            return {};
        }
        return text();
    }
    void align4()
    {
        // Aligns the memory address, not the offset. A block starting 2 bytes past a 4-byte
        // boundary, with pos 0, moves to pos 2.
        size_t addr = reinterpret_cast<uintptr_t>(base) + pos;
        pos += (4 - addr % 4) % 4;
    }
};

}  // namespace

zev_dialog_template::zev_dialog_template(DWORD style, DWORD ex_style, short x, short y, short cx, short cy,
                                         const std::string& caption, WORD point_size, const std::string& face)
{
    // DS_SETFONT is made to match whether a face is given, since the reader expects the font
    // fields exactly when the flag is set.
    if (!face.empty()) style |= DS_SETFONT;
    else style &= ~DWORD(DS_SETFONT);
    // cdit starts at 0; header_count rewrites it as items are added.
    DLGTEMPLATE t{style, ex_style, 0, x, y, cx, cy};
    WORD w[sizeof(DLGTEMPLATE) / 2];
    memcpy(w, &t, sizeof t);
    m_bytes.assign(w, w + sizeof(DLGTEMPLATE) / 2);
    word(0);  // no menu
    word(0);  // the dialog class
    put_text(m_bytes, caption);
    if (style & DS_SETFONT) {
        word(point_size);
        put_text(m_bytes, face);
    }
}

void zev_dialog_template::align()
{
    // The buffer holds words, so an odd word count means the end is not on a 4-byte boundary. 9
    // words (18 bytes) get a zero word, reaching 20 bytes.
    if (m_bytes.size() % 2) m_bytes.push_back(0);
}

void zev_dialog_template::header_count(WORD n)
{
    memcpy(reinterpret_cast<BYTE*>(m_bytes.data()) + offsetof(DLGTEMPLATE, cdit), &n, 2);
}

void zev_dialog_template::add_item(WORD class_code, const std::string& text, WORD id, short x, short y, short cx, short cy,
                                   DWORD style, DWORD ex_style)
{
    align();
    DLGITEMTEMPLATE it{style, ex_style, x, y, cx, cy, id};
    WORD w[sizeof(DLGITEMTEMPLATE) / 2];
    memcpy(w, &it, sizeof it);
    m_bytes.insert(m_bytes.end(), w, w + sizeof(DLGITEMTEMPLATE) / 2);
    // 0xFFFF marks the next word as a class code.
    word(0xFFFF);
    word(class_code);
    put_text(m_bytes, text);
    // The item has no creation data.
    word(0);
    header_count(++m_count);
}

void zev_dialog_template::add_item(const std::string& class_name, const std::string& text, WORD id, short x, short y,
                                   short cx, short cy, DWORD style, DWORD ex_style)
{
    align();
    DLGITEMTEMPLATE it{style, ex_style, x, y, cx, cy, id};
    WORD w[sizeof(DLGITEMTEMPLATE) / 2];
    memcpy(w, &it, sizeof it);
    m_bytes.insert(m_bytes.end(), w, w + sizeof(DLGITEMTEMPLATE) / 2);
    // The class is written as its name instead of an ordinal.
    put_text(m_bytes, class_name);
    put_text(m_bytes, text);
    word(0);
    header_count(++m_count);
}

bool zev_read_dialog_template(const void* data, size_t limit, zev_template* out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || !out) return fail("no template");
    Reader r{static_cast<const BYTE*>(data), limit};
    if (limit >= 4) {
        WORD ver, sig;
        memcpy(&ver, r.base, 2);
        memcpy(&sig, r.base + 2, 2);
        // A first word of 1 followed by 0xFFFF marks the extended format. Blocks shorter than 4
        // bytes skip this test and fail on the header.
        if (ver == 1 && sig == 0xFFFF) return fail("extended dialog templates are not read");
    }
    DLGTEMPLATE h = r.rec<DLGTEMPLATE>();
    if (!r.ok) return fail("template header runs past its block");
    *out = zev_template{};
    out->style = h.style;
    out->ex_style = h.dwExtendedStyle;
    out->x = h.x;
    out->y = h.y;
    out->cx = h.cx;
    out->cy = h.cy;
    WORD ord;
    // Menu and class ordinals are dropped, so an ordinal class leaves class_name empty.
    out->menu = r.name_or_ordinal(&ord);
    out->class_name = r.name_or_ordinal(&ord);
    out->caption = r.text();
    if (h.style & DS_SETFONT) {
        out->point_size = r.word();
        out->face = r.text();
    }
    if (!r.ok) return fail("template header runs past its block");
    out->items.reserve(h.cdit);
    for (WORD i = 0; i < h.cdit; ++i) {
        // Each item starts on a 4-byte boundary.
        r.align4();
        DLGITEMTEMPLATE it = r.rec<DLGITEMTEMPLATE>();
        zev_template_item item;
        item.style = it.style;
        item.ex_style = it.dwExtendedStyle;
        item.x = it.x;
        item.y = it.y;
        item.cx = it.cx;
        item.cy = it.cy;
        item.id = it.id;
        item.class_name = r.name_or_ordinal(&ord);
        // An ordinal class becomes its name. A zero word gives code 0, which is unknown, and a
        // truncated item is reported apart from a bad code.
        if (item.class_name.empty()) {
            const char* c = class_of_code(ord);
            if (!c) return r.ok ? fail("unknown control class code") : fail("item runs past its block");
            item.class_name = c;
        }
        item.text = r.name_or_ordinal(&ord);
        if (item.text.empty() && ord) item.text = "#" + std::to_string(ord);
        WORD extra = r.word();
        // extra counts bytes of creation data. A count running past the limit clears ok, and the
        // item fails below.
        if (extra && r.need(extra)) {
            item.extra.assign(r.base + r.pos, r.base + r.pos + extra);
            r.pos += extra;
        }
        if (!r.ok) return fail("item runs past its block");
        out->items.push_back(std::move(item));
    }
    return true;
}
