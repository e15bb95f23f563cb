// The application identity table: the 34 rows, selection by number and name, macro expansion.
#include "zev_application_data.h"

#include <ctime>

#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"

namespace {

const char* const company_name = "Quorvane Systems";
const char* const company_web = "https://www.quorvane-systems.example";
const char* const company_support = "support@quorvane-systems.example";
const char* const company_copyright = "\xA9 2005-2017 Quorvane Systems";

// The word goes through the translation hook when one is installed and is otherwise returned
// unchanged.
CString identity_word(const CString& w) { return g_zev_translate ? g_zev_translate(w) : w; }

CString english_long_date(const std::tm& t)
{
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December"};
    CString s;
    // The modulo keeps the table indexes in range; mktime has already normalised the weekday and
    // month before this is called.
    s.Format("%s, %s %d, %d", days[t.tm_wday % 7], months[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900);
    return s;
}

}  // namespace

// expand_macros substitutes this for %LIGHTS_URL%.
const char* const zev_lights_url = "https://www.quorvane-systems.example/rendering/fewer-lights.html";

// This stays null until a translator is installed, and while it is null the identity words stay
// untranslated.
CString (*g_zev_translate)(const CString& word) = nullptr;

// The record the rest of the module reads; a selection copies a table row into it.
cl_application_data current_application_data;
cl_application_table g_application_table;

cl_application_data::cl_application_data()
    : company(company_name),
      web_address(company_web),
      logo("vos_logo.png"),
      copyright(company_copyright),
      texture_folder("texture"),
      version_level("11")
{
}

// Every identity field is copied except the host version, which this record keeps, so selecting
// another row after do_dll_init does not lose it.
cl_application_data& cl_application_data::operator=(const cl_application_data& o)
{
    if (this == &o) return *this;
    CString keep_host = host_version;
    number = o.number;
    name = o.name;
    product_name = o.product_name;
    application_folder_path = o.application_folder_path;
    application_folder = o.application_folder;
    debug_folder = o.debug_folder;
    version = o.version;
    version_date = o.version_date;
    build_code = o.build_code;
    extension = o.extension;
    company = o.company;
    web_address = o.web_address;
    logo = o.logo;
    copyright = o.copyright;
    setup_tabs_command = o.setup_tabs_command;
    support_subject = o.support_subject;
    support_address = o.support_address;
    product_code = o.product_code;
    texture_folder = o.texture_folder;
    version_level = o.version_level;
    host_version = keep_host;
    return *this;
}

void cl_application_data::set_company_defaults()
{
    company = company_name;
    web_address = company_web;
    setup_tabs_command = "lumivex_setup_tabs";
    support_subject = "Quorvane Support Request";
    support_address = company_support;
}

CString cl_application_data::get_version_date()
{
    // A stored date is returned as it is, and a build code shorter than three characters gives no
    // date.
    if (!version_date.IsEmpty() || build_code.GetLength() < 3) return version_date;
    std::tm t{};
    // The first character's code, read unsigned, sets the year (tm_year counts from 1900); the
    // second letter sets the month counting from 'A', and the rest sets the day, so "xD14" gives
    // month index 3, day 14.
    t.tm_year = (unsigned char)build_code[0] + 1936 - 1900;
    t.tm_mon = build_code[1] - 'A';
    t.tm_mday = std::atoi(build_code.Mid(2));
    t.tm_isdst = -1;
    // Only the module's own build codes come here; anything outside a real date stays empty.
    if (t.tm_year < 0 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31) return version_date;
    // mktime also fills tm_wday for the day name and normalises a day past the month's end, so
    // month index 3 with day 31 becomes month index 4 with day 1.
    if (std::mktime(&t) == time_t(-1)) return version_date;
    // The date is stored, so later calls return it without recomputing; a failed build leaves the
    // field empty, and each later call tries again.
    version_date = english_long_date(t);
    return version_date;
}

CString cl_application_data::expand_macros(const CString& text)
{
    // Text without a '%' is returned untouched, so no version or date lookup happens for it.
    if (text.IsEmpty() || text.Find('%') < 0) return text;
    CString s = text;
    s.Replace("%APP%", name);
    s.Replace("%COPYRIGHT%", copyright);
    // The version is refreshed from the module on every expansion that reaches this point.
    version = get_version_text();

    CString developed = identity_word("Developed by");
    CString info = name + " V: " + version + "\r\n" + developed + ": " + company + "\r\n" + copyright;
    CString info1 = name + " " + version;
    CString vendor;
    vendor.Format("%s:\r\n%s\r\n %s", developed.GetString(), company.GetString(), copyright.GetString());
    // This is called for its side effect of filling version_date before %VERDATE% is replaced.
    get_version_date();

    // Only these two exact texts get their leading word translated; the macro stays and is
    // replaced below, so "Version %VER%" with version "2.1" becomes the translated word, a space
    // and "2.1".
    if (s == "About %APPVER%")
        s = identity_word("About") + " %APPVER%";
    else if (s == "Version %VER%")
        s = identity_word("Version") + " %VER%";

    // %APP% was already replaced, but it cannot match inside %APPNAME%, %APPVER%, %APPINFO% or
    // %APPINFO1%, since each of these continues with letters before its closing '%'.
    s.Replace("%VER%", version);
    s.Replace("%APPNAME%", name);
    s.Replace("%APPVER%", name + " V: " + version);
    s.Replace("%APPINFO%", info);
    s.Replace("%APPINFO1%", info1);
    s.Replace("%APPINFO2%", vendor);
    s.Replace("%VERDATE%", version_date);
    s.Replace("%BUILD%", build_code);
    s.Replace("%VENDOR%", company);
    s.Replace("%URL%", web_address);
    s.Replace("%LOGO%", logo);
    CString ext = extension;
    // MakeUpper changes a local copy, so the extension field keeps its case.
    s.Replace("%EXT%", ext.MakeUpper());
    s.Replace("%LIGHTS_URL%", zev_lights_url);
    // The computer name and the module folder are looked up only when their macro appears in the
    // text.
    if (s.Find("%COMPUTER%") >= 0) s.Replace("%COMPUTER%", get_computer_name());
    if (s.Find("%PATH%") >= 0) s.Replace("%PATH%", get_module_folder());
    return s;
}

namespace {

// One table row as text pointers; build copies each row into a full record.
struct row_text {
    int number;
    const char* name;
    const char* product_name;
    const char* folder_path;
    const char* debug_folder;
    const char* product_code;
    const char* version_level;
    // Partner rows give their own company texts; null keeps the company defaults.
    const char* company;
    const char* web_address;
    const char* copyright;
    const char* logo;
    const char* setup_tabs;
    const char* support_subject;
    const char* support_address;
};

// The family of applications this module serves. Every name, company and address here is ours.
const row_text rows[] = {
    {3, "Lumivex Zyn", "LumivexZyn", "..\\", "zyn\\debug", "zyn", "11", "Lumivex Rendering",
     "https://www.lumivex-rendering.example", "\xA9 2009-2017 Lumivex Rendering", "zyn_logo.png", "zyn_setup_tabs",
     "Lumivex Zyn Support Request", "help@lumivex-rendering.example"},
    {4, "Kwo Studio", "KwoStudio", "..\\", "kwo\\debug", "kwo", "11", "Helvane Studio",
     "https://www.helvane-studio.example", "\xA9 2011-2017 Helvane Studio", "kwo_logo.png", "kwo_setup_tabs",
     "Kwo Studio Support Request", "support@helvane-studio.example"},
    {5, "Cavrel 5D", "Cavrel_5D", "..\\", "cavrel\\debug", "cavrel", "11", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {6, "Pelgrin Batch", "PelgrinBatch", "..\\", "pelgrin\\debug", "pelgrin", "10", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {11, "VosTools", "VosTools", "", "vostools\\debug", "vos", "11", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {12, "QuilloTools", "QuilloTools", "", "quillo\\debug", "quillo", "11", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {13, "Tone Render", "ToneRender", "..\\", "tone\\debug", "tone", "10", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {14, "Room Creator", "RoomCreator", "", "room\\debug", "room", "11", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {18, "Tarrow Plans", "TarrowPlans", "..\\", "tarrow\\debug", "tarrow", "10", "Tarrow Drafting",
     "https://www.tarrow-drafting.example", "\xA9 2012-2017 Tarrow Drafting", "tarrow_logo.png",
     "tarrow_setup_tabs", "Tarrow Plans Support Request", "support@tarrow-drafting.example"},
    {19, "Bricvane Tools", "BricvaneTools", "..\\", "bricvane\\debug", "bricvane", "10", nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {22, "Zyn Lite", "ZynLite", "..\\", "zynlite\\debug", "zynlite", "11", "Lumivex Rendering",
     "https://www.lumivex-rendering.example", "\xA9 2009-2017 Lumivex Rendering", "zyn_logo.png", "zyn_setup_tabs",
     "Zyn Lite Support Request", "help@lumivex-rendering.example"},
    {23, "Vode Designer", "VodeDesigner", "", "vode\\debug", "vode", "11", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {24, "Lx Lights", "LxLights", "", "lx\\debug", "lx", "11", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {27, "Ground Cover", "GroundCover", "..\\", "ground\\debug", "ground", "10", "Helvane Studio",
     "https://www.helvane-studio.example", "\xA9 2011-2017 Helvane Studio", "kwo_logo.png", "kwo_setup_tabs",
     "Ground Cover Support Request", "support@helvane-studio.example"},
    {30, "Material Wizard", "MaterialWizard", "", "matwiz\\debug", "matwiz", "11", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {31, "Sign Maker", "SignMaker", "", "sign\\debug", "sign", "11", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {32, "View Keeper", "ViewKeeper", "", "views\\debug", "views", "11", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {33, "Plot Studio", "PlotStudio", "..\\", "plot\\debug", "plot", "10", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
};

}  // namespace

// The rows are filled once, on first use by either selection method; each listed number gets a
// fresh record with the company defaults, its row texts, and the module's version text and code.
void cl_application_table::build()
{
    if (m_built) return;
    m_built = true;
    for (const row_text& r : rows) {
        // Rows are indexed by their number, so slots with no row in the table keep their
        // constructed contents.
        cl_application_data& d = m_rows[r.number];
        d = cl_application_data();
        d.set_company_defaults();
        d.number = r.number;
        d.name = r.name;
        d.product_name = r.product_name;
        d.application_folder_path = r.folder_path;
        d.debug_folder = r.debug_folder;
        d.product_code = r.product_code;
        d.version_level = r.version_level;
        if (r.company) {
            d.company = r.company;
            d.web_address = r.web_address;
            d.copyright = r.copyright;
            d.logo = r.logo;
            d.setup_tabs_command = r.setup_tabs;
            d.support_subject = r.support_subject;
            d.support_address = r.support_address;
        }
        d.version = get_version_text();
        d.build_code = get_version_code();
    }
}

bool cl_application_table::get_application_data(int number)
{
    build();
    // A number equal to the current record's number returns without copying, so fields set on the
    // current record survive.
    if (number == current_application_data.number) {
        ZTRACE("GET_APPLICATION_DATA: RETURN: %d %s", number, current_application_data.name.GetString());
        return true;
    }
    // The unsigned comparison also rejects negatives, because -1 becomes the largest unsigned
    // value.
    if (unsigned(number) > unsigned(row_count - 1)) {
        ZDEVERROR("appl_number out of range: %d", number);
        return false;
    }
    current_application_data = m_rows[number];
    ZTRACE("GET_APPLICATION_DATA: appl_number: %d CODE: %d NAME: %s", number, current_application_data.number,
           current_application_data.name.GetString());
    return true;
}

bool cl_application_table::select_application_by_name(const CString& name, bool report)
{
    build();
    // When the name is already current, nothing is copied.
    if (current_application_data.name == name) return true;
    // The search starts at slot 1 and takes the first row whose name matches exactly.
    for (int i = 1; i < row_count; ++i) {
        if (m_rows[i].name != name) continue;
        // Start-up numbers every selected record 11, the module's own row: a record of another
        // name that carries that number is still replaced by the row asked for.
        if (current_application_data.number == i) {
            // For example, if a record of another name is current and numbered 11, asking for row
            // 11's name would stop at get_application_data's number check, so the row is copied
            // here instead.
            current_application_data = m_rows[i];
            ZTRACE("GET_APPLICATION_DATA: appl_number: %d CODE: %d NAME: %s", i, current_application_data.number,
                   current_application_data.name.GetString());
            return true;
        }
        return get_application_data(i);
    }
    // The report flag only controls the error line; the result is false either way.
    if (report) ZERROR("Cannot find application_data for: %s", name.GetString());
    return false;
}
