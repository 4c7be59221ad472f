/*
 * Copies and deletes files and makes temporary names with POSIX calls behind Windows-style
 * signatures. Failure is FALSE or 0 with the reason in errno, so clean-up must not overwrite it.
 * The operations are independent, except that DeleteFileA is DeleteFileAt for the current folder.
 */
#include "platform/system/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kNameBuffer = 260;

// Closes the descriptor without disturbing errno.
void CloseKeepingErrno(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // A write may be partial, so the block is finished before the next read reuses the buffer.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
    }
}

}  // namespace

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists)
{
    if (!existing || !newFile) {
        errno = EINVAL;
        return FALSE;
    }
    const int from = open(existing, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return FALSE;
    struct stat st {};
    if (fstat(from, &st) != 0) {
        CloseKeepingErrno(from);
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        close(from);
        // Set after close, which could change errno.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FALSE;
    }
    const mode_t mode = st.st_mode & 07777;
    // A newly created copy is private to its owner until the contents are complete and fchmod
    // applies the source's mode.
    const int to = open(newFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0600);
    if (to < 0) {
        CloseKeepingErrno(from);
        return FALSE;
    }
    const bool ok = CopyBytes(from, to) && fchmod(to, mode) == 0 && fsync(to) == 0;
    // Saved before the closes; if only the last close fails, its own errno stands.
    const int error = errno;
    close(from);
    const bool closed = close(to) == 0;
    if (!ok)
        errno = error;
    return ok && closed ? TRUE : FALSE;
}

BOOL DeleteFileAt(int dirFd, const char* name)
{
    if (!name || !*name) {
        errno = ENOENT;
        return FALSE;
    }
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FALSE;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FALSE;
    }
    // unlink asks only for write access to the folder, so a file its owner may not write is
    // refused here, as Windows refuses a read-only one. A link's own mode says nothing useful.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return FALSE;
    }
    return unlinkat(dirFd, name, 0) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(const char* path)
{
    return DeleteFileAt(AT_FDCWD, path);
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* out)
{
    if (!folder || !out) {
        errno = EINVAL;
        return 0;
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    base += std::string(prefix ? prefix : "").substr(0, 3);
    // With a number given, the name is only built, not created or checked: prefix "abcd" and
    // 0x12345 give "abc2345.tmp", and the full number is returned.
    if (unique != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%X", unique & 0xFFFF);
        const std::string name = base + number + ".tmp";
        // The caller's buffer must hold 260 bytes, NUL included, so a name has at most 259.
        if (name.size() >= kNameBuffer) {
            errno = ENAMETOOLONG;
            return 0;
        }
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique;
    }
    std::string pattern = base + "XXXXXX.tmp";
    if (pattern.size() >= kNameBuffer) {
        errno = ENAMETOOLONG;
        return 0;
    }
    // 4 is the length of ".tmp". mkstemps fills in the X's and creates the file, which reserves
    // the name after close.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return 0;
    close(fd);
    std::memcpy(out, pattern.c_str(), pattern.size() + 1);
    return 1;
}
