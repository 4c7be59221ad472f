/*
 * Looks up and changes values in INI files, reading the whole file afresh for each lookup or
 * change. A lookup goes from ReadProfileFile through CProfileDocument::Find, then fits the text to
 * the caller's buffer or parses it as a number. A change edits the document in memory and hands
 * its bytes to ReplaceFileAtomically, which fills a temporary file and renames it over the target.
 * Lookups take an unreadable file as an empty one and give the default, while a change stops
 * there.
 */
#include "platform/profile/Profile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends to `out`; on false it may already hold part of the file.
bool ReadAll(int fd, std::string& out)
{
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
        // Tested after each block, so memory use passes the limit by one buffer at most; a file of
        // exactly the limit is accepted.
        if (out.size() > kMaxProfileFileSize)
            return false;
    }
}

// write may take fewer bytes than asked, so the loop goes on from `done`; empty input succeeds
// without a write.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a name stands for: a symbolic link is replaced at its target.
std::string RealTarget(const std::string& fileName)
{
    struct stat st {};
    // lstat looks at the link itself. A link that realpath cannot resolve falls through, and its
    // own name is used.
    if (lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(fileName.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return fileName;
}

// "/a.ini" gives "/", "a.ini" gives "." and "/x/a.ini" gives "/x".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ProfileReadResult ReadProfileFile(const std::string& fileName, CProfileDocument& doc)
{
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    // Missing is kept apart from Failed because a write may start a new file from the first but
    // must give up on the second.
    if (fd < 0) {
        doc = CProfileDocument();
        return errno == ENOENT ? ProfileReadResult::Missing : ProfileReadResult::Failed;
    }
    std::string bytes;
    struct stat st {};
    // A folder can be opened for reading, so it is ruled out before ReadAll.
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && ReadAll(fd, bytes);
    close(fd);
    if (!ok) {
        doc = CProfileDocument();
        return ProfileReadResult::Failed;
    }
    doc = CProfileDocument(bytes);
    return ProfileReadResult::Read;
}

bool ReplaceFileAtomically(const std::string& fileName, const std::string& bytes)
{
    if (fileName.empty())
        return false;
    std::string target = RealTarget(fileName);

    // Unchanged contents: leave the file (and its time stamp) alone.
    struct stat st {};
    bool exists = stat(target.c_str(), &st) == 0;
    // Comparing sizes first avoids reading a file that must differ.
    if (exists && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size()) {
        int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            std::string current;
            bool read = ReadAll(fd, current);
            close(fd);
            if (read && current == bytes)
                return true;
        }
    }

    // Process id and counter keep names apart between processes and threads: "/x/a.ini" in process
    // 12 starts with "/x/.a.ini.12.0.tmp". A name left over from an earlier run gives EEXIST, and
    // the next number is tried.
    static std::atomic<unsigned> counter { 0 };
    std::string folder = FolderOf(target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + BaseOf(target) + "." + std::to_string(getpid()) + "." +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, bytes);
    // Done before the rename, so the file never appears under its real name with other
    // permissions; a new file keeps what the umask left of 0666.
    if (ok && exists)
        ok = fchmod(fd, st.st_mode & 07777) == 0;
    // The data must be on disk before the rename, or a crash could leave the name on an incomplete
    // file.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; its result is ignored because the
    // replacement has already happened.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool WriteProfileFile(const std::string& fileName, const CProfileDocument& doc)
{
    return ReplaceFileAtomically(fileName, doc.Bytes());
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* out,
                               DWORD size, const char* fileName)
{
    if (!out || size == 0)
        return 0;
    // Emptied before the other arguments are tested, so a refused call still leaves a valid
    // string.
    out[0] = '\0';
    if (!section || !key || !fileName)
        return 0;

    CProfileDocument doc;
    ReadProfileFile(fileName, doc);
    std::string value;
    // A key that is present but empty gives an empty string here, not the default.
    if (std::optional<std::string> found = doc.Find(section, key)) {
        value = *found;
    } else {
        std::string_view def = defaultText ? defaultText : "";
        while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
            def.remove_suffix(1);
        value = def;
    }
    // A NUL inside a value ends it, as it would for any C string.
    value.resize(std::strlen(value.c_str()));
    // One byte is kept for the NUL: with size 4, "ab" plus a double-byte character is cut to "ab"
    // and 2 is returned.
    size_t n = FitAnsiText(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

UINT ParseProfileInt(const std::string& text, int defaultValue)
{
    if (text.empty())
        return static_cast<UINT>(defaultValue);
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    UINT value = 0;
    // Unsigned arithmetic wraps on too many digits. "-5x" stops at 'x' and comes back as 0u - 5,
    // which is 4294967291 in 32 bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<UINT>(text[i] - '0');
    return negative ? 0u - value : value;
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key || !fileName)
        return static_cast<UINT>(defaultValue);
    CProfileDocument doc;
    ReadProfileFile(fileName, doc);
    std::optional<std::string> found = doc.Find(section, key);
    // An absent key becomes empty text, so both cases take the default in ParseProfileInt.
    return ParseProfileInt(found ? *found : std::string(), defaultValue);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!fileName || !*fileName)
        return FALSE;
    if (!section)
        return TRUE;  // the "flush the cache" form: there is no cache
    CProfileDocument doc;
    if (ReadProfileFile(fileName, doc) == ProfileReadResult::Failed)
        return FALSE;  // never replace a file we could not read
    // Removing something absent from an existing file leaves the bytes equal, and the replace then
    // succeeds without writing.
    if (!key)
        doc.RemoveSection(section);
    else if (!value)
        doc.RemoveKey(section, key);
    else if (!doc.Set(section, key, value))
        return FALSE;
    return WriteProfileFile(fileName, doc) ? TRUE : FALSE;
}
