// The built-ins that draw sprites and backgrounds (draw_self among them), whose table
// the registration pass puts in the drawing family, and their direct entries.
#pragma once

class CInstance;

void InitSpriteDrawFunctions();
// sprite_get_texture and background_get_texture, which stand before the texture table.
void InitResourceTextureFunctions();

// Direct entries for natively compiled game code: draw_self for the instance;
// draw_sprite_ext of an existing sprite, the frame as given.
void KVTSL_draw_self(CInstance* self);
