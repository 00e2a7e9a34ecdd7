// Places of one size cut from slabs, side by side in the order they are
// first handed out, for objects that are made by the thousand and walked in
// the order they were made (instances and their variable lists): each kind
// then lies at one stride in memory, apart from the rest of the heap, which
// the processor's prefetching follows. A released place is handed out again
// first; the slabs are kept for the run. Under the address sanitizer a free
// place is poisoned and waits behind the last 1,024 released ones before it
// is handed out again, so that an object used after its delete is still
// reported, as the sanitizer's own quarantine would. One thread only, as the
// objects that use it.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_SLAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_SLAB_ASAN 1
#endif
#endif
#ifdef RUNNER_SLAB_ASAN
#include <sanitizer/asan_interface.h>
#endif

template <size_t Size, size_t Align, int PerSlab>
class SlabPool {
    static_assert(Size % Align == 0 && Size >= sizeof(void*), "places follow one another at their alignment");

public:
    static void* Take()
    {
        if (!s_free) Grow();
        void* place = s_free;
        Poison(place, false);
        s_free = *static_cast<void**>(place);
        return place;
    }
    static void Give(void* place)
    {
        if (!place) return;
#ifdef RUNNER_SLAB_ASAN
        Poison(place, true);
        void* oldest = s_held[s_heldNext];
        s_held[s_heldNext] = place;
        s_heldNext = (s_heldNext + 1) % kHeld;
        if (!oldest) return;
        place = oldest;
        Poison(place, false);
#endif
        Free(place);
    }

private:
    struct Slab {
        Slab* next;
        alignas(Align) unsigned char places[PerSlab][Size];
    };
    static void Free(void* place)
    {
        *static_cast<void**>(place) = s_free;
        s_free = place;
        Poison(place, true);
    }
    static void Grow()
    {
        auto* slab = static_cast<Slab*>(::operator new(sizeof(Slab), std::align_val_t(alignof(Slab))));
        slab->next = s_slabs;
        s_slabs = slab;
        for (int i = PerSlab; i-- > 0;) Free(slab->places[i]);  // the first place is handed out first
    }
    static void Poison(void* place, bool poisoned)
    {
#ifdef RUNNER_SLAB_ASAN
        if (poisoned)
            ASAN_POISON_MEMORY_REGION(place, Size);
        else
            ASAN_UNPOISON_MEMORY_REGION(place, Size);
#else
        (void)place;
        (void)poisoned;
#endif
    }
    static inline Slab* s_slabs = nullptr;
    static inline void* s_free = nullptr;
#ifdef RUNNER_SLAB_ASAN
    static constexpr int kHeld = 1024;
    static inline void* s_held[kHeld] = {};
    static inline int s_heldNext = 0;
#endif
};
