// CZipperPathComponent: a full path split into prefix, drive, folder, file title and extension.
#pragma once

#include "platform/cstring.h"

class CZipperPathComponent {
public:
    CZipperPathComponent() = default;
    explicit CZipperPathComponent(const char* full_path) { SetFullPath(full_path); }

    // Splits the path. A leading "\\", "\\?\" or "\\?\unc\" (any letter case) is kept apart as
    // the prefix, so that it survives splitting and joining.
    void SetFullPath(const char* full_path);

    // Title plus "." and the extension when there is one.
    CString GetFileName() const;
    // Prefix, drive, a backslash when both drive and folder are present, folder.
    CString GetFilePath() const;
    // File path, backslash, file name.
    CString GetFullPath() const;

    void SetExtension(const char* extension);

    CString m_szPrefix;
    CString m_szDrive;
    CString m_szDirectory;
    CString m_szFileTitle;
    CString m_szFileExt;
};
