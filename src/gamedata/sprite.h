// The sprites table. Minimal for now: the SPRT chunk's records are kept by slot with
// their names; the sprites unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

extern ResourceRecords g_SpriteRecords;

void Sprite_Init();
bool Sprite_Load(GameFileView& file, uint32_t body, uint32_t size);
int Sprite_Number();
// Makes the sprites' textures once the graphics device is open (nothing yet).
void Sprite_InitTextures();
