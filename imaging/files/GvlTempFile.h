// The "Gvl" temporary files through which the container files pass their two
// parts. Each is created with a unique name in the process's private temporary
// folder and deleted when the object goes, so no path out of an operation
// leaves one behind.
#pragma once

#include <string>

class GvlTempFile {
public:
    GvlTempFile();  // creates the (empty) file; Path() is empty when that failed
    ~GvlTempFile();

    GvlTempFile(const GvlTempFile&) = delete;
    GvlTempFile& operator=(const GvlTempFile&) = delete;

    bool Created() const { return !m_path.empty(); }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};
