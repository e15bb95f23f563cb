// Stand-in of the rich-text sign editor the module starts. It takes the editor's command line
//     ZADudIVO.exe -d "<unused>" -c <background COLORREF> -o "<picture.png>" -k "<registry key>"
//                  -a "<profile name>"
// edits the document beside the picture (the same name with ".rtf"), renders it into the
// picture with our own small RTF reader (tools/rtf_reader) drawn through the platform layer's
// FreeType text (Liberation Sans, 192 pixels an inch), and keeps its options in the profile
// the module reads: HKEY_CURRENT_USER\Software\<key>\<profile>\Options ("back_color",
// "WordSel", "Units", "Maximized", binary "FrameRect" and "PageMargin") and ...\RTF ("Wrap",
// binary "Layout2" and "LayoutAux2"), read at the start and written back at the end.
//
// What a user would do is set by the environment, for tests and the demo:
//   ZEV_RTF_EDITOR_CANCEL=1         the user cancels: nothing is written, exit status 1
//   ZEV_RTF_EDITOR_INPUT=<file>     the document the user typed (copied over the document)
//   ZEV_RTF_EDITOR_BACK_COLOR=<n>   the background colour the user chose
//   ZEV_RTF_EDITOR_NO_OPTIONS=1     the binary options are not written (an older editor)
// A document that is missing is started as the text "New sign". A document that is not RTF is
// refused with a message (exit status 2) and no picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "rtf_picture.h"
#include "rtf_reader.h"

namespace {

const char k_new_document[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs48 New sign\\par}";

bool switched_on(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

struct options {
    std::string png, key, profile;
    long colour = 0xFFFFFF;
};

bool parse(int argc, char** argv, options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "-o") o.png = argv[i + 1];
        else if (flag == "-k") o.key = argv[i + 1];
        else if (flag == "-a") o.profile = argv[i + 1];
        else if (flag == "-c") o.colour = std::strtol(argv[i + 1], nullptr, 10);
        else if (flag != "-d") return false;
    }
    return !o.png.empty();
}

// A binary option: what the profile holds, else the editor's default.
std::string binary_option(const options& o, const char* section, const char* entry, const std::string& fallback)
{
    std::string data;
    if (zev_app_profile_get_binary(o.key.c_str(), o.profile.c_str(), section, entry, data) && !data.empty()) return data;
    return fallback;
}

std::string ints(std::initializer_list<int32_t> values)
{
    std::string out;
    for (int32_t v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

void keep_options(const options& o, long colour)
{
    const char* key = o.key.c_str();
    const char* profile = o.profile.c_str();
    zev_app_profile_write_int(key, profile, "Options", "back_color", int(colour));
    for (const char* entry : {"WordSel", "Units", "Maximized"})
        zev_app_profile_write_int(key, profile, "Options", entry,
                                  int(zev_app_profile_get_int(key, profile, "Options", entry, 0)));
    zev_app_profile_write_int(key, profile, "RTF", "Wrap", int(zev_app_profile_get_int(key, profile, "RTF", "Wrap", 1)));
    if (switched_on("ZEV_RTF_EDITOR_NO_OPTIONS")) return;
    // The window's frame, the page margins in twips, and the view's layout: blocks that end in
    // zero words, as an editor's structures do.
    const struct {
        const char* section;
        const char* entry;
        std::string fallback;
    } blocks[] = {
        {"Options", "FrameRect", ints({80, 60, 880, 660})},
        {"Options", "PageMargin", ints({720, 720, 720, 720})},
        {"RTF", "Layout2", ints({100, 1, 0, 0, 0, 0, 0, 0})},
        {"RTF", "LayoutAux2", ints({0, 0, 0, 0})},
    };
    for (const auto& b : blocks) {
        std::string data = binary_option(o, b.section, b.entry, b.fallback);
        zev_app_profile_write_binary(key, profile, b.section, b.entry, data.data(), unsigned(data.size()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "ZADudIVO: usage: -d text -c colour -o picture.png -k key -a profile\n");
        return 2;
    }
    if (switched_on("ZEV_RTF_EDITOR_CANCEL")) return 1;

    std::string png = zev_os_path(o.png);
    size_t dot = png.find_last_of('.');
    size_t slash = png.find_last_of('/');
    std::string document = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? png.substr(0, dot) : png) + ".rtf";

    // The document as the user leaves it: what was typed, else what is there, else a new one.
    std::string text;
    bool write_document = true;
    const char* input = std::getenv("ZEV_RTF_EDITOR_INPUT");
    if (input && *input) {
        if (!zev_read_file(input, text)) {
            std::fprintf(stderr, "ZADudIVO: cannot read the typed document %s\n", input);
            return 2;
        }
    } else if (zev_read_file(document.c_str(), text)) {
        write_document = false;
    } else {
        text = k_new_document;
    }
    rtf_document parsed;
    if (!read_rtf(text, parsed)) {
        std::fprintf(stderr, "ZADudIVO: %s: %s\n", input && *input ? input : document.c_str(), parsed.error.c_str());
        return 2;
    }
    if (write_document && !zev_write_file_atomic(document.c_str(), text)) {
        std::fprintf(stderr, "ZADudIVO: cannot write the document %s\n", document.c_str());
        return 2;
    }
    long colour = o.colour;
    if (const char* chosen = std::getenv("ZEV_RTF_EDITOR_BACK_COLOR"); chosen && *chosen) colour = std::strtol(chosen, nullptr, 10);
    std::string error;
    if (!write_rtf_picture(parsed, uint32_t(colour), png, error)) {
        std::fprintf(stderr, "ZADudIVO: %s\n", error.c_str());
        return 2;
    }
    keep_options(o, colour);
    return 0;
}
