// Temporary names that carry the id of the process that made them, and the removal of those
// whose process is gone (a writer killed between making and renaming them).
#pragma once

#include <string>

// "<target>.<kind>-<pid>-": the start of every temporary name this process gives beside the
// Linux path `target`; the caller appends what makes it unique.
std::string zev_temp_name_start(const std::string& target, const char* kind);

// Removes the files and folders beside `target` named "<target's name>.<kind>-<pid>" and
// anything after a following "-" or ".", whose process no longer runs. Nothing else is touched:
// not another target's temporaries, not those of a live process, not this process's own.
void zev_remove_stale_temps(const std::string& target, const char* kind);
