// The sprites table, minimal: the SPRT chunk's records and names by slot.
#include "gamedata/sprite.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_SpriteRecords;

void Sprite_Init() { g_SpriteRecords.Clear(); }
bool Sprite_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_SpriteRecords.Load(file, body, size); }
int Sprite_Number() { return g_SpriteRecords.Number(); }
int Sprite_Find(const char* name) { return g_SpriteRecords.Find(name); }
void Sprite_InitTextures() {}
bool Sprite_Exists(int index) { return g_SpriteRecords.Exists(index); }
int64_t Sprite_GetTexture(int, int) { return -1; }
