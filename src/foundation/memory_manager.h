// The managed heap: every heap block the runner owns comes from here. Each
// block carries a 16-byte header (size and two guard words) so that any code
// can ask a block for its size and tell the runner's blocks from foreign ones.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class Mutex;

// A live total of the managed heap (header bytes not counted). Each thread
// keeps its own share of the totals with plain stores, so an allocation takes
// no locked instruction; reading a total adds up every thread's share (a block
// made on one thread and freed on another leaves both shares off by its size,
// and their sum exact).
class HeapTotal {
public:
    enum Kind { kBytes, kBlocks };
    constexpr explicit HeapTotal(Kind kind) : m_Kind(kind) {}
    operator int32_t() const;

private:
    Kind m_Kind;
};

class MemoryManager {
public:
    // Creates the heap's mutex; called by start-up before anything is allocated.
    static void Init();
    static void Quit() {}

    // The largest block a request may ask for: sizes live in a 32-bit header
    // word. A larger request, or one the platform refuses, stops the runner, so
    // callers whose sizes come from outside check against this first.
    static constexpr size_t kLargestBlock = 0x7FFFFFFF - 16;
    // Whether count items of itemSize bytes fit one block (false when the product overflows).
    static constexpr bool Fits(uint64_t count, uint64_t itemSize)
    {
        return itemSize == 0 || count <= kLargestBlock / itemSize;
    }

    // size 0 gives null. clear zeroes the bytes; otherwise their contents are undefined.
    static void* Alloc(size_t size, const char* file = nullptr, int line = 0, bool clear = true);
    // Alloc without the size-0 test and without clearing.
    static void* _Alloc(size_t size, const char* file = nullptr, int line = 0);
    // A block whose address is a multiple of alignment (a power of two); released with Free.
    static void* AllocAligned(size_t size, size_t alignment, const char* file = nullptr, int line = 0,
                              bool clear = true);
    // Null is ignored; a managed or aligned block is released; any other pointer goes to free().
    static void Free(void* pointer);
    // New bytes are always zero; the same pointer comes back when the size is unchanged.
    // A pointer that is not a managed block stops the program.
    static void* ReAlloc(void* pointer, size_t size, const char* file = nullptr, int line = 0, bool clear = true);
    template <typename T>
    static T* SetLength(T** pointer, size_t size, const char* file = nullptr, int line = 0)
    {
        *pointer = static_cast<T*>(ReAlloc(*pointer, size, file, line, true));
        return *pointer;
    }
    // 0 for null; defined for managed blocks only.
    static int GetSize(const void* pointer);
    // True when the pointer is the start of a block handed out by Alloc.
    static bool IsAllocated(const void* pointer);

    // Prints the total of live bytes to the debug console; the stream is ignored.
    static void DumpMemory(void* stream = nullptr);
    static void Memory_Tick();
    static void CheckMemory() {}

    // Byte and block totals of the live blocks (header bytes not counted).
    // m_Total, m_InUse and m_StandardSize all count the bytes of live blocks.
    static constexpr HeapTotal m_Total{HeapTotal::kBytes};
    static constexpr HeapTotal m_InUse{HeapTotal::kBytes};
    static constexpr HeapTotal m_StandardCount{HeapTotal::kBlocks};
    static constexpr HeapTotal m_StandardSize{HeapTotal::kBytes};
    static inline std::atomic<int32_t> g_FrameCounter{0};
    static int32_t Total() { return m_Total; }
    static int32_t InUse() { return m_InUse; }
    static int32_t StandardCount() { return m_StandardCount; }
    static int32_t StandardSize() { return m_StandardSize; }
    static int32_t FrameCounter() { return g_FrameCounter.load(std::memory_order_relaxed); }
};

void DisplayMemoryError(int code, const char* text);
