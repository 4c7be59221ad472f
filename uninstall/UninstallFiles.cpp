// The installation folder is opened first, without following a link; the
// list is read through it and every removal walks from it, one component at a
// time with O_NOFOLLOW, deleting relative to the descriptor of the folder that
// holds the entry: a link placed anywhere on the way, or the folder itself
// renamed and replaced by a link while the uninstall runs, cannot lead the
// removal out of the installation.
#include "uninstall/UninstallFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/profile/Profile.h"
#include "platform/system/FileOps.h"
#include "platform/system/Paths.h"
#include "uninstall/InstallationFolder.h"

namespace {

// Entries are numbered with five digits; a larger total is not a list we wrote.
constexpr long kMaxEntries = 100000;

constexpr const char* kNothing = "Non";

int OpenFolderAt(int dirFd, const char* name)
{
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Removes the empty folders below `name` (a folder in `parentFd`), then `name`
// itself. Never descends through a link or into another file system; entries
// whose path would be longer than the limit are left where they are.
bool RemoveTreeAt(int parentFd, const std::string& name, const std::string& path, dev_t device)
{
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return false;
    if (st.st_dev == device) {
        Fd folder(OpenFolderAt(parentFd, name.c_str()));
        std::vector<std::string> subfolders;
        if (folder) {
            if (DIR* listing = fdopendir(dup(folder.get()))) {
                while (dirent* entry = readdir(listing)) {
                    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                        continue;
                    struct stat child {};
                    if (fstatat(folder.get(), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(child.st_mode))
                        subfolders.emplace_back(entry->d_name);
                }
                closedir(listing);
            }
            for (const std::string& sub : subfolders) {
                const std::string subPath = path + "/" + sub;
                if (subPath.size() <= CUninstallFiles::kMaxPathChars)
                    RemoveTreeAt(folder.get(), sub, subPath, device);
            }
        }
    }
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

// Copies the list, a plain file named `name` in the installation folder,
// into the file `copy`. False when it is not there, not a plain file (a link
// is not followed) or cannot be read or written.
bool CopyListThroughFolder(const InstallationFolder& installation, const std::string& name, const char* copy)
{
    if (!installation.IsOpen() || name.empty())
        return false;
    Fd list(openat(installation.Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!list || fstat(list.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    Fd out(open(copy, O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!out)
        return false;
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(list.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out.get(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

std::function<void()>& ListReadHook()
{
    static std::function<void()> hook;
    return hook;
}

void ReportRefused(const char* kind, const std::string& entry)
{
    std::fprintf(stderr, "uninstall: %s not removed, not inside the installation folder: %s\n", kind,
                 entry.c_str());
}

std::string EntryKey(const char* stem, long index)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%05ld", stem, index);
    return key;
}

// Calls `remove` with every entry of a section, in order, that names something.
template <typename Remove>
void ForEachEntry(const CProfileDocument& list, const char* section, const char* stem, Remove remove)
{
    const long total = std::strtol(list.Find(section, "Total").value_or("00000").c_str(), nullptr, 10);
    for (long i = 0; i < std::min(total, kMaxEntries); ++i) {
        const std::string entry = list.Find(section, EntryKey(stem, i)).value_or(kNothing);
        if (strcasecmp(entry.c_str(), kNothing) != 0)
            remove(entry);
    }
}

}  // namespace

bool CUninstallFiles::RunUninstall(const char* listPath)
{
    if (!listPath || !*listPath)
        return false;
    bool allRemoved = true;

    // The folder is opened before anything else; the list and every entry are
    // reached through it from here on.
    const std::string folder = FormatPathParts(listPath, "DP");
    const InstallationFolder installation(folder.empty() ? "." : folder);
    const std::string listName = FormatPathParts(listPath, "FE");

    char copy[260] = {};
    if (!GetTempFileNameA(GetTempFolder().c_str(), "~Un", 0, copy))
        return false;
    if (!CopyListThroughFolder(installation, listName, copy)) {
        // Without its copy the list must stay: deleting it would make the
        // installation impossible to remove later.
        DeleteFileA(copy);
        return false;
    }
    if (!DeleteFileAt(installation.Handle(), listName.c_str()))
        allRemoved = false;

    CProfileDocument list;
    if (ReadProfileFile(copy, list) != ProfileReadResult::Read)
        allRemoved = false;
    if (ListReadHook())
        ListReadHook()();

    ForEachEntry(list, "FileList", "File", [&](const std::string& entry) {
        bool refused = false;
        auto place = installation.Locate(entry, false, refused);
        if (refused)
            ReportRefused("file", entry);
        if (!place || !DeleteFileAt(place->parent.get(), place->name.c_str()))
            allRemoved = false;
    });
    ForEachEntry(list, "FolderList", "Folder", [&](const std::string& entry) {
        bool refused = false;
        auto place = installation.Locate(entry, true, refused);
        if (refused)
            ReportRefused("folder", entry);
        // A folder whose parent is already gone is gone too.
        if (refused ||
            (place && !RemoveTreeAt(place->parent.get(), place->name, ToNativeSeparators(entry), installation.Device())))
            allRemoved = false;
    });

    const std::string key = list.Find("Uninstall", "Name").value_or(kNothing);
    if (strcasecmp(key.c_str(), kNothing) != 0) {
        CRegistryKey registry;
        registry.DeleteKey(HKEY_LOCAL_MACHINE, key.c_str());
    }

    if (!DeleteFileA(copy))
        allRemoved = false;
    return allRemoved;
}

void SetUninstallListReadHookForTesting(std::function<void()> hook)
{
    ListReadHook() = std::move(hook);
}

int CUninstallFiles::CopyWithVersionCheck(const char* destination, const char* source, bool log)
{
    if (!m_skipVersionCheck) {
        DWORD destMs = 0, destLs = 0;
        if (GetFileVersion(destination, &destMs, &destLs)) {
            DWORD srcMs = 0, srcLs = 0;
            if (!GetFileVersion(source, &srcMs, &srcLs))
                return UNINST_COPY_NO_SOURCE;
            if (destMs > srcMs || (destMs == srcMs && destLs > srcLs))
                return UNINST_COPY_DONE;
        }
    }
    if (CopyFileA(source, destination, FALSE)) {
        ClearReadOnly(destination);
        if (log)
            LogFile(destination);
        return UNINST_COPY_DONE;
    }
    int error = errno;
    if (error == EACCES) {
        if (!ClearReadOnly(destination))
            return UNINST_COPY_FAILED;
        if (CopyFileA(source, destination, FALSE)) {
            ClearReadOnly(destination);
            return UNINST_COPY_DONE;
        }
        error = errno;
    }
    switch (error) {
    case ENOENT: return UNINST_COPY_NO_SOURCE;
    case ETXTBSY:
    case EBUSY: return UNINST_COPY_IN_USE;
    case ENOSPC:
    case EDQUOT: return UNINST_COPY_DISK_FULL;
    default: return UNINST_COPY_FAILED;
    }
}

bool CUninstallFiles::GetFileVersion(const char*, DWORD* mostSignificant, DWORD* leastSignificant)
{
    if (mostSignificant)
        *mostSignificant = 0;
    if (leastSignificant)
        *leastSignificant = 0;
    return false;
}

bool CUninstallFiles::ClearReadOnly(const char* path)
{
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return false;
    return chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool CUninstallFiles::RemoveFolderTree(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string path = ToNativeSeparators(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    const std::string parentPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Fd parent(open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return errno == ENOENT;
    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return RemoveTreeAt(parent.get(), name, path, st.st_dev);
}

std::string CUninstallFiles::CopyWithBackslash(const char* path)
{
    if (!path)
        return {};
    std::string out = path;
    if (out.empty() || !IsSeparator(out.back()))
        out += '/';
    return out;
}

std::string& CUninstallFiles::AppendPath(std::string& path, const char* name)
{
    if (path.empty() || !IsSeparator(path.back()))
        path += '/';
    if (name)
        path += name;
    return path;
}

std::string CUninstallFiles::FormatPathParts(const char* path, const char* format)
{
    const std::string text = path ? path : "";
    size_t folderEnd = 0;  // one past the last separator
    for (size_t i = 0; i < text.size(); ++i)
        if (IsSeparator(text[i]))
            folderEnd = i + 1;
    const std::string folder = text.substr(0, folderEnd);
    const std::string file = text.substr(folderEnd);
    const size_t dot = file.rfind('.');
    const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);

    std::string out;
    for (const char* f = format ? format : ""; *f; ++f) {
        switch (*f) {
        case 'D': case 'd': break;  // no drives here
        case 'P': case 'p': out += folder; break;
        case 'F': case 'f': out += name; break;
        case 'E': case 'e': out += extension; break;
        default: break;
        }
    }
    return out;
}

void CUninstallFiles::LogFile(const char* path)
{
    if (!m_logEnabled || !m_logPath[0] || !path)
        return;
    char total[16];
    std::snprintf(total, sizeof total, "%05d", m_logCount + 1);
    WritePrivateProfileStringA("FileList", "Total", total, m_logPath);
    WritePrivateProfileStringA("FileList", EntryKey("File", m_logCount).c_str(), path, m_logPath);
    ++m_logCount;
}

BOOL CRegistryKey::DeleteKey(HKEY root, const char* subKey)
{
    RegDeleteKeyA(root, subKey);
    return TRUE;
}
