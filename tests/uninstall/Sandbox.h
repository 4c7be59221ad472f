// A throw-away folder tree for the uninstaller's tests, with the helpers to lay
// out an installation and its uninstall list.
#pragma once

#include <string>
#include <vector>

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Absolute path of a name inside the sandbox ("" for the sandbox itself).
    std::string Path(const std::string& relative = "") const;

    void WriteFile(const std::string& relative, const std::string& bytes = "x") const;
    void MakeFolder(const std::string& relative) const;
    void Link(const std::string& relative, const std::string& target) const;
    bool Exists(const std::string& relative) const;  // without following a last link
    std::string Read(const std::string& relative) const;

    // Writes an uninstall list: the entries as given, numbered from 0.
    void WriteList(const std::string& relative, const std::vector<std::string>& files,
                   const std::vector<std::string>& folders, const std::string& registryKey = "") const;

private:
    std::string m_root;
};

// Names in a folder that start with a prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix);
