/*
 * Gets uncleared scratch memory with malloc, advises huge pages for it, and frees it when the
 * object goes.
 */
#include "crunchpix/work_buffer.h"

#include <cstdlib>

#include "platform/core/HugePages.h"

namespace crunchpix {

WorkBuffer::WorkBuffer(std::size_t bytes)
{
    if (bytes == 0)
        return;
    data_ = static_cast<std::uint8_t*>(std::malloc(bytes));
    platform::AdviseHugePages(data_, bytes);
}

WorkBuffer::~WorkBuffer() { std::free(data_); }

}  // namespace crunchpix
