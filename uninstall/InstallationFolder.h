// The installation folder as the uninstaller and the camera extension reach
// it: opened once, first, from the root of the file system one folder at a
// time without following a link, and from then on only ever entered through
// that handle. Renaming the folder away and planting a link in its place
// afterwards cannot lead a removal outside: names are never resolved by path
// again, only below the handle.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// An owned file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The components of a path, or nothing when it is not absolute or holds "..".
std::optional<std::vector<std::string>> SplitAbsolutePath(const std::string& path);

class InstallationFolder {
public:
    // Paths here hold at most this many characters; a longer entry is refused
    // rather than cut (a cut path could name another folder).
    static constexpr size_t kMaxPathChars = 259;

    // `folder` may be named through links (an alias of the installation); they
    // are resolved once, and the folder they lead to is then opened without
    // following any link. Not open when that fails, the folder is the root or
    // the name is empty.
    explicit InstallationFolder(const std::string& folder);

    bool IsOpen() const { return static_cast<bool>(m_fd); }
    int Handle() const { return m_fd.get(); }
    dev_t Device() const { return m_device; }

    // Where an entry lies: the folder that holds it, opened without following a
    // link, and its last component. Refused (nothing, `refused` set) when the
    // entry is not an absolute path inside the installation folder or a link
    // lies on the way; nothing with `refused` clear when a folder on the way is
    // missing. With `folderMayBeRoot` the installation folder itself may be
    // named: its parent as opened at the start, refused when the name there no
    // longer leads to the very folder that was opened.
    struct Place {
        Fd parent;
        std::string name;
    };
    std::optional<Place> Locate(const std::string& entry, bool folderMayBeRoot, bool& refused) const;

private:
    static bool Below(const std::vector<std::string>& parts, const std::vector<std::string>& root,
                      std::vector<std::string>& below);

    std::vector<std::string> m_named;  // the folder as its path names it
    std::vector<std::string> m_real;   // the same with every link resolved, as opened
    Fd m_parent;                       // the folder that held it when it was opened
    Fd m_fd;
    dev_t m_device { 0 };
    ino_t m_inode { 0 };
};
