// The managed heap: sizes, zeroed growth, foreign pointers, aligned blocks and totals.
#include "foundation/memory_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// Checks the managed heap through its returned pointers, the header in front of each block and its
// running totals. The totals are shared by the whole program, so tests read them first and compare
// differences rather than absolute values. Blocks from Alloc, AllocAligned and ReAlloc all go back
// through Free, which also takes null and pointers from the C library. ReAlloc is stricter and
// ends the program when given a foreign pointer.
TEST(MemoryManager, ZeroSizeAndNull)
{
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::ReAlloc(nullptr, 0), nullptr);
    EXPECT_EQ(MemoryManager::GetSize(nullptr), 0);
    MemoryManager::Free(nullptr);
}

TEST(MemoryManager, HeaderRecordsSizeAndGuards)
{
    char* p = static_cast<char*>(MemoryManager::Alloc(5, __FILE__, __LINE__, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(p), 5);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    uint32_t header[4];
    // The header is the 16 bytes just before the block: the requested size, two guard words and a
    // zero word. Copying it out avoids reading char storage through a uint32_t pointer.
    std::memcpy(header, p - 16, 16);
    EXPECT_EQ(header[0], 5u);
    EXPECT_EQ(header[1], 0xDEADC0DEu);
    EXPECT_EQ(header[2], 0xBAADB00Bu);
    EXPECT_EQ(header[3], 0u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 0);
    MemoryManager::Free(p);
}

TEST(MemoryManager, ReAllocKeepsBytesAndZeroesGrowth)
{
    char* p = static_cast<char*>(MemoryManager::Alloc(4, __FILE__, __LINE__, false));
    std::memcpy(p, "abcd", 4);
    EXPECT_EQ(MemoryManager::ReAlloc(p, 4), p);  // same size: untouched

    // Growing may move the block, so p must not be used from here on. Bytes 0 to 3 are kept and
    // bytes 4 to 9 must be zero.
    char* q = static_cast<char*>(MemoryManager::ReAlloc(p, 10));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(q), 10);
    EXPECT_EQ(std::memcmp(q, "abcd", 4), 0);
    for (int i = 4; i < 10; ++i) EXPECT_EQ(q[i], 0) << i;

    char* r = static_cast<char*>(MemoryManager::ReAlloc(q, 2));
    EXPECT_EQ(MemoryManager::GetSize(r), 2);
    EXPECT_EQ(std::memcmp(r, "ab", 2), 0);

    // Resizing to zero returns null, and r is neither used nor freed afterwards.
    EXPECT_EQ(MemoryManager::ReAlloc(r, 0), nullptr);

    char* z = static_cast<char*>(MemoryManager::ReAlloc(nullptr, 8));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(z[i], 0);
    char* s = nullptr;
    // SetLength stores the new block through the pointer it is given and also returns it.
    // EXPECT_EQ takes s by reference, so the comparison sees the value stored by the call.
    EXPECT_EQ(MemoryManager::SetLength(&s, 3), s);
    EXPECT_EQ(MemoryManager::GetSize(s), 3);
    MemoryManager::Free(s);
    MemoryManager::Free(z);
}

TEST(MemoryManager, TotalsReturnAfterFree)
{
    int32_t total = MemoryManager::m_Total, inUse = MemoryManager::m_InUse;
    int32_t count = MemoryManager::m_StandardCount, size = MemoryManager::m_StandardSize;
    void* a = MemoryManager::Alloc(100);
    void* b = MemoryManager::Alloc(28);
    // Totals count requested bytes only, 100 + 28 = 128, without the headers.
    EXPECT_EQ(MemoryManager::m_Total, total + 128);
    EXPECT_EQ(MemoryManager::m_InUse, inUse + 128);
    EXPECT_EQ(MemoryManager::m_StandardSize, size + 128);
    EXPECT_EQ(MemoryManager::m_StandardCount, count + 2);
    b = MemoryManager::ReAlloc(b, 40);
    // Resizing swaps the old size for the new one: 128 - 28 + 40 = 140.
    EXPECT_EQ(MemoryManager::m_Total, total + 140);
    MemoryManager::Free(a);
    MemoryManager::Free(b);
    EXPECT_EQ(MemoryManager::m_Total, total);
    EXPECT_EQ(MemoryManager::m_InUse, inUse);
    EXPECT_EQ(MemoryManager::m_StandardSize, size);
    EXPECT_EQ(MemoryManager::m_StandardCount, count);
}

