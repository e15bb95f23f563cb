// The program table: Windows program names mapped to the Linux programs that stand for them.
#include "platform/programs.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/winerror.h"

#ifndef ZEV_DEFAULT_TOOLS_DIR
// Empty unless the build defines it, so zev_tools_folder answers "" when neither ZEV_TOOLS_DIR nor
// a tools folder beside the module is found.
#define ZEV_DEFAULT_TOOLS_DIR ""
#endif

namespace {

// How an entry runs: system is looked up on PATH with mapped arguments, tool is looked for in
// zev_tools_folder with the arguments unmapped, and launcher hands the first mapped argument to
// the open launcher.
enum class kind { system, tool, launcher };

struct entry {
    const char* windows_name;  // last parts of the path, "\"-separated
    kind how;
    const char* linux_name;
};

// find_entry returns the first entry whose parts end the program path, so order decides between
// overlapping names; the launcher entry has no Linux name because it is never looked up by one.
const entry k_table[] = {
    {"7z.exe", kind::system, "7z"},
    {"ZADudIVO.exe", kind::tool, "ZADudIVO"},
    {"bumpmap\\ZiroDuzAvav.exe", kind::tool, "ZiroDuzAvav"},
    {"LumivexBatch.exe", kind::tool, "LumivexBatch"},
    {"LumivexBatch64.exe", kind::tool, "LumivexBatch"},
    {"explorer.exe", kind::launcher, nullptr},
};

// Splits at every character zev_is_separator accepts and drops empty parts, so doubled or trailing
// separators add no parts.
std::vector<std::string> parts(const std::string& p)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : p) {
        if (zev_is_separator(c)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Looks for a dot only in the last part: "dir.d\prog" has no extension, while ".profile" counts as
// having one.
bool has_extension(const std::string& name)
{
    size_t at = name.find_last_of("\\/");
    return name.find('.', at == std::string::npos ? 0 : at + 1) != std::string::npos;
}

// The table entry whose parts end the program path, trying "name.exe" for a bare name.
const entry* find_entry(const std::string& program)
{
    // Pass 0 tries the name as given; pass 1 runs only for a name without an extension and adds
    // ".exe", so "7z" matches "7z.exe" but "7z.bat" never does.
    for (int pass = 0; pass < 2; ++pass) {
        std::string name = program;
        if (pass == 1) {
            if (has_extension(program)) break;
            name += ".exe";
        }
        std::vector<std::string> have = parts(name);
        for (const entry& e : k_table) {
            std::vector<std::string> want = parts(e.windows_name);
            // Parts are compared from the end and without regard to case, so
            // "C:\Tools\Bumpmap\x.exe" matches a "bumpmap\x.exe" entry, while a bare "x.exe" has
            // fewer parts than that entry and is skipped.
            if (want.size() > have.size()) continue;
            bool match = true;
            for (size_t i = 0; i < want.size() && match; ++i)
                match = !strcasecmp(want[want.size() - 1 - i].c_str(), have[have.size() - 1 - i].c_str());
            if (match) return &e;
        }
    }
    return nullptr;
}

bool is_executable_file(const std::string& p)
{
    struct stat st;
    // The access check with X_OK requires execute permission; stat alone would accept any regular
    // file.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool is_file(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A program name without a folder, looked for on PATH.
std::string search_path(const std::string& name)
{
    // A name containing "/" is checked as it stands and never searched for.
    if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list; an empty entry, such as the one after a
    // trailing ":", means the current folder.
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t i = 0;
    while (i <= dirs.size()) {
        size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        std::string dir = dirs.substr(i, j - i);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        i = j + 1;
    }
    return std::string();
}

std::string strip_exe(const std::string& p)
{
    // Answers "" when there is no ".exe" suffix or nothing before it, so ".exe" alone gives "",
    // which callers read as no match.
    if (p.size() > 4 && !strcasecmp(p.c_str() + p.size() - 4, ".exe")) return p.substr(0, p.size() - 4);
    return std::string();
}

bool is_drive_path(const std::string& s, size_t at)
{
    // Needs a letter, a colon and a separator, so "C:x" and a bare "C:" are not drive paths.
    return s.size() >= at + 3 && std::isalpha(static_cast<unsigned char>(s[at])) && s[at + 1] == ':' && zev_is_separator(s[at + 2]);
}

}  // namespace

std::string zev_tools_folder()
{
    // ZEV_TOOLS_DIR wins, mapped through zev_os_path; otherwise tools/ and then ../tools/ beside
    // the module file are tried.
    const char* v = std::getenv("ZEV_TOOLS_DIR");
    if (v && *v) return zev_os_path(v);
    // Beside the module (the build puts the extension and tools/ in the build folder).
    char self[4096];
    if (GetModuleFileNameA(zev_this_module(), self, sizeof self) > 0) {
        std::string folder = zev_os_path(self);
        folder = folder.substr(0, folder.find_last_of('/'));
        for (const char* rel : {"/tools", "/../tools"}) {
            struct stat st;
            std::string candidate = folder + rel;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
        }
    }
    return ZEV_DEFAULT_TOOLS_DIR;
}

std::string zev_map_path_argument(const std::string& arg)
{
    if (arg.empty()) return arg;
    if (is_drive_path(arg, 0) || zev_is_separator(arg[0])) return zev_os_path(arg);
    // A switch glued to a path: "-oC:\dir", "-o\dir", "-o/dir", "-osub\dir".
    if (arg.size() > 2 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1]))) {
        // at is the last letter of a switch of up to three letters, and the path starts after it:
        // "-oC:\x" splits at "-o". A "/" is accepted only right after a one-letter switch, so
        // "-ab/x" is not split there.
        for (size_t at = 1; at < arg.size() && at <= 3 && std::isalpha(static_cast<unsigned char>(arg[at])); ++at)
            if (is_drive_path(arg, at + 1) || (at + 1 < arg.size() && (arg[at + 1] == '\\' || (at == 1 && arg[2] == '/'))))
                return arg.substr(0, at + 1) + zev_os_path(arg.substr(at + 1));
        // Otherwise any backslash maps everything after the first two characters: "-osub\dir"
        // becomes "-o" followed by the mapped "sub\dir".
        if (arg.find('\\') != std::string::npos) return arg.substr(0, 2) + zev_os_path(arg.substr(2));
        return arg;
    }
    // A relative path in the Windows form; a word without "\\" is left as it is.
    if (arg[0] != '-' && arg.find('\\') != std::string::npos) return zev_os_path(arg);
    return arg;
}

