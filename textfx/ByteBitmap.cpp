/*
 * Hands out zeroed 8-bit pixel blocks and takes them back for reuse. Both factories first step a
 * test counter, then ask one allocator, which looks in a small mutex-guarded cache of returned
 * blocks before it goes to the heap. One factory reports failure as null, the other raises the
 * memory exception. The destructor moves the block into the cache, so a block has one owner at a
 * time.
 */
#include "textfx/ByteBitmap.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/MemoryException.h"

namespace {
// Larger blocks than this are refused outright, as the system would refuse them.
constexpr long long kMaxBytes = 1LL << 28;

int g_coverage_failure = 0;
int g_glyph_failure = 0;

// True on the call that brings the counter to 0: set to 3, two calls pass, the third fails, and
// later calls pass again because 0 disarms it.
bool FailNow(int& counter)
{
    if (counter <= 0)
        return false;
    return --counter == 0;
}

// Blocks of bitmaps freed lately, kept for the next bitmap of the same size: a
// rendering frees and makes the same few blocks again, and blocks handed back
// to the system come back as fresh pages, each a fault.
class BlockCache {
public:
    static BlockCache& Get()
    {
        static BlockCache* cache = new BlockCache();  // never destroyed: bitmaps may outlive statics
        return *cache;
    }

    std::unique_ptr<std::uint8_t[]> Take(std::size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->first == bytes) {
                std::unique_ptr<std::uint8_t[]> block = std::move(it->second);
                m_blocks.erase(it);
                return block;
            }
        return nullptr;
    }

    void Give(std::size_t bytes, std::unique_ptr<std::uint8_t[]> block)
    {
        // A refused block is freed here, as the parameter owns it.
        if (!block || bytes > kLargestKept)
            return;
        std::lock_guard lock(m_mutex);
        // New entries are appended, so the front one has waited longest.
        if (m_blocks.size() == kBlocksKept)
            m_blocks.erase(m_blocks.begin());
        m_blocks.emplace_back(bytes, std::move(block));
    }

private:
    static constexpr std::size_t kBlocksKept = 8;
    static constexpr std::size_t kLargestKept = 1 << 20;  // at most 8 MB kept
    std::mutex m_mutex;
    std::vector<std::pair<std::size_t, std::unique_ptr<std::uint8_t[]>>> m_blocks;
};

std::unique_ptr<std::uint8_t[]> Allocate(int width, int height)
{
    // Checked before the stride is worked out, so that width x 8 + 31 stays well within an int.
    if (width <= 0 || height <= 0 || width > 0x7FFF * 4 || height > 0x7FFF * 4)
        return nullptr;
    // Width 5 and height 3 give a stride of 8 and 24 bytes. The destructor uses the same product,
    // so sizes match in the cache.
    long long bytes = static_cast<long long>(CByteBitmap::StrideFor(width)) * height;
    if (bytes > kMaxBytes)
        return nullptr;
    if (std::unique_ptr<std::uint8_t[]> kept = BlockCache::Get().Take(static_cast<std::size_t>(bytes))) {
        // A reused block still holds the old pixels.
        std::memset(kept.get(), 0, static_cast<std::size_t>(bytes));
        return kept;
    }
    // The trailing parentheses zero the new block.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
}
}  // namespace

CByteBitmap::CByteBitmap(int width, int height, std::unique_ptr<std::uint8_t[]> bits)
    : m_width(width)
    , m_height(height)
    , m_stride(StrideFor(width))
    , m_bits(std::move(bits))
{
}

CByteBitmap::~CByteBitmap()
{
    BlockCache::Get().Give(static_cast<std::size_t>(m_stride) * m_height, std::move(m_bits));
}

std::unique_ptr<CByteBitmap> CByteBitmap::TryCreate(int width, int height)
{
    if (FailNow(g_glyph_failure))
        return nullptr;
    auto bits = Allocate(width, height);
    if (!bits)
        return nullptr;
    return std::unique_ptr<CByteBitmap>(new CByteBitmap(width, height, std::move(bits)));
}

std::unique_ptr<CByteBitmap> CByteBitmap::Create(int width, int height)
{
    if (FailNow(g_coverage_failure))
        AfxThrowMemoryException();
    auto bits = Allocate(width, height);
    if (!bits)
        AfxThrowMemoryException();
    return std::unique_ptr<CByteBitmap>(new CByteBitmap(width, height, std::move(bits)));
}

void SetCoverageAllocationFailureForTesting(int nth)
{
    g_coverage_failure = nth;
}

void SetGlyphBitmapFailureForTesting(int nth)
{
    g_glyph_failure = nth;
}
