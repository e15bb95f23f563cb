// Bump maps made by the outside bump-map tool, and the size of the last trimmed picture that
// the tool is told to make them at.
#pragma once

#include "platform/cstring.h"

// The tool, below the install folder.
constexpr const char* bump_map_tool = "bumpmap\\ZiroDuzAvav.exe";
// How long one wait for the tool lasts before the next one starts (milliseconds).
constexpr unsigned bump_map_poll_ms = 5000;

// The size of the picture that the last trimming operation wrote; 0 x 0 until one has.
void set_trimmed_image_size(int width, int height);
void get_trimmed_image_size(int& width, int& height);

// The tool's command line: the tool, the input picture and the bump map to write, each quoted,
// and the size: "<tool>" "input:<input>" "bmfile:<bump map>" width:<w> height:<h>.
CString bump_map_command_line(const CString& tool_path, const CString& input_file, const CString& bump_map_file,
                              int width, int height);

// Runs the tool (hidden, the application folder as its current folder) to make the bump map of
// the input picture at the trimmed size, and waits until it ends. False when no trimmed size is
// set or the tool cannot be started; the tool's own outcome is not examined.
bool make_bump_map(const CString& input_file, const CString& bump_map_file);
