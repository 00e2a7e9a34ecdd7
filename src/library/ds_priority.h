// CDS_Priority: the unsorted bag of (value, priority) entries behind the
// ds_priority_ built-ins; every minimum or maximum is a linear scan whose
// ties keep the earliest position.
#pragma once

#include "script/rvalue.h"

class CDS_Priority {
public:
    CDS_Priority() = default;
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;
    virtual ~CDS_Priority();

    void Add(const RValue& value, const RValue& priority);
    // Replaces the priority of the first entry whose value matches.
    void Change(const RValue& value, const RValue& priority);
    // The priority slot of the first entry whose value matches, or null.
    RValue* Find(const RValue& value);
    // Removes the first entry whose value matches: the last entry takes its place.
    void Delete(const RValue& value);
    RValue* FindMin();
    RValue* FindMax();
    // Moves the chosen value into out (real 0 when empty) and removes the entry.
    void DeleteMin(RValue& out);
    void DeleteMax(RValue& out);
    int Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int Capacity() const { return m_capacity; }
    void Clear();
    void Assign(const CDS_Priority& source);

    // Text form: int32 501, count, the priorities, then the values.
    void WriteToString(char*& out) const;
    bool ReadFromString(const char* text);

private:
    int Choose(bool maximum) const;
    int FindIndex(const RValue& value) const;
    void RemoveAt(int index, RValue& out);
    void DeleteChosen(bool maximum, RValue& out);

    int m_count = 0;
    // Both arrays always grow together, so one capacity serves both.
    int m_capacity = 0;
    RValue* m_values = nullptr;
    RValue* m_priorities = nullptr;
};
