/*
 * Checks that CGvLibBase counts its memory blocks correctly and reports errors through message
 * boxes. Allocating, freeing and registering move two process-wide figures, the block count and
 * the byte total, so a test either compares them with values read at its start or needs them to be
 * zero when it begins. A CGvRect counts as a library instance, and destroying the last instance
 * runs a leak check; tests hold one alive to put that check off, or let it go to provoke it.
 * ReportRecorder catches the message boxes so that their number and text can be compared.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ImagingTestSupport.h"
#include "imaging/GvLibBase.h"
#include "imaging/GvRect.h"

namespace {
// Makes every allocation fail while it lives, whatever the size. Keep its scope tight: the hook is
// static and would fail later allocations too.
struct FailAllocations {
    FailAllocations() { CGvLibBase::SetAllocFailureHookForTesting([](std::size_t) { return true; }); }
    ~FailAllocations() { CGvLibBase::SetAllocFailureHookForTesting({}); }
};
}  // namespace

TEST(LibBase, AllocAndFreeKeepTheCounts)
{
    ReportRecorder reports;
    CGvRect keepAlive;  // a library object, so the leak check does not run here
    const int blocks = CGvLibBase::GetBlockCount();
    const DWORD bytes = CGvLibBase::GetByteTotal();

    void* a = CGvLibBase::Alloc(100, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks + 1);
    // The total grows by the real block size, which may exceed the 100 bytes asked for, so the
    // expectation uses BlockSize and not the request.
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes + CGvLibBase::BlockSize(a));
    EXPECT_GE(CGvLibBase::BlockSize(a), 100u);
    const auto* zeroed = static_cast<const unsigned char*>(a);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;

    // A successful ReAlloc may move the block, so its result replaces the old pointer. It stays
    // one block in the count, and the zero flag clears the part added, bytes 100 to 4999.
    a = CGvLibBase::ReAlloc(5000, a, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks + 1);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes + CGvLibBase::BlockSize(a));
    for (int i = 100; i < 5000; ++i)
        ASSERT_EQ(static_cast<const unsigned char*>(a)[i], 0) << i;

    CGvLibBase::Free(a);
    CGvLibBase::Free(nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes);
    EXPECT_TRUE(reports.calls.empty());
}

TEST(LibBase, ZeroBytesGiveNullSilently)
{
    ReportRecorder reports;
    CGvRect keepAlive;
    const int blocks = CGvLibBase::GetBlockCount();
    // Asking for no bytes is not an error: null comes back without the report that a failed
    // request causes.
    EXPECT_EQ(CGvLibBase::Alloc(0, 1), nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_TRUE(reports.calls.empty());
}

TEST(LibBase, RegisterAndUnregisterMoveBlocksInAndOut)
{
    ReportRecorder reports;
    CGvRect keepAlive;
    const int blocks = CGvLibBase::GetBlockCount();
    const DWORD bytes = CGvLibBase::GetByteTotal();
    void* outside = std::malloc(64);
    EXPECT_EQ(CGvLibBase::RegisterBlock(outside), outside);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks + 1);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes + CGvLibBase::BlockSize(outside));
    // Unregistering only takes the block out of the counts. The memory stays with the caller, who
    // releases it with the function that matches malloc.
    EXPECT_EQ(CGvLibBase::UnregisterBlock(outside), outside);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes);
    std::free(outside);
    EXPECT_EQ(CGvLibBase::RegisterBlock(nullptr), nullptr);
    EXPECT_EQ(CGvLibBase::UnregisterBlock(nullptr), nullptr);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_TRUE(reports.calls.empty());
}

TEST(LibBase, FailedAllocationIsReportedWithTheRequestedSize)
{
    ReportRecorder reports;
    CGvRect keepAlive;
    const int blocks = CGvLibBase::GetBlockCount();
    {
        FailAllocations fail;
        EXPECT_EQ(CGvLibBase::Alloc(1234, 0), nullptr);
    }
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].text, "CGvLibBase:Memory Allocate Error. [requested 1234Byte]");
    EXPECT_EQ(reports.calls[0].caption, "GvLib");
    EXPECT_EQ(reports.calls[0].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);

    // A negative request (a size computed from a damaged header) is a failure, not a huge block.
    EXPECT_EQ(CGvLibBase::Alloc(-8, 0), nullptr);
    ASSERT_EQ(reports.calls.size(), 2u);
    // The hook is gone by now, so Alloc itself refuses the size. The text shows it as an unsigned
    // 32-bit number: 4294967296 - 8 = 4294967288.
    EXPECT_EQ(reports.calls[1].text, "CGvLibBase:Memory Allocate Error. [requested 4294967288Byte]");
}

TEST(LibBase, FailedReAllocLeavesTheOldBlockValidAndCounted)
{
    ReportRecorder reports;
    CGvRect keepAlive;
    const int blocks = CGvLibBase::GetBlockCount();
    auto* block = static_cast<unsigned char*>(CGvLibBase::Alloc(16, 1));
    ASSERT_NE(block, nullptr);
    block[3] = 77;
    {
        FailAllocations fail;
        EXPECT_EQ(CGvLibBase::ReAlloc(1 << 20, block, 1), nullptr);
    }
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].text, "CGvLibBase:Memory Allocate Error. [requested 1048576Byte]");
    // As with realloc, a failure leaves the old block and its contents alone, so a caller must not
    // overwrite its only pointer with the null result.
    EXPECT_EQ(block[3], 77);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks + 1);
    CGvLibBase::Free(block);  // the caller still owns it: no free error
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_EQ(reports.calls.size(), 1u);
}

TEST(LibBase, OverFreeIsReportedAndTheCountsReset)
{
    ReportRecorder reports;
    {
        CGvRect keepAlive;
        // The report below names Count -1, which needs a start at exactly zero: Alloc makes 1,
        // UnregisterBlock 0 and Free -1.
        ASSERT_EQ(CGvLibBase::GetBlockCount(), 0);
        void* block = CGvLibBase::Alloc(40, 0);
        CGvLibBase::UnregisterBlock(block);
        CGvLibBase::Free(block);
        ASSERT_EQ(reports.calls.size(), 1u);
        EXPECT_EQ(reports.calls[0].text.rfind("CGvLibBase:Memory Free Error. [Count -1, Size ", 0), 0u)
            << reports.calls[0].text;
        EXPECT_EQ(CGvLibBase::GetBlockCount(), 0);
        EXPECT_EQ(CGvLibBase::GetByteTotal(), 0u);
    }
    // No false leak report when the last object goes.
    EXPECT_EQ(reports.calls.size(), 1u);
}

TEST(LibBase, LeakIsReportedWhenTheLastObjectGoes)
{
    ReportRecorder reports;
    void* block = nullptr;
    std::size_t size = 0;
    {
        CGvRect only;
        ASSERT_EQ(CGvLibBase::GetInstanceCount(), 1);
        block = CGvLibBase::Alloc(50, 0);
        size = CGvLibBase::BlockSize(block);
        CGvLibBase::RegisterBlock(block);  // counted twice now
        EXPECT_EQ(CGvLibBase::GetBlockCount(), 2);
        CGvLibBase::UnregisterBlock(block);
        EXPECT_EQ(CGvLibBase::GetBlockCount(), 1);
    }
    // The report came from the destructor of the rectangle at the end of the scope. It leaves the
    // counts as they are, so the Free below takes them from 1 to 0 and is no over-free.
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].text,
              "CGvLibBase:CGvLibBase Destruction Error. [Count 1, Size " + std::to_string(size) + "Byte]");
    CGvLibBase::Free(block);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), 0);
    EXPECT_EQ(reports.calls.size(), 1u);
}

TEST(LibBase, LastObjectWithNothingAliveShowsNothing)
{
    ReportRecorder reports;
    {
        CGvRect a;
        CGvRect b(a);
        EXPECT_EQ(CGvLibBase::GetInstanceCount(), 2);
    }
    EXPECT_EQ(CGvLibBase::GetInstanceCount(), 0);
    EXPECT_TRUE(reports.calls.empty());
}

TEST(LibBase, LongReportsAreCutNotOverrun)
{
    ReportRecorder reports;
    std::string longText(3000, 'x');
    CGvLibBase::ReportError("%s", longText.c_str());
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].text.size(), 1023u);
}

namespace {
// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        // Only the first line of a mapping starts with two hexadecimal addresses. Both must be
        // read, because a line such as "Anonymous:" begins with a hexadecimal digit and would
        // match one number.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &from, &to) == 2) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

bool HugePagesOnRequest()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    // The kernel puts the chosen mode in brackets, as in "always [madvise] never". If the file
    // cannot be read, the text stays empty, which counts as off.
    std::getline(setting, text);
    return text.find("[never]") == std::string::npos && !text.empty();
}
}  // namespace

TEST(LibBase, LargeBlocksAskForHugePages)
{
    if (!HugePagesOnRequest())
        GTEST_SKIP() << "no transparent huge pages here";
    CGvRect keepAlive;
    const std::size_t large = std::size_t { 16 } << 20;
    for (const BYTE zero : { BYTE { 0 }, BYTE { 1 } }) {
        auto* block = static_cast<unsigned char*>(CGvLibBase::AllocSize(large, zero));
        ASSERT_NE(block, nullptr);
        // The flag "hg" marks a mapping for which huge pages were requested; whether the kernel
        // granted them is not tested. The middle is probed because the ends of the block may lie
        // outside whole huge pages.
        EXPECT_NE(MappingFlags(block + large / 2).find(" hg"), std::string::npos) << MappingFlags(block + large / 2);
        if (zero == 1) {
            EXPECT_EQ(block[large / 2], 0);
        }
        block[large - 1] = 7;  // the whole block stays usable
        CGvLibBase::Free(block);
    }
    void* grown = CGvLibBase::Alloc(1000, 0);
    grown = CGvLibBase::ReAlloc(static_cast<int>(large), grown, 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(MappingFlags(static_cast<char*>(grown) + large / 2).find(" hg"), std::string::npos);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[large - 1], 0);
    CGvLibBase::Free(grown);
}

// The last very large block freed serves the next allocation of about its
// size, counted, cleared when asked and subject to the failure hook; a block
// much smaller or larger is a block of its own, and one far larger than a
// camera picture is never kept.
TEST(LibBase, LastVeryLargeBlockIsKeptForTheNext)
{
    ReportRecorder reports;
    CGvRect keepAlive;
    const int blocks = CGvLibBase::GetBlockCount();
    const DWORD bytes = CGvLibBase::GetByteTotal();
    const std::size_t large = (std::size_t { 32 } << 20) + 40;
    auto* first = static_cast<unsigned char*>(CGvLibBase::AllocSize(large, 0));
    ASSERT_NE(first, nullptr);
    // Leaves a pattern behind, so that the cleared reuse below cannot pass by finding zeros
    // already there.
    std::memset(first, 0xAB, large);
    CGvLibBase::Free(first);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes);
    {
        // The kept block would fit, yet the hook must still win. The failure is reported, and that
        // report is dropped so that the final check sees only unexpected ones.
        FailAllocations failing;
        EXPECT_EQ(CGvLibBase::AllocSize(large, 0), nullptr);
        reports.calls.clear();
    }
    // Asks for 1000 bytes fewer and must get the same address, so the sizes need not match
    // exactly. Index large - 1001 is the last byte asked for.
    auto* again = static_cast<unsigned char*>(CGvLibBase::AllocSize(large - 1000, 1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks + 1);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes + CGvLibBase::BlockSize(again));
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[large - 1001], 0);
    auto* other = static_cast<unsigned char*>(CGvLibBase::AllocSize(large, 0));  // the kept one is in use
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, again);
    CGvLibBase::Free(other);
    CGvLibBase::Free(again);  // kept now, the other released
    auto* twice = static_cast<unsigned char*>(CGvLibBase::AllocSize(2 * large, 0));
    ASSERT_NE(twice, nullptr);
    EXPECT_NE(twice, again);
    twice[2 * large - 1] = 1;
    CGvLibBase::Free(twice);  // still about 64 MiB: kept now, the earlier one released
    // A much larger picture's block is not held once freed: the kept one stays.
    auto* huge = static_cast<unsigned char*>(CGvLibBase::AllocSize(4 * large, 0));
    ASSERT_NE(huge, nullptr);
    CGvLibBase::Free(huge);
    auto* last = static_cast<unsigned char*>(CGvLibBase::AllocSize(2 * large, 0));
    // Shows that freeing the block of about 128 MiB did not displace the kept one of about 64 MiB.
    EXPECT_EQ(last, twice);
    CGvLibBase::Free(last);
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks);
    EXPECT_EQ(CGvLibBase::GetByteTotal(), bytes);
    EXPECT_TRUE(reports.calls.empty());
}
