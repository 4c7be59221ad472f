/*
 * Creates a uniquely named temporary folder, fills it on request with files, folders, links and
 * uninstall lists, and removes it all when the object dies. The helpers turn a relative name into
 * a full one through Path(), so the root found in the constructor is the only state they share.
 * Writers create missing parent folders, so a test can lay out its tree in any order.
 */
#include "Sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

Sandbox::Sandbox()
{
    // An empty TMPDIR counts as unset.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/uninstall-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string; afterwards
    // it holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    // The tree's real path, so that list entries and the folder agree.
    m_root = fs::canonical(pattern).string();
}

Sandbox::~Sandbox()
{
    // Errors go to ec because a destructor must not throw.
    std::error_code ec;
    // Read-only files and folders must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Changing permissions follows a link and could alter a file outside the tree. A folder is
        // visited before the iterator steps into it, so it is already accessible by then.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_root, ec);
}

std::string Sandbox::Path(const std::string& relative) const
{
    return relative.empty() ? m_root : m_root + "/" + relative;
}

void Sandbox::WriteFile(const std::string& relative, const std::string& bytes) const
{
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream out(Path(relative), std::ios::binary);
    out << bytes;
}

void Sandbox::MakeFolder(const std::string& relative) const
{
    fs::create_directories(Path(relative));
}

void Sandbox::Link(const std::string& relative, const std::string& target) const
{
    fs::create_directories(fs::path(Path(relative)).parent_path());
    // The target is stored as given and need not exist; a relative one is resolved from the link's
    // own folder.
    fs::create_symlink(target, Path(relative));
}

bool Sandbox::Exists(const std::string& relative) const
{
    struct stat st {};
    return lstat(Path(relative).c_str(), &st) == 0;
}

std::string Sandbox::Read(const std::string& relative) const
{
    // A file that cannot be opened reads as "", so Read alone does not tell a missing file from an
    // empty one.
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// For the single file "/a/card" the first section is "[FileList]", "Total=00001",
// "File00000=/a/card". A section without entries is still written, with "Total=00000".
void Sandbox::WriteList(const std::string& relative, const std::vector<std::string>& files,
                        const std::vector<std::string>& folders, const std::string& registryKey) const
{
    std::string text;
    char line[64];
    auto section = [&](const char* name, const char* stem, const std::vector<std::string>& entries) {
        text += std::string("[") + name + "]\r\n";
        std::snprintf(line, sizeof line, "Total=%05zu\r\n", entries.size());
        text += line;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The buffer takes only the stem and number; the entry is appended to the string, so a
            // long path is not cut.
            std::snprintf(line, sizeof line, "%s%05zu=", stem, i);
            text += line + entries[i] + "\r\n";
        }
    };
    section("FileList", "File", files);
    section("FolderList", "Folder", folders);
    if (!registryKey.empty())
        text += "[Uninstall]\r\nName=" + registryKey + "\r\n";
    WriteFile(relative, text);
}

std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty result, the same as one without a match. The
    // order is whatever readdir delivers.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}
