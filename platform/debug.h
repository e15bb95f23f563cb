// The debugger-output sink: what the module writes with OutputDebugStringA.
//
// Lines are kept in memory (the last ZEV_DEBUG_KEEP_LINES of them) for tests and the automation
// class; when ZEV_DEBUG_OUTPUT names a file they are appended to it as well, and when
// ZEV_DEBUG_STDERR is set they are echoed to standard error.
#pragma once

#include <string>
#include <vector>

constexpr size_t ZEV_DEBUG_KEEP_LINES = 10000;

void OutputDebugStringA(const char* text);

// Everything written since the last clear, split into lines (line ends removed).
std::vector<std::string> zev_debug_output_lines();
void zev_debug_output_clear();
