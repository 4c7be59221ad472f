// Large blocks come fresh from the kernel on every allocation, and faulting
// them in a 4 KiB page at a time costs more than most of the work done on a
// picture; asking for huge pages on a block's whole 2 MiB stretches makes the
// first touch several times cheaper. The advice covers only the block's own
// memory, never the heap around it, and is only a hint: failure is harmless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace platform {

constexpr std::size_t kHugePage = std::size_t { 2 } << 20;

// Blocks below two huge pages are left alone: too little to pay for the call.
inline void AdviseHugePages(void* block, std::size_t bytes)
{
    if (block == nullptr || bytes < 2 * kHugePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace platform
