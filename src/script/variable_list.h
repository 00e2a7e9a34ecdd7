// Variable lists: the named variables of an instance, of the global scope or
// of one running block, looked up by variable id, each with a scalar value and
// an optional ragged array of one or two dimensions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/rvalue.h"

class IBuffer;
class tagIConsole;

// One row of an array.
struct RArrayRow {
    int32_t length;  // number of items
    RValue* items;   // managed block of length values, null when length is 0
};

struct RVariable {
    RVariable* m_pNext;     // next variable of the same bucket
    RVariable* m_pNextAll;  // next variable of the list; in a free record, the next free one
    RValue m_value;         // the scalar, which is also element [0, 0]
    int32_t m_id;
    int32_t m_rowCount;  // 0 = no array
    RArrayRow* m_pRows;  // managed block of m_rowCount rows

    // Deep copy of a whole variable into this record (links cleared).
    void Assign(const RVariable& other);
};

// Arrays are addressed by one index: row * ARRAY_ROW_SPAN + column; index 0 is the scalar.
constexpr int ARRAY_ROW_SPAN = 32000;

// The report of the last refused array access, read by the interpreter to word
// its error, is in g_ScriptEngine.variables (g_fIndexOutOfRange and the rest).

// A list keeps its first FIRST_COUNT variables in its own record, in two
// groups of four ids and records, each group one cache line with what a
// lookup of it reads (the first group with the generation and the count): the
// lists of instances, which hold a few variables each and are met one after
// another, are read by a scan of a line or two. A list that grows past them
// also hashes every variable into BUCKETS chains, a block of its own made at
// the first such growth and kept, empty, when the list is cleared.
class alignas(64) CVariableList {
public:
    static constexpr int BUCKETS = 64;
    static constexpr int GROUP = 4;
    static constexpr int FIRST_COUNT = 2 * GROUP;

    CVariableList() : m_generation(++ms_generations) {}
    ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;
    // Lists made with new come from slabs of lists, side by side in the order
    // they were made (the instances of a room, made one after another, have
    // their lists in a row), and go back to them.
    static void* operator new(size_t size);
    static void operator delete(void* list);

    // The process-wide pool of records shared by all lists.
    static RVariable* Alloc(int id);
    static void Free(RVariable* var);

    void Clear();
    // Unlinks every variable at once and hands them to the caller as the chain
    // of all variables (through m_pNextAll, most recently added first): the
    // list is empty, with a new generation, and the records are the caller's.
    RVariable* TakeAll();
    // Makes sure the variable exists (a new one holds the real 0).
    void Init(int id);
    // Links a prepared record; does not look for an existing one of the same id.
    void Add(RVariable* var);
    bool Exists(int id) const { return Find(id) != nullptr; }
    // The id and record of the list's first place (NO_ID and null when the
    // list is empty), which share the line of the generation.
    int FirstId() const { return m_first.ids[0]; }
    RVariable* FirstVar() const { return m_first.vars[0]; }
    RVariable* Find(int id) const
    {
        if (RVariable* var = m_first.Find(id)) return var;
        if (m_count <= GROUP) return nullptr;
        if (RVariable* var = m_more.Find(id)) return var;
        return m_count > FIRST_COUNT ? FindHashed(id) : nullptr;
    }

    // Stores a copy of the value at the array index; a write always creates
    // its variable, even when the index is then refused (g_fIndexOutOfRange).
    void SetVar(int id, int index, const RValue* value);
    // Copies the value at the array index into out without releasing what out
    // held. False for a refused index, and for an absent variable when
    // option_variableerrors is set.
    bool GetVar(int id, int index, RValue* out);

    // Clears this list, then adds deep copies of the other's variables.
    void Assign(const CVariableList* other);

    void Serialise(IBuffer* buffer) const;
    // Replaces the contents by the saved list. Variables are matched by name;
    // an unknown name is skipped with a warning. A damaged record (a count or
    // length that the buffer cannot hold, a record cut short) is refused: the
    // list is left empty, an error line printed, and the result is false.
    bool DeSerialise(IBuffer* buffer);
    void Dump(tagIConsole& console) const;

    int Count() const { return m_count; }
    // Changes whenever the list lets go of its records (Clear), and differs
    // between any two lists: a record found in a list stays valid while the
    // list's generation stays the same (the interpreter keeps such records).
    uint64_t Generation() const { return m_generation; }
    RVariable* Head() const { return m_pHead; }

    // Iteration order: by bucket (id & (BUCKETS - 1)) from 0 to 63, within a
    // bucket newest first, whether or not the list hashes its variables.
    class const_iterator {
    public:
        const_iterator(const CVariableList* list, bool atEnd);
        RVariable* operator*() const { return m_pCurrent; }
        const_iterator& operator++();
        bool operator!=(const const_iterator& o) const { return m_pCurrent != o.m_pCurrent; }
        bool operator==(const const_iterator& o) const { return m_pCurrent == o.m_pCurrent; }

    private:
        void SkipEmpty();
        void NextOfFirst();
        const CVariableList* m_pList;
        RVariable* m_pCurrent = nullptr;
        int m_bucket = 0;  // a hashing list's bucket being walked
        int m_index = -1;  // else the place of the current variable among the first
    };
    const_iterator begin() const { return const_iterator(this, false); }
    const_iterator end() const { return const_iterator(this, true); }

    static RVariable* ms_freeEntries;

private:
    // Four of the first variables: ids and records. A place not in use holds
    // no record and an id that no variable has, so that a lookup needs no count.
    static constexpr int32_t NO_ID = INT32_MIN;
    struct Group {
        int32_t ids[GROUP] = {NO_ID, NO_ID, NO_ID, NO_ID};
        RVariable* vars[GROUP] = {};
        RVariable* Find(int id) const
        {
            for (int i = 0; i < GROUP; ++i)
                if (ids[i] == id) return vars[i];
            return nullptr;
        }
    };
    RVariable* FindHashed(int id) const;
    RVariable* FirstAt(int index) const { return index < GROUP ? m_first.vars[index] : m_more.vars[index - GROUP]; }
    int FirstIdAt(int index) const { return index < GROUP ? m_first.ids[index] : m_more.ids[index - GROUP]; }
    void LinkHashed(RVariable* var);

    // First line: what a lookup among the first four reads.
    uint64_t m_generation;
    int32_t m_count = 0;
    Group m_first;
    // Second line.
    Group m_more;
    RVariable* m_pHead = nullptr;
    RVariable** m_pBuckets = nullptr;  // BUCKETS chains while m_count > FIRST_COUNT, else null or all empty
    static uint64_t ms_generations;
};

// Frees the strings and arrays of every variable without releasing the records.
void FreeRange(CVariableList& list);
// Frees the rows of a variable's array (and their strings); the row count becomes 0.
void FreeVariableArray(RVariable* var);
// The pieces of CVariableList::Dump.
void OutputValue(tagIConsole* console, const RValue* value);
void OutputVariable(tagIConsole* console, const RVariable* var);
