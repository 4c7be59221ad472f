#include "crunchpix/work_buffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace crunchpix {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below two huge pages the advice covers too little to pay for the call.
constexpr std::size_t kAdviseFrom = 2 * kHugePage;

}  // namespace

WorkBuffer::WorkBuffer(std::size_t bytes)
{
    if (bytes == 0)
        return;
    data_ = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!data_ || bytes < kAdviseFrom)
        return;
    // Only the buffer's own whole 2 MiB stretches: never the heap around it.
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // a hint: failure is harmless
}

WorkBuffer::~WorkBuffer() { std::free(data_); }

}  // namespace crunchpix
