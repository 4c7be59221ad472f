// File-system helpers shared by the program: the program folder, the temporary
// folder, and names looked up without regard to case (data copied from a disc is
// often upper-case while the settings name it in lower case).
#pragma once

#include <string>

// Folder of the running program (the installation folder), with a trailing '/'.
// TESSERA_INSTALL_DIR in the environment overrides it (tests).
std::string GetProgramFolder();

// The private temporary folder of this process ("tessera-XXXXXX" under TMPDIR or
// /tmp), created on first use, with a trailing '/'. It records the process that
// owns it, and goes with everything in it when the process ends through exit().
std::string GetTempFolder();

// Removes this process's temporary folder with its content now, if it made one
// and still owns it (a forked child never removes its parent's). For ways out
// that skip exit().
void RemoveTempFolder();

// The folder now belongs to process `pid` (a program started from a file in it):
// this process leaves it behind, and the new owner removes it.
void HandTempFolderTo(int pid);

// The new owner's removal of a folder handed to it: the owner record goes, then
// the folder if nothing else is left in it. Only a folder of our naming.
void RemoveHandedTempFolder(const std::string& folder);

// Removes the temporary folders of this user whose owner process has ended (a
// process that was killed leaves its folder behind). Folders of running
// processes, of other users and of other naming stay. Returns how many went.
int RemoveStaleTempFolders();

// Turns '\\' into '/'.
std::string ToNativeSeparators(std::string path);

// Returns `path` if it exists; otherwise the existing path whose components match
// it without regard to case; otherwise `path` unchanged.
std::string ResolvePathNoCase(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
