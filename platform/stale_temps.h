// Temporary names that say which process made them and where it ran, and the removal of those
// that no write can still be using (a writer killed between making and renaming them).
#pragma once

#include <string>

// What a kind of temporary is on disk: the sweep removes only entries of that type.
enum class zev_temp_type { file, folder };

// "<folder><name>.<kind>-<pid>-<origin>-": the start of every temporary name this process gives
// beside `target` (a Linux or Windows-style path, trailing separators ignored); the caller
// appends what makes it unique, at most ZEV_TEMP_UNIQUE_ROOM bytes. A name too long for the
// file system is cut and marked with a hash of the whole, so the temporary's name still fits.
constexpr size_t ZEV_TEMP_UNIQUE_ROOM = 16;
std::string zev_temp_name_start(const std::string& target, const char* kind);

// The eight hex digits naming where this process runs (its boot of the kernel and its process-id
// namespace); "00000000" where that cannot be read.
const std::string& zev_temp_origin();

// Removes from the folder of the Linux path `target` the temporaries of `kind` (of any target
// there) that no write can still be using: those whose name says they were made on this
// machine in this process-id namespace by a process that has ended, and any that no one has
// touched for a day. Only entries of `type` go, links never, and never a folder where a file is
// expected. A folder is swept once per process for each kind, so a write's cost does not grow
// with the folder; zev_sweep_temps_again asks for another sweep.
void zev_remove_stale_temps(const std::string& target, const char* kind, zev_temp_type type);

// After a write in the folder of `target` failed: its next write sweeps the folder again.
void zev_sweep_temps_again(const std::string& target);

// Every folder is swept again at its next write (for tests, whose fresh folders may take an old
// one's place on disk).
void zev_forget_swept_folders();
