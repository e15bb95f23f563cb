// Emptying a folder by setting its contents aside under a temporary name and deleting them in a
// thread of their own, so that the caller waits only for renames.
#pragma once

#include <string>

// Moves the folder `os_folder` (a Linux path) aside as "<folder>.emptied-<pid>-<origin>-<n>" beside it
// and makes it anew, empty, with the old one's permissions; a thread then deletes what was set
// aside (links as links, never followed). What a killed process left aside under that name goes
// first. False, with nothing changed, when the folder is no real folder or cannot be moved or
// made again; the caller then empties it the ordinary way.
bool zev_empty_folder_in_background(const std::string& os_folder);

// Waits until every deletion started by zev_empty_folder_in_background has ended.
void zev_wait_for_background_removals();

// Waits for the background deletions when it goes out of scope: an action that empties a folder
// in the background holds one, so that nothing it set aside outlives it.
struct zev_background_removals_scope {
    zev_background_removals_scope() = default;
    zev_background_removals_scope(const zev_background_removals_scope&) = delete;
    zev_background_removals_scope& operator=(const zev_background_removals_scope&) = delete;
    ~zev_background_removals_scope() { zev_wait_for_background_removals(); }
};
