// The paths table, minimal: the PATH chunk's records and names by slot.
#include "gamedata/path.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_PathRecords;

void Path_Init() { g_PathRecords.Clear(); }
bool Path_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_PathRecords.Load(file, body, size); }
int Path_Number() { return g_PathRecords.Number(); }
int Path_Find(const char* name) { return g_PathRecords.Find(name); }
bool Path_Exists(int index) { return g_PathRecords.Exists(index); }
void Path_Draw(int, float, float, bool) {}
