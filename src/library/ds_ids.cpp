// The six per-kind id tables and their slot allocation.
#include "library/ds_ids.h"

#include "foundation/memory_manager.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"

#include <algorithm>

CDS_IdTable<CDS_Stack> thestacks;
CDS_IdTable<CDS_Queue> thequeues;
CDS_IdTable<CDS_List> thelists;
CDS_IdTable<CDS_Map> themaps;
CDS_IdTable<CDS_Priority> theprio;
CDS_IdTable<CDS_Grid> thegrids;

template <typename T>
int CDS_IdTable<T>::FindFree()
{
    // A slot handed out and never filled is still the lowest empty one it was.
    if (m_handedOut >= 0 && m_handedOut < m_used && !m_slots[m_handedOut]) m_free.push(m_handedOut);
    while (!m_free.empty()) {
        const int id = m_free.top();
        m_free.pop();
        if (id < m_used && !m_slots[id]) return m_handedOut = id;
    }
    if (m_used == m_capacity) {
        // Never past the largest block: the table holds at most that many pointers.
        constexpr int kMost = int(MemoryManager::kLargestBlock / sizeof(T*));
        const int grown = std::min(std::max(m_used + 16, m_capacity * 2), kMost);
        MemoryManager::SetLength(&m_slots, static_cast<size_t>(grown) * sizeof(T*), __FILE__, __LINE__);
        m_capacity = grown;
    }
    return m_handedOut = m_used++;
}

template <typename T>
bool CDS_IdTable<T>::Destroy(int id)
{
    T* structure = Take(id);
    if (!structure) return false;
    delete structure;
    return true;
}

template <typename T>
void CDS_IdTable<T>::Reset()
{
    // Destroying one structure may destroy others it owns: take each out first.
    for (int i = 0; i < m_used; ++i) delete Take(i);
    MemoryManager::Free(m_slots);
    m_slots = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_free = {};
    m_handedOut = -1;
}

template class CDS_IdTable<CDS_Stack>;
template class CDS_IdTable<CDS_Queue>;
template class CDS_IdTable<CDS_List>;
template class CDS_IdTable<CDS_Map>;
template class CDS_IdTable<CDS_Priority>;
template class CDS_IdTable<CDS_Grid>;

int FindFreeDsListIndex() { return thelists.FindFree(); }

int FindFreeDsMapIndex() { return themaps.FindFree(); }

void DS_DestroyAll()
{
    // Maps and lists first: they may own one another; the others stand alone.
    for (int i = 0; i < themaps.Length(); ++i) delete themaps.Take(i);
    for (int i = 0; i < thelists.Length(); ++i) delete thelists.Take(i);
    themaps.Reset();
    thelists.Reset();
    thestacks.Reset();
    thequeues.Reset();
    theprio.Reset();
    thegrids.Reset();
}
