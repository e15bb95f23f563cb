// Starting the bump-map tool, and the trimmed picture size it works at.
#include "zev/imaging/zev_bump_maps.h"

#include <vector>

#include "platform/process.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"

namespace {

// This size is shared state. It is set after a trimmed alpha picture is saved and read by
// make_bump_map, and it stays 0 until then.
int trimmed_width = 0;
int trimmed_height = 0;

}  // namespace

void set_trimmed_image_size(int width, int height)
{
    trimmed_width = width;
    trimmed_height = height;
}

void get_trimmed_image_size(int& width, int& height)
{
    width = trimmed_width;
    height = trimmed_height;
}

CString bump_map_command_line(const CString& tool_path, const CString& input_file, const CString& bump_map_file,
                              int width, int height)
{
    CString line;
    // Quoting keeps paths with spaces as single arguments; the sizes are bare numbers, e.g.
    // width:512 height:256.
    line.Format("\"%s\" \"input:%s\" \"bmfile:%s\" width:%d height:%d", tool_path.GetString(), input_file.GetString(),
                bump_map_file.GetString(), width, height);
    return line;
}

bool make_bump_map(const CString& input_file, const CString& bump_map_file)
{
    CString tool;
    tool.Format("%s\\%s", get_install_folder().GetString(), bump_map_tool);
    const CString folder = get_application_folder();
    // A size of zero in either direction means no trimmed picture has been saved, so the tool
    // would get no usable size.
    if (trimmed_width < 1 || trimmed_height < 1) {
        ZERROR("ImageSize not set, save Trimmed Image first.");
        return false;
    }
    const CString command = bump_map_command_line(tool, input_file, bump_map_file, trimmed_width, trimmed_height);
    ZTRACE("EXEC: %s", command.GetString());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    // Together with STARTF_USESHOWWINDOW, this starts the tool without a visible window.
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // The line and the folder go in buffers of their own length: no path is too long for them.
    std::vector<char> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.IsEmpty() ? nullptr : folder.GetString(), &startup, &process)) {
        ZERROR("File Conversion failure. Process could not be started.\nCould not convert SKP file:\n\nSEXEC: %s\nCMD_LINE: %s",
               tool.GetString(), command.GetString());
        return false;
    }
    // Each wait lasts up to bump_map_poll_ms. Only a timeout loops, so the call blocks until the
    // tool ends or the wait itself fails, with no overall limit.
    while (WaitForSingleObject(process.hProcess, bump_map_poll_ms) == WAIT_TIMEOUT) {
    }
    // Both handles are closed; the tool's exit code is never read.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}
