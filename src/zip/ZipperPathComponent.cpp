// CZipperPathComponent: splitting and joining of paths with their long-path and network prefixes.
#include "zip/ZipperPathComponent.h"

#include <cctype>

#include "platform/paths.h"

void CZipperPathComponent::SetFullPath(const char* full_path)
{
    std::string path = full_path ? full_path : "";
    static const char UNC_PREFIX[] = "\\\\?\\unc\\";
    size_t common = 0;
    while (common < 8 && common < path.size() &&
           std::tolower(static_cast<unsigned char>(path[common])) == UNC_PREFIX[common])
        ++common;
    size_t prefix = common >= 8 ? 8 : common >= 4 ? 4 : common >= 2 ? 2 : 0;
    m_szPrefix = path.substr(0, prefix);
    std::string rest = path.substr(prefix);

    zev_path_parts parts = zev_split_path(rest);
    // The drive is a letter and a colon: for anything else before a colon the path is split
    // again with no drive (behind a separator that is dropped afterwards).
    if (!parts.drive.empty() && !std::isalpha(static_cast<unsigned char>(parts.drive[0]))) {
        parts = zev_split_path("\\" + rest);
        parts.folder.erase(0, 1);
    }
    m_szDrive = parts.drive;
    // The folder, without separators at either end.
    const std::string& dir = parts.folder;
    size_t a = 0, b = dir.size();
    while (a < b && zev_is_separator(dir[a])) ++a;
    while (b > a && zev_is_separator(dir[b - 1])) --b;
    m_szDirectory = dir.substr(a, b - a);
    // A rooted path without a drive ("\home\u\x.zip", as Linux paths come in) keeps its root.
    if (m_szPrefix.IsEmpty() && m_szDrive.IsEmpty() && a > 0) m_szDirectory = CString("\\") + m_szDirectory;

    // The extension, without its dot.
    m_szFileTitle = parts.name;
    m_szFileExt = parts.extension.empty() ? std::string() : parts.extension.substr(1);
}

CString CZipperPathComponent::GetFileName() const
{
    CString name = m_szFileTitle;
    if (!m_szFileExt.IsEmpty()) name += CString(".") + m_szFileExt;
    return name;
}

CString CZipperPathComponent::GetFilePath() const
{
    CString path = m_szPrefix + m_szDrive;
    if (!m_szDrive.IsEmpty() && !m_szDirectory.IsEmpty()) path += "\\";
    path += m_szDirectory;
    return path;
}

CString CZipperPathComponent::GetFullPath() const
{
    CString path = GetFilePath();
    if (!path.IsEmpty() && !zev_is_separator(path[path.GetLength() - 1])) path += "\\";
    return path + GetFileName();
}

void CZipperPathComponent::SetExtension(const char* extension)
{
    m_szFileExt = extension;
    m_szFileExt.TrimLeft('.');
}
