// SZDD files are expanded through libmspack into memory, with an mspack_system
// whose output side is a growing buffer capped at the size the header records:
// libmspack itself neither stops at that size nor notices data that ends early,
// so both checks are made here.
#include "platform/lzfile/LzFile.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mspack.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char kSzddSignature[8] = { 'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33 };
constexpr unsigned char kQbasicSignature[8] = { 'S', 'Z', ' ', 0x88, 0xF0, 0x27, 0x33, 0xD1 };

// An fd of -1 marks an expanded file held in `data`. Both kinds are read at `position`; the
// descriptor's own offset is not used.
struct LzEntry {
    int fd { -1 };                     // plain file: read straight through
    std::vector<unsigned char> data;   // compressed file: its expanded contents
    long long position { 0 };
};

std::mutex g_mutex;
// g_mutex guards this map and g_nextHandle. Handles count up from 1 and are not reused, so a
// closed handle finds nothing instead of another file.
std::map<int, std::unique_ptr<LzEntry>> g_entries;
int g_nextHandle { 1 };

// --- mspack_system over a read-only FILE and a memory sink -------------------

struct MemorySystem {
    // Must stay the first member: SysOpen casts the mspack_system pointer back to the whole
    // MemorySystem.
    mspack_system base;
    std::vector<unsigned char>* sink;
    // Zero until Expand has read the header, then the exact size the output must reach.
    std::size_t limit;
    bool overflow;
};

struct SysFile {
    MemorySystem* system;
    std::FILE* in;  // null for the sink
};

mspack_file* SysOpen(mspack_system* self, const char* filename, int mode)
{
    auto* system = reinterpret_cast<MemorySystem*>(self);
    // The nothrow form reports failure as null, as no exception may pass through libmspack's C
    // code.
    auto* file = new (std::nothrow) SysFile { system, nullptr };
    if (!file)
        return nullptr;
    // Only reading touches the disk. In write mode the filename is ignored and the handle stands
    // for the sink; other modes are refused.
    if (mode == MSPACK_SYS_OPEN_READ) {
        file->in = std::fopen(filename, "rb");
        if (!file->in) {
            delete file;
            return nullptr;
        }
    } else if (mode != MSPACK_SYS_OPEN_WRITE) {
        delete file;
        return nullptr;
    }
    return reinterpret_cast<mspack_file*>(file);
}

void SysClose(mspack_file* handle)
{
    auto* file = reinterpret_cast<SysFile*>(handle);
    if (file && file->in)
        std::fclose(file->in);
    delete file;
}

int SysRead(mspack_file* handle, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<SysFile*>(handle);
    if (!file->in || bytes < 0)
        return -1;
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(bytes), file->in);
    // Zero bytes without a stream error is the end of the file and is returned as 0.
    if (got == 0 && std::ferror(file->in))
        return -1;
    return static_cast<int>(got);
}