// Each thread keeps its own share of the totals: blocks that cross threads, and
// threads that end with blocks still live, must leave the sums exact.
TEST(MemoryManager, TotalsStayExactAcrossThreads)
{
    const int32_t total = MemoryManager::m_Total, count = MemoryManager::m_StandardCount;
    constexpr int kThreads = 4, kBlocks = 500;
    std::vector<std::vector<void*>> made(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&made, t] {
            // Each worker appends only to its own inner list, and the outer vector is never
            // resized, so no lock is needed.
            for (int i = 0; i < kBlocks; ++i) made[t].push_back(MemoryManager::Alloc(8 + i % 7));
        });
    for (auto& w : workers) w.join();
    int32_t bytes = 0;
    // Sizes cycle from 8 to 14, 77 bytes per seven blocks. 500 blocks make 71 cycles and three
    // more of 8, 9 and 10, so each thread holds 5467 + 27 = 5494 bytes.
    for (int i = 0; i < kBlocks; ++i) bytes += 8 + i % 7;
    // The workers have ended; their blocks still count.
    EXPECT_EQ(MemoryManager::m_Total, total + kThreads * bytes);
    EXPECT_EQ(MemoryManager::m_StandardCount, count + kThreads * kBlocks);

    // Blocks made here and freed on other threads, and theirs freed here.
    std::vector<void*> mine;
    for (int i = 0; i < kBlocks; ++i) mine.push_back(MemoryManager::Alloc(16));
    // Destroying the old thread objects is allowed only because they have been joined.
    workers.clear();
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&mine, t] {
            // Worker t frees blocks t, t + 4, t + 8 and so on, so each block is freed exactly
            // once.
            for (size_t i = t; i < mine.size(); i += kThreads) MemoryManager::Free(mine[i]);
        });
    for (auto& w : workers) w.join();
    for (auto& list : made)
        for (void* p : list) MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::m_Total, total);
    // Compared with the starting m_Total, so this relies on both totals being equal when the test
    // began.
    EXPECT_EQ(MemoryManager::m_InUse, total);
    EXPECT_EQ(MemoryManager::m_StandardCount, count);
}

TEST(MemoryManager, ForeignPointersGoToTheCLibrary)
{
    int32_t total = MemoryManager::m_Total;
    char* foreign = strdup("from the C library");
    // Free tells managed blocks from others by this same distinction; a foreign block must leave
    // the totals alone.
    EXPECT_FALSE(MemoryManager::IsAllocated(foreign));
    MemoryManager::Free(foreign);  // released by free(); the sanitizer sees no leak or fault
    EXPECT_EQ(MemoryManager::m_Total, total);
}

TEST(MemoryManager, AlignedBlocks)
{
    int32_t total = MemoryManager::m_Total;
    for (size_t alignment : {size_t(1), size_t(16), size_t(64), size_t(256), size_t(4096)}) {
        void* p = MemoryManager::AllocAligned(100, alignment, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
        // Fills all the requested bytes before Free, so bookkeeping kept inside them would be
        // overwritten.
        std::memset(p, 0x5A, 100);
        // Aligned blocks need no release call of their own.
        MemoryManager::Free(p);
    }
    EXPECT_EQ(MemoryManager::m_Total, total);
}

TEST(MemoryManager, DumpMemoryPrintsTotal)
{
    int32_t before = MemoryManager::m_Total;
    void* block = MemoryManager::Alloc(4096);
    testing::internal::CaptureStdout();
    MemoryManager::DumpMemory(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    // The total is printed in decimal and as eight hex digits, and includes whatever was live
    // before this test.
    std::snprintf(expected, sizeof expected, "Total memory used = %d(0x%08x) bytes\n", before + 4096,
                  static_cast<unsigned>(before + 4096));
    EXPECT_EQ(out, expected);
    MemoryManager::Free(block);
    // The literal text holds only when no other managed block was live.
    if (before == 0) {
        EXPECT_EQ(out, "Total memory used = 4096(0x00001000) bytes\n");
    }
}

TEST(MemoryManager, ReAllocOfForeignPointerIsFatal)
{
    char* foreign = static_cast<char*>(std::malloc(32));
    // The death test runs the call in a child process, so the parent's block survives and still
    // has to be freed.
    EXPECT_DEATH(MemoryManager::ReAlloc(foreign, 64), "ReAlloc");
    std::free(foreign);
}

TEST(MemoryManager, FrameCounter)
{
    // The counter is global, so only its step of one is checked.
    int32_t frames = MemoryManager::g_FrameCounter;
    MemoryManager::Memory_Tick();
    EXPECT_EQ(MemoryManager::g_FrameCounter, frames + 1);
}
