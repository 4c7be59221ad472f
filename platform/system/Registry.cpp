/*
 * Keeps registry keys as sections of one INI file. An open handle stands only for a full key path:
 * each query, deletion or setting reads the file again, and changes are made in a local document
 * that is then written back. A query needs a handle from RegOpenKeyExA, while deleting and setting
 * also take a predefined root with a sub-key. One mutex covers the handle table and each whole
 * read-change-write sequence.
 */
#include "platform/system/Registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/profile/Profile.h"

namespace {

// A key's default value; regedit's export files use the same mark.
constexpr const char* kDefaultValueName = "@";

// Not recursive: the public calls take it, and KeyPath and LookUp, which read the handle table,
// rely on their caller holding it and must not lock it themselves.
std::mutex g_lock;
std::map<HKEY, std::string> g_openKeys;  // handle -> full key path
// Starts at 1 because a failed open hands out 0, which must not name an open key.
HKEY g_nextHandle = 1;

// Null tells KeyPath to look for an opened handle instead.
const char* RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
    }
}

// The full path of root\subKey, separators at either end dropped; empty when the
// root is not a key we know (an opened key may serve as root too).
std::string KeyPath(HKEY root, const char* subKey)
{
    std::string base;
    if (const char* name = RootName(root)) {
        base = name;
    } else {
        auto it = g_openKeys.find(root);
        if (it == g_openKeys.end())
            return {};
        base = it->second;
    }
    std::string_view sub = subKey ? subKey : "";
    // Root HKEY_CLASSES_ROOT with "\A\B\" gives "HKEY_CLASSES_ROOT\A\B", and a null or empty
    // sub-key gives the root's own path. Separators inside the name stay as they are.
    while (!sub.empty() && sub.front() == '\\')
        sub.remove_prefix(1);
    while (!sub.empty() && sub.back() == '\\')
        sub.remove_suffix(1);
    if (!sub.empty()) {
        base += '\\';
        base += sub;
    }
    return base;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && ProfileNamesEqual(text.substr(0, prefix.size()), prefix);
}

// The section names of the registry file, as the profile reader sees its headers.
std::vector<std::string> SectionNames(const std::string& bytes)
{
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() != '[')
            continue;
        line.remove_prefix(1);
        // Without a closing bracket, find returns npos and the rest of the line is the name. The
        // trimming below also drops the '\r' of a CRLF line in that case.
        line = line.substr(0, line.find(']'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        names.emplace_back(line);
    }
    return names;
}

// The two flags are independent: sections are flat, so a key can exist only through a section
// below it.
struct KeyState {
    bool own { false };      // the key has a section of its own
    bool children { false }; // some key lies below it
};

KeyState Inspect(const std::string& bytes, const std::string& path)
{
    KeyState state;
    // The added separator keeps siblings apart: "X\Foobar" does not lie below "X\Foo", but
    // "X\Foo\Bar" does.
    const std::string below = path + "\\";
    for (const std::string& name : SectionNames(bytes)) {
        if (ProfileNamesEqual(name, path))
            state.own = true;
        else if (StartsWithNoCase(name, below))
            state.children = true;
    }
    return state;
}

bool ReadRegistry(CProfileDocument& doc)
{
    return ReadProfileFile(GetRegistryFileName(), doc) != ProfileReadResult::Failed;
}

// The registry file and what it holds about one key; called under the lock.
struct KeyLookup {
    LONG error { ERROR_SUCCESS };
    std::string path;
    CProfileDocument doc;
    KeyState state;
};

// An unknown root is reported before the file is touched. `state` means something only when
// `error` is ERROR_SUCCESS.
KeyLookup LookUp(HKEY root, const char* subKey)
{
    KeyLookup lookup;
    lookup.path = KeyPath(root, subKey);
    if (lookup.path.empty())
        lookup.error = ERROR_INVALID_HANDLE;
    else if (!ReadRegistry(lookup.doc))
        lookup.error = ERROR_ACCESS_DENIED;
    else
        lookup.state = Inspect(lookup.doc.Bytes(), lookup.path);
    return lookup;
}

}  // namespace

std::string GetRegistryFileName()
{
    if (const char* env = std::getenv("TESSERA_REGISTRY_FILE"); env && *env)
        return env;
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME, as the XDG specification asks.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/tessera/registry.ini";
}

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::lock_guard guard(g_lock);
    const KeyLookup key = LookUp(root, subKey);
    if (key.error != ERROR_SUCCESS)
        return key.error;
    // A predefined root can be opened even when the file has no section for it or below it.
    const bool predefinedRoot = RootName(root) && key.path == RootName(root);
    if (!key.state.own && !key.state.children && !predefinedRoot)
        return ERROR_FILE_NOT_FOUND;
    const HKEY handle = g_nextHandle++;
    // Only the path is kept, so a handle stays open when its key is deleted, and a query through
    // it then gives ERROR_FILE_NOT_FOUND.
    g_openKeys[handle] = key.path;
    *result = handle;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard guard(g_lock);
    // Predefined roots are not in the table, so closing one gives ERROR_INVALID_HANDLE.
    return g_openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::lock_guard guard(g_lock);
    // Only opened handles are found here; a predefined root must be opened first.
    auto it = g_openKeys.find(key);
    if (it == g_openKeys.end())
        return ERROR_INVALID_HANDLE;
    CProfileDocument doc;
    if (!ReadRegistry(doc))
        return ERROR_ACCESS_DENIED;
    const char* name = valueName && *valueName ? valueName : kDefaultValueName;
    std::optional<std::string> value = doc.Find(it->second, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    // The terminating zero counts: "abc" needs 4 bytes, so a 3-byte buffer gets ERROR_MORE_DATA
    // with `*size` set to 4. With a null `data` the call succeeds and just reports the 4.
    const DWORD needed = static_cast<DWORD>(value->size() + 1);
    // With neither buffer nor size the call only tests that the value exists and gives its type.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, value->c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY root, const char* subKey)
{
    // Refused before the lookup, where a null or empty name would stand for the root key itself.
    if (!subKey || !*subKey)
        return ERROR_BADKEY;
    std::lock_guard guard(g_lock);
    KeyLookup key = LookUp(root, subKey);
    if (key.error != ERROR_SUCCESS)
        return key.error;
    // Tested before `own`, so a key that exists only through its sub-keys is reported as denied,
    // not as missing.
    if (key.state.children)
        return ERROR_ACCESS_DENIED;
    if (!key.state.own)
        return ERROR_FILE_NOT_FOUND;
    key.doc.RemoveSection(key.path);
    return WriteProfileFile(GetRegistryFileName(), key.doc) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegSetValueA(HKEY root, const char* subKey, DWORD type, const char* data, DWORD)
{
    if (type != REG_SZ || !data)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(g_lock);
    const std::string path = KeyPath(root, subKey);
    if (path.empty())
        return ERROR_INVALID_HANDLE;
    // The name is worked out once, so that reading, making the folder and writing all use the same
    // path.
    const std::string file = GetRegistryFileName();
    CProfileDocument doc;
    if (ReadProfileFile(file, doc) == ProfileReadResult::Failed)
        return ERROR_ACCESS_DENIED;
    if (!doc.Set(path, kDefaultValueName, data))
        return ERROR_BADKEY;
    // The folder may not exist before the first write. The error code keeps create_directories
    // from throwing and is not looked at: the write below decides the result.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    return WriteProfileFile(file, doc) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
