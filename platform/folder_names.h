// The names of one folder read once, for a caller that makes many files in a folder of its own:
// finding the spelling a name has there, and making a new file, then cost the same however many
// names the folder holds (the path mapping reads the whole folder for every name it does not
// hold as spelled).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

class zev_folder_names {
public:
    // `os_folder` is a Linux path; its names are read the first time a name is not found as spelled.
    explicit zev_folder_names(std::string os_folder);

    // A name is one plain component: an empty one, "." or ".." or one with a "/" is never found,
    // made or read.
    // True when the folder holds `name` in some spelling; `spelling` is then the folder's own:
    // the name as given when it is there, else the first in byte order of those that match it
    // without regard to case, as the path mapping finds it. A name that another process gives
    // another spelling after the first reading is found only as spelled.
    bool find(const std::string& name, std::string& spelling);

    // Makes the file `name` exactly as spelled (never over an existing one) and writes the bytes.
    // False, with errno, when it exists or cannot be made or written; nothing is then left.
    // Honours the "open" and "write" fault hooks.
    bool create(const std::string& name, const void* data, size_t size);

    // True when the file `name` (as spelled) holds exactly the bytes.
    bool holds(const std::string& name, const void* data, size_t size) const;

private:
    std::string m_folder;
    bool m_read = false;
    std::unordered_map<std::string, std::string> m_spellings;  // lower case -> the folder's spelling
};
