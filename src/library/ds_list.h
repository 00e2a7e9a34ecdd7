// CDS_List: the array-backed list behind the ds_list_ built-ins; JSON decoding
// fills lists too, and a list owns the nested maps and lists it took in.
#pragma once

#include "library/ds_nested.h"
#include "script/rvalue.h"

class CDS_List : public CDS_Owner {
public:
    CDS_List() = default;
    virtual ~CDS_List();

    // Appends a copy, growing by 16 slots when full.
    void Add(const RValue& value);
    // Nothing unless 0 <= pos <= count; pos == count appends.
    void Insert(int pos, const RValue& value);
    // Nothing unless 0 <= pos < count; a nested structure named by the old value is not destroyed.
    void Replace(int pos, const RValue& value);
    // Nothing unless 0 <= pos < count; later values move down.
    void Delete(int pos);
    // The slot at pos, or null outside 0 .. count-1.
    RValue* GetValue(int pos);
    const RValue* GetValue(int pos) const;
    // Lowest position matching by the value match rule, or -1.
    int Find(const RValue& value) const;
    // Insertion sort by the value order: stable ascending.
    void Sort(bool ascending);
    // 8 x count swaps of two positions drawn from the shared random generator.
    void Shuffle();
    int Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int Capacity() const { return m_capacity; }
    // Destroys the nested structures the list owns, releases every text; the capacity is kept.
    void Clear();
    // A copy of every slot; the copy refers to the source's nested structures
    // but does not own them.
    void Assign(const CDS_List& source);

    // Text form: int32 301, count, the values in position order.
    void WriteToString(char*& out) const;
    bool ReadFromString(const char* text);

private:
    void Grow();
    // Lets go of the nested structures of every slot without destroying them.
    void ReleaseAll();

    int m_count = 0;
    int m_capacity = 0;
    RValue* m_slots = nullptr;
};
