// The managed heap over malloc/free: a 16-byte guarded header in front of
// every block, aligned blocks marked by the word before them, and live totals.
#include "foundation/memory_manager.h"

#include "foundation/console.h"
#include "foundation/mutex.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_ASAN 1
#endif
#endif
#ifdef RUNNER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr uint32_t kGuard1 = 0xDEADC0DE;
constexpr uint32_t kGuard2 = 0xBAADB00B;
constexpr uint32_t kAlignedMark = 0x80000000u;
constexpr uint32_t kMaxAlignedDistance = 0x1FFF;
constexpr size_t kHeaderSize = 16;

struct BlockHeader {
    int32_t size;
    uint32_t guard1;
    uint32_t guard2;
    uint32_t reserved;
};
static_assert(sizeof(BlockHeader) == kHeaderSize);
static_assert(MemoryManager::kLargestBlock == static_cast<size_t>(INT32_MAX) - kHeaderSize);

// The heap's mutex is built in place in static storage and never destroyed,
// so it lives for the whole run, static destructors included. The flag lets
// every allocation after the first skip the once-call.
alignas(Mutex) unsigned char g_MutexStorage[sizeof(Mutex)];
Mutex* g_pMemoryMutex = nullptr;
std::once_flag g_MutexOnce;
std::atomic<bool> g_MutexMade{false};

void CreateMutexOnce()
{
    if (g_MutexMade.load(std::memory_order_acquire)) return;
    std::call_once(g_MutexOnce, [] {
        g_pMemoryMutex = new (g_MutexStorage) Mutex("MemoryManagerMutex");
        g_MutexMade.store(true, std::memory_order_release);
    });
}

// One thread's share of the live totals. Only its own thread writes it (a
// relaxed load and store, no locked add); readers add the shares of every
// listed thread under the list's lock. A thread's share is folded into the
// retired totals when the thread ends, and whatever that thread still
// allocates or frees afterwards (other thread-exit code) goes there directly.
struct ThreadShare {
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> blocks{0};
    ThreadShare* next = nullptr;
    enum State : uint8_t { kUnlisted, kListed, kRetired } state = kUnlisted;
};

std::mutex g_ShareLock;
ThreadShare* g_Shares = nullptr;
std::atomic<int64_t> g_RetiredBytes{0};
std::atomic<int64_t> g_RetiredBlocks{0};
thread_local ThreadShare t_Share;

// Takes the thread's share off the list when the thread ends.
struct ShareRetirer {
    ~ShareRetirer()
    {
        std::lock_guard<std::mutex> lock(g_ShareLock);
        g_RetiredBytes.fetch_add(t_Share.bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
        g_RetiredBlocks.fetch_add(t_Share.blocks.load(std::memory_order_relaxed), std::memory_order_relaxed);
        for (ThreadShare** link = &g_Shares; *link != nullptr; link = &(*link)->next) {
            if (*link == &t_Share) {
                *link = t_Share.next;
                break;
            }
        }
        t_Share.state = ThreadShare::kRetired;
    }
};

void ListShare()
{
    // Constructing the thread's retirer registers its destructor for the thread's end.
    thread_local ShareRetirer retirer;
    (void)retirer;
    std::lock_guard<std::mutex> lock(g_ShareLock);
    t_Share.next = g_Shares;
    g_Shares = &t_Share;
    t_Share.state = ThreadShare::kListed;
}

// Whether the bytes [p, p + n) may be read. Foreign blocks have allocator
// bookkeeping (or, under AddressSanitizer, a poisoned red zone) in front of them.
bool Readable(const void* p, size_t n)
{
#ifdef RUNNER_ASAN
    return __asan_region_is_poisoned(const_cast<void*>(p), n) == nullptr;
#else
    (void)p;
    (void)n;
    return true;
#endif
}

BlockHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
}

bool IsManaged(const void* pointer)
{
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & 3) != 0) return false;
    const BlockHeader* h = HeaderOf(pointer);
    if (!Readable(h, kHeaderSize)) return false;
    return h->guard1 == kGuard1 && h->guard2 == kGuard2;
}

// The underlying block of an aligned block, or null when the pointer is not one.
void* AlignedBase(const void* pointer)
{
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & 3) != 0) return nullptr;
    const char* p = static_cast<const char*>(pointer);
    if (!Readable(p - 4, 4)) return nullptr;
    uint32_t word;
    std::memcpy(&word, p - 4, 4);
    if ((word & kAlignedMark) == 0) return nullptr;
    uint32_t distance = word & ~kAlignedMark;
    if (distance == 0 || distance > kMaxAlignedDistance) return nullptr;
    const char* base = p - distance;
    return IsManaged(base) ? const_cast<char*>(base) : nullptr;
}

[[noreturn]] void Fatal(const char* what, size_t size)
{
    std::fprintf(stderr, "MemoryManager: %s (%zu bytes)\n", what, size);
    std::fflush(nullptr);
    std::abort();
}

