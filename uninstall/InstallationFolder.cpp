#include "uninstall/InstallationFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/Paths.h"

namespace {

int OpenFolderNoFollow(int dirFd, const char* name)
{
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

Fd::~Fd()
{
    if (m_fd >= 0)
        close(m_fd);
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    std::swap(m_fd, other.m_fd);
    return *this;
}

std::optional<std::vector<std::string>> SplitAbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        parts.push_back(std::move(part));
    }
    return parts;
}

InstallationFolder::InstallationFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    std::error_code ec;
    const std::string lexical = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec)
        return;
    m_named = SplitAbsolutePath(lexical).value_or(std::vector<std::string> {});
    // The one time a name is resolved: an alias of the installation leads to
    // the folder it names. The walk below follows no link, so a link swapped in
    // meanwhile makes it fail rather than lead elsewhere.
    char* real = realpath(lexical.c_str(), nullptr);
    if (!real)
        return;
    m_real = SplitAbsolutePath(real).value_or(std::vector<std::string> {});
    std::free(real);
    if (m_real.empty())
        return;  // the whole file system is nobody's installation folder
    // The folders above need only be searchable, not readable.
    Fd current(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; i + 1 < m_real.size() && current; ++i)
        current = Fd(openat(current.get(), m_real[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!current)
        return;
    Fd opened(OpenFolderNoFollow(current.get(), m_real.back().c_str()));
    struct stat st {};
    if (!opened || fstat(opened.get(), &st) != 0)
        return;
    m_parent = std::move(current);
    m_fd = std::move(opened);
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

std::optional<InstallationFolder::Place> InstallationFolder::Locate(const std::string& entry, bool folderMayBeRoot,
                                                                    bool& refused) const
{
    refused = true;
    if (!IsOpen() || entry.size() > kMaxPathChars)
        return std::nullopt;
    auto parts = SplitAbsolutePath(ToNativeSeparators(entry));
    if (!parts)
        return std::nullopt;
    std::vector<std::string> below;
    if (!Below(*parts, m_real, below) && !Below(*parts, m_named, below))
        return std::nullopt;
    if (below.empty()) {
        if (!folderMayBeRoot)
            return std::nullopt;
        // The name in the parent must still be the folder that was opened.
        struct stat st {};
        if (fstatat(m_parent.get(), m_real.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            refused = false;
            return std::nullopt;
        }
        if (!S_ISDIR(st.st_mode) || st.st_dev != m_device || st.st_ino != m_inode)
            return std::nullopt;
        refused = false;
        Fd parent(dup(m_parent.get()));
        if (!parent)
            return std::nullopt;
        return Place { std::move(parent), m_real.back() };
    }
    refused = false;
    Fd current(dup(m_fd.get()));
    for (size_t i = 0; i + 1 < below.size() && current; ++i) {
        Fd next(OpenFolderNoFollow(current.get(), below[i].c_str()));
        if (!next) {
            // A link on the way could lead out: refused. Anything else
            // (missing, a file) means the entry is not there.
            struct stat st {};
            refused = fstatat(current.get(), below[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            return std::nullopt;
        }
        current = std::move(next);
    }
    if (!current)
        return std::nullopt;
    return Place { std::move(current), below.back() };
}

bool InstallationFolder::Below(const std::vector<std::string>& parts, const std::vector<std::string>& root,
                               std::vector<std::string>& below)
{
    if (root.empty() || parts.size() < root.size())
        return false;
    for (size_t i = 0; i < root.size(); ++i)
        if (parts[i] != root[i])
            return false;
    below.assign(parts.begin() + static_cast<std::ptrdiff_t>(root.size()), parts.end());
    return true;
}
