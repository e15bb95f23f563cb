// The language handler: loading, writing and looking up the translation table.
#include "zev_language_handler.h"

#include "platform/exceptions.h"
#include "platform/fileapi.h"

#include "zev/app/zev_application_data.h"
#include "zev_globals.h"
#include "zev_std_csv.h"
#include "zev_std_files.h"
#include "zev_std_folders.h"
#include "zev_std_strings.h"
#include "zev_trace.h"

namespace {

// The text of a field without its "%d: " number: everything up to the first ":" (or, with
// none, the first blank) goes, the rest is trimmed. False when the field has neither.
bool strip_number(CString& field)
{
    // Looks for ":" first and falls back to the first blank: "1000: Open" becomes "Open", while
    // "Save as" with no colon becomes "as".
    int cut = field.Find(':');
    if (cut < 0) cut = field.Find(' ');
    if (cut < 0) return false;
    field = field.Mid(cut + 1);
    field.Trim();
    return true;
}

// Save type 0 keeps the factor only while the host runs, and load_language_file sets it to 0
// before anything else, so a failed load leaves 0.
void set_size_increase(int value) { set_global_int("icomm_translation_size_increase", &value, 0); }

// Words shown by the identity table pass through the handler.
CString translate_word(const CString& word) { return get_language_handler().translate_string(word); }
// Runs once while this file's statics are initialised; the flag exists only so that translate_word
// gets assigned to g_zev_translate.
[[maybe_unused]] const bool g_translate_hook_set = [] {
    g_zev_translate = translate_word;
    return true;
}();

}  // namespace

cl_language_handler::cl_language_handler() : CMapStringToString(10), m_second(10) {}

bool cl_language_handler::load_language_file(const CString& file_name, bool replace)
{
    g_trace_settings.show_traces_in_release = true;
    set_size_increase(0);
    if (!does_file_exist(file_name, "Translation file", 1)) {
        ZNOTE("Translation file not found: %s", file_name.GetString());
        return false;
    }
    cl_input_file file;
    if (!file.open(file_name, 1, __FILE__, __LINE__)) {
        ZNOTE("Translation file could not be opened for read: %s", file_name.GetString());
        return false;
    }
    // The limit is 16 << 20 = 16777216 bytes; the file is closed here because this return comes
    // after a successful open.
    if (file.GetLength() > zev_language_file_limit) {
        ZNOTE("Translation file is larger than %llu bytes: %s", zev_language_file_limit, file_name.GetString());
        file.Close();
        return false;
    }
    // Both tables are cleared only after the file has proved usable, so a failed replace keeps the
    // old translations.
    if (replace) {
        RemoveAll();
        m_second.RemoveAll();
    }
    CString line;
    while (file.ReadString(line)) {
        line.Trim();
        CString english = cl_input_file::read_field_csv(line, ';');
        // The "English" row is the header that write_translation_file puts first; a "Factor" row
        // carries the size increase in its second field instead of a translation.
        if (english == "English") continue;
        CString translated = cl_input_file::read_field_csv(line, ';');
        if (english == "Factor") {
            set_size_increase(zev_atoi(translated));
            continue;
        }
        // A row is dropped when either field has neither a colon nor a blank.
        if (!strip_number(english) || !strip_number(translated)) continue;
        // The table holds C texts: a zero byte ends a text.
        english = CString(english.GetString());
        translated = CString(translated.GetString());
        if (english.IsEmpty()) continue;
        CString held;
        // Without replace, a non-empty translation already held wins over later rows for the same
        // text, though an empty one is overwritten. With replace, the last row for a text wins.
        if (!replace && Lookup(english, held) && !held.IsEmpty()) {
            ZTRACE("Already had string: '%s' = '%s', count: %d", english.GetString(), held.GetString(), GetCount());
            continue;
        }
        SetAt(english, translated);
        ZTRACE("New string: '%s' = '%s', count: %d", english.GetString(), translated.GetString(), GetCount());
    }
    file.Close();
    // Set even when no row was taken.
    m_loaded = true;
    return true;
}

bool cl_language_handler::write_translation_file(const CString& file_name)
{
    // Written under a temporary name beside the file and renamed into place, so a failure
    // never leaves a cut language file behind.
    CString path = get_application_path("", "", file_name);
    CString temporary = path + ".zevtmp";
    cl_output_file file;
    if (!file.open(temporary, 1)) {
        ZERROR("Cannot create file: '%s'. \n\nMake sure that the file path exists and that the file is not in use by "
               "another program.",
               path.GetString());
        return false;
    }
    try {
        file.write_csv_cell("English", true, ';');
        file.write_csv_cell("Translated", false, ';');
        file.WriteString("\n");
        // Numbering runs on across both tables, so each row gets its own number, and strip_number
        // removes it again when the file is read back.
        int counter = 1000;
        const CMapStringToString* tables[] = {this, &m_second};
        for (const CMapStringToString* table : tables) {
            POSITION pos = table->GetStartPosition();
            while (pos) {
                CString english, translated;
                table->GetNextAssoc(pos, english, translated);
                if (has_text_macro(english)) continue;
                CString a, b;
                a.Format("%d: %s", counter, english.GetString());
                b.Format("%d: %s", counter, translated.GetString());
                file.write_csv_cell(a, true, ';');
                file.write_csv_cell(b, false, ';');
                file.WriteString("\n");
                ++counter;
            }
        }
        // Close sits inside the try so that a failure while flushing also takes the path that
        // aborts and removes the temporary file.
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        zev_remove(temporary);
        ZERROR("Cannot write language file: %s", path.GetString());
        return false;
    }
    // MOVEFILE_REPLACE_EXISTING lets the temporary file take the place of an existing language
    // file.
    if (!MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        zev_remove(temporary);
        ZERROR("Cannot write language file: %s", path.GetString());
        return false;
    }
    return true;
}

// A null pointer translates as the empty string.
CString cl_language_handler::translate(const char* text) { return translate_string(text ? text : ""); }

// The table is not consulted: the text comes back as given.
CString cl_language_handler::translate_string(const CString& text) { return text; }

// Made on the first call and shared by every later one.
cl_language_handler& get_language_handler()
{
    static cl_language_handler handler;
    return handler;
}
