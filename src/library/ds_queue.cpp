// CDS_Queue: enqueue, dequeue with compaction, copy and the text form with header 201.
#include "library/ds_queue.h"

#include "library/ds_slots.h"
#include "library/ds_text.h"
#include "library/ds_value.h"

// The live values are the slots from m_head up to, not including, m_tail. Enqueuing moves the tail
// and dequeuing moves the head, leaving the taken value in its slot so that the caller can still
// read it. Growth looks at the tail alone, so spent slots count as used until a dequeue moves the
// live values down.
static constexpr int kQueueHeader = 201;

CDS_Queue::~CDS_Queue()
{
    Clear();
    // Clear has released the texts but kept the block, so a count of 0 frees just the block.
    DS_ReleaseSlots(m_slots, 0);
}

void CDS_Queue::Enqueue(const RValue& value)
{
    if (m_tail >= m_capacity) {
        DS_ResizeSlots(m_slots, m_capacity, m_tail + 16);
        m_capacity = m_tail + 16;
    }
    DS_CopyValueFresh(m_slots[m_tail], value);
    ++m_tail;
}

RValue* CDS_Queue::Dequeue()
{
    if (m_head == m_tail) return nullptr;
    int taken = m_head++;
    if (m_head >= 17 && m_head > m_tail / 2) {
        // The live values land in slots below the taken one, which keeps its value.
        int live = m_tail - m_head;
        // With tail 33 and head 17, the 16 live values fill slots 0 to 15, right below the taken
        // slot 16.
        for (int i = 0; i < live; ++i) DS_CopyValue(m_slots[i], m_slots[m_head + i]);
        m_tail = live;
        m_head = 0;
    }
    return &m_slots[taken];
}

RValue* CDS_Queue::Head() { return Empty() ? nullptr : &m_slots[m_head]; }

RValue* CDS_Queue::Tail() { return Empty() ? nullptr : &m_slots[m_tail - 1]; }

void CDS_Queue::Clear()
{
    DS_FreeSlots(m_slots, m_capacity);
    m_tail = 0;
    m_head = 0;
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue& source)
{
    if (&source == this) return;
    // Clear sets m_capacity to 0 while the block keeps its size, so the resize needs the size
    // saved here.
    int held = m_capacity;
    Clear();
    DS_CopySlots(m_slots, held, source.m_slots, source.m_capacity);
    m_tail = source.m_tail;
    m_head = source.m_head;
    m_capacity = source.m_capacity;
}

void CDS_Queue::WriteToString(char*& out) const
{
    CStream stream(0);
    stream.WriteInteger(kQueueHeader);
    stream.WriteInteger(m_tail);
    stream.WriteInteger(m_head);
    stream.WriteInteger(m_capacity);
    DS_WriteValues(stream, m_slots, m_capacity);
    out = DS_StreamToText(stream);
}

bool CDS_Queue::ReadFromString(const char* text)
{
    CDS_TextReader reader(text, "ds_queue_read");
    int32_t tail = 0, head = 0, capacity = 0;
    if (!reader.Header(kQueueHeader) || !reader.Integer(tail) || !reader.Integer(head) || !reader.Integer(capacity) ||
        !reader.Count(capacity, 16))
        return false;
    // Head, Tail and Dequeue index the slots without checks and rely on 0 <= head <= tail <=
    // capacity.
    if (head < 0 || head > tail || tail > capacity) return reader.Fail("head, tail and capacity disagree");
    RValue* slots;
    if (!reader.Values(slots, capacity)) return false;
    DS_ReleaseSlots(m_slots, m_capacity);
    m_slots = slots;
    m_tail = tail;
    m_head = head;
    m_capacity = capacity;
    return true;
}
