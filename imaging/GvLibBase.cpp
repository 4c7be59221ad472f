// Block accounting of the imaging library. malloc stands in for the process heap
// and malloc_usable_size for its size query, so the byte total counts what the
// heap really holds for each block.
#include "imaging/GvLibBase.h"

#include <QCoreApplication>
#include <QThread>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "platform/core/HugePages.h"
#include "platform/dialogs/MessageBox.h"

namespace {
int g_instances = 0;
int g_blocks = 0;
DWORD g_bytes = 0;

std::function<bool(std::size_t)>& FailureHook()
{
    static std::function<bool(std::size_t)> hook;
    return hook;
}

bool MustFail(std::size_t bytes)
{
    auto& hook = FailureHook();
    return hook && hook(bytes);
}

void AddBlock(const void* block)
{
    ++g_blocks;
    g_bytes += static_cast<DWORD>(CGvLibBase::BlockSize(block));
}

void RemoveBytes(const void* block)
{
    const DWORD size = static_cast<DWORD>(CGvLibBase::BlockSize(block));
    // A block that was never counted must not wrap the total round.
    g_bytes = size > g_bytes ? 0 : g_bytes - size;
}

// The heap gives blocks from 32 MiB on (an 8-megapixel 32-bit picture) back to
// the kernel as soon as they are freed, so each next one is faulted in and
// cleared by the kernel anew, while smaller ones are reused. The last such
// block freed is kept back for the next allocation of about its size, up to
// a 16-megapixel one: a larger picture's memory is not held once it is freed.
constexpr std::size_t kKeepFrom = std::size_t { 32 } << 20;
constexpr std::size_t kKeepUpTo = std::size_t { 65 } << 20;
void* g_kept = nullptr;

void* TakeKept(std::size_t bytes)
{
    if (!g_kept)
        return nullptr;
    const std::size_t size = CGvLibBase::BlockSize(g_kept);
    if (size < bytes || size - bytes > bytes / 4)
        return nullptr;
    void* block = g_kept;
    g_kept = nullptr;
    return block;
}

void ReleaseBlock(void* block)
{
    const std::size_t size = CGvLibBase::BlockSize(block);
    if (block != g_kept && size >= kKeepFrom && size <= kKeepUpTo) {
        std::free(g_kept);
        g_kept = block;
        return;
    }
    std::free(block);
}

void* AllocateBlock(std::size_t bytes, BYTE zero)
{
    if (MustFail(bytes))
        return nullptr;
    if (void* kept = TakeKept(bytes)) {
        if (zero == 1)
            std::memset(kept, 0, bytes);
        return kept;
    }
    void* block = zero == 1 ? std::calloc(1, bytes) : std::malloc(bytes);
    platform::AdviseHugePages(block, bytes);
    return block;
}
}  // namespace

CGvLibBase::CGvLibBase()
{
    // The process heap (malloc) always exists, so there is no constructing error.
    ++g_instances;
}

CGvLibBase::CGvLibBase(const CGvLibBase&)
    : CGvLibBase()
{
}

CGvLibBase::~CGvLibBase()
{
    --g_instances;
    if (g_instances == 0 && (g_blocks > 0 || g_bytes != 0))
        ReportError("CGvLibBase:CGvLibBase Destruction Error. [Count %d, Size %uByte]", g_blocks, g_bytes);
}

void CGvLibBase::ReportError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // truncates, never overruns
    va_end(args);
    // A box can be shown only on the GUI thread of a running application; a
    // report from elsewhere (or after the application object is gone, as the
    // leak check at shut-down may be) goes to the error stream.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        std::fprintf(stderr, "GvLib: %s\n", text);
    if (app && QThread::currentThread() != app->thread())
        return;
    MessageBoxA(nullptr, text, "GvLib", MB_ICONERROR | MB_OK);
}

void* CGvLibBase::Alloc(int bytes, BYTE zero)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < 0) {
        ReportError("CGvLibBase:Memory Allocate Error. [requested %uByte]", static_cast<unsigned>(bytes));
        return nullptr;
    }
    return AllocSize(static_cast<std::size_t>(bytes), zero);
}

void* CGvLibBase::AllocSize(std::size_t bytes, BYTE zero)
{
    if (bytes == 0)
        return nullptr;
    void* block = bytes > static_cast<std::size_t>(INT_MAX) ? nullptr : AllocateBlock(bytes, zero);
    if (!block) {
        ReportError("CGvLibBase:Memory Allocate Error. [requested %uByte]", static_cast<unsigned>(bytes));
        return nullptr;
    }
    AddBlock(block);
    return block;
}

void* CGvLibBase::ReAlloc(int bytes, void* block, BYTE zero)
{
    if (!block)
        return Alloc(bytes, zero);
    if (bytes <= 0 || MustFail(static_cast<std::size_t>(bytes))) {
        ReportError("CGvLibBase:Memory Allocate Error. [requested %uByte]", static_cast<unsigned>(bytes));
        return nullptr;  // the old block is still the caller's, and still counted
    }
    const std::size_t oldSize = BlockSize(block);
    void* grown = std::realloc(block, static_cast<std::size_t>(bytes));
    if (!grown) {
        ReportError("CGvLibBase:Memory Allocate Error. [requested %uByte]", static_cast<unsigned>(bytes));
        return nullptr;
    }
    platform::AdviseHugePages(grown, static_cast<std::size_t>(bytes));
    g_bytes = oldSize > g_bytes ? 0 : g_bytes - static_cast<DWORD>(oldSize);
    const std::size_t newSize = BlockSize(grown);
    if (zero == 1 && newSize > oldSize)
        std::memset(static_cast<char*>(grown) + oldSize, 0, newSize - oldSize);
    g_bytes += static_cast<DWORD>(newSize);
    return grown;
}

void CGvLibBase::Free(void* block)
{
    if (!block)
        return;
    --g_blocks;
    RemoveBytes(block);
    if (g_blocks >= 0)
        ReleaseBlock(block);
    else
        std::free(block);
    if (g_blocks < 0) {
        ReportError("CGvLibBase:Memory Free Error. [Count %d, Size %uByte]", g_blocks, g_bytes);
        // No block is known any more, so no bytes are either.
        g_blocks = 0;
        g_bytes = 0;
    }
}

void* CGvLibBase::AllocUncounted(std::size_t bytes) { return bytes == 0 ? nullptr : AllocateBlock(bytes, 0); }

void* CGvLibBase::RegisterBlock(void* block)
{
    if (block)
        AddBlock(block);
    return block;
}

void* CGvLibBase::UnregisterBlock(void* block)
{
    if (block) {
        --g_blocks;
        RemoveBytes(block);
    }
    return block;
}

std::size_t CGvLibBase::BlockSize(const void* block)
{
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

int CGvLibBase::GetInstanceCount() { return g_instances; }
int CGvLibBase::GetBlockCount() { return g_blocks; }
DWORD CGvLibBase::GetByteTotal() { return g_bytes; }

void CGvLibBase::SetAllocFailureHookForTesting(std::function<bool(std::size_t)> hook)
{
    FailureHook() = std::move(hook);
}
