// Script numbers for texture-page entries. The texture queries hand scripts a number that
// the drawing built-ins take back: a texture id of the texture table, or a handle of a
// page entry from this table. Handles start at 65537, so every smaller number stays an id,
// and a number that is neither names nothing (it draws untextured).
#pragma once

#include <cstdint>

struct KVTPageEntry;

constexpr int64_t kFirstTextureHandle = 65537;

// The entry's handle, made on first use and the same for every later query; -1 for null.
int64_t TextureHandle_FromEntry(KVTPageEntry* entry);
// The entry behind a handle, or null for a number that is not a live handle.
KVTPageEntry* TextureHandle_Entry(int64_t handle);
// An entry that goes away (its handle then names nothing).
void TextureHandle_Forget(const KVTPageEntry* entry);
// Every handle names nothing (the game's entries are released).
void TextureHandle_Clear();
