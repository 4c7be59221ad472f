#include "imaging/files/FileIo.h"

#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <vector>

GvFile::GvFile(const char* path, const char* mode)
{
    if (!path)
        return;
    m_file = std::fopen(path, mode);
    // Reading wants a regular file: a folder opens under glibc but reads fail oddly.
    struct stat st {};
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

GvMemoryFile::GvMemoryFile() : m_stream(open_memstream(&m_data, &m_size)) {}

GvMemoryFile::~GvMemoryFile()
{
    if (m_stream)
        std::fclose(m_stream);
    std::free(m_data);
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
    bytes.data.reset(new (std::nothrow) unsigned char[bytes.size > 0 ? bytes.size : 1]);
    return bytes.data && file.Read(bytes.data.get(), bytes.size);
}
