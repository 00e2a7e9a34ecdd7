// The sprites table. Minimal for now: the SPRT chunk's records are kept by slot with
// their names; the sprites unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

#include <cstdint>

extern ResourceRecords g_SpriteRecords;

void Sprite_Init();
bool Sprite_Load(GameFileView& file, uint32_t body, uint32_t size);
int Sprite_Number();
// Makes the sprites' textures once the graphics device is open (nothing yet).
void Sprite_InitTextures();
bool Sprite_Exists(int index);
// The texture handle of frame subimage (wrapped onto the frames): a page-entry handle, or
// the texture id of a frame without an entry; -1 for a sprite without frames (every
// sprite until the sprites unit builds their frames).
int64_t Sprite_GetTexture(int index, int subimage);
