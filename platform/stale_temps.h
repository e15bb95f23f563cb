// Temporary names that say which process made them and where it ran, and the removal of those
// that no write can still be using (a writer killed between making and renaming them).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// What a kind of temporary is on disk: the sweep removes only entries of that type.
enum class zev_temp_type { file, folder };

// How a kind makes each of its names unique, after "<name>.<kind>-<pid>-<origin>-".
enum class zev_temp_unique {
    mkstemp,  // six letters and digits, from mkstemp's "XXXXXX"
    attempt,  // the attempt number, 1 to ZEV_TEMP_ATTEMPTS
    fixed,    // the kind's own tail, always the same
};

// Names a writer tries beside its target before giving up.
constexpr int ZEV_TEMP_ATTEMPTS = 1000;

struct zev_temp_kind {
    const char* name;
    zev_temp_type type;
    zev_temp_unique unique;
    const char* fixed_tail = "";  // the unique part of a `fixed` kind
};

// Every kind of temporary the module makes. A sweep takes an entry only when its name has
// exactly the shape its kind writes, so a person's file named much like one always stays.
inline constexpr zev_temp_kind ZEV_TEMP_WRITE{"zev-tmp", zev_temp_type::file, zev_temp_unique::mkstemp};
inline constexpr zev_temp_kind ZEV_TEMP_COPY{"zev-copy", zev_temp_type::file, zev_temp_unique::mkstemp};
// A view picture the host writes: it ends in ".jpg" as the host picks the format by the name.
inline constexpr zev_temp_kind ZEV_TEMP_VIEW{"zev-view", zev_temp_type::file, zev_temp_unique::fixed, "view.jpg"};
inline constexpr zev_temp_kind ZEV_TEMP_PACKING{"packing", zev_temp_type::file, zev_temp_unique::attempt};
inline constexpr zev_temp_kind ZEV_TEMP_UNPACKING{"unpacking", zev_temp_type::folder, zev_temp_unique::attempt};
inline constexpr zev_temp_kind ZEV_TEMP_REPLACED{"replaced", zev_temp_type::folder, zev_temp_unique::attempt};
inline constexpr zev_temp_kind ZEV_TEMP_EMPTIED{"emptied", zev_temp_type::folder, zev_temp_unique::attempt};
inline constexpr const zev_temp_kind* ZEV_TEMP_KINDS[] = {&ZEV_TEMP_WRITE,     &ZEV_TEMP_COPY,     &ZEV_TEMP_VIEW,
                                                         &ZEV_TEMP_PACKING,   &ZEV_TEMP_UNPACKING, &ZEV_TEMP_REPLACED,
                                                         &ZEV_TEMP_EMPTIED};

// Room left for the unique part by zev_temp_name_start.
constexpr size_t ZEV_TEMP_UNIQUE_ROOM = 16;

// "<folder><name>.<kind>-<pid>-<origin>-": the start of every temporary name this process gives
// beside `target` (a Linux or Windows-style path, trailing separators ignored). A name too long
// for the file system is cut and marked with a hash of the whole, so the temporary's name still
// fits.
std::string zev_temp_name_start(const std::string& target, const zev_temp_kind& kind);

// A whole temporary name beside `target`: for mkstemp kinds the template "...XXXXXX", for
// attempt kinds the name of attempt `attempt`, for fixed kinds the one name.
std::string zev_temp_name(const std::string& target, const zev_temp_kind& kind, int attempt = 1);

// The eight hex digits naming where this process runs (its boot of the kernel and its process-id
// namespace). They hold a letter, so no date fills them.
const std::string& zev_temp_origin();

// ".<kind>-<pid>-<origin><check>-": what follows the target's name in a temporary made by
// process `pid` where `origin` names. The four check digits depend on the rest, so a word or a
// number that happens to stand there is not taken for an origin.
std::string zev_temp_tail(const zev_temp_kind& kind, pid_t pid, std::string_view origin);

// Whether `name` (a bare entry name) has exactly the shape of a temporary of `kind`.
bool zev_is_temp_name(std::string_view name, const zev_temp_kind& kind);

// Removes from the folder of the Linux path `target` the temporaries of `kind` (of any target
// there) that no write can still be using: those made on this machine in this process-id
// namespace by a process that has ended, and, where the maker cannot be asked (another machine,
// another namespace, an earlier boot), those no one has touched for a day. A live maker's entry
// stays whatever its age. Only entries of the kind's type go, links never, and never a folder
// where a file is expected. A folder is swept once per process for each kind, so a write's cost
// does not grow with the folder; zev_sweep_temps_again asks for another sweep.
void zev_remove_stale_temps(const std::string& target, const zev_temp_kind& kind);

// After a write in the folder of `target` failed: its next write sweeps the folder again.
void zev_sweep_temps_again(const std::string& target);

// Every folder is swept again at its next write (for tests, whose fresh folders may take an old
// one's place on disk).
void zev_forget_swept_folders();
