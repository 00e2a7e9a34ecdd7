// The fonts table, minimal: the FONT chunk's records and names by slot.
#include "gamedata/font.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_FontRecords;

void Font_Init() { g_FontRecords.Clear(); }
bool Font_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_FontRecords.Load(file, body, size); }
int Font_Number() { return g_FontRecords.Number(); }
int Font_Find(const char* name) { return g_FontRecords.Find(name); }
void Font_InitTextures() {}
bool Font_Exists(int index) { return g_FontRecords.Exists(index); }
