// The uninstaller's file operations: it reads the uninstall list "Uninstall.ini"
// that the installer wrote and removes the files, folders and registry key that
// the list names. The list is outside input, so nothing is removed outside the
// folder that holds it (the installation folder): entries must be absolute paths
// inside it, without "..", reached without passing through a symbolic link, and
// folder trees are never left through a link or into another file system.
#pragma once

#include <functional>
#include <string>

#include "imaging/GvLibBase.h"
#include "platform/system/Registry.h"
#include "uninstall/InstallationFolder.h"

// Results of CUninstallFiles::CopyWithVersionCheck.
constexpr int UNINST_COPY_DONE = 0;       // copied, or left because the destination is newer
constexpr int UNINST_COPY_FAILED = 1;
constexpr int UNINST_COPY_IN_USE = 2;     // the destination is a running program
constexpr int UNINST_COPY_NO_SOURCE = 3;  // or no version information while the destination has some
constexpr int UNINST_COPY_DISK_FULL = 4;

// Platform identifier of the original platform's NT family, which this one
// behaves like (a file in use can be removed).
constexpr int UNINST_PLATFORM_NT = 2;

class CUninstallFiles : public virtual CGvLibBase {
public:
    // Paths built here hold at most this many characters; a longer list entry is
    // refused rather than cut (a cut path could name another folder).
    static constexpr size_t kMaxPathChars = InstallationFolder::kMaxPathChars;

    CUninstallFiles() = default;
    ~CUninstallFiles() override = default;

    // Works through the list: true when everything it names was removed. The
    // folder that holds the list is opened first and taken as the installation
    // folder; the list is copied through it to a "~Un" file in the temporary
    // folder, deleted, and read from the copy; when it cannot be copied, nothing
    // is touched (the list stays for another attempt) and the result is false.
    bool RunUninstall(const char* listPath);

    // Copies `source` over `destination` unless the destination's version is
    // newer; see the UNINST_COPY_ results.
    int CopyWithVersionCheck(const char* destination, const char* source, bool log);

    // Files here carry no version resource: always false with both parts 0.
    bool GetFileVersion(const char* path, DWORD* mostSignificant, DWORD* leastSignificant);

    // Gives the owner write permission back (the read-only attribute cleared).
    bool ClearReadOnly(const char* path);

    // Removes the empty folders of the tree below `folder` and then the folder
    // itself; files are never deleted, links never followed. True when the folder
    // is gone (or was not there), false when it is not a folder or still holds
    // something.
    bool RemoveFolderTree(const char* folder);

    // The path with the separator ('/' here) appended unless it ends in one;
    // empty for a null path.
    static std::string CopyWithBackslash(const char* path);
    // path + separator unless it already ends in one + name (when given).
    static std::string& AppendPath(std::string& path, const char* name);
    // Joins the parts named by the format's letters in the format's order: "D"
    // drive (always empty here), "P" folder with its trailing separator, "F" file
    // name, "E" extension with its dot; either case, other letters skipped.
    static std::string FormatPathParts(const char* path, const char* format);
    static int GetPlatform() { return UNINST_PLATFORM_NT; }

    // Records a copied file in the log file, when logging is on.
    void LogFile(const char* path);

    BYTE m_skipVersionCheck { 0 };
    BYTE m_logEnabled { 0 };
    char m_logPath[260] {};
    int m_logCount { 0 };
};

// Tests: runs between reading the list and removing what it names.
void SetUninstallListReadHookForTesting(std::function<void()> hook);

class CRegistryKey : public virtual CGvLibBase {
public:
    CRegistryKey() = default;
    ~CRegistryKey() override = default;

    // Deletes the key; its outcome is not passed on.
    BOOL DeleteKey(HKEY root, const char* subKey);
};
