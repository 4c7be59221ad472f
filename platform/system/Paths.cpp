/*
 * Finds the folders and files the program works with. A process makes its temporary folder on the
 * first GetTempFolder call and keeps its name and creator in one shared state, which removal at
 * exit and handing over both consult. The folder carries an owner record, a process id with its
 * start time, so that RemoveStaleTempFolders in another process can tell a deserted folder from
 * one in use. The remaining functions look paths up, with or without regard to case.
 */
#include "platform/system/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    // An executable directly under the root has the parent "/", which already ends in the
    // separator.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

namespace {

constexpr const char* kTempPrefix = "tessera-";
constexpr const char* kOwnerRecord = ".owner";
// A folder without a record may be one that another process is just making.
constexpr long long kUnrecordedAgeSeconds = 24 * 60 * 60;

// The folder may be removed or handed over only while `creator` is this process and `handedOver`
// is false. A folder name with `creator` still 0 means that making the folder failed, so whatever
// lies there is not ours to remove.
struct TempFolderState {
    std::string folder;  // with a trailing '/', empty until made
    pid_t creator { 0 };
    bool handedOver { false };
};

TempFolderState& TempState()
{
    static TempFolderState state;
    return state;
}

std::string TempBase()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The start time of a process in clock ticks since boot (field 22 of its
// stat line), which tells a process from a later one given the same id.
long long ProcessStartTime(pid_t pid)
{
    // The result is -1 when the process is gone or its line cannot be read, and callers take that
    // as "unknown".
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The command name in parentheses may hold blanks: count from after it.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // The first field after the parenthesis is the state letter, field 3, hence the count from 3:
    // twenty reads reach field 22. The search for ')' runs from the end because the command name
    // may itself contain one.
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            return std::atoll(field.c_str());
    }
    return -1;
}

// The record is written under a second name and renamed into place, so a process reading it meets
// the old record or the new one, not half a line. The inner block closes the stream, and so
// flushes it, before the rename.
void WriteOwnerRecord(const std::string& folder, pid_t pid)
{
    const std::string record = folder + kOwnerRecord;
    const std::string temporary = record + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << pid << ' ' << ProcessStartTime(pid) << '\n';
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), record.c_str());
}

