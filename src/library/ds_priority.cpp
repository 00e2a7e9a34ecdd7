// CDS_Priority: scans with earliest-position tie-breaks, removal by moving the
// last entry, and the text form with header 501.
#include "library/ds_priority.h"

#include "library/ds_slots.h"
#include "library/ds_text.h"
#include "library/ds_value.h"

// Each entry is one index shared by two parallel arrays, values and priorities, with the live
// entries below m_count. Adding appends without looking for duplicates. The lookup by value and
// the choice of an extreme are scans that yield an index, or -1 for none, and the public methods
// turn that index into a slot pointer, a new priority or a removal. A removal fills its gap with
// the last entry, so positions, and with them the winner of a later tie, can change.
static constexpr int kPriorityHeader = 501;

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const RValue& value, const RValue& priority)
{
    if (m_count >= m_capacity) {
        // Both calls need the old capacity, so m_capacity changes only after the second one. A
        // full bag of 16 entries grows to 32.
        DS_ResizeSlots(m_values, m_capacity, m_count + 16);
        DS_ResizeSlots(m_priorities, m_capacity, m_count + 16);
        m_capacity = m_count + 16;
    }
    DS_CopyValue(m_values[m_count], value);
    DS_CopyValue(m_priorities[m_count], priority);
    ++m_count;
}

int CDS_Priority::FindIndex(const RValue& value) const
{
    for (int i = 0; i < m_count; ++i)
        if (DS_ValuesMatch(m_values[i], value)) return i;
    return -1;
}

void CDS_Priority::Change(const RValue& value, const RValue& priority)
{
    int i = FindIndex(value);
    if (i >= 0) DS_CopyValue(m_priorities[i], priority);
}

RValue* CDS_Priority::Find(const RValue& value)
{
    int i = FindIndex(value);
    return i >= 0 ? &m_priorities[i] : nullptr;
}

int CDS_Priority::Choose(bool maximum) const
{
    if (m_count == 0) return -1;
    int best = 0;
    for (int i = 1; i < m_count; ++i) {
        // Only a strictly better priority replaces the best so far: for priorities 3, 1, 1 the
        // minimum is index 1, not 2. A pair without a ranking compares as 1, so it moves the
        // maximum on but never the minimum.
        int order = DS_CompareValues(m_priorities[i], m_priorities[best]);
        if (maximum ? order > 0 : order < 0) best = i;
    }
    return best;
}

RValue* CDS_Priority::FindMin()
{
    int i = Choose(false);
    return i >= 0 ? &m_values[i] : nullptr;
}

RValue* CDS_Priority::FindMax()
{
    int i = Choose(true);
    return i >= 0 ? &m_values[i] : nullptr;
}

void CDS_Priority::RemoveAt(int index, RValue& out)
{
    // The caller must pass an index below m_count, since nothing here checks it.
    DS_MoveValue(out, m_values[index]);
    DS_FreeValue(m_priorities[index]);
    int last = m_count - 1;
    // Removing index 1 of 4 moves entry 3 into slot 1. The move leaves the last slots as real 0,
    // so slots past m_count hold no text.
    if (index != last) {
        DS_MoveValue(m_values[index], m_values[last]);
        DS_MoveValue(m_priorities[index], m_priorities[last]);
    }
    --m_count;
}

void CDS_Priority::DeleteChosen(bool maximum, RValue& out)
{
    int i = Choose(maximum);
    if (i < 0)
        DS_FreeValue(out);
    else
        RemoveAt(i, out);
}

void CDS_Priority::DeleteMin(RValue& out) { DeleteChosen(false, out); }

void CDS_Priority::DeleteMax(RValue& out) { DeleteChosen(true, out); }

void CDS_Priority::Delete(const RValue& value)
{
    int i = FindIndex(value);
    if (i < 0) return;
    RValue dropped{};
    RemoveAt(i, dropped);
    DS_FreeValue(dropped);
}

void CDS_Priority::Clear()
{
    DS_ReleaseSlots(m_values, m_capacity);
    DS_ReleaseSlots(m_priorities, m_capacity);
    m_count = 0;
    m_capacity = 0;
}

void CDS_Priority::Assign(const CDS_Priority& source)
{
    if (&source == this) return;
    Clear();
    // The preceding Clear left both pointers null, hence the old count of 0. The whole capacity is
    // copied so that m_capacity stays true for the new arrays.
    DS_CopySlots(m_values, 0, source.m_values, source.m_capacity);
    DS_CopySlots(m_priorities, 0, source.m_priorities, source.m_capacity);
    m_count = source.m_count;
    m_capacity = source.m_capacity;
}

void CDS_Priority::WriteToString(char*& out) const
{
    CStream stream(0);
    stream.WriteInteger(kPriorityHeader);
    stream.WriteInteger(m_count);
    DS_WriteValues(stream, m_priorities, m_count);
    DS_WriteValues(stream, m_values, m_count);
    out = DS_StreamToText(stream);
}

bool CDS_Priority::ReadFromString(const char* text)
{
    CDS_TextReader reader(text, "ds_priority_read");
    int32_t count = 0;
    // An entry takes at least 32 bytes, 16 for its priority and 16 for its value, so 100 remaining
    // bytes allow a count of 3 at most.
    if (!reader.Header(kPriorityHeader) || !reader.Integer(count) || !reader.Count(count, 32)) return false;
    RValue *priorities, *values;
    if (!reader.Values(priorities, count)) return false;
    if (!reader.Values(values, count)) {
        DS_ReleaseSlots(priorities, count);
        return false;
    }
    // The old entries go only now that both arrays have been read, so a refused text changes
    // nothing.
    Clear();
    m_values = values;
    m_priorities = priorities;
    m_count = count;
    m_capacity = count;
    return true;
}
