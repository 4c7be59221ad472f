// Windows-style INI files: the three profile calls the program makes, with the
// semantics it relies on, plus whole-file reading and an atomic replace so that
// several changes reach the disk as one (a crash or a full disk never leaves a
// truncated file behind).
#pragma once

#include <string>

#include "platform/core/wintypes.h"
#include "platform/profile/ProfileDocument.h"

// Copies the key's value (trimmed, surrounding quotes removed) or, when the key or
// its section is absent, `defaultText` (trailing blanks removed) into `out`, at most
// size - 1 bytes and never half a double-byte character; returns the bytes copied.
// A null section or key (the listing forms) is not supported and gives 0.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* out,
                               DWORD size, const char* fileName);

// The key's value as a decimal integer: optional sign, digits up to the first
// other character ("102abc" gives 102, "abc" 0); `defaultValue` when the key is
// absent or empty. Negative values come back as their two's complement.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName);

// Sets the key in place (see CProfileDocument::Set), creating the file and the
// section as needed. A null value removes the key, a null key the whole section.
// FALSE when the file exists but cannot be read, or cannot be replaced.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);

// Files larger than this are not profiles; they are neither read nor rewritten.
constexpr size_t kMaxProfileFileSize = 16u << 20;

enum class ProfileReadResult { Read, Missing, Failed };

// Reads a whole file into `doc`; a missing file gives an empty document.
ProfileReadResult ReadProfileFile(const std::string& fileName, CProfileDocument& doc);

// Replaces the file with the document's bytes through a temporary file in the same
// folder and a rename; a symbolic link is followed, the file's permissions are
// kept. Nothing is written when the file already holds exactly these bytes.
bool WriteProfileFile(const std::string& fileName, const CProfileDocument& doc);

// The same replace for any bytes.
bool ReplaceFileAtomically(const std::string& fileName, const std::string& bytes);

// Integer text as GetPrivateProfileIntA reads it.
UINT ParseProfileInt(const std::string& text, int defaultValue);
