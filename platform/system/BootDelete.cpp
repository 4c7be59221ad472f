/*
 * Checks the arguments and the kind of file, then unlinks it at once, with errno telling why a
 * call failed.
 */
#include "platform/system/BootDelete.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags)
{
    if (!existing || !*existing || newName || !(flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
        errno = EINVAL;
        return FALSE;
    }
    struct stat st {};
    // lstat does not follow links, so a link to a folder can be removed.
    if (lstat(existing, &st) != 0)
        return FALSE;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FALSE;
    }
    return unlink(existing) == 0 ? TRUE : FALSE;
}
