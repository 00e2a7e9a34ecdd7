// The runner's doubly linked lists: SLinkedList<T> with separate nodes,
// LinkedList<T> linked through the items themselves, and OLinkedList<T> kept
// sorted by a key of the items. The intrusive lists take the item's link
// members as template arguments, so one item can sit in several lists.
#pragma once

#include "foundation/delete_type.h"
#include "foundation/memory_manager.h"

#include <atomic>
#include <cstdint>

// A list's change stamp: taken anew from one process-wide count whenever the
// list's membership or order changes, so that no two states of any two lists
// share a stamp. A copy of a list's items stays exact while its stamp stays.
// The count is atomic: lists of other threads draw from it too.
class ListStamp {
public:
    ListStamp() : m_stamp(Next()) {}
    void Changed() { m_stamp = Next(); }
    uint64_t Value() const { return m_stamp; }

private:
    static uint64_t Next() { return ms_stamps.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint64_t m_stamp;
    static inline std::atomic<uint64_t> ms_stamps{0};
};

template <typename T>
class SLinkedList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T* item;
    };

    SLinkedList() = default;
    // Forgets its items without touching them, so a list of a type only declared can go.
    ~SLinkedList()
    {
        for (Node* n = m_first; n != nullptr;) {
            Node* next = n->next;
            MemoryManager::Free(n);
            n = next;
        }
    }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    void AddLast(T* item)
    {
        m_stamp.Changed();
        ++m_count;
        Node* node = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), __FILE__, __LINE__, true));
        node->item = item;
        node->prev = m_last;
        if (m_last != nullptr)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
    }

    bool Delete(T* item, eDeleteType deleteType)
    {
        Node* n = m_first;
        while (n != nullptr && n->item != item) n = n->next;
        if (n == nullptr) return false;
        m_stamp.Changed();
        (n->prev != nullptr ? n->prev->next : m_first) = n->next;
        (n->next != nullptr ? n->next->prev : m_last) = n->prev;
        MemoryManager::Free(n);
        DisposeItem(item, deleteType);
        --m_count;
        return true;
    }

    void Clear(eDeleteType deleteType)
    {
        Node* n = m_first;
        m_first = m_last = nullptr;
        m_count = 0;
        m_stamp.Changed();
        while (n != nullptr) {
            Node* next = n->next;
            DisposeItem(n->item, deleteType);
            MemoryManager::Free(n);
            n = next;
        }
    }

    Node* GetFirst() const { return m_first; }
    Node* GetLast() const { return m_last; }
    int GetCount() const { return m_count; }
    uint64_t Stamp() const { return m_stamp.Value(); }

private:
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int m_count = 0;
    ListStamp m_stamp;
};

template <typename T, T* T::*Next = &T::m_pNext, T* T::*Prev = &T::m_pPrev>
class LinkedList {
public:
    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    void AddLast(T* item)
    {
        m_stamp.Changed();
        ++m_count;
        item->*Next = nullptr;
        item->*Prev = m_last;
        if (m_last != nullptr)
            m_last->*Next = item;
        else
            m_first = item;
        m_last = item;
    }

    // The item must be a member of this list.
    bool Delete(T* item, eDeleteType deleteType)
    {
        Unlink(item);
        DisposeItem(item, deleteType);
        --m_count;
        return true;
    }

    void Clear(eDeleteType deleteType)
    {
        m_stamp.Changed();
        if (deleteType != eDelete_None) {
            T* item = m_first;
            while (item != nullptr) {
                T* next = item->*Next;
                DisposeItem(item, deleteType);
                item = next;
            }
        }
        m_first = m_last = nullptr;
        m_count = 0;
    }

    T* GetFirst() const { return m_first; }
    T* GetLast() const { return m_last; }
    int GetCount() const { return m_count; }
    static T* NextOf(const T* item) { return item->*Next; }
    static T* PrevOf(const T* item) { return item->*Prev; }
    uint64_t Stamp() const { return m_stamp.Value(); }

protected:
    void Unlink(T* item)
    {
        m_stamp.Changed();
        (item->*Prev != nullptr ? (item->*Prev)->*Next : m_first) = item->*Next;
        (item->*Next != nullptr ? (item->*Next)->*Prev : m_last) = item->*Prev;
        item->*Next = nullptr;
        item->*Prev = nullptr;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    int m_count = 0;
    ListStamp m_stamp;
};

// Sorted from the smallest recorded key to the largest; an item goes after
// every item whose key is equal to or smaller than its sort value.
template <typename T, typename K, K T::*SortValue, K T::*RecordedKey, T* T::*Next = &T::m_pNext,
          T* T::*Prev = &T::m_pPrev>
class OLinkedList : public LinkedList<T, Next, Prev> {
    using Base = LinkedList<T, Next, Prev>;

public:
    OLinkedList() = default;
    ~OLinkedList() { Base::Clear(eDelete_Delete); }

    void Add(T* item)
    {
        this->m_stamp.Changed();
        ++this->m_count;
        K value = item->*SortValue;
        // A value that compares unordered (NaN) never stops the walk, so the ordered keys
        // rise from first to last: a value no smaller than an ordered last key goes at the
        // end, where the walk would put it. Filing many items of one key stays linear.
        T* last = this->m_last;
        const bool lastOrdered = last != nullptr && last->*RecordedKey == last->*RecordedKey;
        T* at = lastOrdered && !(last->*RecordedKey > value) ? nullptr : this->m_first;
        while (at != nullptr && !(at->*RecordedKey > value)) at = at->*Next;
        if (at == nullptr) {
            item->*Next = nullptr;
            item->*Prev = this->m_last;
            if (this->m_last != nullptr)
                this->m_last->*Next = item;
            else
                this->m_first = item;
            this->m_last = item;
        } else {
            item->*Next = at;
            item->*Prev = at->*Prev;
            if (at->*Prev != nullptr)
                (at->*Prev)->*Next = item;
            else
                this->m_first = item;
            at->*Prev = item;
        }
        item->*RecordedKey = value;
    }
};