int SysWrite(mspack_file* handle, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<SysFile*>(handle);
    MemorySystem* system = file->system;
    if (file->in || bytes < 0)
        return -1;
    std::vector<unsigned char>& sink = *system->sink;
    // The subtraction cannot wrap, because this check keeps the sink from growing past the limit.
    // With a limit of 100 and 90 bytes stored, 10 more fit and 11 set `overflow`.
    if (static_cast<std::size_t>(bytes) > system->limit - sink.size()) {
        system->overflow = true;
        return -1;
    }
    try {
        const auto* from = static_cast<const unsigned char*>(buffer);
        sink.insert(sink.end(), from, from + bytes);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return bytes;
}

int SysSeek(mspack_file* handle, off_t offset, int mode)
{
    auto* file = reinterpret_cast<SysFile*>(handle);
    if (!file->in)
        return -1;
    int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return fseeko(file->in, offset, whence) == 0 ? 0 : -1;
}

off_t SysTell(mspack_file* handle)
{
    auto* file = reinterpret_cast<SysFile*>(handle);
    // The sink is only appended to, so its size is also its write position.
    return file->in ? ftello(file->in) : static_cast<off_t>(file->system->sink->size());
}

void SysMessage(mspack_file*, const char*, ...) { }

void* SysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void SysFree(void* block) { std::free(block); }
// libmspack passes the source first, memcpy takes the destination first.
void SysCopy(void* src, void* dest, size_t bytes) { std::memcpy(dest, src, bytes); }

// Expands an SZDD file; returns 0 or an LZERROR_ code.
int Expand(const char* path, std::vector<unsigned char>& out)
{
    // `out` must come in empty, since its final size is compared with the header's. `system` lives
    // on this stack frame, so the decompressor has to be destroyed before returning.
    MemorySystem system {};
    system.base.open = SysOpen;
    system.base.close = SysClose;
    system.base.read = SysRead;
    system.base.write = SysWrite;
    system.base.seek = SysSeek;
    system.base.tell = SysTell;
    system.base.message = SysMessage;
    system.base.alloc = SysAlloc;
    system.base.free = SysFree;
    system.base.copy = SysCopy;
    system.base.null_ptr = nullptr;
    system.sink = &out;

    int selftest = 0;
    // Checks that the library was built with the same off_t size as this code; the seek and tell
    // callbacks depend on it.
    MSPACK_SYS_SELFTEST(selftest);
    if (selftest != MSPACK_ERR_OK)
        return LZERROR_UNKNOWNALG;

    msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&system.base);
    if (!decompressor)
        return LZERROR_GLOBALLOC;
    int result = 0;
    msszddd_header* header = decompressor->open(decompressor, path);
    if (!header) {
        result = decompressor->last_error(decompressor) == MSPACK_ERR_OPEN ? LZERROR_BADINHANDLE : LZERROR_READ;
    } else if (header->length < 0 || header->length > static_cast<off_t>(kLzMaxExpandedBytes)) {
        // Decided from the header alone, before anything is expanded. Exactly 0x40000000 bytes, 1
        // GiB, is still accepted.
        result = LZERROR_GLOBALLOC;
    } else {
        system.limit = static_cast<std::size_t>(header->length);
        int error = decompressor->extract(decompressor, header, "");
        // Data that ends early can come back as MSPACK_ERR_OK, so the size is compared too: 4800
        // bytes for a recorded 5000 gives LZERROR_READ.
        if (system.overflow || (error == MSPACK_ERR_OK && out.size() != system.limit))
            result = LZERROR_READ;  // more or less data than the header records
        else if (error == MSPACK_ERR_NOMEMORY)
            result = LZERROR_GLOBALLOC;
        else if (error != MSPACK_ERR_OK)
            result = LZERROR_READ;
    }
    // The header belongs to the decompressor and has to be closed through it before that is
    // destroyed.
    if (header)
        decompressor->close(decompressor, header);
    mspack_destroy_szdd_decompressor(decompressor);
    return result;
}

bool HasSignature(int fd)
{
    unsigned char start[8] {};
    // pread leaves the file offset alone. A file shorter than eight bytes fails the length test
    // and counts as plain.
    ssize_t got = pread(fd, start, sizeof start, 0);
    return got == static_cast<ssize_t>(sizeof start)
        && (std::memcmp(start, kSzddSignature, sizeof start) == 0
            || std::memcmp(start, kQbasicSignature, sizeof start) == 0);
}

// Call with g_mutex held and use the pointer only as long as it is: LZClose may delete the entry
// afterwards.
LzEntry* Find(int handle)
{
    auto it = g_entries.find(handle);
    return it == g_entries.end() ? nullptr : it->second.get();
}

