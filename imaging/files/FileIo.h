// Small helpers for the picture files: an owned stdio stream, exact reads and
// writes, and the removal of a half-written output (regular files only, so a
// device given as the path is never unlinked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/types.h>
#include <vector>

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

// Creates the file at `path` and writes it with write(stream); a write or a
// close that fails removes the file again.
template <class Write>
bool GvWriteFile(const char* path, Write write)
{
    GvFile file(path, "wb");
    if (!file.IsOpen())
        return false;
    bool ok = write(file.Get());
    ok = file.Close() && ok;
    if (!ok)
        GvRemoveOutput(path);
    return ok;
}

// A picture file written in memory: the stream writers take its stream as they
// take a file's, so a card can hold the exact bytes of a file without one.
// The bytes grow in place (doubling, huge pages once large) rather than
// being copied into each larger buffer and cleared first.
class GvMemoryFile {
public:
    GvMemoryFile();  // Stream() is null when no stream could be opened
    ~GvMemoryFile();
    GvMemoryFile(const GvMemoryFile&) = delete;
    GvMemoryFile& operator=(const GvMemoryFile&) = delete;

    std::FILE* Stream() const { return m_stream; }
    // Ends writing; false when a write failed. Data and Size hold the bytes then.
    bool Finish();
    const unsigned char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    static ssize_t WriteCookie(void* self, const char* bytes, std::size_t count);
    static int SeekCookie(void* self, off64_t* offset, int whence);
    bool Reserve(std::size_t bytes);

    std::FILE* m_stream { nullptr };
    unsigned char* m_data { nullptr };
    std::size_t m_size { 0 };      // the end of the bytes written
    std::size_t m_position { 0 };  // where the next write goes
    std::size_t m_capacity { 0 };
};

// A read-only stream over bytes the caller keeps alive; null for no bytes.
std::FILE* GvOpenMemoryStream(const unsigned char* data, std::size_t size);

// The whole of a regular file, read into a buffer that is not cleared first.
struct GvFileBytes {
    struct Release {
        void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char[], Release> data;
    std::size_t size { 0 };
};
// False when the file cannot be opened or read.
bool GvReadWholeFile(const char* path, GvFileBytes& bytes);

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
