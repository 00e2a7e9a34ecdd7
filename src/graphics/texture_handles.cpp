// The table of page-entry handles: a slot per entry ever asked for, never reused, so a
// handle a script keeps cannot come to name another entry.
#include "graphics/texture_handles.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {
struct HandleTable {
    std::vector<KVTPageEntry*> entries;
    std::unordered_map<const KVTPageEntry*, int64_t> handles;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}
}  // namespace

int64_t TextureHandle_FromEntry(KVTPageEntry* entry)
{
    if (entry == nullptr) return -1;
    HandleTable& table = Table();
    auto found = table.handles.find(entry);
    if (found != table.handles.end()) return found->second;
    int64_t handle = kFirstTextureHandle + static_cast<int64_t>(table.entries.size());
    table.entries.push_back(entry);
    table.handles.emplace(entry, handle);
    return handle;
}

KVTPageEntry* TextureHandle_Entry(int64_t handle)
{
    HandleTable& table = Table();
    if (handle < kFirstTextureHandle || handle - kFirstTextureHandle >= static_cast<int64_t>(table.entries.size()))
        return nullptr;
    return table.entries[static_cast<size_t>(handle - kFirstTextureHandle)];
}

void TextureHandle_Forget(const KVTPageEntry* entry)
{
    HandleTable& table = Table();
    auto found = table.handles.find(entry);
    if (found == table.handles.end()) return;
    table.entries[static_cast<size_t>(found->second - kFirstTextureHandle)] = nullptr;
    table.handles.erase(found);
}

void TextureHandle_Clear()
{
    // Numbers handed out stay unused: a stale handle from before names nothing.
    HandleTable& table = Table();
    for (KVTPageEntry*& entry : table.entries) entry = nullptr;
    table.handles.clear();
}
