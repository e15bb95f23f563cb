// File identity for change detection, and folder locks over flock.
#include "platform/file_sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

bool zev_file_stamp::operator==(const zev_file_stamp& o) const
{
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

bool zev_file_stamp_of(const std::string& os_path, zev_file_stamp& st)
{
    struct stat sb;
    if (::stat(os_path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    st.dev = sb.st_dev;
    st.ino = sb.st_ino;
    st.size = sb.st_size;
    st.mtime = sb.st_mtim;
    st.ctime = sb.st_ctim;
    return true;
}

zev_folder_lock::zev_folder_lock(const std::string& os_folder)
{
    m_fd = ::open(os_folder.empty() ? "." : os_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) break;  // a file system without locks: go on unlocked
    }
}

zev_folder_lock::~zev_folder_lock()
{
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}
