// Reading a file's start and dispatching a load to its format.
#include <cstring>

#include "crunchpix/codec.h"
#include "crunchpix/le.h"
#include "platform/core/wintypes.h"

namespace crunchpix {

// Takes 64-bit values so that negative or oversized input arrives unchanged and is refused before
// width is narrowed. At the limit Stride(349524) is 1048572, and even times the largest height
// that stays far inside 64 bits, so the sum below cannot overflow.
bool SizeStorable(std::int64_t width, std::int64_t height)
{
    if (width < 0 || width > kMaxWidth || height < 0 || height > 0x7FFFFFFF)
        return false;
    return static_cast<std::int64_t>(kHeaderBytes) +
               static_cast<std::int64_t>(Stride(static_cast<std::int32_t>(width))) * height <=
           kMaxBlockBytes;
}

std::int64_t BlockBytes(std::int32_t width, std::int32_t height)
{
    return static_cast<std::int64_t>(kHeaderBytes) + static_cast<std::int64_t>(Stride(width)) * height;
}

// Consumes 12 bytes on success and does not rewind. The sizes are returned as stored, possibly
// negative or huge, so callers pass them through SizeStorable before any arithmetic.
FileStart ReadStart(std::FILE* f)
{
    FileStart start;
    std::uint8_t bytes[12];
    if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes)
        return start;
    if (std::memcmp(bytes, "BMPV", 4) == 0)
        start.format = Format::Bmpv;
    else if (std::memcmp(bytes, "BMPR", 4) == 0)
        start.format = Format::Bmpr;
    else
        return start;
    start.width = static_cast<std::int32_t>(LoadLittleEndian32(bytes + 4));
    start.height = static_cast<std::int32_t>(LoadLittleEndian32(bytes + 8));
    return start;
}

bool LoadStream(std::FILE* f, void* block, std::size_t capacity)
{
    const FileStart start = ReadStart(f);
    if (start.format == Format::None || !SizeStorable(start.width, start.height))
        return false;
    // BlockBytes is valid here only because SizeStorable passed above; the result is then at least
    // 40, so the unsigned cast keeps its value.
    if (static_cast<std::uint64_t>(BlockBytes(start.width, start.height)) > capacity)
        return false;

    // Zeroed first, so biClrUsed stays 0 and the pixels start straight after the header, at byte
    // 40.
    BITMAPINFOHEADER header{};
    header.biSize = kHeaderBytes;
    header.biWidth = start.width;
    header.biHeight = start.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(block, &header, sizeof header);

    Target target;
    target.width = start.width;
    target.height = start.height;
    target.stride = Stride(start.width);
    target.pixels = static_cast<std::uint8_t*>(block) + kHeaderBytes;
    return start.format == Format::Bmpv ? ReadBmpv(f, target) : ReadBmpr(f, target);
}

bool LoadStreamWide(std::FILE* f, std::int32_t width, std::int32_t height, std::uint8_t* pixels, std::size_t stride)
{
    const FileStart start = ReadStart(f);
    // The width is matched against the checked, non-negative file width before it is cast, so a
    // negative width never reaches the stride test. A refusal leaves the stream 12 bytes on.
    if (start.format == Format::None || !SizeStorable(start.width, start.height) || start.width != width ||
        start.height != height || stride < 4 * static_cast<std::size_t>(width))
        return false;
    Target target;
    target.width = width;
    target.height = height;
    target.stride = stride;
    target.pixels = pixels;
    target.pixelBytes = 4;
    return start.format == Format::Bmpv ? ReadBmpv(f, target) : ReadBmpr(f, target);
}

// The rows must not overlap: in place, the second pixel would write byte 6, which the third still
// has to read. to[3] is not touched.
void WidenRow(const std::uint8_t* from, std::int32_t width, std::uint8_t* to)
{
    for (std::int32_t x = 0; x < width; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

}  // namespace crunchpix