long long EntrySize(const LzEntry& entry)
{
    // For a plain file the size is asked anew each time, so LZ_SEEK_END follows a file that grows;
    // -1 means fstat failed.
    if (entry.fd < 0)
        return static_cast<long long>(entry.data.size());
    struct stat st {};
    return fstat(entry.fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

bool LzIsCompressed(const char* path)
{
    if (!path)
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool compressed = HasSignature(fd);
    close(fd);
    return compressed;
}

int LZOpenFileA(const char* path, WORD style)
{
    if (style != OF_READ)
        return LZERROR_BADVALUE;
    if (!path)
        return LZERROR_BADINHANDLE;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LZERROR_BADINHANDLE;
    struct stat st {};
    // open also succeeds on a directory, and the later pread calls need a file that can be read at
    // a position.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return LZERROR_BADINHANDLE;
    }

    auto entry = std::make_unique<LzEntry>();
    if (HasSignature(fd)) {
        // Expand opens the path again itself, so this descriptor is done with; entry->fd stays -1
        // and reads go to `data`. All this happens before the lock is taken, so a long expansion
        // does not hold up other handles.
        close(fd);
        int result = Expand(path, entry->data);
        if (result != 0)
            return result;
    } else {
        entry->fd = fd;
    }

    std::lock_guard lock(g_mutex);
    if (g_nextHandle == INT_MAX) {
        // LzEntry has no destructor that closes its descriptor, so each path that drops an entry
        // must do it.
        if (entry->fd >= 0)
            close(entry->fd);
        return LZERROR_GLOBALLOC;
    }
    int handle = g_nextHandle++;
    g_entries.emplace(handle, std::move(entry));
    return handle;
}

int LZRead(int handle, char* buffer, int count)
{
    // Held for the whole read: calls on the same handle cannot mix up `position`, and LZClose
    // cannot remove the entry meanwhile.
    std::lock_guard lock(g_mutex);
    LzEntry* entry = Find(handle);
    if (!entry)
        return LZERROR_BADINHANDLE;
    if (count < 0 || (count > 0 && !buffer))
        return LZERROR_BADVALUE;
    if (entry->fd < 0) {
        long long size = static_cast<long long>(entry->data.size());
        // With 100 bytes and position 90, a request for 30 gives 10. At position 150, which LZSeek
        // allows, it gives 0 and the position stays.
        long long available = entry->position < size ? size - entry->position : 0;
        int n = static_cast<int>(available < count ? available : count);
        if (n > 0)
            std::memcpy(buffer, entry->data.data() + entry->position, static_cast<std::size_t>(n));
        entry->position += n;
        return n;
    }
    int total = 0;
    // pread may deliver less than asked, so it is repeated until `count` is reached or it returns
    // 0; an interrupted call is simply tried again.
    while (total < count) {
        ssize_t got = pread(entry->fd, buffer + total, static_cast<std::size_t>(count - total), entry->position);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LZERROR_READ;
        }
        if (got == 0)
            break;
        total += static_cast<int>(got);
        entry->position += got;
    }
    return total;
}

LONG LZSeek(int handle, LONG offset, int origin)
{
    std::lock_guard lock(g_mutex);
    LzEntry* entry = Find(handle);
    if (!entry)
        return LZERROR_BADINHANDLE;
    long long base = 0;
    switch (origin) {
    case LZ_SEEK_SET:
        base = 0;
        break;
    case LZ_SEEK_CUR:
        base = entry->position;
        break;
    case LZ_SEEK_END:
        base = EntrySize(*entry);
        if (base < 0)
            return LZERROR_READ;
        break;
    default:
        return LZERROR_BADVALUE;
    }
    // From the end of a 100-byte file, offset -10 gives 90 and -101 is refused. The position is
    // stored only after the check, so a failed seek leaves it unchanged.
    long long target = base + offset;
    if (target < 0 || target > LONG_MAX)
        return LZERROR_BADVALUE;
    entry->position = target;
    return static_cast<LONG>(target);
}

void LZClose(int handle)
{
    std::unique_ptr<LzEntry> entry;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_entries.find(handle);
        if (it == g_entries.end())
            return;
        // Taken out of the map under the lock, so the descriptor is closed and the data freed
        // after other threads can go on. A second close of the handle finds nothing and returns.
        entry = std::move(it->second);
        g_entries.erase(it);
    }
    if (entry->fd >= 0)
        close(entry->fd);
}
