// The paths table. Minimal for now: the PATH chunk's records are kept by slot with
// their names; the paths unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_PathRecords;

void Path_Init();
bool Path_Load(GameFileView& file, uint32_t body, uint32_t size);
int Path_Number();
bool Path_Exists(int index);
// Draws the path as one line strip in the current colour and alpha: at its own
// coordinates when absolute, else moved so that its first point lies at (x, y). Paths
// have no points until the paths unit builds them, so nothing is drawn yet.
void Path_Draw(int index, float x, float y, bool absolute);
