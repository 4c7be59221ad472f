// Feeds arbitrary bytes to the "BMPV" / "BMPR" loader. A picture that loads is
// saved again in its own format and must load back to the same pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crunchpix/codec.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/core/wintypes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Bytes kept behind the capacity the loader is told about. They hold kFill, so an overrun shows up
// as a changed byte unless it happens to write 0x5A.
constexpr std::size_t kGuard = 32;
constexpr std::uint8_t kFill = 0x5A;
// Larger pictures are still parsed, into a block too small for them.
constexpr std::int64_t kMaxBlock = 1 << 20;

Bytes Save(const crunchpix::Picture& picture, bool bmpv)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    if (!f)
        std::abort();
    const bool ok = bmpv ? crunchpix::WriteBmpv(f, picture) : crunchpix::WriteBmpr(f, picture);
    // The stream must be closed before data and size are used: open_memstream brings them up to
    // date only on a flush or close. The buffer is then the caller's to free.
    std::fclose(f);
    if (!ok)
        std::abort();
    Bytes out(data, data + size);
    std::free(data);
    return out;
}

// Loads through a stream over the bytes into a block of capacity bytes
// followed by a guard, which must stay as it was.
bool Load(const Bytes& file, std::size_t capacity, Bytes& block)
{
    block.assign(capacity + kGuard, kFill);
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(file.data()), file.size(), "rb");
    if (!f)
        std::abort();
    const bool ok = crunchpix::LoadStream(f, block.data(), capacity);
    std::fclose(f);
    // Checked whatever the result, so a load that fails halfway must respect the capacity too.
    for (std::size_t i = capacity; i < block.size(); ++i)
        if (block[i] != kFill)
            std::abort();
    return ok;
}

Bytes Sample(std::int32_t width, std::int32_t height, unsigned seed, bool bmpv)
{
    const std::size_t stride = crunchpix::Stride(width);
    Bytes pixels(stride * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.data() + y * stride + 3 * x;
            // Seed 0 gives a flat v of 0; otherwise v varies with the position: seed 5 at (1, 1)
            // gives (7 + 13) * 5 >> 3 = 12. The right half has a constant first byte of 200, so a
            // row mixes changing and repeated values.
            const unsigned v = seed ? (static_cast<unsigned>(x * 7 + y * 13) * seed) >> 3 : 0;
            p[0] = static_cast<std::uint8_t>(x < width / 2 ? v : 200);
            p[1] = static_cast<std::uint8_t>(v >> 2);
            p[2] = static_cast<std::uint8_t>(y);
        }
    crunchpix::Picture picture{width, height, stride, pixels.data()};
    return Save(picture, bmpv);
}

FuzzSeeds MakeSeeds()
{
    FuzzSeeds seeds;
    for (bool bmpv : {true, false}) {
        seeds.push_back(Sample(1, 1, 5, bmpv));
        seeds.push_back(Sample(8, 3, 0, bmpv));
        seeds.push_back(Sample(17, 9, 31, bmpv));
        seeds.push_back(Sample(64, 16, 977, bmpv));
        // Pictures without columns or without rows must be writable as well, as Save aborts when
        // the writer refuses.
        seeds.push_back(Sample(0, 2, 1, bmpv));
        seeds.push_back(Sample(3, 0, 1, bmpv));
    }
    return seeds;
}

}  // namespace

TESSERA_FUZZ_SEEDS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The code below reads 4 bytes of magic, the width at 4 and the height at 8, 12 bytes in all.
    if (size < 12)
        return 0;
    const Bytes file(data, data + size);
    const bool bmpv = std::memcmp(data, "BMPV", 4) == 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, data + 4, 4);
    std::memcpy(&height, data + 8, 4);
    if (!crunchpix::SizeStorable(width, height))
        return 0;
    const std::int64_t need = crunchpix::BlockBytes(width, height);
    Bytes block;
    if (need > kMaxBlock) {
        // A block of 4096 bytes cannot hold a picture that needs more than kMaxBlock, so success
        // here is an error.
        if (Load(file, 4096, block))
            std::abort();
        return 0;
    }
    // One byte short must be refused before anything is written.
    if (need > 0 && Load(file, static_cast<std::size_t>(need) - 1, block)) {
        std::abort();
    }
    if (!Load(file, static_cast<std::size_t>(need), block))
        return 0;

    // Points into block, which must stay alive and unresized until the comparison below is done.
    crunchpix::Picture picture{width, height, crunchpix::Stride(width), block.data() + 40};
    const Bytes again = Save(picture, bmpv);
    Bytes reloaded;
    if (!Load(again, static_cast<std::size_t>(need), reloaded))
        std::abort();
    // Only the 3 * width pixel bytes of a row are compared, 51 for a width of 17, so row padding
    // may differ. A width of 0 skips the loop, however large the height.
    for (std::int32_t y = 0; width > 0 && y < height; ++y) {
        const std::size_t offset = 40 + y * picture.stride;
        if (std::memcmp(block.data() + offset, reloaded.data() + offset, 3 * static_cast<std::size_t>(width)) != 0)
            std::abort();
    }
    return 0;
}
