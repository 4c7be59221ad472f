// Removal of a file that is still in use. The original platform could only
// schedule it for the next start; here a running program's file can be unlinked
// at once (the program keeps its mapped image), so the scheduled deletion takes
// place immediately, which also leaves nothing behind when the machine is never
// restarted.
#pragma once

#include "platform/core/wintypes.h"

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;

// Only the deleting form: no new name and MOVEFILE_DELAY_UNTIL_REBOOT. The file
// (or a symbolic link itself) is removed now; a folder is refused. Any other
// form fails with EINVAL.
BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags);
