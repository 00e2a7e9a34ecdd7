// The timelines table. Minimal for now: the TMLN chunk's records are kept by slot with
// their names; the timelines unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_TimeLineRecords;

void TimeLine_Init();
bool TimeLine_Load(GameFileView& file, uint32_t body, uint32_t size);
int TimeLine_Number();
// Compiles the moments' code when the game carries source text (nothing yet).
bool TimeLine_Prepare();
