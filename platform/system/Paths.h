// File-system helpers shared by the program: the program folder, the temporary
// folder, and names looked up without regard to case (data copied from a disc is
// often upper-case while the settings name it in lower case).
#pragma once

#include <string>

// Folder of the running program (the installation folder), with a trailing '/'.
// TESSERA_INSTALL_DIR in the environment overrides it (tests).
std::string GetProgramFolder();

// The private temporary folder of this process, created on first use, with a trailing '/'.
std::string GetTempFolder();

// Turns '\\' into '/'.
std::string ToNativeSeparators(std::string path);

// Returns `path` if it exists; otherwise the existing path whose components match
// it without regard to case; otherwise `path` unchanged.
std::string ResolvePathNoCase(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
