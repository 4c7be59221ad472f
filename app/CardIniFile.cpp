/*
 * Reads and writes the keyed values of one profile file, either directly through the profile calls
 * or in a document held in memory while m_pending is set. The accessors test m_pending first, so a
 * read during an update sees what was already written to it. Integers are written as text through
 * WriteString and so follow the same two ways.
 */
#include "app/CardIniFile.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/profile/Profile.h"

// Defined here, where CProfileDocument is meant to be complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
CIniFile::CIniFile() = default;
CIniFile::~CIniFile() = default;

bool CIniFile::SetPath(const char* path)
{
    if (m_pathSet || !path)
        return false;
    size_t n = FitAnsiText(path, sizeof m_path - 1);
    std::memcpy(m_path, path, n);
    m_path[n] = '\0';
    m_pathSet = true;
    return true;
}

void CIniFile::Close()
{
    m_pathSet = false;
}

int CIniFile::GetInt(const char* section, const char* key) const
{
    if (m_pending) {
        std::optional<std::string> value = m_pending->Find(section, key);
        return static_cast<int>(ParseProfileInt(value ? *value : std::string(), -1));
    }
    return static_cast<int>(GetPrivateProfileIntA(section, key, -1, m_path));
}

int CIniFile::GetString(const char* section, const char* key, char* out, int size) const
{
    if (!out || size <= 0)
        return 0;
    if (m_pending) {
        std::string value = m_pending->Find(section, key).value_or(std::string());
        // Cuts the value at an embedded zero byte, so the returned length matches what the caller
        // sees as a C string.
        value.resize(std::strlen(value.c_str()));
        size_t n = FitAnsiText(value, static_cast<size_t>(size) - 1);
        std::memcpy(out, value.data(), n);
        out[n] = '\0';
        return static_cast<int>(n);
    }
    return static_cast<int>(GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), m_path));
}

bool CIniFile::WriteInt(const char* section, const char* key, int value)
{
    char text[16];
    auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return WriteString(section, key, text);
}

bool CIniFile::WriteString(const char* section, const char* key, const char* text)
{
    if (m_pending)
        return m_pending->Set(section, key, text ? text : "");
    return WritePrivateProfileStringA(section, key, text ? text : "", m_path) == TRUE;
}

bool CIniFile::BeginUpdate()
{
    auto doc = std::make_unique<CProfileDocument>();
    // Going on after a failed read would let the commit replace the existing file with a document
    // that lacks its keys. A second BeginUpdate that succeeds drops the changes collected so far.
    if (ReadProfileFile(m_path, *doc) == ProfileReadResult::Failed)
        return false;
    m_pending = std::move(doc);
    return true;
}

bool CIniFile::CommitUpdate()
{
    if (!m_pending)
        return false;
    // Moving the document out ends the update even when the write fails; the collected changes are
    // then gone and a retry needs a new BeginUpdate.
    std::unique_ptr<CProfileDocument> doc = std::move(m_pending);
    return WriteProfileFile(m_path, *doc);
}
