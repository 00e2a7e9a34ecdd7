// CDS_List: positions, search, insertion sort, shuffle, nested ownership and
// the text form with header 301.
#include "library/ds_list.h"

#include "foundation/random.h"
#include "library/ds_slots.h"
#include "library/ds_text.h"
#include "library/ds_value.h"

// WriteToString puts this number first and ReadFromString refuses a text that opens with another;
// the count and then the values follow it on both sides.
static constexpr int kListHeader = 301;

CDS_List::~CDS_List()
{
    // Clear has to run while the slots still exist, because it reads them to destroy the nested
    // structures the list owns.
    Clear();
    DS_ReleaseSlots(m_slots, m_capacity);
}

void CDS_List::Grow()
{
    if (m_count >= m_capacity) {
        DS_ResizeSlots(m_slots, m_capacity, m_count + 16);
        m_capacity = m_count + 16;
    }
}

void CDS_List::Add(const RValue& value)
{
    Grow();
    DS_CopyValue(m_slots[m_count], value);
    // Adoption works on the stored copy, not on the caller's value, so it has to follow the copy.
    DS_AdoptNested(m_slots[m_count], *this);
    ++m_count;
}

void CDS_List::Insert(int pos, const RValue& value)
{
    if (pos < 0 || pos > m_count) return;
    Grow();
    // The slot at count is free (real 0 or a stale copy): move everything up by one.
    DS_FreeValue(m_slots[m_count]);
    // Walks from the top down so that no value is overwritten before it has moved: with count 3
    // and pos 1, slot 2 goes to 3 and slot 1 to 2, leaving slot 1 for the new value.
    for (int i = m_count; i > pos; --i) DS_MoveValue(m_slots[i], m_slots[i - 1]);
    DS_CopyValue(m_slots[pos], value);
    DS_AdoptNested(m_slots[pos], *this);
    ++m_count;
}

void CDS_List::Replace(int pos, const RValue& value)
{
    if (pos < 0 || pos >= m_count) return;
    if (&value == &m_slots[pos]) return;
    DS_ReleaseNested(m_slots[pos], *this);
    DS_CopyValue(m_slots[pos], value);
    DS_AdoptNested(m_slots[pos], *this);
}

void CDS_List::Delete(int pos)
{
    if (pos < 0 || pos >= m_count) return;
    DS_ReleaseNested(m_slots[pos], *this);
    DS_FreeValue(m_slots[pos]);
    for (int i = pos; i < m_count - 1; ++i) DS_MoveValue(m_slots[i], m_slots[i + 1]);
    --m_count;
}

RValue* CDS_List::GetValue(int pos) { return (pos >= 0 && pos < m_count) ? &m_slots[pos] : nullptr; }

const RValue* CDS_List::GetValue(int pos) const { return (pos >= 0 && pos < m_count) ? &m_slots[pos] : nullptr; }

int CDS_List::Find(const RValue& value) const
{
    for (int i = 0; i < m_count; ++i)
        if (DS_ValuesMatch(m_slots[i], value)) return i;
    return -1;
}

void CDS_List::Sort(bool ascending)
{
    for (int k = 1; k < m_count; ++k) {
        for (int j = k - 1; j >= 0; --j) {
            bool greater = DS_CompareValues(m_slots[j], m_slots[j + 1]) > 0;
            // Ascending stops at the first neighbour that is not greater, so equal values keep
            // their order. Descending stops only at a greater one, so a value moves ahead of its
            // equals already placed.
            if (greater != ascending) break;
            DS_SwapValues(m_slots[j], m_slots[j + 1]);
        }
    }
}

void CDS_List::Shuffle()
{
    for (int i = 0; i < 8 * m_count; ++i) {
        int a = static_cast<int>(KVRandom(m_count));
        int b = static_cast<int>(KVRandom(m_count));
        DS_SwapValues(m_slots[a], m_slots[b]);
    }
}

void CDS_List::Clear()
{
    // Runs over the whole capacity, not just the count, because slots past the count may still
    // hold stale copies.
    for (int i = 0; i < m_capacity; ++i) {
        RValue& slot = m_slots[i];
        if (DS_NestedKind(slot.kind) != eDsNested::None) {
            // Only live positions can own a structure; stale slots never do.
            if (i < m_count) DS_DestroyNested(slot, *this);
            slot.kind &= 0xFFFF;
        }
        DS_FreeValue(slot);
    }
    m_count = 0;
}

void CDS_List::ReleaseAll()
{
    for (int i = 0; i < m_count; ++i) DS_ReleaseNested(m_slots[i], *this);
}

void CDS_List::Assign(const CDS_List& source)
{
    if (&source == this) return;
    // Must come before the copy, which overwrites the slots that name the nested structures.
    ReleaseAll();
    DS_CopySlots(m_slots, m_capacity, source.m_slots, source.m_capacity);
    m_count = source.m_count;
    m_capacity = source.m_capacity;
}

void CDS_List::WriteToString(char*& out) const
{
    CStream stream(0);
    stream.WriteInteger(kListHeader);
    stream.WriteInteger(m_count);
    DS_WriteValues(stream, m_slots, m_count);
    out = DS_StreamToText(stream);
}

bool CDS_List::ReadFromString(const char* text)
{
    CDS_TextReader reader(text, "ds_list_read");
    int32_t count = 0;
    if (!reader.Header(kListHeader) || !reader.Integer(count) || !reader.Count(count, 16)) return false;
    RValue* slots;
    // The values are read into a block of their own, so a refused text returns before the list has
    // changed.
    if (!reader.Values(slots, count)) return false;
    // The values read name structures by id only: the list owns none of them.
    ReleaseAll();
    DS_ReleaseSlots(m_slots, m_capacity);
    m_slots = slots;
    m_count = count;
    // No spare slots are kept, so the next Add or Insert grows the array.
    m_capacity = count;
    return true;
}
