// A folder's names read once, for the spellings of names in it and the making of new files.
#include "platform/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fault.h"
#include "platform/paths.h"

namespace {

// Letters folded as the path mapping compares names (strcasecmp over bytes).
std::string folded(const std::string& name)
{
    // Copies the name and lower-cases only the ASCII letters A to Z; every other byte, including
    // UTF-8, stays as it is. For example, "ReadMe.TXT" becomes "readme.txt".
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool plain(const std::string& name)
{
    // A plain name is exactly one entry directly inside the folder. Empty, ".", ".." and any name
    // holding a "/" are turned away by find, create and holds.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

zev_folder_names::zev_folder_names(std::string os_folder) : m_folder(std::move(os_folder))
{
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    // Trailing slashes are trimmed, but a lone "/" is kept. An empty folder becomes ".", so joined
    // paths read "./name". For example, "a/b//" becomes "a/b".
    if (m_folder.empty()) m_folder.push_back('.');
}

bool zev_folder_names::find(const std::string& name, std::string& spelling)
{
    if (!plain(name)) return false;
    struct stat st;
    // The exact spelling is tried first without reading the folder. lstat is used so that a
    // dangling link still counts as present.
    if (::lstat((m_folder + "/" + name).c_str(), &st) == 0) {
        spelling = name;
        return true;
    }
    // The folder is read at most once, on the first miss. m_read is set before opendir, so a
    // folder that cannot be opened is not retried, and later misses simply return false.
    if (!m_read) {
        m_read = true;
        if (DIR* d = ::opendir(m_folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                auto [it, added] = m_spellings.emplace(folded(n), n);
                // When two entries fold alike, the smaller one in byte order is kept. For "Readme"
                // and "README", 'E' (0x45) sorts before 'e' (0x65), so "README" is kept.
                if (!added && n < it->second) it->second = n;
            }
            ::closedir(d);
        }
    }
    auto it = m_spellings.find(folded(name));
    if (it == m_spellings.end()) return false;
    spelling = it->second;
    return true;
}

bool zev_folder_names::create(const std::string& name, const void* data, size_t size)
{
    if (!plain(name)) {
        errno = EINVAL;
        return false;
    }
    if (zev_fault_hit(zev_fault::open)) {
        errno = EACCES;
        return false;
    }
    const std::string path = m_folder + "/" + name;
    // O_EXCL makes the open fail when the name already exists, so an existing file is never
    // overwritten.
    int fd = zev_open_regular(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) return false;
    if (!zev_write_all_and_close(fd, data, size)) {
        // errno is saved because unlink may change it. The partly written file is removed.
        const int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
        return false;
    }
    // The cache is updated only once it has been read. A first reading later on will list the new
    // file anyway.
    if (m_read) {
        auto [it, added] = m_spellings.emplace(folded(name), name);
        if (!added && name < it->second) it->second = name;
    }
    return true;
}

bool zev_folder_names::holds(const std::string& name, const void* data, size_t size) const
{
    if (!plain(name)) return false;
    // Non-blocking: a pipe under the name is refused, and a regular file reads the same.
    int fd = zev_open_regular(m_folder + "/" + name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // The sizes are compared before any read, so a file of the wrong length is rejected unread.
    bool same = ::fstat(fd, &st) == 0 && st.st_size >= 0 && size_t(st.st_size) == size;
    std::vector<char> held(same ? size : 0);
    for (size_t got = 0; same && got < size;) {
        ssize_t n = ::read(fd, held.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the file ended early, which counts as a mismatch.
        if (n <= 0) same = false;
        else got += size_t(n);
    }
    ::close(fd);
    // memcmp is skipped for size 0, where data may be null.
    return same && (size == 0 || std::memcmp(held.data(), data, size) == 0);
}
