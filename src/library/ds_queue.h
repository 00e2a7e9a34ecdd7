// CDS_Queue: the array-backed queue behind the ds_queue_ built-ins and the
// native queue functions.
#pragma once

#include "script/rvalue.h"

class CDS_Queue {
public:
    CDS_Queue() = default;
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;
    virtual ~CDS_Queue();

    // Stores a copy at the tail, growing by 16 slots when full. The copy has a
    // text of its own: queues are filled from other threads, so their texts
    // never share a count with values outside.
    void Enqueue(const RValue& value);
    // The slot taken from the head (valid until the next enqueue), or null when
    // empty. Once at least 17 values were taken and more than half of the used
    // slots are spent, the live values move down to slot 0.
    RValue* Dequeue();
    RValue* Head();
    RValue* Tail();
    int Size() const { return m_tail - m_head; }
    bool Empty() const { return m_tail == m_head; }
    int HeadIndex() const { return m_head; }
    int TailIndex() const { return m_tail; }
    int Capacity() const { return m_capacity; }
    void Clear();
    void Assign(const CDS_Queue& source);

    // Text form: int32 201, tail, head, capacity, then every slot of the capacity.
    void WriteToString(char*& out) const;
    bool ReadFromString(const char* text);

private:
    int m_tail = 0;
    int m_head = 0;
    int m_capacity = 0;
    RValue* m_slots = nullptr;
};
