// Small helpers for the picture files: an owned stdio stream, exact reads and
// writes, and the removal of a half-written output (regular files only, so a
// device given as the path is never unlinked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class GvFile {
public:
    GvFile(const char* path, const char* mode);  // mode "rb" or "wb"
    ~GvFile();
    GvFile(const GvFile&) = delete;
    GvFile& operator=(const GvFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    std::FILE* Get() const { return m_file; }
    // Size of the open file, -1 when unknown.
    long long Size() const;
    bool Read(void* buffer, std::size_t bytes);         // all or false
    bool Write(const void* buffer, std::size_t bytes);  // all or false
    // Copies `bytes` from this file's position to `to`'s, in bounded chunks.
    bool CopyTo(GvFile& to, std::uint64_t bytes);
    // Closes; false when buffered data could not be written.
    bool Close();

private:
    std::FILE* m_file { nullptr };
};

void GvRemoveOutput(const char* path);

// Little-endian fields of the file headers.
inline std::uint32_t GvReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void GvWriteU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
