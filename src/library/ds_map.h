// CDS_Map: the map data structure of scripts, JSON decoding and every
// asynchronous event's async_load. Entries sit in a chained hash keyed by the
// CRC-32 of the key; iteration runs bucket by bucket, each chain oldest first.
// Two keys are one key only when they are equal, not merely of equal hash.
#pragma once

#include <cstdint>

#include "foundation/hash.h"
#include "library/ds_nested.h"
#include "script/rvalue.h"

// One entry: a key (text when its kind is 1, else a real) and a value (the
// same; the value's kind word keeps its nested marker).
struct MapStore {
    RValue key;
    RValue value;
    ~MapStore();
};

class CDS_Map : public CDS_Owner {
public:
    static constexpr int kDefaultBuckets = 4096;

    CDS_Map();
    // A bucket count below 1 counts as 1.
    explicit CDS_Map(int buckets);
    ~CDS_Map();

    int BucketCount() const { return m_hash.GetBucketCount(); }

    // True when added; false (map unchanged) when the key is present.
    bool Add(const RValue& key, const RValue& value);
    // True when the key was present and its value replaced; else adds it and gives false.
    bool Replace(const RValue& key, const RValue& value);
    // Removes the entry; a nested structure it names is not destroyed.
    void Delete(const RValue& key);
    MapStore* Find(const RValue& key) const;
    bool Exists(const RValue& key) const { return Find(key) != nullptr; }
    int Size() const { return m_hash.GetCount(); }
    bool Empty() const { return Size() == 0; }

    MapStore* FindFirst() const;
    MapStore* FindLast() const;
    // The entry after or before the first entry whose key equals this one
    // exactly (same kind word, same real or same text); null when none.
    MapStore* FindNext(const RValue& key) const;
    MapStore* FindPrevious(const RValue& key) const;

    // Destroys the nested structures the map owns, then removes every entry.
    void Clear();
    // ds_map_copy: every source entry copied in iteration order. The copy
    // names the source's nested structures but does not own them.
    void Assign(const CDS_Map& source);

    // Text form: T:K:V entries joined by commas (see ds_map.cpp).
    void WriteToString(char*& out) const;
    // Replaces the entries with those of the text; a malformed text is refused
    // with a console line and the map is left as it was.
    bool ReadFromString(const char* text);

    // Walks the entries in iteration order: for (auto it = map.Begin(); MapStore* e = it.Next();)
    class Iterator {
    public:
        explicit Iterator(const CDS_Map& map) : m_it(&map.m_hash), m_started(false) {}
        MapStore* Next()
        {
            if (!m_started) {
                m_started = true;
                return m_it.Current();
            }
            return m_it.Next();
        }

    private:
        Hash<MapStore>::iterator m_it;
        bool m_started;
    };
    Iterator Begin() const { return Iterator(*this); }

private:
    Hash<MapStore>::Node* FindNode(const RValue& key) const;
    MapStore* Append(const RValue& key, const RValue& value);
    // Removes every entry, letting go of nested structures without destroying them.
    void RemoveAll();

    Hash<MapStore> m_hash;
};

// Event maps and other native builders --------------------------------------

// A new 4096-bucket map in the first free slot of the map table, filled from
// count triples (const char* key, double real, const char* text or null):
// each adds key -> text when the text is given, else key -> real. Returns its id.
int CreateDsMap(int count, ...);
// Adds one entry to the map with that id; 1 when added, 0 when the key was
// present (or the id names no map).
int F_DsMapAdd_Internal(int id, const char* key, double value);
int F_DsMapAdd_Internal(int id, const char* key, const char* value);
int F_DsMapAdd_Internal(int id, double key, double value);
int F_DsMapAdd_Internal(int id, double key, const char* value);
// The live map with that id, or null.
CDS_Map* GetDsMap(int id);
// Destroys the map with that id (and the structures it owns) and empties its
// slot; a bad id or empty slot is ignored. The asynchronous phase calls it
// after an event with the id that async_load holds.
void DestroyDsMap(int id);
