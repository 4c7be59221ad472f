// Lets the user pick a folder (the saved-card folder). Paths are the file
// system's own bytes.
#pragma once

#include "platform/core/wintypes.h"

class CWnd;

// Browse flags the callers may pass; the status line has no counterpart here.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_STATUSTEXT = 0x0004;

// Shows the browser with `initial` selected (when it exists; else `root`, else
// the home folder). On a choice writes the folder (at most 259 bytes and a
// terminator) into `outPath` and returns 1; otherwise returns 2 and leaves
// `outPath` as it was. A folder whose path does not fit is refused (2).
int BrowseForFolder(char* outPath, CWnd* owner, const char* root, const char* initial, const char* title,
                    UINT flags);
