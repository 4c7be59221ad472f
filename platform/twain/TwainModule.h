// The program's side of the source manager: the folder its module lies in,
// loading the module and taking its entry point, and the wait for the next
// message a source posts while everything else of the program keeps running.
#pragma once

#include <string>

#include "platform/twain/Twain.h"

// The folder of the manager module, ending in '/': the installation folder.
std::string GetTwainSystemFolder();
// Tests: another folder (kept as given, with or without its final '/'); empty
// restores the installation folder.
void SetTwainSystemFolderForTesting(const std::string& folder);

bool TwainFileExists(const std::string& path);
// Null when the file is no loadable module. A module once loaded stays mapped
// (its dialogs' code may still be referenced by queued events); unloading ends
// the handle only.
void* TwainLoadModule(const std::string& path);
// Null when the module has no entry point.
DSMENTRYPROC TwainGetEntry(void* module);
void TwainFreeModule(void* module);

// The next message a source posted; every other event of the program is
// handled meanwhile. False, with message WM_QUIT, once the program's message
// loop has been told to end.
bool TwainGetMessage(TW_WINDOWMESSAGE* message);
// Ends a TwainGetMessage that is waiting, which then returns a WM_NULL
// message (the caller looks at its stop flag); nothing when none waits.
void TwainWakeMessageLoop();
// Messages that are not a source's need no dispatch here: the program's own
// events were delivered while waiting.
void TwainDispatchMessage(const TW_WINDOWMESSAGE* message);
