/*
 * Wraps stdio so that reads and writes succeed in full or fail, and builds a growing memory buffer
 * behind an ordinary stream. For the memory stream, stdio collects the output and passes it to
 * WriteCookie, which calls Reserve for room before copying at the current position; SeekCookie
 * only moves that position. Buffered bytes reach the block when the stream is flushed, so Finish
 * must succeed before Data and Size are used.
 */
#include "imaging/files/FileIo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "platform/core/HugePages.h"

GvFile::GvFile(const char* path, const char* mode)
{
    if (!path)
        return;
    m_file = std::fopen(path, mode);
    // Reading wants a regular file: a folder opens under glibc but reads fail oddly.
    struct stat st {};
    // The check uses the open descriptor rather than the path, so it describes the very file that
    // will be read.
    if (m_file && mode[0] == 'r' && (fstat(fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

GvFile::~GvFile()
{
    if (m_file)
        std::fclose(m_file);
}

long long GvFile::Size() const
{
    struct stat st {};
    if (!m_file || fstat(fileno(m_file), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

bool GvFile::Read(void* buffer, std::size_t bytes)
{
    // A zero-byte request succeeds without touching the buffer, which may then be null. A short
    // read fails but still moves the position.
    return m_file && (bytes == 0 || std::fread(buffer, 1, bytes, m_file) == bytes);
}

bool GvFile::Write(const void* buffer, std::size_t bytes)
{
    return m_file && (bytes == 0 || std::fwrite(buffer, 1, bytes, m_file) == bytes);
}

bool GvFile::CopyTo(GvFile& to, std::uint64_t bytes)
{
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<unsigned char> buffer(bytes < kChunk ? static_cast<std::size_t>(bytes) : kChunk);
    while (bytes > 0) {
        // For 2.5 MiB the passes copy 1 MiB, 1 MiB and 0.5 MiB; for zero bytes the buffer is empty
        // and the loop never runs.
        std::size_t n = bytes < buffer.size() ? static_cast<std::size_t>(bytes) : buffer.size();
        if (!Read(buffer.data(), n) || !to.Write(buffer.data(), n))
            return false;
        bytes -= n;
    }
    return true;
}

bool GvFile::Close()
{
    if (!m_file)
        return false;
    // The error flag must be read before fclose ends the stream. fclose stands first in the next
    // condition so that it runs even after an earlier error.
    bool ok = std::ferror(m_file) == 0;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

void GvRemoveOutput(const char* path)
{
    struct stat st {};
    if (path && stat(path, &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path);
}

namespace {

constexpr std::size_t kFirstCapacity = 64 * 1024;
// Writers hand over 4 KiB pieces (the JPEG coder) or more; a larger stream
// buffer keeps the calls into the cookie few.
constexpr std::size_t kStreamBuffer = 64 * 1024;

}  // namespace

GvMemoryFile::GvMemoryFile()
{
    cookie_io_functions_t io {};
    io.write = &GvMemoryFile::WriteCookie;
    io.seek = &GvMemoryFile::SeekCookie;
    m_stream = fopencookie(this, "wb", io);
    if (m_stream)
        std::setvbuf(m_stream, nullptr, _IOFBF, kStreamBuffer);
}

GvMemoryFile::~GvMemoryFile()
{
    // Closing flushes through WriteCookie, which may still move or grow m_data, so the block is
    // freed afterwards.
    if (m_stream)
        std::fclose(m_stream);
    std::free(m_data);
}

bool GvMemoryFile::Reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return true;
    // Asking for 200,000 bytes of an empty buffer tries 65,536, then 131,072, and settles on
    // 262,144.
    std::size_t capacity = m_capacity < kFirstCapacity ? kFirstCapacity : m_capacity;
    while (capacity < bytes) {
        if (capacity > SIZE_MAX / 2)
            return false;
        capacity *= 2;
    }
    // Large blocks are moved by remapping their pages, not by copying them.
    auto* grown = static_cast<unsigned char*>(std::realloc(m_data, capacity));
    // A failed realloc leaves the old block valid and still owned by m_data.
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = capacity;
    platform::AdviseHugePages(m_data, m_capacity);
    return true;
}

ssize_t GvMemoryFile::WriteCookie(void* self, const char* bytes, std::size_t count)
{
    auto* file = static_cast<GvMemoryFile*>(self);
    if (count > SIZE_MAX - file->m_position || !file->Reserve(file->m_position + count))
        return -1;
    // A gap left by a seek past the end reads as zeros, as in a file.
    if (file->m_position > file->m_size)
        std::memset(file->m_data + file->m_size, 0, file->m_position - file->m_size);
    std::memcpy(file->m_data + file->m_position, bytes, count);
    // The size only grows: rewriting 4 bytes at the start of a 100-byte file leaves it at 100.
    file->m_position += count;
    if (file->m_position > file->m_size)
        file->m_size = file->m_position;
    return static_cast<ssize_t>(count);
}

int GvMemoryFile::SeekCookie(void* self, off64_t* offset, int whence)
{
    auto* file = static_cast<GvMemoryFile*>(self);
    const long long base = whence == SEEK_SET ? 0
        : whence == SEEK_CUR                  ? static_cast<long long>(file->m_position)
        : whence == SEEK_END                  ? static_cast<long long>(file->m_size)
                                              : -1;
    // From position 10, an offset of -10 lands on 0 and -11 is refused. An unknown whence gives
    // base -1 and fails too.
    if (base < 0 || *offset < -base)
        return -1;
    file->m_position = static_cast<std::size_t>(base + *offset);
    *offset = static_cast<off64_t>(file->m_position);
    return 0;
}

bool GvMemoryFile::Finish()
{
    if (!m_stream)
        return false;
    bool ok = std::ferror(m_stream) == 0;
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    return ok;
}

std::FILE* GvOpenMemoryStream(const unsigned char* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    return fmemopen(const_cast<unsigned char*>(data), size, "rb");
}

bool GvReadWholeFile(const char* path, GvFileBytes& bytes)
{
    GvFile file(path, "rb");
    const long long size = file.Size();
    if (!file.IsOpen() || size < 0)
        return false;
    bytes.size = static_cast<std::size_t>(size);
    // An empty file still gets one byte, so null data means only a failed allocation.
    bytes.data.reset(static_cast<unsigned char*>(std::malloc(bytes.size > 0 ? bytes.size : 1)));
    platform::AdviseHugePages(bytes.data.get(), bytes.size);
    return bytes.data && file.Read(bytes.data.get(), bytes.size);
}

void GvFileBytes::Release::operator()(unsigned char* bytes) const { std::free(bytes); }