bool zev_resolve_launcher(const std::string& target, zev_program& out, DWORD& error)
{
    const char* v = std::getenv("ZEV_OPEN_COMMAND");
    std::string launcher = (v && *v) ? v : "xdg-open";
    std::string path = search_path(launcher);
    if (path.empty()) {
        error = ERROR_NO_ASSOCIATION;
        return false;
    }
    // Resetting out keeps fields from an earlier call, such as args, from leaking into the result.
    out = zev_program();
    out.path = path;
    out.args = {target};
    out.launcher = true;
    return true;
}

bool zev_resolve_program(const std::string& windows_program, const std::vector<std::string>& args,
                         zev_program& out, DWORD& error)
{
    out = zev_program();
    if (windows_program.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    std::vector<std::string> mapped;
    // Arguments are mapped once up front; the tool case passes the original args instead.
    for (const std::string& a : args) mapped.push_back(zev_map_path_argument(a));

    if (const entry* e = find_entry(windows_program)) {
        switch (e->how) {
        case kind::system:
            out.path = search_path(e->linux_name);
            out.args = mapped;
            break;
        case kind::tool: {
            std::string candidate = zev_tools_folder() + "/" + e->linux_name;
            out.path = is_executable_file(candidate) ? candidate : std::string();
            out.args = args;
            break;
        }
        case kind::launcher:
            // With no arguments the launcher opens "."; on failure the error comes from
            // zev_resolve_launcher.
            if (!zev_resolve_launcher(mapped.empty() ? std::string(".") : mapped[0], out, error)) return false;
            return true;
        }
        if (out.path.empty()) {
            error = ERROR_FILE_NOT_FOUND;
            return false;
        }
        return true;
    }

    std::string path;
    // A name with "\", "/" or ":" is treated as a path and is never searched for on PATH.
    bool named_by_path = windows_program.find_first_of("\\/:") != std::string::npos;
    if (named_by_path) {
        std::string os = zev_os_path(windows_program);
        if (is_file(os)) path = os;
        else if (!has_extension(windows_program) && is_file(zev_os_path(windows_program + ".exe")))
            path = zev_os_path(windows_program + ".exe");
        // "prog.exe" may stand for a Linux program "prog" beside it.
        std::string bare_name = strip_exe(windows_program);
        std::string bare = bare_name.empty() ? std::string() : zev_os_path(bare_name);
        // The bare Linux file wins when the ".exe" file is missing or not executable:
        // "C:\bin\prog.exe" with only an executable "prog" beside it resolves to "prog".
        if (!bare.empty() && is_executable_file(bare) && (path.empty() || !is_executable_file(path))) path = bare;
    } else {
        path = search_path(windows_program);
        // When "prog.exe" is not found on PATH, "prog" is tried.
        if (path.empty() && !strip_exe(windows_program).empty()) path = search_path(strip_exe(windows_program));
    }
    if (path.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    out.path = path;
    out.args = mapped;
    return true;
}

bool zev_program_exists(const std::string& windows_program)
{
    zev_program p;
    DWORD error = 0;
    // Resolves with no arguments and drops the error code; for a tool entry this also requires the
    // file in the tools folder to be executable.
    return zev_resolve_program(windows_program, {}, p, error);
}
