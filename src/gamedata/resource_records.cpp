// The loader's least resource table: record offsets and names by slot.
#include "gamedata/resource_records.h"

void ResourceRecords::Clear()
{
    m_records.clear();
    m_names.clear();
    m_used.clear();
}

bool ResourceRecords::Load(GameFileView& file, uint32_t body, uint32_t size)
{
    // Clearing first makes a reload replace the table. A failure inside the loop leaves the slots
    // read so far.
    Clear();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        const char* name = record ? file.StringAt(record) : nullptr;
        if (file.Failed()) return false;
        // Empty slots are pushed too, so an index equals the position in the chunk: offsets {a, 0,
        // b} put b at index 2.
        m_records.push_back(record);
        m_names.emplace_back(name ? name : "");
        m_used.push_back(record != 0);
    }
    return true;
}

void ResourceRecords::Add(const char* name)
{
    m_records.push_back(0);
    m_names.emplace_back(name ? name : "");
    m_used.push_back(true);
}

const char* ResourceRecords::Name(int index) const
{
    return Exists(index) ? m_names[size_t(index)].c_str() : "<undefined>";
}

int ResourceRecords::Find(const char* name) const
{
    if (!name) return -1;
    // The used test keeps an empty search text from matching the blank names of empty slots.
    for (int i = 0; i < Number(); ++i)
        if (m_used[size_t(i)] && m_names[size_t(i)] == name) return i;
    return -1;
}
