// Slot arrays of the sequence structures.
#include "library/ds_slots.h"

#include "foundation/memory_manager.h"
#include "library/ds_value.h"

// Manages the blocks of values by pairing each change of a block with the release of the texts in
// the slots it gives up. The arrays carry no length, so callers must pass the true slot count.
void DS_FreeSlots(RValue* slots, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) DS_FreeValue(slots[i]);
}

void DS_ResizeSlots(RValue*& slots, int64_t oldCount, int64_t newCount)
{
    if (newCount < oldCount) DS_FreeSlots(slots + newCount, oldCount - newCount);
    MemoryManager::SetLength(&slots, static_cast<size_t>(newCount) * sizeof(RValue), __FILE__, __LINE__);
}

void DS_CopySlots(RValue*& destination, int64_t destinationCount, const RValue* source, int64_t count)
{
    // Slots that survive the resize still hold old values, which DS_CopyValue releases one by one.
    DS_ResizeSlots(destination, destinationCount, count);
    for (int64_t i = 0; i < count; ++i) DS_CopyValue(destination[i], source[i]);
}

void DS_ReleaseSlots(RValue*& slots, int64_t count)
{
    DS_FreeSlots(slots, count);
    MemoryManager::Free(slots);
    slots = nullptr;
}
