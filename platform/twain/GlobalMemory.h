// Global memory handles, as the scanner protocol passes them: containers of
// capability values and the native picture. A handle knows the real size of
// its block, so a receiver can check a picture against the bytes it really
// has. Header-only: the manager module and the program both allocate and free
// handles, and both must agree on one layout and one heap (malloc).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using HGLOBAL = void*;

constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;

namespace global_memory_detail {

constexpr std::uint32_t kMagic = 0x474D454D;  // "GMEM"

struct Block {
    std::uint32_t magic;
    std::uint32_t locks;
    std::size_t size;
    void* data;
};

// Handles alive in this module (the program, or the manager module): tests
// see whether a container was freed.
inline std::atomic<long> live { 0 };

inline Block* Checked(HGLOBAL handle)
{
    auto* block = static_cast<Block*>(handle);
    return block && block->magic == kMagic ? block : nullptr;
}

}  // namespace global_memory_detail

// Null when the memory is not there; a block of 0 bytes is a valid handle.
inline HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes)
{
    using namespace global_memory_detail;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!block)
        return nullptr;
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!data) {
        std::free(block);
        return nullptr;
    }
    *block = Block { kMagic, 0, bytes, data };
    ++live;
    return block;
}

inline void* GlobalLock(HGLOBAL handle)
{
    global_memory_detail::Block* block = global_memory_detail::Checked(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

// True while the block stays locked.
inline bool GlobalUnlock(HGLOBAL handle)
{
    global_memory_detail::Block* block = global_memory_detail::Checked(handle);
    if (!block || block->locks == 0)
        return false;
    return --block->locks != 0;
}

// 0 for a handle that is not one.
inline std::size_t GlobalSize(HGLOBAL handle)
{
    global_memory_detail::Block* block = global_memory_detail::Checked(handle);
    return block ? block->size : 0;
}

// Null on success, the handle when it is not one.
inline HGLOBAL GlobalFree(HGLOBAL handle)
{
    global_memory_detail::Block* block = global_memory_detail::Checked(handle);
    if (!block)
        return handle;
    block->magic = 0;
    std::free(block->data);
    std::free(block);
    --global_memory_detail::live;
    return nullptr;
}

// Takes the block out of the handle as a block of the process heap (malloc)
// that the caller frees, and ends the handle. Null for a handle that is not one.
inline void* GlobalDetach(HGLOBAL handle, std::size_t* bytes)
{
    global_memory_detail::Block* block = global_memory_detail::Checked(handle);
    if (!block)
        return nullptr;
    void* data = block->data;
    if (bytes)
        *bytes = block->size;
    block->magic = 0;
    std::free(block);
    --global_memory_detail::live;
    return data;
}

// Handles allocated here and not yet freed or detached here.
inline long GlobalHandlesAlive()
{
    return global_memory_detail::live.load();
}
