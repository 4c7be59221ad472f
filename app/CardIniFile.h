// The settings file accessor of the settings record: every call goes to the one
// file whose path it was given. Between BeginUpdate and CommitUpdate the changes
// collect in memory and reach the disk as one atomic replace, so an exit that
// writes sixty keys never leaves half of them behind.
#pragma once

#include <memory>

class CProfileDocument;

class CIniFile {
public:
    CIniFile();
    ~CIniFile();

    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // Stores the path; false, with nothing changed, when a path was given before.
    bool SetPath(const char* path);
    // Allows a new SetPath; the path stays, and later calls still use it.
    void Close();
    const char* GetPath() const { return m_path; }

    // -1 when the key is absent or empty.
    int GetInt(const char* section, const char* key) const;
    // Reads at most size - 1 bytes into out (empty when absent); returns the length.
    int GetString(const char* section, const char* key, char* out, int size) const;
    bool WriteInt(const char* section, const char* key, int value);
    bool WriteString(const char* section, const char* key, const char* text);

    // Starts collecting writes; false when the file exists but cannot be read.
    bool BeginUpdate();
    // Writes the collected changes (nothing when none changed a byte).
    bool CommitUpdate();

private:
    bool m_pathSet { false };
    char m_path[260] {};
    std::unique_ptr<CProfileDocument> m_pending;  // set between BeginUpdate and CommitUpdate
};
