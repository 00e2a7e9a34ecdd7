// The six per-kind id tables that turn a script's data-structure id into the
// structure object, and the one rule by which ids are handed out and reused.
#pragma once

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;

// A table of owning slots. Slots 0 .. Length()-1 have been handed out at some
// time; the used length never decreases. The array grows by at least 16 slots, and by
// its own size once it is large, so that making n structures costs O(n) moves.
// Emptied slots wait in a min-heap: the lowest is taken first in O(log n).
template <typename T>
class CDS_IdTable {
public:
    CDS_IdTable() = default;
    CDS_IdTable(const CDS_IdTable&) = delete;
    CDS_IdTable& operator=(const CDS_IdTable&) = delete;

    int Length() const { return m_used; }
    int Capacity() const { return m_capacity; }

    // The structure with that id, or null for an id outside the table or an empty slot.
    T* Get(int id) const { return (id >= 0 && id < m_used) ? m_slots[id] : nullptr; }
    bool InRange(int id) const { return id >= 0 && id < m_used; }

    // Takes the lowest empty slot, else appends one; the caller stores the new
    // structure in it with Set.
    int FindFree();
    // Allocates a slot and stores the structure in it; returns its id.
    int Insert(T* structure)
    {
        int id = FindFree();
        m_slots[id] = structure;
        return id;
    }
    void Set(int id, T* structure)
    {
        if (InRange(id)) m_slots[id] = structure;
    }
    // Empties the slot and hands back what it held (ownership passes to the caller).
    T* Take(int id)
    {
        T* structure = Get(id);
        if (structure) {
            m_slots[id] = nullptr;
            m_free.push(id);
        }
        return structure;
    }
    // Destroys the structure in the slot and empties it; false for a bad id or an empty slot.
    bool Destroy(int id);
    // Destroys every structure and forgets every slot, as at program start.
    void Reset();

private:
    T** m_slots = nullptr;
    int m_capacity = 0;
    int m_used = 0;
    // Slots emptied since they were handed out (lowest on top). An entry may be stale:
    // the slot was filled again through Set; FindFree drops those.
    std::priority_queue<int, std::vector<int>, std::greater<int>> m_free;
    // The slot FindFree handed out last: until it is filled it is empty yet in no heap.
    int m_handedOut = -1;
};

// The six tables, one global each: the data-structure built-ins take them as template
// arguments. DS_DestroyAll empties them all.
extern CDS_IdTable<CDS_Stack> thestacks;
extern CDS_IdTable<CDS_Queue> thequeues;
extern CDS_IdTable<CDS_List> thelists;
extern CDS_IdTable<CDS_Map> themaps;
extern CDS_IdTable<CDS_Priority> theprio;
extern CDS_IdTable<CDS_Grid> thegrids;

// Slot allocation in the list and map tables; the caller constructs the object
// and stores it there.
int FindFreeDsListIndex();
int FindFreeDsMapIndex();

// Destroys every data structure of every kind and empties all six tables.
void DS_DestroyAll();
