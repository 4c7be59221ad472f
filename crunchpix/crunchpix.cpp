// The exported functions: argument checks, the files themselves, and the
// dispatch to the two formats.
#include "crunchpix/crunchpix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "crunchpix/codec.h"
#include "crunchpix/le.h"

namespace crunchpix {

namespace {

class File {
public:
    explicit File(std::FILE* f) : f_(f) {}
    ~File()
    {
        if (f_)
            std::fclose(f_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return f_; }
    bool Close()
    {
        std::FILE* f = f_;
        f_ = nullptr;
        return std::fclose(f) == 0;
    }

private:
    std::FILE* f_;
};

// A bottom-up 24-bit BI_RGB bitmap of a size both formats can store. The
// pixels follow the header and its colour table, if it has one.
bool SourcePicture(const BITMAPINFO* bitmap, Picture& picture)
{
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    if (h.biSize < kHeaderBytes || h.biBitCount != 24 || h.biCompression != BI_RGB)
        return false;
    if (!SizeStorable(h.biWidth, h.biHeight))
        return false;
    picture.width = h.biWidth;
    picture.height = h.biHeight;
    picture.stride = Stride(h.biWidth);
    picture.pixels = reinterpret_cast<const std::uint8_t*>(bitmap) + h.biSize +
                     4 * static_cast<std::size_t>(h.biClrUsed);
    return true;
}

// Writes the picture into `path` itself, as a plain save does; a failed write
// leaves no file behind.
bool SaveInPlace(const char* path, bool (*write)(std::FILE*, const Picture&), const Picture& picture,
                 bool removeOnFailure)
{
    std::FILE* stream = std::fopen(path, "wb");
    if (!stream)
        return false;
    File file(stream);
    const bool written = write(file.get(), picture);
    if (file.Close() && written)
        return true;
    if (removeOnFailure)
        unlink(path);
    return false;
}

// Writes next to the target and renames over it at the end, so a failed save
// leaves an existing file as it was; the new file takes the old one's mode and,
// where the process may give it, its owner. A target that is not a plain file
// (a link, a device) is written in place: renaming would replace it instead. So
// is a target in a folder where no new file can be made but the target itself
// can be written.
bool SaveFile(const char* path, bool (*write)(std::FILE*, const Picture&), const Picture& picture)
{
    struct stat existing {};
    const bool exists = lstat(path, &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return SaveInPlace(path, write, picture, false);
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = std::string(path) + ".~" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // Only a folder that refuses new files: a full disk would refuse the
        // rewritten target too, after its old contents were gone.
        const bool refused = errno == EACCES || errno == EPERM;
        if (refused && exists && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0)
            return SaveInPlace(path, write, picture, true);
        return false;
    }
    if (exists) {
        // The owner first: changing it may clear the set-id bits of the mode.
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Only a privileged process may give a file away; the group alone
            // may still be ours to keep.
            (void)!fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
        fchmod(fd, existing.st_mode & 07777);
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    File file(stream);
    const bool written = write(file.get(), picture);
    const bool closed = file.Close();
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace
}  // namespace crunchpix

using namespace crunchpix;

extern "C" {

CRUNCHPIX_API BOOL SaveBmpWithComp(const BITMAPINFO* bitmap, const char* path, int type)
{
    if (!bitmap || !path || (type != 1 && type != 2))
        return FALSE;
    Picture picture;
    if (!SourcePicture(bitmap, picture))
        return FALSE;
    return SaveFile(path, type == 1 ? WriteBmpv : WriteBmpr, picture) ? TRUE : FALSE;
}

CRUNCHPIX_API BOOL SaveBmpWithCompToStream(const BITMAPINFO* bitmap, std::FILE* stream, int type)
{
    if (!bitmap || !stream || (type != 1 && type != 2))
        return FALSE;
    Picture picture;
    if (!SourcePicture(bitmap, picture))
        return FALSE;
    return (type == 1 ? WriteBmpv : WriteBmpr)(stream, picture) ? TRUE : FALSE;
}

CRUNCHPIX_API int LoadBmpWithCompSizeFromStream(std::FILE* stream, int* width, int* height)
{
    if (!stream)
        return 0;
    const long start = std::ftell(stream);
    const FileStart found = ReadStart(stream);
    if (start < 0 || std::fseek(stream, start, SEEK_SET) != 0)
        return 0;
    if (found.format == Format::None || !SizeStorable(found.width, found.height))
        return 0;
    if (width)
        *width = found.width;
    if (height)
        *height = found.height;
    return static_cast<int>(BlockBytes(found.width, found.height));
}

CRUNCHPIX_API BOOL LoadBmpWithCompFromStream(std::FILE* stream, BITMAPINFO* bitmap, std::size_t capacity)
{
    if (!stream || !bitmap)
        return FALSE;
    return LoadStream(stream, bitmap, capacity) ? TRUE : FALSE;
}

CRUNCHPIX_API BOOL SaveBmpvFromWideRowsToStream(const BYTE* pixels, int width, int height, std::size_t stride,
                                                std::FILE* stream)
{
    if (!pixels || !stream || !SizeStorable(width, height) || stride < 4 * static_cast<std::size_t>(width))
        return FALSE;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.stride = stride;
    picture.pixels = pixels;
    picture.pixelBytes = 4;
    return WriteBmpv(stream, picture) ? TRUE : FALSE;
}

CRUNCHPIX_API BOOL LoadBmpWithCompToWideRows(std::FILE* stream, int width, int height, BYTE* pixels,
                                             std::size_t stride)
{
    if (!stream || !pixels)
        return FALSE;
    return LoadStreamWide(stream, width, height, pixels, stride) ? TRUE : FALSE;
}

CRUNCHPIX_API int LoadBmpWithCompSize(const char* path, int* width, int* height)
{
    if (!path)
        return 0;
    File file(std::fopen(path, "rb"));
    if (!file.get())
        return 0;
    return LoadBmpWithCompSizeFromStream(file.get(), width, height);
}

CRUNCHPIX_API BOOL LoadBmpWithCompEx(const char* path, BITMAPINFO* bitmap, std::size_t capacity)
{
    if (!path || !bitmap)
        return FALSE;
    File file(std::fopen(path, "rb"));
    if (!file.get())
        return FALSE;
    return LoadStream(file.get(), bitmap, capacity) ? TRUE : FALSE;
}

CRUNCHPIX_API BOOL LoadBmpWithComp(const char* path, BITMAPINFO* bitmap)
{
    return LoadBmpWithCompEx(path, bitmap, static_cast<std::size_t>(kMaxBlockBytes));
}

}  // extern "C"
