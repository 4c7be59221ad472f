#include "platform/system/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string GetProgramFolder()
{
    if (const char* env = std::getenv("TESSERA_INSTALL_DIR"); env && *env) {
        std::string dir = env;
        if (dir.back() != '/')
            dir += '/';
        return dir;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string GetTempFolder()
{
    static std::string folder;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessera-XXXXXX";
        std::string buffer = pattern;
        if (mkdtemp(buffer.data())) {
            folder = buffer + "/";
        } else {
            // Never fall back to a shared folder: files of ours there could be taken
            // for someone else's, and clean-ups would reach theirs. A folder that
            // cannot be made makes every temporary file fail cleanly instead.
            folder = pattern.substr(0, pattern.size() - 6) + std::to_string(getpid()) + "/";
            mkdir(folder.c_str(), 0700);
        }
    });
    return folder;
}

std::string ToNativeSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ResolvePathNoCase(const std::string& input)
{
    std::string path = ToNativeSeparators(input);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) == 0)
        return path;

    // Walk the components, matching each one case-insensitively where the exact one is absent.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue;
        std::string candidate = resolved + part;
        if (stat(candidate.c_str(), &st) != 0) {
            std::string dir = resolved.empty() ? "." : resolved;
            DIR* d = opendir(dir.c_str());
            if (!d)
                return path;
            bool found = false;
            while (dirent* e = readdir(d)) {
                if (strcasecmp(e->d_name, part.c_str()) == 0) {
                    candidate = resolved + e->d_name;
                    found = true;
                    break;
                }
            }
            closedir(d);
            if (!found)
                return path;
        }
        resolved = candidate;
        if (next < path.size())
            resolved += '/';
    }
    return resolved;
}
