// Internals of the codec library, shared by the exported functions, the
// benchmarks and the fuzz target. All streams are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace crunchpix {

// Both formats store the stride (3 * width + 3) & 0xFFFFC; above this width the
// 20-bit mask would wrap, so no such picture is written or read.
constexpr std::int32_t kMaxWidth = 349524;
constexpr std::size_t kHeaderBytes = 40;
// The size query answers in an int.
constexpr std::int64_t kMaxBlockBytes = 0x7FFFFFFF;

constexpr std::size_t Stride(std::int32_t width)
{
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

// True when a picture of this size can be stored: 0 <= width <= kMaxWidth,
// height >= 0 and a block of 40 + stride * height bytes fits in an int.
bool SizeStorable(std::int64_t width, std::int64_t height);
// 40 + stride * height; only for storable sizes.
std::int64_t BlockBytes(std::int32_t width, std::int32_t height);

// Rows in memory order (bottom row first), pixels blue, green, red.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t pixelBytes = 3;  // 4: a 32-bit picture, its fourth bytes not stored
};

// Pixels of 3 bytes, or of 4 where the fourth byte of each is left as it is
// (a 32-bit picture that takes its alpha from elsewhere).
struct Target {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    std::uint8_t* pixels = nullptr;
    std::size_t pixelBytes = 3;
};

// Spreads a row of 3-byte pixels into a target row of 4-byte pixels.
void WidenRow(const std::uint8_t* from, std::int32_t width, std::uint8_t* to);

enum class Format { None, Bmpv, Bmpr };

// Whole files, magic included. The writers return false on any write failure;
// the caller removes the file.
bool WriteBmpv(std::FILE* f, const Picture& picture);
// The node table (pairs a, b) and the packed codes (bits above the low byte,
// length in it) the "BMPV" writer makes from a histogram of differences;
// `sortEachStep` sorts the whole list again after every merge, as the tree was
// first built. False when a code would pass 56 bits.
bool BmpvTreeForCounts(const std::uint64_t (&counts)[256], std::vector<std::int16_t>& nodes,
                       std::vector<std::uint64_t>& codes, bool sortEachStep);
bool WriteBmpr(std::FILE* f, const Picture& picture);

// Read the rest of a file after its 12-byte start. false for any damage; the
// target's rows may then be partly written, never anything outside them.
bool ReadBmpv(std::FILE* f, const Target& target);
bool ReadBmpr(std::FILE* f, const Target& target);

struct FileStart {
    Format format = Format::None;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Reads the 12-byte start; Format::None for a short file or another magic.
FileStart ReadStart(std::FILE* f);

// The loader behind the exports, on an open stream positioned at its start:
// checks the size against capacity before writing anything, then fills the
// 40-byte header and decodes the rows.
bool LoadStream(std::FILE* f, void* block, std::size_t capacity);
// The same into 4-byte pixels of the file's size, with no header written.
bool LoadStreamWide(std::FILE* f, std::int32_t width, std::int32_t height, std::uint8_t* pixels, std::size_t stride);

}  // namespace crunchpix
