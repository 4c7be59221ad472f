// The registry calls of the uninstaller and its camera extension, over a small
// per-user registry file of our own (an INI file, one section per key named by
// its full path, "@" for a key's default value). Only our own installation
// writes that file, so deleting a key can never reach another program's
// settings. Key names are compared without regard to case, as in the registry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/wintypes.h"

using HKEY = std::uintptr_t;
using REGSAM = DWORD;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;

constexpr DWORD REG_SZ = 1;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADKEY = 1010;

// $TESSERA_REGISTRY_FILE when set, else $XDG_CONFIG_HOME/tessera/registry.ini
// (~/.config when XDG_CONFIG_HOME is unset).
std::string GetRegistryFileName();

// Opens an existing key (a key exists when it has values or sub-keys).
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// Reads a text value; a null or empty name is the default value. `size` is the
// buffer size in, the bytes with the terminating zero out; ERROR_MORE_DATA when
// the buffer is too small (nothing is copied then).
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some,
// ERROR_FILE_NOT_FOUND when it does not exist, ERROR_BADKEY for an empty name).
LONG RegDeleteKeyA(HKEY root, const char* subKey);

// Sets a key's default text value (up to its terminating zero; `size` is not
// looked at, as in the registry), creating the key: the installer's side.
LONG RegSetValueA(HKEY root, const char* subKey, DWORD type, const char* data, DWORD size);
