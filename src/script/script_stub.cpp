// Minimal script table until the script unit lands: the SCPT chunk's records are kept
// by slot with their names, so that names resolve to scripts; nothing is compiled.
// Tests may add names by hand. The script unit replaces this file.
#include "script/script_table.h"

#include "script/function_registry.h"

ResourceRecords g_ScriptRecords;

void Script_Init() { g_ScriptRecords.Clear(); }
bool Script_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_ScriptRecords.Load(file, body, size); }
bool Script_Prepare() { return true; }
int Script_Number() { return g_ScriptRecords.Number(); }
int Script_Find(const char* name) { return g_ScriptRecords.Find(name); }
void MinimalScript_Add(const char* name) { g_ScriptRecords.Add(name); }
void MinimalScript_Clear() { g_ScriptRecords.Clear(); }
