// The objects table. Minimal for now: the OBJT chunk's records are kept by slot with
// their names; the objects unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_ObjectRecords;

void Object_Init();
bool Object_Load(GameFileView& file, uint32_t body, uint32_t size);
int Object_Number();
// Compiles the events' code when the game carries source text (nothing yet).
bool Object_Prepare();
