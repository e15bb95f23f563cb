// The process-wide table of open files that gives share modes their Windows meaning.
#pragma once

#include <sys/types.h>

#include <string>

struct zev_share_request {
    bool read = false;
    bool write = false;
    bool deny_read = false;
    bool deny_write = false;
};

// Enters an open of the file (device, inode); false when an open already in the table
// forbids it (a sharing violation). The id returned by `id` releases it.
bool zev_share_acquire(dev_t dev, ino_t ino, const zev_share_request& request, long& id);
void zev_share_release(long id);
// True when the file at the Linux path is open through the table.
bool zev_share_is_open(const std::string& os_path);
