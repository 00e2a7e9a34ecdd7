// The objects table, minimal: the OBJT chunk's records and names by slot.
#include "gamedata/object.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_ObjectRecords;

void Object_Init() { g_ObjectRecords.Clear(); }
bool Object_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_ObjectRecords.Load(file, body, size); }
int Object_Number() { return g_ObjectRecords.Number(); }
int Object_Find(const char* name) { return g_ObjectRecords.Find(name); }
bool Object_Prepare() { return true; }
bool Object_Exists(int index) { return g_ObjectRecords.Exists(index); }
const char* Object_Name(int index) { return g_ObjectRecords.Name(index); }
