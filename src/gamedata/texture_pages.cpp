// The texture-page chunk (entries kept in place) and the texture chunk (one texture per
// page blob, each blob given its real extent inside the chunk).
#include "gamedata/texture_pages.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_format.h"
#include "gamedata/loader.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

TexturePageState g_TexturePages;

namespace {
std::vector<KVTPageEntry*>& s_entries = g_TexturePages.s_entries;
std::vector<int>& s_textures = g_TexturePages.s_textures;
std::vector<const uint8_t*>& s_blobs = g_TexturePages.s_blobs;
std::vector<int>& s_blobLengths = g_TexturePages.s_blobLengths;

// The texture of a page. The texture table takes its blob over as a managed block, so
// it gets a copy of the page's bytes; the game file's block stays whole.
int CreatePageTexture(const uint8_t* blob, uint32_t length, bool scalable)
{
    auto* copy = static_cast<unsigned char*>(MemoryManager::Alloc(length, __FILE__, __LINE__, false));
    std::memcpy(copy, blob, length);
    return GR_Texture_Create(copy, length, false, scalable);
}
}  // namespace

KVTPageEntry* TPageEntry_At(GameFileView& file, uint32_t offset)
{
    if (offset == 0 || offset % 2 != 0 || !file.Contains(offset, gamefile::kTPageEntrySize)) {
        file.Fault("texture-page entry at offset %u is not a whole, aligned entry inside the file", offset);
        return nullptr;
    }
    return reinterpret_cast<KVTPageEntry*>(file.data() + offset);
}

void TPAG_Reset()
{
    TextureHandle_Clear();
    g_TexturePages = TexturePageState{};
}

bool TPAG_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    s_entries.assign(list.Count(), nullptr);
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list.At(i) && !(s_entries[i] = TPageEntry_At(file, list.At(i)))) return false;
    g_pTexturePageChunk = s_entries.data();
    g_TexturePageCount = int(list.Count());
    return true;
}

bool Texture_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    const uint32_t count = list.Count();
    const uint32_t end = body + size;

    // Each blob runs from its offset to the next blob's start, or to the chunk's end.
    std::vector<uint32_t> flags(count), data(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t rec = list.At(i);
        if (rec == 0) return file.Fault("texture %u has no record", i);
        flags[i] = file.u32(rec);
        data[i] = file.u32(rec + 4);
        if (file.Failed()) return false;
        if (data[i] < list.End() || data[i] >= end)
            return file.Fault("texture %u: its image data at offset %u lies outside the texture chunk", i, data[i]);
    }
    std::vector<uint32_t> starts(data);
    std::sort(starts.begin(), starts.end());

    s_textures.assign(count, -1);
    s_blobs.assign(count, nullptr);
    s_blobLengths.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        auto next = std::upper_bound(starts.begin(), starts.end(), data[i]);
        const uint32_t extent = (next == starts.end() ? end : *next) - data[i];
        s_blobs[i] = file.data() + data[i];
        s_blobLengths[i] = int(extent);
        s_textures[i] = CreatePageTexture(s_blobs[i], extent, (flags[i] & 1) != 0);
    }
    g_KVTextureData = s_blobs.data();
    g_KVTextureDataLength = s_blobLengths.data();
    g_KVTextures = s_textures.data();
    g_KVTextureCount = int(count);

    // Entries listed twice are fixed up once.
    std::set<KVTPageEntry*> done;
    for (int i = 0; i < g_TexturePageCount; ++i) {
        KVTPageEntry* entry = g_pTexturePageChunk[i];
        if (!entry || !done.insert(entry).second) continue;
        if (entry->tp >= 0 && uint32_t(entry->tp) < count) {
            entry->tp = int16_t(s_textures[size_t(entry->tp)]);
        } else {
            log_csol->Output("what!!!!\n");
            return file.Fault("texture-page entry %d names texture %d, the file has %u", i, entry->tp, count);
        }
    }
    return true;
}
