// CDS_Stack: the array-backed stack behind the ds_stack_ built-ins.
#pragma once

#include "script/rvalue.h"

class CDS_Stack {
public:
    CDS_Stack() = default;
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;
    virtual ~CDS_Stack();

    // Stores a copy on top, growing by 16 slots when full.
    void Push(const RValue& value);
    // The old top slot (valid until the next push), or null when empty.
    RValue* Pop();
    RValue* Top();
    int Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int Capacity() const { return m_capacity; }
    // Releases every text; count and capacity become 0, the array is kept.
    void Clear();
    void Assign(const CDS_Stack& source);

    // Text form: int32 101, count, the values bottom first.
    void WriteToString(char*& out) const;
    bool ReadFromString(const char* text);

private:
    int m_count = 0;
    int m_capacity = 0;
    RValue* m_slots = nullptr;
};
