// A large scratch buffer of the codec: not cleared, and for picture-sized
// buffers advised onto huge pages, since a fresh block faulted in a 4 KiB page
// at a time costs more than a pass of the coder over it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crunchpix {

class WorkBuffer {
public:
    // Null data when the bytes cannot be had (or none are asked for).
    explicit WorkBuffer(std::size_t bytes);
    ~WorkBuffer();
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    std::uint8_t* Data() const { return data_; }

private:
    std::uint8_t* data_ = nullptr;
};

}  // namespace crunchpix
