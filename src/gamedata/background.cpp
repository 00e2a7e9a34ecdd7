// The backgrounds table, minimal: the BGND chunk's records and names by slot.
#include "gamedata/background.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_BackgroundRecords;

void Background_Init() { g_BackgroundRecords.Clear(); }
bool Background_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_BackgroundRecords.Load(file, body, size); }
int Background_Number() { return g_BackgroundRecords.Number(); }
int Background_Find(const char* name) { return g_BackgroundRecords.Find(name); }
void Background_InitTextures() {}
bool Background_Exists(int index) { return g_BackgroundRecords.Exists(index); }
int64_t Background_GetTexture(int) { return -1; }
