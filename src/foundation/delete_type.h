// What a container does with the items it removes: the one rule shared by
// every Clear and Delete of the container templates.
#pragma once

#include "foundation/memory_manager.h"

enum eDeleteType {
    eDelete_None = 0,    // the container only forgets the item
    eDelete_Delete = 1,  // a non-null item is destroyed and deleted
    eDelete_Free = 2,    // the item is released as a heap block
};

template <typename T>
inline void DisposeItem(T* item, eDeleteType deleteType)
{
    if (item == nullptr) return;
    if (deleteType == eDelete_Delete)
        delete item;
    else if (deleteType == eDelete_Free)
        MemoryManager::Free(const_cast<void*>(static_cast<const void*>(item)));
}
