// The program table: the Windows programs the module starts, and the Linux programs that
// stand for them.
//
//   "7z.exe"                      Debian's 7z (from PATH); Windows paths in its arguments
//                                 (also a glued "-o<path>") are mapped to Linux paths
//   "ZADudIVO.exe"                the stand-in tools/ZADudIVO
//   "bumpmap\ZiroDuzAvav.exe"     the stand-in tools/ZiroDuzAvav
//   "LumivexBatch.exe", "LumivexBatch64.exe"   the stand-in tools/LumivexBatch
//   "explorer.exe"                the open launcher (ZEV_OPEN_COMMAND, default xdg-open),
//                                 with its arguments mapped
// A name matches by its last parts, without regard to case, wherever the program lies.
// Stand-ins take the Windows command line as it is and are looked for in ZEV_TOOLS_DIR, else
// in the build's tools folder. Any other program is named by a Windows path (mapped through
// zev_os_path; "x.exe" also finds a Linux program "x" beside it) or found on PATH, and gets
// its Windows path arguments mapped.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

struct zev_program {
    std::string path;               // the Linux program to run
    std::vector<std::string> args;  // the arguments after the program name, ready to pass
    bool launcher = false;          // the open launcher (a document, folder or address)
};

// Works out what runs for a Windows program name and its arguments. False, with a Windows
// error code, when nothing can run it.
bool zev_resolve_program(const std::string& windows_program, const std::vector<std::string>& args,
                         zev_program& out, DWORD& error);
// True when the name is one the table knows or names an existing program file.
bool zev_program_exists(const std::string& windows_program);
// The open launcher run for documents, folders and addresses, with its argument.
bool zev_resolve_launcher(const std::string& target, zev_program& out, DWORD& error);
// A path argument as a Linux path, mapped the same way whatever its form: a drive path
// ("C:\x"), a network path ("\\server\x"), a "\" or "/" rooted path ("\x", "/home/u/x\*"),
// a relative path with a "\" in it ("sub\x"), each also glued to a switch ("-oC:\x",
// "-o\x", "-o/x"). A wildcard suffix stays a wildcard ("C:\x\*" gives ".../x/*"). Any other
// text (a switch, a command, a plain word, an address) is unchanged.
std::string zev_map_path_argument(const std::string& arg);
// The folder where stand-ins are looked for.
std::string zev_tools_folder();
