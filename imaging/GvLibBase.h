// Root of the imaging library: every memory block the library hands out or takes
// in is counted here (live blocks and their heap sizes), so allocation failures,
// double frees and blocks still alive when the last library object goes away can
// be reported in the "GvLib" message box. Not thread-safe by design: only the GUI
// thread allocates through it; the JPEG worker never touches the counters.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/core/wintypes.h"

class CGvLibBase {
public:
    CGvLibBase();
    // A copy is one more library object; it shares the process-wide counters.
    CGvLibBase(const CGvLibBase&);
    CGvLibBase& operator=(const CGvLibBase&) { return *this; }
    virtual ~CGvLibBase();

    // printf-style report in a modal "GvLib" box (error icon, OK).
    static void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Blocks of the process heap. `zero` fills with zeros only when it is exactly 1.
    // Alloc(0) gives null silently; a negative count is reported as a failure.
    static void* Alloc(int bytes, BYTE zero);
    // Same rules with a size that callers computed in 64 bits; sizes above
    // INT_MAX are refused with the allocate report (nothing the library keeps
    // is that large, and it stops damaged headers from asking for gigabytes).
    static void* AllocSize(std::size_t bytes, BYTE zero);
    // On failure the old block stays valid and stays counted: the caller still
    // owns it and frees it with Free.
    static void* ReAlloc(int bytes, void* block, BYTE zero);
    static void Free(void* block);

    // An uncleared block of the process heap that is not counted: for code
    // outside the library that makes a block the library then takes over
    // with RegisterBlock (or frees with free()). Null on failure, unreported.
    static void* AllocUncounted(std::size_t bytes);

    // The library takes over / gives up a block of the process heap (malloc).
    static void* RegisterBlock(void* block);
    static void* UnregisterBlock(void* block);

    // The heap's own size of a block (what the byte total adds up); 0 for null.
    static std::size_t BlockSize(const void* block);

    static int GetInstanceCount();
    static int GetBlockCount();
    static DWORD GetByteTotal();

    // Tests: while the hook returns true for a requested size, allocations fail.
    static void SetAllocFailureHookForTesting(std::function<bool(std::size_t)> hook);
};
