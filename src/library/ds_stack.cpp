// CDS_Stack: push, pop, copy and the text form with header 101.
#include "library/ds_stack.h"

#include "library/ds_slots.h"
#include "library/ds_text.h"
#include "library/ds_value.h"

// The live values fill the slots below m_count, with the top at m_count - 1. Popping only lowers
// the count, so the value stays readable in its slot until a push overwrites it or the stack is
// cleared. The text form holds just the live values, so a stack read back has a capacity equal to
// its count.
static constexpr int kStackHeader = 101;

CDS_Stack::~CDS_Stack()
{
    Clear();
    DS_ReleaseSlots(m_slots, 0);
}

void CDS_Stack::Push(const RValue& value)
{
    if (m_count >= m_capacity) {
        DS_ResizeSlots(m_slots, m_capacity, m_count + 16);
        m_capacity = m_count + 16;
    }
    DS_CopyValue(m_slots[m_count], value);
    ++m_count;
}

RValue* CDS_Stack::Pop()
{
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_slots[m_count];
}

RValue* CDS_Stack::Top() { return m_count == 0 ? nullptr : &m_slots[m_count - 1]; }

void CDS_Stack::Clear()
{
    // This covers the whole capacity because popped slots above m_count can still hold texts.
    DS_FreeSlots(m_slots, m_capacity);
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack& source)
{
    if (&source == this) return;
    // Clear zeroes m_capacity but keeps the block, so its real size is saved for the resize.
    int held = m_capacity;
    Clear();
    DS_CopySlots(m_slots, held, source.m_slots, source.m_capacity);
    m_count = source.m_count;
    m_capacity = source.m_capacity;
}

void CDS_Stack::WriteToString(char*& out) const
{
    CStream stream(0);
    stream.WriteInteger(kStackHeader);
    stream.WriteInteger(m_count);
    DS_WriteValues(stream, m_slots, m_count);
    out = DS_StreamToText(stream);
}

bool CDS_Stack::ReadFromString(const char* text)
{
    CDS_TextReader reader(text, "ds_stack_read");
    int32_t count = 0;
    if (!reader.Header(kStackHeader) || !reader.Integer(count) || !reader.Count(count, 16)) return false;
    RValue* slots;
    if (!reader.Values(slots, count)) return false;
    // The old array is given up only after every new value was read.
    DS_ReleaseSlots(m_slots, m_capacity);
    m_slots = slots;
    m_count = count;
    m_capacity = count;
    return true;
}
