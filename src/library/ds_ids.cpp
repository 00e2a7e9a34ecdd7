// The six per-kind id tables and their slot allocation.
#include "library/ds_ids.h"

#include "foundation/memory_manager.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"

CDS_IdTable<CDS_Stack> thestacks;
CDS_IdTable<CDS_Queue> thequeues;
CDS_IdTable<CDS_List> thelists;
CDS_IdTable<CDS_Map> themaps;
CDS_IdTable<CDS_Priority> theprio;
CDS_IdTable<CDS_Grid> thegrids;

template <typename T>
int CDS_IdTable<T>::FindFree()
{
    for (int i = 0; i < m_used; ++i)
        if (!m_slots[i]) return i;
    if (m_used == m_capacity) {
        MemoryManager::SetLength(&m_slots, static_cast<size_t>(m_used + 16) * sizeof(T*), __FILE__, __LINE__);
        m_capacity = m_used + 16;
    }
    return m_used++;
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
