// The file calls of the uninstaller: copy, delete and unique temporary names. A
// failing call leaves the reason in errno.
#pragma once

#include <string>

#include "platform/core/wintypes.h"

// Copies a regular file's bytes and permission bits over `newFile` (created or
// replaced, or left alone with EEXIST when `failIfExists`). Writing into a
// running program gives ETXTBSY, a full disk ENOSPC, a destination without
// write permission EACCES.
BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists);

// Deletes a file, or a symbolic link itself, named relative to the folder `dirFd`
// (AT_FDCWD for the current folder). As on the original platform a folder is
// not deleted (EISDIR) and neither is a read-only file (no owner write
// permission: EACCES); a missing name gives ENOENT.
BOOL DeleteFileAt(int dirFd, const char* name);
BOOL DeleteFileA(const char* path);

// With `unique` 0: creates an empty file of a new name, `folder` + up to three
// characters of `prefix` + six random characters + ".tmp", readable only by
// its owner, and returns a non-zero value; 0 on failure. Otherwise the name is
// made from the number (hexadecimal) and nothing is created. `out` receives the
// name and holds at least 260 bytes; a name that does not fit fails.
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* out);