void Account(int32_t size, int32_t blocks)
{
    ThreadShare& share = t_Share;
    if (share.state != ThreadShare::kListed) [[unlikely]] {
        if (share.state == ThreadShare::kRetired) {
            g_RetiredBytes.fetch_add(size, std::memory_order_relaxed);
            g_RetiredBlocks.fetch_add(blocks, std::memory_order_relaxed);
            return;
        }
        ListShare();
    }
    share.bytes.store(share.bytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
    share.blocks.store(share.blocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}

void ReleaseManaged(void* pointer)
{
    BlockHeader* h = HeaderOf(pointer);
    int32_t size = h->size & INT32_MAX;
    // Clear the guards so a second Free of the same block is not taken for a live one.
    h->guard1 = 0;
    h->guard2 = 0;
    Account(-size, -1);
    std::free(h);
}

}  // namespace

HeapTotal::operator int32_t() const
{
    std::lock_guard<std::mutex> lock(g_ShareLock);
    const bool bytes = m_Kind == kBytes;
    int64_t sum = (bytes ? g_RetiredBytes : g_RetiredBlocks).load(std::memory_order_relaxed);
    for (const ThreadShare* s = g_Shares; s != nullptr; s = s->next)
        sum += (bytes ? s->bytes : s->blocks).load(std::memory_order_relaxed);
    // The totals are 32-bit counters: a sum beyond them wraps as the counters would.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

void MemoryManager::Init() { CreateMutexOnce(); }

void* MemoryManager::_Alloc(size_t size, const char* file, int line)
{
    CreateMutexOnce();
    // Sizes live in a 32-bit header word; a request that does not fit, or that
    // the platform refuses, stops the runner rather than handing out a bad block.
    if (size > kLargestBlock) Fatal("block too large", size);
    auto* h = static_cast<BlockHeader*>(std::malloc(size + kHeaderSize));
    if (h == nullptr) Fatal("out of memory", size);
    h->size = static_cast<int32_t>(size);
    h->guard1 = kGuard1;
    h->guard2 = kGuard2;
    h->reserved = 0;
    Account(static_cast<int32_t>(size), 1);
    return reinterpret_cast<char*>(h) + kHeaderSize;
}

void* MemoryManager::Alloc(size_t size, const char* file, int line, bool clear)
{
    if (size == 0) return nullptr;
    void* p = _Alloc(size, file, line);
    if (clear) std::memset(p, 0, size);
    return p;
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear)
{
    if (size == 0) return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kMaxAlignedDistance + 1)
        Fatal("bad alignment", alignment);
    size_t total = size + alignment - 1;
    char* base = static_cast<char*>(_Alloc(total, file, line));
    if (clear) std::memset(base, 0, size);
    uintptr_t address = reinterpret_cast<uintptr_t>(base);
    uintptr_t aligned = (address + alignment - 1) & ~(uintptr_t)(alignment - 1);
    if (aligned != address) {
        uint32_t word = static_cast<uint32_t>(aligned - address) | kAlignedMark;
        std::memcpy(reinterpret_cast<char*>(aligned) - 4, &word, 4);
    }
    return reinterpret_cast<void*>(aligned);
}

void MemoryManager::Free(void* pointer)
{
    if (pointer == nullptr) return;
    if (IsManaged(pointer)) {
        ReleaseManaged(pointer);
        return;
    }
    if (void* base = AlignedBase(pointer)) {
        ReleaseManaged(base);
        return;
    }
    std::free(pointer);
}

void* MemoryManager::ReAlloc(void* pointer, size_t size, const char* file, int line, bool clear)
{
    if (pointer == nullptr) return size == 0 ? nullptr : Alloc(size, file, line, true);
    if (!IsManaged(pointer)) Fatal("ReAlloc of a block the heap did not hand out", size);
    int old = GetSize(pointer);
    if (size == static_cast<size_t>(old)) return pointer;
    if (size == 0) {
        ReleaseManaged(pointer);
        return nullptr;
    }
    void* fresh = _Alloc(size, file, line);
    size_t keep = size < static_cast<size_t>(old) ? size : static_cast<size_t>(old);
    std::memcpy(fresh, pointer, keep);
    std::memset(static_cast<char*>(fresh) + keep, 0, size - keep);
    ReleaseManaged(pointer);
    return fresh;
}

int MemoryManager::GetSize(const void* pointer)
{
    if (pointer == nullptr) return 0;
    return HeaderOf(pointer)->size & INT32_MAX;
}

bool MemoryManager::IsAllocated(const void* pointer) { return IsManaged(pointer); }

void MemoryManager::DumpMemory(void*)
{
    int32_t total = m_Total;
    log_csol->Output("Total memory used = %d(0x%08lx) bytes\n", total,
                     static_cast<unsigned long>(static_cast<uint32_t>(total)));
}

void MemoryManager::Memory_Tick() { g_FrameCounter.fetch_add(1, std::memory_order_relaxed); }

void DisplayMemoryError(int, const char*) {}
