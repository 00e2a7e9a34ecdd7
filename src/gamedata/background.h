// The backgrounds table. Minimal for now: the BGND chunk's records are kept by slot with
// their names; the backgrounds unit builds the resources from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

#include <cstdint>

extern ResourceRecords g_BackgroundRecords;

void Background_Init();
bool Background_Load(GameFileView& file, uint32_t body, uint32_t size);
int Background_Number();
// Makes the backgrounds' textures once the graphics device is open (nothing yet).
void Background_InitTextures();
bool Background_Exists(int index);
// The texture handle: the background's page-entry handle, else its texture id (-1 until
// the backgrounds unit gives backgrounds their pictures).
int64_t Background_GetTexture(int index);
