// Keeping files shared between processes in step: the identity of a file on disk, and an
// exclusive lock on a folder held while a file in it is read, changed and replaced.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// Changes whenever the file is replaced, rewritten or touched.
struct zev_file_stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    bool operator==(const zev_file_stamp& o) const;
    bool operator!=(const zev_file_stamp& o) const { return !(*this == o); }
};

// False when the Linux path is not a regular file.
bool zev_file_stamp_of(const std::string& os_path, zev_file_stamp& stamp);

// Locks a Linux folder for the lifetime of the object; two processes editing files of the same
// folder take turns. ok() is false when the folder cannot be opened.
class zev_folder_lock {
public:
    explicit zev_folder_lock(const std::string& os_folder);
    ~zev_folder_lock();
    bool ok() const { return m_fd >= 0; }
    zev_folder_lock(const zev_folder_lock&) = delete;
    zev_folder_lock& operator=(const zev_folder_lock&) = delete;

private:
    int m_fd = -1;
};
