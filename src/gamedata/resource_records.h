// The least of a resource table that the loader fills: one slot per record of the
// chunk's list, with the record's file offset and the resource's name (word 0 of its
// record). The resource units grow their own tables from this.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>
#include <string>
#include <vector>

class ResourceRecords {
public:
    void Clear();
    // Takes every slot of the chunk's {count, offsets} list; a 0 offset is an empty slot.
    bool Load(GameFileView& file, uint32_t body, uint32_t size);
    // A slot with a name and no record (tables filled by hand in tests).
    void Add(const char* name);

    int Number() const { return int(m_records.size()); }
    bool Exists(int index) const { return index >= 0 && index < Number() && m_used[size_t(index)]; }
    uint32_t Record(int index) const { return Exists(index) ? m_records[size_t(index)] : 0; }
    // The name, or "<undefined>" when there is no such resource.
    const char* Name(int index) const;
    // The lowest index whose name equals the text exactly; -1 when none.
    int Find(const char* name) const;

private:
    std::vector<uint32_t> m_records;
    std::vector<std::string> m_names;
    std::vector<bool> m_used;
};
