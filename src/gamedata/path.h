// The paths table. Minimal for now: the PATH chunk's records are kept by slot with
// their names; the paths unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_PathRecords;

void Path_Init();
bool Path_Load(GameFileView& file, uint32_t body, uint32_t size);
int Path_Number();
