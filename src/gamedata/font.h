// The fonts table. Minimal for now: the FONT chunk's records are kept by slot with
// their names; the fonts unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_FontRecords;

void Font_Init();
bool Font_Load(GameFileView& file, uint32_t body, uint32_t size);
int Font_Number();
// Makes the fonts' textures once the graphics device is open (nothing yet).
void Font_InitTextures();
bool Font_Exists(int index);
