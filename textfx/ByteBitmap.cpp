#include "textfx/ByteBitmap.h"

#include <new>

#include "platform/core/MemoryException.h"

namespace {
// Larger blocks than this are refused outright, as the system would refuse them.
constexpr long long kMaxBytes = 1LL << 28;

int g_coverage_failure = 0;
int g_glyph_failure = 0;

bool FailNow(int& counter)
{
    if (counter <= 0)
        return false;
    return --counter == 0;
}

std::unique_ptr<std::uint8_t[]> Allocate(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0x7FFF * 4 || height > 0x7FFF * 4)
        return nullptr;
    long long bytes = static_cast<long long>(CByteBitmap::StrideFor(width)) * height;
    if (bytes > kMaxBytes)
        return nullptr;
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