// Accepts the prefix followed by 1 to 16 letters or digits, which covers both mkdtemp's six
// characters and the process id of the fallback name. "tessera-aB3xY9" passes, while "tessera-"
// and "tessera-a.b" do not. Removal of stale or handed folders relies on this test.
bool IsOurFolderName(const std::string& name)
{
    const size_t prefix = std::strlen(kTempPrefix);
    if (name.size() <= prefix || name.size() > prefix + 16 || name.compare(0, prefix, kTempPrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// True while the process that the record names runs; a folder whose record
// cannot be read counts as running unless it is old.
bool OwnerRunning(const std::string& folder, const struct stat& folderStat)
{
    std::ifstream in(folder + kOwnerRecord);
    long long pid = 0;
    long long started = -1;
    if (!(in >> pid >> started) || pid <= 0)
        return std::time(nullptr) - folderStat.st_mtime < kUnrecordedAgeSeconds;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it gone:
    // EPERM comes from a living process of another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    const long long now = ProcessStartTime(static_cast<pid_t>(pid));
    // With either start time unknown the id alone decides, in favour of keeping the folder. If the
    // record says "4321 100" and process 4321 now started at 900, the id was reused and the owner
    // has ended.
    return started < 0 || now < 0 || now == started;
}

void RemoveTempFolderAtExit()
{
    RemoveTempFolder();
}

}  // namespace

std::string GetTempFolder()
{
    // The folder is made at most once per process, also when several threads ask together, and a
    // failed attempt is not repeated.
    static std::once_flag once;
    std::call_once(once, [] {
        TempFolderState& state = TempState();
        std::string pattern = TempBase() + "/" + kTempPrefix + "XXXXXX";
        std::string buffer = pattern;
        if (mkdtemp(buffer.data())) {
            state.folder = buffer + "/";
        } else {
            // Never fall back to a shared folder: files of ours there could be taken
            // for someone else's, and clean-ups would reach theirs. A folder that
            // cannot be made makes every temporary file fail cleanly instead.
            state.folder = pattern.substr(0, pattern.size() - 6) + std::to_string(getpid()) + "/";
            // The name depends only on the process id, so it may already exist. Returning here
            // leaves `creator` at 0, which keeps RemoveTempFolder away from a folder this process
            // did not make.
            if (mkdir(state.folder.c_str(), 0700) != 0)
                return;
        }
        state.creator = getpid();
        WriteOwnerRecord(state.folder, state.creator);
        // The state was first used above, before this registration, so at exit the handler runs
        // before the static state is destroyed.
        std::atexit(RemoveTempFolderAtExit);
    });
    const TempFolderState& state = TempState();
    return state.folder.empty() ? TempBase() + "/" + kTempPrefix + std::to_string(getpid()) + "/" : state.folder;
}

// A forked child inherits both the state and the exit handler, and the comparison of `creator`
// with its own id stops it here. Repeated calls do nothing.
void RemoveTempFolder()
{
    TempFolderState& state = TempState();
    if (state.folder.empty() || state.creator != getpid() || state.handedOver)
        return;
    std::error_code ec;
    fs::remove_all(state.folder, ec);
    state.handedOver = true;  // gone: nothing more to remove
}

void HandTempFolderTo(int pid)
{
    TempFolderState& state = TempState();
    if (state.folder.empty() || state.creator != getpid() || state.handedOver)
        return;
    // Process `pid` should already be running, since its start time is read now. If that fails, -1
    // is recorded and later checks go by the id alone.
    WriteOwnerRecord(state.folder, static_cast<pid_t>(pid));
    state.handedOver = true;
}

void RemoveHandedTempFolder(const std::string& folder)
{
    std::string path = folder;
    // Trailing separators go first because the file name of "a/b/" would be empty and fail the
    // naming test. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!IsOurFolderName(fs::path(path).filename().string()))
        return;
    ::unlink((path + "/" + kOwnerRecord).c_str());
    ::rmdir(path.c_str());
}

int RemoveStaleTempFolders()
{
    const std::string base = TempBase() + "/";
    DIR* dir = opendir(base.c_str());
    if (!dir)
        return 0;
    // Names are collected first and removed after closedir, so the folder is not changed while it
    // is being read.
    std::vector<std::string> stale;
    const std::string own = TempState().folder;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsOurFolderName(name))
            continue;
        const std::string folder = base + name + "/";
        struct stat st {};
        // The name goes to lstat without a trailing '/', which would make it follow a symbolic
        // link. A link is thus seen as a link and skipped, and its target is left alone.
        if (lstat((base + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || folder == own)
            continue;
        if (!OwnerRunning(folder, st))
            stale.push_back(folder);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& folder : stale) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        removed += ec ? 0 : 1;
    }
    return removed;
}

std::string ToNativeSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Symbolic links are followed, so a link to a regular file counts and a dangling one does not.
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

// With only "DATA/pic.bmp" on disk, "Data\Pic.bmp" first becomes "Data/Pic.bmp", then resolves to
// "DATA/" and finally to "DATA/pic.bmp". When nothing matches, the result still has its separators
// converted.
std::string ResolvePathNoCase(const std::string& input)
{
    std::string path = ToNativeSeparators(input);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) == 0)
        return path;

    // Walk the components, matching each one case-insensitively where the exact one is absent.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    // The last component sets `pos` to size + 1, which ends the loop. Empty parts from doubled or
    // trailing separators are skipped.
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
                // When several entries differ only in case, the first that readdir delivers is
                // taken, and its order is not defined.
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
